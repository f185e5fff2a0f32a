// The active sheet: reading cells as text, writing values and formats, inserting and deleting
// rows and columns with everything that hangs on them.

#include "platform/workbook_data.h"
#include "platform/workbook_xml.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <unordered_map>

using namespace wbk;

// --- The model -----------------------------------------------------------------------------

namespace {

// A row counts as blank only when it has no cells, no height, no style, no flags and a negative
// extra. Such a row is indistinguishable from a freshly built Row, which is what lets insert and
// erase skip unallocated blocks instead of filling them.
bool IsBlankRow(const Row &r)
{
    return r.cells.empty() && r.ht == 0 && r.style == 0 && r.extra < 0 && r.flags == 0;
}

// Rounds up with (rows + BlockRows - 1) / BlockRows, so a partly used last block still gets a
// slot; zero rows need zero blocks.
std::size_t BlocksFor(std::size_t rows) { return (rows + RowTable::BlockRows - 1) / RowTable::BlockRows; }

} // namespace

const Row &RowTable::emptyRow()
{
    // A function-local static, built once on first use and const, so no caller can alter the
    // shared blank row.
    static const Row empty;
    return empty;
}

// Rows live in fixed-size blocks: row i is slot i % BlockRows of block i / BlockRows. Writing past
// the end grows the table first, and a block is allocated as a whole array of default rows only
// when one of its rows is first edited.
Row &RowTable::edit(std::size_t i)
{
    if (i >= count)
        resize(i + 1);
    auto &b = blocks[i / BlockRows];
    if (!b)
        b = std::make_unique<Row[]>(BlockRows);
    return b[i % BlockRows];
}

// When shrinking, blocks.resize frees only whole blocks; the last kept block can still hold slots
// past n. Resetting rows n .. count-1 before the size changes is what keeps those slots blank.
void RowTable::resize(std::size_t n)
{
    // Rows past the end stay blank, so that shifting rows never brings old ones back.
    forEach(n, count, [](std::size_t, Row &r) { r = Row(); });
    count = n;
    blocks.resize(BlocksFor(n));
}

void RowTable::insert(std::size_t i, Row &&row)
{
    // A position past the end first grows the table to exactly i rows, so the new row lands at
    // index i and not at the old end.
    if (i > count)
        resize(i);
    // Growing by one first guarantees a slot exists for the row that ripples off the last occupied
    // position.
    resize(count + 1);
    Row carry = std::move(row);
    // Ripple insert: in each block from the one holding i, the rows from off onward move down one
    // slot, the incoming carry fills off, and the block's former last row becomes the carry into
    // slot 0 of the next block.
    for (std::size_t b = i / BlockRows; b < blocks.size(); ++b) {
        if (!blocks[b]) {
            // An unallocated block is all blank, so shifting a blank carry through it changes
            // nothing; the carry stays blank for the next block too.
            if (IsBlankRow(carry))
                continue; // blank rows moved by one are still blank
            blocks[b] = std::make_unique<Row[]>(BlockRows);
        }
        Row *p = blocks[b].get();
        const std::size_t off = b == i / BlockRows ? i % BlockRows : 0;
        Row out = std::move(p[BlockRows - 1]);
        std::move_backward(p + off, p + BlockRows - 1, p + BlockRows);
        p[off] = std::move(carry);
        carry = std::move(out);
    }
}

// Builds a new table in one pass instead of one ripple per row. The pairs must be sorted by target
// index, and each index is a position in the final table. k counts new rows placed before the
// current old row, which goes to i + k. Example with targets 2 and 5: old rows 0 and 1 stay, old
// row 2 goes to 3, old 3 to 4, old 4 to 6.
void RowTable::insertMany(std::vector<std::pair<std::size_t, Row>> &&rows)
{
    if (rows.empty())
        return;
    RowTable out;
    // The larger of the old count plus the additions and one past the last target, so a target
    // beyond the old end still fits.
    out.resize(std::max(count + rows.size(), rows.back().first + 1));
    std::size_t k = 0; // rows going in before the current one
    forEach([&](std::size_t i, Row &r) {
        while (k < rows.size() && rows[k].first <= i + k)
            ++k;
        // The new table starts blank, so only rows with content need writing; the moved-from rows
        // of this table are discarded when it is replaced below.
        if (!IsBlankRow(r))
            out.edit(i + k) = std::move(r);
    });
    for (auto &[at, row] : rows)
        if (!IsBlankRow(row))
            out.edit(at) = std::move(row);
    *this = std::move(out);
}

// Mirror of insert, walking blocks from the last down to the one holding i. In each block the row
// at off leaves as the carry for the previous block's last slot, the rest move up one, and the
// later block's carry fills the last slot. In the block holding i, the row that leaves is the
// erased row itself, and it is dropped.
void RowTable::erase(std::size_t i)
{
    if (i >= count)
        return;
    Row carry;
    // Written as b-- > limit so the unsigned index runs from the last block down to i / BlockRows
    // inclusive without wrapping.
    for (std::size_t b = blocks.size(); b-- > i / BlockRows;) {
        if (!blocks[b]) {
            if (IsBlankRow(carry))
                continue;
            blocks[b] = std::make_unique<Row[]>(BlockRows);
        }
        Row *p = blocks[b].get();
        const std::size_t off = b == i / BlockRows ? i % BlockRows : 0;
        Row out = std::move(p[off]);
        std::move(p + off + 1, p + BlockRows, p + off);
        // The first carry is a blank Row, so the very last slot of the table becomes blank and
        // rows past the new end stay blank, as resize requires.
        p[BlockRows - 1] = std::move(carry);
        carry = std::move(out);
    }
    --count;
    blocks.resize(BlocksFor(count));
}

void RowTable::clear()
{
    // Swapping with an empty temporary releases the vector's capacity as well as the blocks.
    std::vector<std::unique_ptr<Row[]>>().swap(blocks);
    count = 0;
}

Row *SheetData::row(int r)
{
    // The extent is marked stale even when r is out of range and null is returned. Rows are
    // numbered from 1 and stored from index 0.
    extentChanged();
    if (r < 1 || r > CellRange::MaxRows)
        return nullptr;
    return &rows.edit(std::size_t(r - 1));
}

namespace {

std::vector<Cell>::iterator FindCell(std::vector<Cell> &cells, int c)
{
    // Cells within a row are kept sorted by column, so lower_bound finds either the cell for c or
    // the position where it must be inserted to keep that order.
    return std::lower_bound(cells.begin(), cells.end(), c,
                            [](const Cell &cell, int col) { return cell.col < col; });
}

std::vector<Cell>::const_iterator FindCell(const std::vector<Cell> &cells, int c)
{
    return std::lower_bound(cells.begin(), cells.end(), c,
                            [](const Cell &cell, int col) { return cell.col < col; });
}

} // namespace

namespace {
// Merges taller than this are kept in one flat list scanned on every lookup, instead of being
// listed under each of their rows, so the per-row index does not grow with a merge's height.
constexpr int TallMergeRows = 64;
}

// Adds only the last merge to the index, so it must be called right after a push_back. When the
// index is not built yet it does nothing, because mergeAt will index every merge when it rebuilds.
void SheetData::mergeAdded() const
{
    if (!mergeIndexValid || merges.empty())
        return;
    const auto i = std::uint32_t(merges.size() - 1);
    const CellRange &m = merges.back();
    if (m.rowCount() > TallMergeRows)
        tallMerges.push_back(i);
    else
        for (int r = m.row1; r <= m.row2; ++r)
            mergeRows[r].push_back(i);
}

