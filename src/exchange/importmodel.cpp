/*
 * Shows the rows read from a workbook in a Qt view. Column 0 holds no text, and column k shows
 * column definition k-1. setRows and keep replace the rows under a model reset. sortByColumn
 * reorders them in place and moves persistent indexes so that selections follow their rows.
 */
#include "exchange/importmodel.h"

#include "shell/columnalign.h"

ImportListModel::ImportListModel(const ImportKindDef &def, QObject *parent)
    : QAbstractTableModel(parent)
    , m_def(def)
{}

void ImportListModel::setRows(ImportTable rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void ImportListModel::keep(const std::vector<bool> &keep)
{
    beginResetModel();
    m_rows.keep(keep);
    endResetModel();
}

void ImportListModel::sortByColumn(int column, bool descending)
{
    // Column 0 and columns past the definitions are ignored; column 3 sorts by definition 2.
    if (column < 1 || column > int(m_def.columns.size()))
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const std::vector<int> order = m_rows.sortedBy(column - 1, descending);
    m_rows.reorder(order);
    // order maps each new place to its old row, and newRowOf inverts that: order {2,0,1} gives
    // newRowOf {1,2,0}, so old row 0 moves to row 1.
    std::vector<int> newRowOf(order.size());
    for (std::size_t to = 0; to < order.size(); ++to)
        newRowOf[std::size_t(order[to])] = int(to);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after << (i.row() < int(newRowOf.size()) ? index(newRowOf[std::size_t(i.row())], i.column()) : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int ImportListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ImportListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_def.columns.size()) + 1;
}

QVariant ImportListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() < 1)
        return {};
    // A cell's alignment is its column's, which the list's delegate takes from the header.
    if (role != Qt::DisplayRole)
        return {};
    // The text is copied out of the compact table only when the view asks for it.
    return m_rows.cell(std::size_t(index.row()), index.column() - 1).toString();
}

QVariant ImportListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return section == 0 ? QStringLiteral("Сортировка") : m_def.columns[std::size_t(section - 1)].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(ColumnAlignment(section == 0 ? 0 : m_def.columns[std::size_t(section - 1)].alignment));
    return {};
}
