// Cell addresses, the genitive month names, the border helpers and the seam that shows a
// saved workbook.

#include "platform/workbook.h"

#include <utility>

// Swaps corners as needed so that row1 <= row2 and col1 <= col2. For example, (5, 4, 2, 1) becomes
// rows 2..5 and columns 1..4, whichever corner the caller names first.
CellRange::CellRange(int r1, int c1, int r2, int c2)
    : row1(std::min(r1, r2)), col1(std::min(c1, c2)), row2(std::max(r1, r2)),
      col2(std::max(c1, c2))
{
}

bool CellRange::isValid() const
{
    // Rows and columns are 1-based and bounded by MaxRows and MaxColumns, so any zero, negative or
    // oversized coordinate makes the range invalid.
    return row1 >= 1 && col1 >= 1 && row2 <= MaxRows && col2 <= MaxColumns && row1 <= row2
           && col1 <= col2;
}

// Base 26 with digits 1..26 and no zero digit. For column 28: m = 1 prepends 'B' and col becomes
// 1, then m = 0 prepends 'A' and col becomes 0, giving "AB". A zero or negative column gives an
// empty string.
QString ColumnLetters(int col)
{
    QString s;
    while (col > 0) {
        const int m = (col - 1) % 26;
        s.prepend(QChar('A' + m));
        col = (col - 1) / 26;
    }
    return s;
}

// Letters first, then the row, so CellAddress(3, 28) is "AB3".
QString CellAddress(int row, int col) { return ColumnLetters(col) + QString::number(row); }

QString CellRange::a1() const
{
    // An invalid range prints as an empty string, not as a malformed reference.
    if (!isValid())
        return QString();
    if (isWholeRows())
        return QString::number(row1) + ':' + QString::number(row2);
    if (isWholeColumns())
        return ColumnLetters(col1) + ':' + ColumnLetters(col2);
    const QString first = CellAddress(row1, col1);
    // A one-cell range prints as a single address such as "B2". Any other range prints as "B2:D5".
    return isSingleCell() ? first : first + ':' + CellAddress(row2, col2);
}

namespace {

// One end of a reference: letters, digits or both, each optionally after '$'.
bool ParseEnd(QStringView s, int *row, int *col)
{
    // A part that is missing comes back as 0, so the caller can tell "C" and "3" apart from "C3".
    int i = 0;
    *row = 0;
    *col = 0;
    if (i < s.size() && s[i] == '$')
        ++i;
    qint64 c = 0;
    int letters = 0;
    // Only ASCII letters count, and at most three of them. "AB" gives 1 * 26 + 2 = 28.
    while (i < s.size() && s[i].isLetter() && s[i].unicode() < 128) {
        c = c * 26 + (s[i].toUpper().unicode() - 'A' + 1);
        if (++letters > 3)
            return false;
        ++i;
    }
    if (i < s.size() && s[i] == '$')
        ++i;
    qint64 r = 0;
    int digits = 0;
    // At most seven digits, so r stays well inside qint64 before the MaxRows check.
    while (i < s.size() && s[i].isDigit() && s[i].unicode() < 128) {
        r = r * 10 + (s[i].unicode() - '0');
        if (++digits > 7)
            return false;
        ++i;
    }
    // The whole view must be consumed and at least one part must be present, so "A1B", "$" or ""
    // fail.
    if (i != s.size() || (letters == 0 && digits == 0))
        return false;
    if (c > CellRange::MaxColumns || r > CellRange::MaxRows)
        return false;
    // Letters always add at least 1, but digits can sum to zero: "A0" is refused here.
    if ((letters && c == 0) || (digits && r == 0))
        return false;
    *row = int(r);
    *col = int(c);
    return true;
}

} // namespace