// The row index is rebuilt lazily on the first lookup after it was invalidated. A lookup checks
// the short merges listed under row r, then every tall merge. The returned pointer points into
// merges and holds only until that vector next changes.
const CellRange *SheetData::mergeAt(int r, int c) const
{
    if (merges.empty())
        return nullptr;
    if (!mergeIndexValid) {
        mergeRows.clear();
        tallMerges.clear();
        mergeIndexValid = true;
        for (std::size_t i = 0; i < merges.size(); ++i) {
            const CellRange &m = merges[i];
            if (m.rowCount() > TallMergeRows)
                tallMerges.push_back(std::uint32_t(i));
            else
                for (int row = m.row1; row <= m.row2; ++row)
                    mergeRows[row].push_back(std::uint32_t(i));
        }
    }
    if (const auto it = mergeRows.find(r); it != mergeRows.end())
        for (std::uint32_t i : it->second)
            if (merges[i].contains(r, c))
                return &merges[i];
    for (std::uint32_t i : tallMerges)
        if (merges[i].contains(r, c))
            return &merges[i];
    return nullptr;
}

Cell *SheetData::cell(int r, int c)
{
    if (c < 1 || c > CellRange::MaxColumns || r < 1 || r > CellRange::MaxRows)
        return nullptr;
    Row *rw = &rows.edit(std::size_t(r - 1));
    // Writes beyond the known extent are queued as candidates; extentUpdate later checks each one
    // and grows the extent only if the cell ends up in use.
    if (extentKnown && (r > extentRow || c > extentCol)) {
        extentNew.emplace_back(r, c);
        if (extentNew.size() > rows.size() + 1024)
            extentChanged(); // written far more than asked: a fresh look is cheaper
    }
    auto &cells = rw->cells;
    // Appending past the row's last column keeps the order without a search; the new cell is given
    // its column and style after the branch.
    if (!cells.empty() && cells.back().col < c) { // the common case: filling left to right
        cells.emplace_back();
    } else {
        auto it = FindCell(cells, c);
        // An existing cell is returned unchanged, so its value and style survive.
        if (it != cells.end() && it->col == c)
            return &*it;
        it = cells.emplace(it);
        it->col = c;
        // A new cell takes the format of its row, then of its column, as the program does.
        it->style = rw->style ? rw->style : (colSpan(c) ? colSpan(c)->style : 0);
        return &*it;
    }
    // The appended cell from the fast path gets the same inherited style as an inserted one. For
    // example, row style 5 and column style 9 give 5; a row style of 0 gives 9.
    Cell &nc = cells.back();
    nc.col = c;
    nc.style = rw->style ? rw->style : (colSpan(c) ? colSpan(c)->style : 0);
    return &nc;
}

const Cell *SheetData::cellIfAny(int r, int c) const
{
    // Reads never create rows or cells. Null means the row is not stored or the row has no cell at
    // that column.
    const Row *rw = rowIfAny(r);
    if (!rw)
        return nullptr;
    auto it = FindCell(rw->cells, c);
    return it != rw->cells.end() && it->col == c ? &*it : nullptr;
}

const ColSpan *SheetData::colSpan(int c) const
{
    // A linear scan over the spans, returning the first one whose min..max contains c.
    for (const auto &s : cols)
        if (c >= s.min && c <= s.max)
            return &s;
    return nullptr;
}

// Returns a span covering exactly column c, splitting a wider span into pieces that each keep all
// its settings. Span 3..7 with c = 5 becomes 3..4, 5..5 and 6..7; with c = 3 it becomes 3..3 and
// 4..7. A column without a span gets a default one, inserted in order of min. The reference is
// valid only until cols next changes.
ColSpan &SheetData::colForEdit(int c)
{
    for (std::size_t i = 0; i < cols.size(); ++i) {
        ColSpan &s = cols[i];
        if (c < s.min || c > s.max)
            continue;
        if (s.min == c && s.max == c)
            return s;
        ColSpan left = s, mid = s, right = s;
        left.max = c - 1;
        mid.min = mid.max = c;
        right.min = c + 1;
        std::vector<ColSpan> parts;
        if (left.min <= left.max)
            parts.push_back(left);
        // The middle piece's index is i when there is no left piece and i + 1 otherwise; it is
        // computed before the right piece is added.
        const std::size_t midIndex = i + parts.size();
        parts.push_back(mid);
        if (right.min <= right.max)
            parts.push_back(right);
        cols.erase(cols.begin() + std::ptrdiff_t(i));
        cols.insert(cols.begin() + std::ptrdiff_t(i), parts.begin(), parts.end());
        return cols[midIndex];
    }
    ColSpan s;
    s.min = s.max = c;
    auto it = std::lower_bound(cols.begin(), cols.end(), c,
                               [](const ColSpan &x, int col) { return x.min < col; });
    return *cols.insert(it, s);
}

std::int64_t SheetData::cellCount() const
{
    std::int64_t n = 0;
    // Counts every stored cell, including blank cells that exist only to carry a format.
    rows.forEach([&](std::size_t, const Row &r) { n += std::int64_t(r.cells.size()); });
    return n;
}

// --- Text of values ------------------------------------------------------------------------

namespace {

// Day zero of the serial numbering used here: serial 1 is 31.12.1899.
const QDate kEpoch(1899, 12, 30);

// The integer part counts days from kEpoch, and the fraction is rounded to whole seconds. Rounding
// can reach 86400 just below midnight, so that second is carried into the next day to keep QTime
// valid. Example: 2.5 gives 01.01.1900 12:00:00.
QDateTime SerialToDateTime(double serial)
{
    double days = std::floor(serial);
    qint64 secs = qint64(std::llround((serial - days) * 86400.0));
    if (secs >= 86400) {
        days += 1;
        secs -= 86400;
    }
    // UTC: a calendar moment without the time zone lookups of local time.
    return QDateTime(kEpoch.addDays(qint64(days)), QTime(0, 0).addSecs(int(secs)), Qt::UTC);
}

double DateTimeToSerial(const QDate &date, const QTime &time)
{
    // The inverse of SerialToDateTime, with no rounding. Example: 31.12.1899 06:00 gives 1 + 21600
    // / 86400 = 1.25.
    return double(kEpoch.daysTo(date)) + double(QTime(0, 0).secsTo(time)) / 86400.0;
}

QString NumberText(double v)
{
    if (v == 0 || !std::isfinite(v))
        return QStringLiteral("0");
    char buf[40];
    // %.15G gives at most 15 significant digits, drops trailing zeros and switches to exponent
    // form for very large or small values. So 0.1 + 0.2 prints as "0,3" after the comma swap
    // below, and 1e20 prints as "1E+20". Zero, negative zero and non-finite values all print as
    // "0".
    std::snprintf(buf, sizeof buf, "%.15G", v);
    QString s = QString::fromLatin1(buf);
    s.replace('.', ',');
    return s;
}

QString DateText(double serial)
{
    const QDateTime dt = SerialToDateTime(serial);
    // Only an exact day zero and an exact midnight count as missing. So serial 0.5 gives
    // "12:00:00", serial 1 gives "31.12.1899", and serial 1.5 gives "31.12.1899 12:00:00".
    const bool hasTime = dt.time() != QTime(0, 0);
    const bool hasDate = dt.date() != kEpoch;
    const QString time = dt.time().toString(QStringLiteral("H:mm:ss"));
    if (!hasDate) // day zero is no calendar day: only the time is shown, "0:00:00" included
        return time;
    const QString date = dt.date().toString(QStringLiteral("dd.MM.yyyy"));
    return hasTime ? date + ' ' + time : date;
}

bool InRange(int row, int col)
{
    return row >= 1 && row <= CellRange::MaxRows && col >= 1 && col <= CellRange::MaxColumns;
}

} // namespace

