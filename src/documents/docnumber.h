#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <optional>

// Numbers of exam sheets and enrolment orders: free text of up to DocNumberLength
// characters whose trailing run of digits counts up.

inline constexpr int DocNumberLength = 20;
inline constexpr int DocNumberChecks = 1000;

// The number with its trailing run of digits increased by one, width and leading zeros
// kept ("А-099" gives "А-100", "99" gives "100"); a number without such a run is returned
// unchanged.
QString IncNum(const QString &number);

// The proposal after last (the number of the document created last, "0" when none):
// incremented, and again while one of the existing numbers (compared as the file compares
// them, letter case aside) is taken, at most checks times; after that, or when the number
// cannot be incremented, the last candidate is proposed unchecked.
QString NextDocNum(const QString &last, const QStringList &existing, int checks = DocNumberChecks);

// A copy's number that is taken gets "1" appended until it is free; nullopt when no free
// number fits the field.
std::optional<QString> CopyDocNum(const QString &number, const std::function<bool(const QString &)> &taken,
                                  int maxLength = DocNumberLength);

// On the working file, for kind 19 (Vedom.nVedom) or 26 (PrZach.prikaz).
QString NextDocNum(int docKind);
// Whether another document of the kind has the number (letter case ignored); the row
// exceptId does not count (0: every row counts).
bool DocNumberTaken(int docKind, const QString &number, qint64 exceptId = 0);
