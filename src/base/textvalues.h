#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

#include <vector>

// How stored values read on screen, and what typed or imported text may carry into the file.

// A number as a person writes it: no more digits than a double keeps (15 significant ones, so
// 4.1899999999999995 reads 4,19), no trailing zeros, never an exponent, a decimal comma.
// significant lowers the digits for a column that keeps fewer. Not a number gives "".
QString NumberText(double value, int significant = 15);

// The day a person typed as "dd.mm.yyyy" (one-digit day and month too), or a null date when
// no such day exists (31.02.2024) or its year lies outside TypedYearMin..TypedYearMax.
inline constexpr int TypedYearMin = 1900;
inline constexpr int TypedYearMax = 2099;
QDate TypedDate(const QString &text);
// The refusals of a typed date or time that names no real day or time, for the field caption.
QString NotADateText(const QString &typed, const QString &caption);
QString NotATimeText(const QString &typed, const QString &caption);

// A stored value's text: a floating-point number through NumberText, anything else as it is.
QString ValueText(const QVariant &value);

// The text without control characters other than tab, line feed and carriage return: a NUL
// or an escape pasted or imported into a name never reaches the file.
QString StripControlChars(const QString &text);

// Blanks: the space, the tab, line breaks, the no-break space and every other Unicode space
// (thin, narrow, ideographic, zero-width), which a text pasted from a web page or a workbook
// carries where the clerk sees a space or nothing. Numbers and names compare with each of them
// as the ordinary space.
bool IsBlank(QChar c);
// Their codes, for a statement that must tell them as IsBlank does.
const std::vector<char16_t> &BlankCodes();
// The text without the blanks around it; those inside stay as they are.
QString TrimBlanks(const QString &text);
// The text as numbers and names compare: every blank the ordinary space, none around it.
QString PlainBlanks(const QString &text);

// A count with its noun in the form Russian gives it after that number: 1 абитуриент,
// 2 абитуриента, 5 абитуриентов, 11 абитуриентов, 21 абитуриент.
QString CountText(qint64 count, const QString &one, const QString &few, const QString &many);