QString Worksheet::Name() const { return d->sheet.name; }

namespace {

// A cell counts toward the used extent when it has a value, a format or a formula, so cells that
// are only formatted extend LastRow and LastColumn.
bool IsUsed(const Cell &c) { return c.type != CtBlank || c.style != 0 || c.formula >= 0; }

} // namespace

void SheetData::extentUpdate() const
{
    // With a known extent, only the positions queued by cell() are checked. The extent can grow
    // here but never shrink; a stale extent is rebuilt by the full scan below.
    if (extentKnown) {
        for (const auto &[r, c] : extentNew)
            if (const Cell *cell = cellIfAny(r, c); cell && IsUsed(*cell)) {
                extentRow = std::max(extentRow, r);
                extentCol = std::max(extentCol, c);
            }
        extentNew.clear();
        return;
    }
    extentRow = extentCol = 0;
    // Rows are scanned from the bottom up. The first row found with a used cell sets extentRow,
    // and every row's rightmost used cell feeds extentCol. The callback always returns false, so
    // it never stops the search itself.
    rows.findReverse([&](std::size_t i, const Row &row) {
        for (auto it = row.cells.rbegin(); it != row.cells.rend(); ++it)
            if (IsUsed(*it)) {
                if (extentRow == 0)
                    extentRow = int(i + 1);
                extentCol = std::max(extentCol, it->col);
                break;
            }
        return false;
    });
    extentNew.clear();
    extentKnown = true;
}

int Worksheet::NextValueRow(int after) const
{
    // Returns the first stored row below `after` that holds a non-blank value, or 0 if there is
    // none. Index after is row after + 1, and nextStored skips rows without storage. Cells that
    // are only formatted do not count.
    int found = 0;
    const RowTable &rows = d->sheet.rows;
    for (std::size_t i = rows.nextStored(std::size_t(std::max(after, 0))); i < rows.size() && !found;
         i = rows.nextStored(i + 1))
        for (const Cell &c : rows.at(i).cells)
            if (c.type != CtBlank) {
                found = int(i + 1);
                break;
            }
    return found;
}

QList<int> Worksheet::ValueColumns(int row) const
{
    QList<int> out;
    // Columns come out in ascending order because a row's cells are kept sorted.
    if (const Row *r = d->sheet.rowIfAny(row))
        for (const Cell &c : r->cells)
            if (c.type != CtBlank)
                out.append(c.col);
    return out;
}

int Worksheet::LastRow() const
{
    // The cached extent is updated before it is read. The result counts format-only cells and is 0
    // on a sheet with no used cell.
    d->sheet.extentUpdate();
    return d->sheet.extentRow;
}

int Worksheet::LastColumn() const
{
    d->sheet.extentUpdate();
    return d->sheet.extentCol;
}

CellValue Worksheet::Value(int row, int col) const
{
    CellValue v;
    const Cell *c = d->sheet.cellIfAny(row, col);
    if (!c)
        return v;
    // hasFormula is set for every value kind, blank included.
    v.hasFormula = c->formula >= 0;
    switch (c->type) {
    case CtBlank:
        break;
    case CtNumber:
        // The stored number is relative to the sheet's dateOffset, which PutDate subtracts on
        // writing. It is reported as a date only for a date style and a serial inside the accepted
        // range; anything else stays a plain number.
        v.number = c->num + d->sheet.dateOffset;
        if (d->styles.isDate(c->style) && v.number >= 0 && v.number < 2958466) {
            v.kind = CellKind::Date;
            v.dateTime = SerialToDateTime(v.number);
        } else {
            v.kind = CellKind::Number;
        }
        break;
    case CtString:
        v.kind = CellKind::Text;
        v.text = QString::fromStdString(d->strings.text(c->idx));
        break;
    case CtFormulaText:
        v.kind = CellKind::Text;
        v.text = QString::fromStdString(d->sheet.texts[c->idx]);
        break;
    case CtBool:
        v.kind = CellKind::Boolean;
        v.number = c->num;
        break;
    case CtError:
        v.kind = CellKind::Error;
        v.text = QString::fromStdString(d->sheet.texts[c->idx]);
        break;
    }
    return v;
}

bool Worksheet::Text(int row, int col, QString *text, WorkbookError *error) const
{
    const CellValue v = Value(row, col);
    switch (v.kind) {
    // An empty cell gives an empty string and still counts as success.
    case CellKind::Empty: *text = QString(); break;
    case CellKind::Text: *text = v.text; break;
    case CellKind::Number: *text = NumberText(v.number); break;
    case CellKind::Date: *text = DateText(v.number); break;
    case CellKind::Boolean:
        *text = v.number != 0 ? QStringLiteral("ИСТИНА") : QStringLiteral("ЛОЖЬ");
        break;
    case CellKind::Error:
        // An error cell clears the text and fails; the error is filled in only when the caller
        // passes somewhere to put it.
        text->clear();
        if (error) {
            error->number = 13;
            error->description = QStringLiteral("Несоответствие типа: в ячейке %1 ошибка %2")
                                     .arg(CellAddress(row, col), v.text);
        }
        return false;
    }
    return true;
}

QString Worksheet::Text(int row, int col) const
{
    // Any failure is ignored here, so an error cell reads as an empty string.
    QString t;
    Text(row, col, &t);
    return t;
}

bool Worksheet::MergeCells(int row, int col) const
{
    return d->sheet.mergeAt(row, col) != nullptr;
}

CellRange Worksheet::MergeArea(int row, int col) const
{
    const CellRange *m = d->sheet.mergeAt(row, col);
    // A cell outside every merge is reported as a one-cell area of its own.
    return m ? *m : CellRange(row, col);
}

QList<CellRange> Worksheet::MergedRanges() const
{
    return QList<CellRange>(d->sheet.merges.begin(), d->sheet.merges.end());
}

WbCellFormat Worksheet::Format(int row, int col) const
{
    // The lookup runs in the order cell() uses to style a new cell. A stored cell wins even with
    // style 0; a row style wins over the column only when it is nonzero.
    const Cell *c = d->sheet.cellIfAny(row, col);
    int style = 0;
    if (c) {
        style = c->style;
    } else if (const Row *r = d->sheet.rowIfAny(row); r && r->style) {
        style = r->style;
    } else if (const ColSpan *s = d->sheet.colSpan(col)) {
        style = s->style;
    }
    return d->styles.format(style);
}

double Worksheet::ColumnWidth(int col) const
{
    const ColSpan *s = d->sheet.colSpan(col);
    // Without a stored width the sheet default is returned.
    return s && (s->flags & ColHasWidth) ? s->width : d->sheet.defaultColWidth;
}

