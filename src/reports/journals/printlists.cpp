/*
 * Maps a report list's 1-based header columns onto a column set whose pivot entry is replaced by
 * its members, and derives column widths and cell tool tips from that mapping. Crosstab gathers
 * cells through add; finish must run before columns and value give anything, since value reads the
 * sorted order that finish builds.
 */
#include "reports/journals/printlists.h"

#include "db/sqlfunctions.h"

#include <algorithm>
#include <numeric>

int LvColumnSet::columnCount() const
{
    // The pivot entry gives way to its members: 7 entries, pivotPos 5 and 3 members give 9
    // columns.
    return int(entries.size()) - 1 + int(pivot.size());
}

int LvColumnSet::entryIndex(int c) const
{
    const int n = int(pivot.size());
    if (c < 1)
        return -1;
    if (c - 1 < pivotPos)
        return c - 1 < int(entries.size()) ? c - 1 : -1;
    if (c <= pivotPos + n)
        return -1;
    // With pivotPos 5 and 3 members, column 9 maps to entry 6; entry 5, the pivot entry itself, is
    // never returned.
    const int k = c - n;
    return k < int(entries.size()) ? k : -1;
}

bool LvColumnSet::isPivotColumn(int c) const
{
    // A pivotPos past the last entry means there is no pivot group, so no column counts as a
    // member.
    return c > pivotPos && c <= pivotPos + int(pivot.size()) && pivotPos < int(entries.size());
}

const LvEntry *LvColumnSet::column(int c) const
{
    if (isPivotColumn(c))
        return &pivot.at(c - pivotPos - 1);
    const int k = entryIndex(c);
    return k >= 0 ? &entries.at(k) : nullptr;
}

QList<LvEntry> LvColumnSet::flattened() const
{
    QList<LvEntry> out;
    for (int c = 1; c <= columnCount(); ++c)
        if (const LvEntry *e = column(c))
            out << *e;
    return out;
}

QList<int> LvWidthsTwips(const LvColumnSet &set, int listWidth)
{
    QList<int> widths;
    for (int c = 1; c <= set.columnCount(); ++c) {
        const LvEntry *e = set.column(c);
        int w = 0;
        // Integer truncation: 9000 twips over divisor 4.5 gives 2000. A column outside the set
        // gets 0, since it has no minimum either.
        if (e && e->divisor > 0)
            w = int(listWidth / e->divisor);
        if (e && w < e->minWidth)
            w = e->minWidth;
        widths << w;
    }
    return widths;
}

namespace {

// A pivot cell that shows nothing worth naming: empty, or a count not above zero.
bool pivotCellIsEmpty(const QString &cell)
{
    const QString t = cell.trimmed();
    if (t.isEmpty())
        return true;
    bool number = false;
    // A decimal comma is read as a point, so "0,0" and "-1" count as empty, while text that is not
    // a number never does.
    const double v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&number);
    return number && v <= 0;
}

} // namespace

QString LvCellToolTip(const LvColumnSet &set, const QStringList &rowTexts, int c)
{
    auto text = [&rowTexts](int column) { return column - 1 < rowTexts.size() ? rowTexts.at(column - 1) : QString(); };
    const QString who = text(3) + QLatin1Char(' ') + text(4) + QLatin1Char(' ') + text(5);
    if (set.isPivotColumn(c)) {
        if (pivotCellIsEmpty(text(c)))
            return {};
        return who + QStringLiteral(", ") + set.column(c)->caption;
    }
    const int k = set.entryIndex(c);
    // k is -1 for a column outside the set, which this test also rejects.
    if (k < 5 || set.entries.at(k).field.isEmpty())
        return {};
    return who;
}

void Crosstab::add(const QVariant &rowKey, const QString &column, qint64 order, const QString &value)
{
    // Rows are matched by the key's text, so keys of different types with the same text share a
    // row.
    const QString key = rowKey.toString();
    auto r = m_rowIndex.constFind(key);
    int row;
    if (r == m_rowIndex.constEnd()) {
        row = int(m_rowKeys.size());
        m_rowIndex.insert(key, row);
        m_rowKeys.push_back(rowKey);
    } else {
        row = *r;
    }
    auto c = m_columnIndex.constFind(column);
    int col;
    if (c == m_columnIndex.constEnd()) {
        col = int(m_names.size());
        m_columnIndex.insert(column, col);
        m_names << column;
    } else {
        col = *c;
    }
    // Row 2, column 3 gives 131075; keys stay distinct only while fewer than 65536 column names
    // are seen.
    const qint64 at = qint64(row) * 65536 + col;
    auto cell = m_cells.find(at);
    // Only a strictly lower order replaces the cell, so among equal orders the first one added
    // stays.
    if (cell == m_cells.end())
        m_cells.insert(at, Cell{order, value});
    else if (order < cell->order)
        *cell = Cell{order, value};
}

void Crosstab::finish()
{
    // Rebuilt from scratch on each call.
    m_seenOf.resize(size_t(m_names.size()));
    std::iota(m_seenOf.begin(), m_seenOf.end(), 0);
    // Names as the database orders them: without regard to case, exact text breaking ties.
    std::stable_sort(m_seenOf.begin(), m_seenOf.end(), [this](int a, int b) {
        const int ci = RuCompare(m_names.at(a), m_names.at(b));
        return ci != 0 ? ci < 0 : m_names.at(a) < m_names.at(b);
    });
    m_columns.clear();
    for (int i : m_seenOf)
        m_columns << m_names.at(i);
}

int Crosstab::rowOf(const QVariant &rowKey) const
{
    return m_rowIndex.value(rowKey.toString(), -1);
}

QString Crosstab::value(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= int(m_seenOf.size()))
        return {};
    const auto cell = m_cells.constFind(qint64(row) * 65536 + m_seenOf[size_t(column)]);
    return cell == m_cells.constEnd() ? QString() : cell->value;
}