CellRange CellRange::A1(const QString &reference)
{
    // Any sheet prefix up to the last '!' is dropped, so "Sheet1!B2" is read as "B2".
    QString ref = reference.trimmed();
    const int bang = ref.lastIndexOf('!');
    if (bang >= 0)
        ref = ref.mid(bang + 1);
    const int colon = ref.indexOf(':');
    int r1, c1, r2, c2;
    if (colon < 0) {
        // Without a colon, both letters and digits are required, so "C" or "3" alone give an
        // invalid range.
        if (!ParseEnd(ref, &r1, &c1) || r1 == 0 || c1 == 0)
            return CellRange();
        return CellRange(r1, c1);
    }
    if (!ParseEnd(QStringView(ref).left(colon), &r1, &c1)
        || !ParseEnd(QStringView(ref).mid(colon + 1), &r2, &c2))
        return CellRange();
    if (c1 == 0 && c2 == 0 && r1 && r2) // 3:5
        return CellRange(r1, 1, r2, MaxColumns);
    if (r1 == 0 && r2 == 0 && c1 && c2) // C:E
        return CellRange(1, c1, MaxRows, c2);
    // Mixed ends such as "A1:C" or "3:C5" have a zero on one side and are refused.
    if (!r1 || !c1 || !r2 || !c2)
        return CellRange();
    return CellRange(r1, c1, r2, c2);
}

QString MonthGen(int month)
{
    static const char *const names[12] = {
        "января", "февраля", "марта",    "апреля",  "мая",    "июня",
        "июля",   "августа", "сентября", "октября", "ноября", "декабря",
    };
    // The names are indexed from 1. Any other month comes back as its digits, e.g. 13 gives "13".
    if (month > 0 && month < 13)
        return QString::fromUtf8(names[month - 1]);
    return QString::number(month);
}

QVariant MonthGen(const QVariant &month)
{
    bool ok = false;
    const double v = month.toDouble(&ok);
    // Only whole values 1..12 are converted, including text such as "3" that converts to a number.
    // 3.5, 0 or non-numeric text are returned unchanged.
    if (ok && v > 0 && v < 13 && v == double(int(v)))
        return MonthGen(int(v));
    return month;
}

namespace {

void DrawBorders(Worksheet &sheet, XlBorderWeight outer, bool skipInside)
{
    const CellRange sel = sheet.Selection();
    // Without a valid selection, nothing is drawn.
    if (!sel.isValid())
        return;
    // Both diagonals are cleared, and the four outer edges are drawn continuous in the requested
    // weight.
    QList<Worksheet::BorderItem> items{
        {xlDiagonalDown, xlLineStyleNone, xlThin}, {xlDiagonalUp, xlLineStyleNone, xlThin},
        {xlEdgeLeft, xlContinuous, outer},         {xlEdgeTop, xlContinuous, outer},
        {xlEdgeBottom, xlContinuous, outer},       {xlEdgeRight, xlContinuous, outer},
    };
    // A single column (row) has no inside vertical (horizontal) lines: nothing is drawn there.
    if (!skipInside) {
        items.append({xlInsideVertical, xlContinuous, xlThin});
        items.append({xlInsideHorizontal, xlContinuous, xlThin});
    }
    sheet.SetBorders(sel, items);
}

// A function-local static holds the one installed opener. Until SetWorkbookOpener is called, it is
// empty and ShowWorkbook returns false.
std::function<bool(const QString &)> &Opener()
{
    static std::function<bool(const QString &)> opener;
    return opener;
}

} // namespace

void XlBordersMedium(Worksheet &sheet, bool skipInside) { DrawBorders(sheet, xlMedium, skipInside); }

void XlBordersThin(Worksheet &sheet, bool skipInside) { DrawBorders(sheet, xlThin, skipInside); }

void SetWorkbookOpener(std::function<bool(const QString &)> opener)
{
    Opener() = std::move(opener);
}

bool WorkbookOpenerInstalled() { return bool(Opener()); }

bool ShowWorkbook(const QString &path)
{
    const auto &opener = Opener();
    // With no opener installed, the workbook is reported as not shown rather than the call
    // failing.
    return opener ? opener(path) : false;
}

namespace {
std::function<void(const QString &)> &NotOpened()
{
    static std::function<void(const QString &)> handler;
    return handler;
}
} // namespace

void SetWorkbookNotOpenedHandler(std::function<void(const QString &)> handler) { NotOpened() = std::move(handler); }

void WorkbookNotOpened(const QString &path)
{
    // Without a handler installed, the notice is dropped silently.
    if (NotOpened())
        NotOpened()(path);
}