double Worksheet::RowHeight(int row) const
{
    const Row *r = d->sheet.rowIfAny(row);
    // 0 means the row has no custom height; the value is not a measured one.
    return r && (r->flags & RowCustomHeight) ? r->ht : 0;
}

// --- Writing cells -------------------------------------------------------------------------

namespace {

void ClearValue(Cell *c)
{
    // The style and column are kept. idx is left as it is; the blank branch of Value never reads
    // it.
    c->type = CtBlank;
    c->num = 0;
    c->formula = -1;
}

// "12", "-3,5", "0,75": a number as typed under the Russian regional settings. What a form
// writes typed is a figure; a code or a document's series ("0412", "12E3", a number of
// sixteen digits) reads as the text it is, never as 412 or 12000.
bool ParseTypedNumber(const QString &s, double *out)
{
    // The integer part takes at most 15 digits and no leading zero except a lone 0. One separator
    // of either kind is allowed, with or without digits on each side. "0412", "12E3" and "1 000"
    // fail to match.
    static const QRegularExpression re(
        QStringLiteral("^[+-]?((0|[1-9]\\d{0,14})([.,]\\d*)?|[.,]\\d+)$"));
    if (!re.match(s).hasMatch())
        return false;
    QString t = s;
    t.replace(',', '.');
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

bool ParseTypedDate(const QString &s, QDateTime *out)
{
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4}|\\d{2})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    const auto m = re.match(s);
    if (!m.hasMatch())
        return false;
    // A two-digit year below 30 lands in the 2000s and any other in the 1900s: "05.03.24" is 2024
    // and "05.03.85" is 1985.
    int year = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        year += year < 30 ? 2000 : 1900;
    const QDate date(year, m.captured(2).toInt(), m.captured(1).toInt());
    // Dates before 1900 are refused, so such text falls through to being stored as text.
    if (!date.isValid() || date < QDate(1900, 1, 1) || date > QDate(9999, 12, 31))
        return false;
    QTime time(0, 0);
    // hasCaptured tells whether the optional time group took part in the match; without it the
    // time stays midnight.
    if (m.hasCaptured(4) && !m.captured(4).isEmpty()) {
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                     m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
        if (!time.isValid())
            return false;
    }
    *out = QDateTime(date, time, Qt::UTC);
    return true;
}

} // namespace

void Worksheet::SetValue(int row, int col, const QString &value)
{
    // The order of the tests matters. A leading apostrophe forces text with the apostrophe dropped
    // and no trimming. An empty string clears the value but keeps the format. The number test runs
    // before the date test, so "12" is a number. Text that is neither is stored untrimmed,
    // spaces-only text included.
    if (value.startsWith('\'')) {
        SetText(row, col, value.mid(1));
        return;
    }
    if (value.isEmpty()) {
        ClearContents(CellRange(row, col));
        return;
    }
    const QString t = value.trimmed();
    double number;
    QDateTime dt;
    if (ParseTypedNumber(t, &number))
        SetNumber(row, col, number);
    else if (ParseTypedDate(t, &dt))
        SetDateTime(row, col, dt);
    else
        SetText(row, col, value);
}

void Worksheet::SetValue(const QString &a1, const QString &value)
{
    const CellRange r = CellRange::A1(a1);
    // An address that does not parse is ignored without any error.
    if (r.isValid())
        SetValue(r.row1, r.col1, value);
}

namespace {

// A value written into a cell that a merge covers (not its top-left) is never shown or
// printed: the write is refused and reported, so that a form cannot lose text unseen.
bool Writable(WorkbookData *d, int row, int col)
{
    // A position outside the sheet is refused without reporting an error.
    if (!InRange(row, col))
        return false;
    const CellRange *m = d->sheet.mergeAt(row, col);
    // The top-left cell of a merge, and any unmerged cell, may be written.
    if (!m || (m->row1 == row && m->col1 == col))
        return true;
    d->fail(1004, QStringLiteral("Ячейка %1 закрыта объединенными ячейками %2: значение в нее не записано.")
                      .arg(CellAddress(row, col), m->a1()));
    qWarning("%s", qPrintable(d->error.description));
    return false;
}

} // namespace

void Worksheet::SetText(int row, int col, const QString &text)
{
    if (!Writable(d, row, col))
        return;
    // The cell is created or found before its value is cleared, so a formula link is dropped and
    // the text is stored as a plain string through the workbook's string table.
    Cell *c = d->sheet.cell(row, col);
    const QByteArray utf8 = text.toUtf8();
    ClearValue(c);
    c->type = CtString;
    c->idx = d->strings.add(std::string_view(utf8.constData(), std::size_t(utf8.size())));
}

void Worksheet::SetNumber(int row, int col, double value)
{
    if (!Writable(d, row, col))
        return;
    Cell *c = d->sheet.cell(row, col);
    ClearValue(c);
    // A non-finite number becomes an error cell whose text is appended to the sheet's own texts;
    // each such write appends another entry.
    if (!std::isfinite(value)) {
        c->type = CtError;
        c->idx = std::uint32_t(d->sheet.texts.size());
        d->sheet.texts.emplace_back("#NUM!");
        return;
    }
    c->type = CtNumber;
    c->num = value;
    // A number written over a date must not show as a date.
    if (d->styles.isDate(c->style)) {
        StyleChange ch;
        ch.kind = StyleChange::NumFmt;
        ch.sval = "General";
        // derive returns a style identical to the old one except for the General number format.
        c->style = d->styles.derive(c->style, ch);
    }
}

namespace {

void PutDate(WorkbookData *d, int row, int col, const QDate &date, const QTime &time)
{
    if (!date.isValid() || !Writable(d, row, col))
        return;
    Cell *c = d->sheet.cell(row, col);
    ClearValue(c);
    c->type = CtNumber;
    // dateOffset is subtracted so that Value, which adds it back, returns the same serial.
    c->num = DateTimeToSerial(date, time) - d->sheet.dateOffset;
    // A date style is applied only when the cell has none, so an existing date format is kept.
    // Midnight gets a date style, any other time a date-time style.
    if (!d->styles.isDate(c->style))
        c->style = time == QTime(0, 0) ? d->styles.dateStyle(c->style)
                                       : d->styles.dateTimeStyle(c->style);
}

} // namespace

void Worksheet::SetDate(int row, int col, const QDate &date)
{
    PutDate(d, row, col, date, QTime(0, 0));
}

void Worksheet::SetDateTime(int row, int col, const QDateTime &dateTime)
{
    // An invalid date-time is ignored; a valid one is written from its date() and time() as they
    // are, whatever its time zone.
    if (dateTime.isValid())
        PutDate(d, row, col, dateTime.date(), dateTime.time());
}

void Worksheet::ClearContents(const CellRange &range)
{
    d->sheet.extentChanged();
    if (!range.isValid())
        return;
    // Only values and formulas go; the cells stay with their formats, so they can still count
    // toward the extent. The row range passed is 0-based, from row1 - 1 up to but not including
    // row2.
    d->sheet.rows.forEach(std::size_t(range.row1 - 1), std::size_t(range.row2), [&](std::size_t, Row &row) {
        for (Cell &c : row.cells)
            if (c.col >= range.col1 && c.col <= range.col2)
                ClearValue(&c);
    });
}

// --- Selection and view --------------------------------------------------------------------

