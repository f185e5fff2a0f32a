#pragma once

#include "shell/sortkeys.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// Report lists described by a column set: the journals window builds its columns, widths,
// rows and tool tips from one. Columns are counted from 1 as the headers count; column 1
// holds each row's sort key and has no width.

// One entry of a column set: caption, the field of the row source shown (empty: the column
// gets no value), width divisor, minimum width in twips, alignment (0 left, 1 right,
// 2 centre) and sort kind.
struct LvEntry
{
    QString caption;
    QString field;
    double divisor = 0;
    int minWidth = 0;
    int align = 0;
    SortKind sort = SortKind::Text;
};

// Entries by index from 0; the entry at pivotPos stands for the pivot group, whose members
// (one per crosstab column) are the columns pivotPos + 1 onward.
struct LvColumnSet
{
    QList<LvEntry> entries;
    int pivotPos = 0;
    QList<LvEntry> pivot;

    int columnCount() const; // header columns
    // The entry or pivot member of a header column (1-based); nullptr outside the set.
    const LvEntry *column(int headerColumn) const;
    bool isPivotColumn(int headerColumn) const;
    // The entry index of a header column; -1 for a pivot member or outside the set.
    int entryIndex(int headerColumn) const;
    // Every column in header order.
    QList<LvEntry> flattened() const;
};

// The widths in twips of header columns 1..columnCount for a list that is listWidth twips
// wide: the width divided by the divisor (0 when the divisor is 0), never below the minimum.
QList<int> LvWidthsTwips(const LvColumnSet &set, int listWidth);

// The tool tip of a cell of a filled row (rowTexts: header columns 1 onward): the texts of columns 3, 4 and 5 joined by blanks
// (the applicant's full name in the document journal) and, for a pivot member, ", " and
// its caption. A pivot cell that is empty or reads as a number not above zero gets none,
// and so does an entry before index 5 or one without a field.
QString LvCellToolTip(const LvColumnSet &set, const QStringList &rowTexts, int headerColumn);

// A crosstab built in memory from the rows of a parameterised query: one row per row key
// in the order the keys first came, one column per distinct column name, ascending without
// regard to case. Of several values for one cell the one with the lowest order (a record's
// ID) stands, whatever order they came in.
class Crosstab
{
public:
    void add(const QVariant &rowKey, const QString &column, qint64 order, const QString &value);
    // Sorts the columns; call once after the last add.
    void finish();

    const QStringList &columns() const { return m_columns; }
    int rowCount() const { return int(m_rowKeys.size()); }
    const QVariant &rowKey(int row) const { return m_rowKeys[size_t(row)]; }
    int rowOf(const QVariant &rowKey) const; // -1 when absent
    // The cell's value, or a null string when the row has none in that column.
    QString value(int row, int column) const;

private:
    struct Cell
    {
        qint64 order;
        QString value;
    };
    std::vector<QVariant> m_rowKeys;
    QHash<QString, int> m_rowIndex;   // row key as text -> row
    QHash<QString, int> m_columnIndex; // name -> column as first seen
    QStringList m_names;               // as first seen
    QStringList m_columns;             // sorted
    std::vector<int> m_seenOf;         // sorted column -> first-seen index
    QHash<qint64, Cell> m_cells;       // row * 65536 + first-seen column
};