void Worksheet::Select(const CellRange &range)
{
    if (!range.isValid())
        return;
    d->sheet.selection = range;
    // Selecting a cell above the first row shown brings it into view, as the program does.
    if (range.row1 < d->sheet.topRow)
        d->sheet.topRow = range.row1;
    // Marks the view for writing back; the same flag is set by SmallScroll.
    d->sheet.viewChanged = true;
}

CellRange Worksheet::Selection() const { return d->sheet.selection; }

void Worksheet::SmallScroll(int downRows)
{
    // A negative count scrolls up, and the first row shown never goes below 1 or past the last
    // row.
    d->sheet.topRow = std::clamp(d->sheet.topRow + downRows, 1, CellRange::MaxRows);
    d->sheet.viewChanged = true;
}

int Worksheet::ScrollRow() const { return d->sheet.topRow; }

// --- Format --------------------------------------------------------------------------------

namespace {

// Applies a change over a range, chosen among `changes` by the cell's place (placeOf, below
// 16). Whole rows and columns change the row or column format and the cells that exist; a
// block creates its cells. Each distinct old format is turned into a new one once a place.
template <typename PlaceOf>
void ApplyToRange(WorkbookData *d, const CellRange &range, const StyleChange *changes, PlaceOf placeOf)
{
    // An invalid range changes nothing, not even the extent flag.
    if (!range.isValid())
        return;
    SheetData &s = d->sheet;
    s.extentChanged();
    std::unordered_map<std::int64_t, int> memo;
    auto derived = [&](int style, int row, int col) {
        const int place = placeOf(row, col);
        // The key packs the old style above four bits of place, which is why places must stay
        // below 16. Example: style 7 at place 5 is key 7 * 16 + 5 = 117.
        const std::int64_t key = (std::int64_t(style) << 4) | place;
        auto it = memo.find(key);
        if (it == memo.end())
            it = memo.emplace(key, d->styles.derive(style, changes[place])).first;
        return it->second;
    };
    // Whole columns change each column's span and every stored cell in those columns; no cells are
    // created. Spans are derived with row 0.
    if (range.isWholeColumns()) {
        for (int c = range.col1; c <= range.col2; ++c) {
            ColSpan &span = s.colForEdit(c);
            span.style = derived(span.style, 0, c);
        }
        s.rows.forEach([&](std::size_t i, Row &row) {
            for (Cell &cell : row.cells)
                if (cell.col >= range.col1 && cell.col <= range.col2)
                    cell.style = derived(cell.style, int(i + 1), cell.col);
        });
        return;
    }
    // Whole rows change the row format and flags and every stored cell in those rows, again
    // without creating any; rows are derived with column 0.
    if (range.isWholeRows()) {
        for (int r = range.row1; r <= range.row2; ++r) {
            Row *row = s.row(r);
            row->style = derived(row->style, r, 0);
            row->flags |= RowCustomFormat | RowPresent;
            for (Cell &cell : row->cells)
                cell.style = derived(cell.style, r, cell.col);
        }
        return;
    }
    // A block over the workbook's cell limit is ignored without any error, because every cell in
    // it would be created.
    if (qint64(range.rowCount()) * range.columnCount() > Workbook::Limits().maxCells)
        return;
    for (int r = range.row1; r <= range.row2; ++r)
        for (int c = range.col1; c <= range.col2; ++c) {
            Cell *cell = s.cell(r, c);
            cell->style = derived(cell->style, r, c);
        }
}

void ApplySame(WorkbookData *d, const CellRange &range, const StyleChange &change)
{
    // One change for every cell: the place is always 0.
    ApplyToRange(d, range, &change, [](int, int) { return 0; });
}

// Maps a line style and weight to a border style name. "None" maps to an empty name, which
// SetBorders records as a cleared side. Dots and dashes depend on the weight; continuous and other
// styles fall back to the weight alone.
std::string BorderStyleName(XlLineStyle style, XlBorderWeight weight)
{
    switch (style) {
    case xlLineStyleNone: return std::string();
    case xlDouble: return "double";
    case xlDot: return weight == xlHairline ? "hair" : "dotted";
    case xlDash: return weight == xlMedium || weight == xlThick ? "mediumDashed" : "dashed";
    default: break;
    }
    switch (weight) {
    case xlHairline: return "hair";
    case xlMedium: return "medium";
    case xlThick: return "thick";
    default: return "thin";
    }
}

} // namespace

void Worksheet::SetBold(const CellRange &range, bool bold)
{
    StyleChange c;
    c.kind = StyleChange::Bold;
    c.ival = bold ? 1 : 0;
    ApplySame(d, range, c);
}

void Worksheet::SetFontSize(const CellRange &range, double points)
{
    // The negated test also rejects NaN, which fails both comparisons.
    if (!(points >= 1 && points <= 409))
        return;
    StyleChange c;
    c.kind = StyleChange::FontSize;
    c.dval = points;
    ApplySame(d, range, c);
}

void Worksheet::SetHorizontalAlignment(const CellRange &range, int xlHAlign)
{
    StyleChange c;
    c.kind = StyleChange::HAlign;
    c.ival = xlHAlign;
    ApplySame(d, range, c);
}

void Worksheet::SetVerticalAlignment(const CellRange &range, int xlVAlign)
{
    StyleChange c;
    c.kind = StyleChange::VAlign;
    c.ival = xlVAlign;
    ApplySame(d, range, c);
}

void Worksheet::SetOrientation(const CellRange &range, int degrees)
{
    // Besides the angles -90..90, only the xlUpward and xlHorizontal values are accepted.
    if (degrees != xlUpward && degrees != xlHorizontal && (degrees < -90 || degrees > 90))
        return;
    StyleChange c;
    c.kind = StyleChange::Rotation;
    c.ival = degrees;
    ApplySame(d, range, c);
}

void Worksheet::SetWrapText(const CellRange &range, bool wrap)
{
    StyleChange c;
    c.kind = StyleChange::Wrap;
    c.ival = wrap ? 1 : 0;
    ApplySame(d, range, c);
}

void Worksheet::SetShrinkToFit(const CellRange &range, bool shrink)
{
    StyleChange c;
    c.kind = StyleChange::Shrink;
    c.ival = shrink ? 1 : 0;
    ApplySame(d, range, c);
}

void Worksheet::SetNumberFormat(const CellRange &range, const QString &format)
{
    StyleChange c;
    c.kind = StyleChange::NumFmt;
    c.sval = format.toStdString();
    ApplySame(d, range, c);
}

void Worksheet::SetBorder(const CellRange &range, XlBordersIndex index, XlLineStyle lineStyle,
                          XlBorderWeight weight)
{
    SetBorders(range, {BorderItem{index, lineStyle, weight}});
}

void Worksheet::SetBorders(const CellRange &range, const QList<BorderItem> &items)
{
    // Whole rows or columns are refused, so the place function below never sees the row or column
    // 0 that ApplyToRange passes for them.
    if (!range.isValid() || range.isWholeRows() || range.isWholeColumns())
        return;
    // A cell's sides depend only on whether it is first, inside or last of its row and its
    // column: nine changes, each made once, instead of one per cell.
    auto place = [](int at, int first, int last) { return (at == first ? 1 : 0) | (at == last ? 2 : 0); };
    std::vector<StyleChange> changes(16);
    for (int rowPlace = 0; rowPlace < 4; ++rowPlace)
        for (int colPlace = 0; colPlace < 4; ++colPlace) {
            // Example for the range B2:D4: cell C2 is first row and inside column, so rowPlace 1
            // and colPlace 0, index 4. There xlEdgeTop sets the top side, and xlInsideVertical
            // sets both left and right.
            StyleChange &ch = changes[std::size_t(rowPlace * 4 + colPlace)];
            ch.kind = StyleChange::Borders;
            const bool firstRow = rowPlace & 1, lastRow = rowPlace & 2, firstCol = colPlace & 1, lastCol = colPlace & 2;
            auto set = [&](int side, const BorderItem &item) {
                const std::string name = BorderStyleName(item.lineStyle, item.weight);
                // The side is marked 1 when the name is empty and 2 otherwise. A later item for
                // the same side overwrites an earlier one.
                ch.side[side] = name.empty() ? 1 : 2;
                ch.sideStyle[side] = name;
            };
            // Sides: 0 left, 1 right, 2 top, 3 bottom, 4 diagonal down, 5 diagonal up.
            for (const BorderItem &item : items) {
                switch (item.index) {
                case xlDiagonalDown: set(4, item); break;
                case xlDiagonalUp: set(5, item); break;
                case xlEdgeLeft: if (firstCol) set(0, item); break;
                case xlEdgeRight: if (lastCol) set(1, item); break;
                case xlEdgeTop: if (firstRow) set(2, item); break;
                case xlEdgeBottom: if (lastRow) set(3, item); break;
                case xlInsideVertical:
                    if (!firstCol) set(0, item);
                    if (!lastCol) set(1, item);
                    break;
                case xlInsideHorizontal:
                    if (!firstRow) set(2, item);
                    if (!lastRow) set(3, item);
                    break;
                }
            }
        }
    ApplyToRange(d, range, changes.data(), [&](int r, int c) {
        return place(r, range.row1, range.row2) * 4 + place(c, range.col1, range.col2);
    });
}

void Worksheet::CopyFormatDown(const CellRange &range)
{
    // The first row of the range is the model; a range of one row, or a model row that is not
    // stored, changes nothing.
    if (!range.isValid() || range.rowCount() < 2)
        return;
    SheetData &s = d->sheet;
    const Row *model = s.rowIfAny(range.row1);
    if (!model)
        return;
    std::vector<std::pair<int, int>> styles; // column, style of the model row
    // Only the model's existing cells inside the column range count; if there are none, nothing is
    // copied.
    for (const Cell &c : model->cells)
        if (c.col >= range.col1 && c.col <= range.col2)
            styles.emplace_back(c.col, c.style);
    if (styles.empty())
        return;
    // Columns right of the model's last cell take its format too (a table wider than
    // the template's body row).
    const auto [lastCol, lastStyle] = styles.back();
    // At most 256 extra columns are added, so a very wide range does not copy one style across
    // thousands of columns.
    for (int col = lastCol + 1; col <= std::min(range.col2, lastCol + 256); ++col)
        styles.emplace_back(col, lastStyle);
    // Cells of the model row created for the extra columns, or that had no style, take their
    // style; styled cells of the model keep theirs.
    for (const auto &[col, style] : std::vector<std::pair<int, int>>(styles))
        if (Cell *c = s.cell(range.row1, col); c && c->style == 0)
            c->style = style;
    const bool inSheet = range.row2 <= CellRange::MaxRows && styles.back().first <= CellRange::MaxColumns;
    for (int r = range.row1 + 1; r <= range.row2; ++r) {
        // A row without cells yet is given them at once, in one allocation: a large printout
        // formats millions of cells so.
        if (std::vector<Cell> &cells = s.rows.edit(std::size_t(r - 1)).cells; cells.empty() && inSheet) {
            cells.resize(styles.size());
            for (std::size_t i = 0; i < styles.size(); ++i) {
                cells[i].col = styles[i].first;
                cells[i].style = styles[i].second;
            }
            s.extentChanged();
            continue;
        }
        // Rows that already have cells go through cell(), which keeps their values and creates any
        // missing cells in order.
        for (const auto &[col, style] : styles)
            if (Cell *c = s.cell(r, col))
                c->style = style;
    }
}

void Worksheet::Merge(const CellRange &range)
{
    // The extent is marked stale even when the range is refused.
    d->sheet.extentChanged();
    if (!range.isValid() || range.isSingleCell())
        return;
    auto &merges = d->sheet.merges;
    CellRange area = range;
    // Grow over every merged range it touches, as the program does.
    for (bool grown = true; grown;) {
        grown = false;
        for (const auto &m : merges) {
            if (m.intersects(area)) {
                const CellRange u(std::min(area.row1, m.row1), std::min(area.col1, m.col1),
                                  std::max(area.row2, m.row2), std::max(area.col2, m.col2));
                if (!(u == area)) {
                    area = u;
                    grown = true;
                }
            }
        }
    }
    if (qint64(area.rowCount()) * area.columnCount() > Workbook::Limits().maxCells)
        return;
    const std::size_t before = merges.size();
    // Every merge inside the grown area is replaced by the single new one.
    merges.erase(std::remove_if(merges.begin(), merges.end(),
                                [&](const CellRange &m) { return m.intersects(area); }),
                 merges.end());
    // The index is invalidated only when a merge was removed. Otherwise mergeAdded below updates
    // it for the appended merge alone.
    if (merges.size() != before)
        d->sheet.mergesChanged();
    // Only the top-left value stays; the other cells keep their formats.
    d->sheet.rows.forEach(std::size_t(area.row1 - 1), std::size_t(area.row2), [&](std::size_t i, Row &row) {
        const int r = int(i + 1);
        for (Cell &c : row.cells)
            if (c.col >= area.col1 && c.col <= area.col2 && !(r == area.row1 && c.col == area.col1))
                ClearValue(&c);
    });
    merges.push_back(area);
    d->sheet.mergeAdded();
}

void Worksheet::UnMerge(const CellRange &range)
{
    // Every merge that touches the range is removed, not only those inside it; values cleared by
    // Merge are not brought back.
    auto &merges = d->sheet.merges;
    merges.erase(std::remove_if(merges.begin(), merges.end(),
                                [&](const CellRange &m) { return m.intersects(range); }),
                 merges.end());
    d->sheet.mergesChanged();
}

void Worksheet::SetColumnWidth(int col, double characters)
{
    SetColumnWidth(CellRange::Column(col), characters);
}

void Worksheet::SetColumnWidth(const CellRange &columns, double characters)
{
    // Widths outside 0..255, and NaN, are ignored.
    if (!columns.isValid() || !(characters >= 0 && characters <= 255))
        return;
    for (int c = columns.col1; c <= columns.col2; ++c) {
        ColSpan &s = d->sheet.colForEdit(c);
        s.width = characters;
        s.flags |= ColHasWidth | ColCustomWidth;
        s.flags &= std::uint8_t(~ColBestFit);
        // Width 0 also hides the column.
        if (characters == 0)
            s.flags |= ColHidden;
    }
}

void Worksheet::SetRowHeight(int row, double points)
{
    // Heights outside 0..409, and NaN, are ignored, as is a row outside the sheet.
    if (!(points >= 0 && points <= 409))
        return;
    Row *r = d->sheet.row(row);
    if (!r)
        return;
    r->ht = points;
    r->flags |= RowCustomHeight | RowPresent;
}

// --- Rows and columns ----------------------------------------------------------------------

namespace {

// Moves everything else that refers to rows or columns of the sheet: formulas, merges
// (unless the caller moves them itself), defined names (the print area), ranges held in the
// sheet part, the selection.
void ShiftAround(WorkbookData *d, bool rows, int at, int count, bool moveMerges = true)
{
    // A positive count inserts that many rows or columns at `at`; a negative one deletes -count of
    // them starting at `at`.
    SheetData &s = d->sheet;
    s.structureChanged = true;
    for (auto &f : s.formulas)
        f.text = ShiftReferences(f.text, rows, at, count, s.name, true);
    for (auto &f : s.formulas) {
        // A shared or array formula's own range moves as a range.
        pugi::xml_document tmp;
        // The stored attribute text is wrapped as an element so pugixml can parse it; formulas
        // without a ref attribute are skipped.
        const std::string el = "<f " + f.attrs + "/>";
        if (f.attrs.find("ref=") == std::string::npos
            || !tmp.load_buffer(el.data(), el.size()))
            continue;
        auto node = tmp.first_child();
        const std::string ref = ShiftSqref(node.attribute("ref").value(), rows, at, count);
        if (ref.empty())
            node.remove_attribute("ref");
        else
            node.attribute("ref").set_value(ref.c_str());
        // The attributes are written back escaped, each followed by a space. A ref whose range
        // vanished is dropped entirely.
        std::string attrs;
        for (auto a : node.attributes()) {
            attrs += a.name();
            attrs += "=\"";
            AppendEscaped(attrs, a.value(), true);
            attrs += "\" ";
        }
        f.attrs = attrs;
    }

    auto &merges = s.merges;
    std::vector<CellRange> kept;
    for (CellRange m : moveMerges ? merges : std::vector<CellRange>{}) {
        int &lo = rows ? m.row1 : m.col1;
        int &hi = rows ? m.row2 : m.col2;
        const int max = rows ? CellRange::MaxRows : CellRange::MaxColumns;
        if (count > 0) {
            // Inserting moves each bound at or after `at`. A merge pushed wholly past the last row
            // or column is dropped, and one pushed partly past it is cut at the edge.
            if (lo >= at)
                lo += count;
            if (hi >= at)
                hi += count;
            if (lo > max)
                continue;
            hi = std::min(hi, max);
        } else {
            const int del = -count; // rows (columns) at .. at + del - 1 go
            const int last = at + del - 1;
            // Example for deleting rows 5..6 (at 5, count -2): merge 3..8 becomes 3..6, merge 6..9
            // becomes 5..7, and merge 5..6 is dropped.
            if (lo >= at && hi <= last)
                continue;
            const int nlo = lo < at ? lo : (lo > last ? lo - del : at);
            const int nhi = hi < at ? hi : (hi > last ? hi - del : at - 1);
            if (nhi < nlo)
                continue;
            lo = nlo;
            hi = nhi;
        }
        // A merge shrunk to one cell is no longer a merge and is dropped.
        if (!m.isSingleCell() && m.isValid())
            kept.push_back(m);
    }
    if (moveMerges) {
        merges = kept;
        s.mergesChanged();
    }

    // Defined names of the workbook: print area, print titles and the like.
    pugi::xml_node wbRoot = FirstElement(d->workbookDoc);
    if (pugi::xml_node names = Child(wbRoot, "definedNames")) {
        for (auto n : names.children()) {
            if (n.type() != pugi::node_element)
                continue;
            const std::string text = n.child_value();
            const std::string shifted = ShiftReferences(text, rows, at, count, s.name, false);
            // The flag is raised only when a name's text actually changed.
            if (shifted != text) {
                n.text().set(shifted.c_str());
                d->definedNamesChanged = true;
            }
        }
    }

    // Ranges held in the sheet part.
    pugi::xml_node root = FirstElement(s.doc);
    auto shiftAttr = [&](pugi::xml_node node, const char *attr) {
        auto a = node.attribute(attr);
        if (!a)
            return true;
        const std::string v = ShiftSqref(a.value(), rows, at, count);
        if (v.empty())
            return false;
        a.set_value(v.c_str());
        return true;
    };
    // Nodes whose range vanished are collected and removed after the walk, so that no node is
    // detached while its siblings are still being iterated.
    std::vector<pugi::xml_node> gone;
    for (auto part : root.children()) {
        const auto name = LocalName(part);
        if (name == "conditionalFormatting" || name == "protectedRanges"
            || name == "dataValidations" || name == "hyperlinks" || name == "ignoredErrors") {
            if (name == "conditionalFormatting") {
                if (!shiftAttr(part, "sqref"))
                    gone.push_back(part);
                continue;
            }
            for (auto item : part.children())
                if (item.type() == pugi::node_element
                    && (!shiftAttr(item, "sqref") || !shiftAttr(item, "ref")))
                    gone.push_back(item);
        } else if (name == "autoFilter") {
            if (!shiftAttr(part, "ref"))
                gone.push_back(part);
        } else if ((rows && name == "rowBreaks") || (!rows && name == "colBreaks")) {
            for (auto brk : part.children()) {
                auto id = brk.attribute("id");
                if (!id)
                    continue;
                // A break after row (column) id moves with that row (column).
                const int v = id.as_int();
                // A deleted break clamps to at - 1, the row or column just above the deletion.
                if (count > 0 && v >= at)
                    id.set_value(v + count);
                else if (count < 0 && v >= at)
                    id.set_value(std::max(at - 1, v + count));
            }
        }
    }
    for (auto g : gone)
        g.parent().remove_child(g);
    std::vector<pugi::xml_node> empty;
    // Lists left without items are removed, and the rest get a count attribute that matches their
    // item count.
    for (auto part : root.children()) {
        const auto name = LocalName(part);
        if (name != "dataValidations" && name != "hyperlinks" && name != "ignoredErrors"
            && name != "protectedRanges")
            continue;
        int count = 0;
        for (auto item : part.children())
            count += item.type() == pugi::node_element;
        if (count == 0)
            empty.push_back(part);
        else if (auto a = part.attribute("count"))
            a.set_value(count);
    }
    for (auto e : empty)
        root.remove_child(e);

    CellRange &sel = s.selection;
    int &lo = rows ? sel.row1 : sel.col1;
    int &hi = rows ? sel.row2 : sel.col2;
    const int max = rows ? CellRange::MaxRows : CellRange::MaxColumns;
    // A selection of whole columns is not moved by row changes, nor whole rows by column changes.
    if (!(rows ? sel.isWholeColumns() : sel.isWholeRows())) {
        if (count > 0) {
            if (lo >= at)
                lo = std::min(lo + count, max);
            if (hi >= at)
                hi = std::min(hi + count, max);
        } else {
            // When deleting, the first bound moves only when it lies strictly below `at`, and the
            // last never goes above the first.
            if (lo > at)
                lo = std::max(1, lo + count);
            if (hi >= at)
                hi = std::max(lo, hi + count);
        }
    }
}

} // namespace

void Worksheet::CopyInsertRow(int row)
{
    CopyInsertRow(row, row);
}

void Worksheet::CopyInsertRow(int from, int at)
{
    CopyInsertRows({{from, at}});
}

void Worksheet::CopyInsertRows(const std::vector<RowCopy> &given)
{
    d->sheet.extentChanged();
    SheetData &s = d->sheet;
    std::vector<RowCopy> copies;
    // Copies with a source or target outside the sheet are dropped without any error.
    for (const RowCopy &c : given)
        if (c.from >= 1 && c.from <= CellRange::MaxRows && c.at >= 1 && c.at <= CellRange::MaxRows)
            copies.push_back(c);
    // The stable sort keeps the given order among copies with the same target.
    std::stable_sort(copies.begin(), copies.end(), [](const RowCopy &a, const RowCopy &b) { return a.at < b.at; });
    // From the bottom up, so that each `at` still names the row it named; the rows
    // themselves move once, at the end.
    std::vector<std::pair<std::size_t, Row>> going(copies.size());
    // The merges move once for all the copies (a long sheet has many of both): a row goes
    // down by the copies put in at or above it, and copy n, lying at its row plus n, takes
    // the merges within the row it copies.
    std::vector<int> ats;
    ats.reserve(copies.size());
    for (const RowCopy &c : copies)
        ats.push_back(c.at);
    // A row goes down by the number of targets at or above it. Example with targets 3, 3, 7: row 2
    // stays, row 3 becomes 5 and row 7 becomes 10.
    auto moved = [&ats](int row) { return row + int(std::upper_bound(ats.begin(), ats.end(), row) - ats.begin()); };
    std::unordered_map<int, std::vector<std::pair<int, int>>> withinRow;
    for (const CellRange &m : s.merges)
        if (m.row1 == m.row2)
            withinRow[m.row1].push_back({m.col1, m.col2});
    std::vector<CellRange> merges;
    merges.reserve(s.merges.size());
    for (CellRange m : s.merges) {
        m.row1 = moved(m.row1);
        m.row2 = std::min(moved(m.row2), CellRange::MaxRows);
        if (m.row1 <= CellRange::MaxRows && !m.isSingleCell() && m.isValid())
            merges.push_back(m);
    }
    // Merges within a single row are repeated on each copy of that row. Copy n, in sorted order,
    // ends up at its target plus n, because the n copies before it lie above it.
    for (std::size_t n = 0; n < copies.size(); ++n)
        if (const auto it = withinRow.find(copies[n].from); it != withinRow.end())
            for (const auto &[col1, col2] : it->second)
                if (copies[n].at + int(n) <= CellRange::MaxRows)
                    merges.push_back(CellRange(copies[n].at + int(n), col1, copies[n].at + int(n), col2));
    for (std::size_t n = copies.size(); n-- > 0;) {
        const int at = copies[n].at;
        // The copies put in before this one (those below it) at or above its source row
        // moved that row down; `ats` is sorted, so they are counted by one search.
        const auto below = std::upper_bound(ats.begin(), ats.end(), copies[n].from) - ats.begin();
        // For sorted targets this counts only the copies already handled (index above n) whose
        // target is at or above the source. When the source lies above this copy's target, the
        // result is 0 and the source row is unchanged.
        const int from = copies[n].from + std::max(0, int(below) - int(n + 1));
        // Formulas, names and the other sheet ranges move once for each copy; merges were already
        // moved above.
        ShiftAround(d, true, at, 1, false);
        const int source = from >= at ? from + 1 : from; // where the copied row ends up
        Row copy;
        // The copy's data is read from the unshifted storage by the original source number, since
        // the rows themselves move only at the end.
        if (const Row *src = s.rowIfAny(copies[n].from))
            copy = *src;
        // Formulas of the copy refer as far from the original as the copy lies from it.
        for (Cell &c : copy.cells) {
            if (c.formula < 0)
                continue;
            const Formula &f = s.formulas[std::size_t(c.formula)];
            if (f.attrs.find("t=\"shared\"") != std::string::npos
                || f.attrs.find("t=\"array\"") != std::string::npos) {
                c.formula = -1; // the copy keeps the value the formula last gave
                continue;
            }
            // Example: copying row 5 into place 6 shifts relative row references by +1, and
            // copying row 5 into place 3 (where row 5 has become row 6) shifts them by -3.
            Formula nf{f.attrs, OffsetRelativeRows(f.text, at - source)};
            c.formula = int(s.formulas.size());
            s.formulas.push_back(std::move(nf));
        }
        // Each copy put in later, above it, moves it one row down.
        going[n] = {std::size_t(at - 1 + n), std::move(copy)};
    }
    s.merges = std::move(merges);
    s.rows.insertMany(std::move(going));
    // Rows pushed past the last sheet row are cut off.
    if (int(s.rows.size()) > CellRange::MaxRows)
        s.rows.resize(CellRange::MaxRows);
    s.mergesChanged();
}

void Worksheet::DeleteRow(int row)
{
    d->sheet.extentChanged();
    SheetData &s = d->sheet;
    if (row < 1 || row > CellRange::MaxRows)
        return;
    // The row is removed first and references shifted after; deleting a row past the stored end
    // only shifts references.
    s.rows.erase(std::size_t(row - 1));
    ShiftAround(d, true, row, -1);
}

void Worksheet::InsertColumn(int col)
{
    d->sheet.extentChanged();
    SheetData &s = d->sheet;
    if (col < 1 || col > CellRange::MaxColumns)
        return;
    ShiftAround(d, false, col, 1);
    s.rows.forEach([&](std::size_t, Row &r) {
        auto &cells = r.cells;
        auto it = FindCell(cells, col);
        // Cells at the new column and to its right move one column right, and those pushed past
        // the last column are dropped.
        for (auto j = it; j != cells.end(); ++j)
            ++j->col;
        while (!cells.empty() && cells.back().col > CellRange::MaxColumns)
            cells.pop_back();
        // The new cell takes the format of the cell on its left.
        if (col > 1) {
            it = FindCell(cells, col - 1);
            // A new cell is created only when the left neighbour exists and has a style, so an
            // unformatted neighbour adds nothing.
            if (it != cells.end() && it->col == col - 1 && it->style != 0) {
                Cell nc;
                nc.col = col;
                nc.style = it->style;
                cells.insert(it + 1, nc);
            }
        }
    });
    // Column widths and formats: the new column is like the one on its left.
    std::vector<ColSpan> out;
    const ColSpan *left = col > 1 ? s.colSpan(col - 1) : nullptr;
    std::optional<ColSpan> added;
    // A span ending exactly at col - 1 is cloned for the new column. A span that runs across col
    // grows by one below, which already covers it.
    if (left && left->max == col - 1) {
        added = *left;
        added->min = added->max = col;
    }
    for (ColSpan span : s.cols) {
        // Spans starting at or after the new column move right, and any pushed past the last
        // column are dropped.
        if (span.min >= col) {
            span.min += 1;
            span.max = std::min(span.max + 1, CellRange::MaxColumns);
            if (span.min > CellRange::MaxColumns)
                continue;
        } else if (span.max >= col) {
            span.max = std::min(span.max + 1, CellRange::MaxColumns);
        }
        out.push_back(span);
    }
    // The clone is placed in order of min, so cols stays sorted.
    if (added) {
        auto it = std::lower_bound(out.begin(), out.end(), col,
                                   [](const ColSpan &x, int c) { return x.min < c; });
        out.insert(it, *added);
    }
    s.cols = std::move(out);
}
