#include "documents/docgridmodel.h"

#include <QColor>

namespace {

Qt::Alignment alignOf(int align)
{
    const Qt::Alignment h = align == 1 ? Qt::AlignRight : (align == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    return h | Qt::AlignVCenter;
}

} // namespace

void DocGridModel::setGrid(GridData grid)
{
    beginResetModel();
    m_grid = std::move(grid);
    endResetModel();
}

void DocGridModel::clearRows()
{
    QList<GridColumn> cols = m_grid.columns();
    beginResetModel();
    m_grid.setColumns(std::move(cols));
    endResetModel();
}

int DocGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_grid.rows(); }

int DocGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_grid.columnCount(); }

QVariant DocGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_grid.cell(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(alignOf(m_grid.columns().value(index.column()).align));
    case Qt::ForegroundRole:
        if (m_grid.marked(index.row()))
            return QColor(128, 128, 128);
        return {};
    default:
        return {};
    }
}

QVariant DocGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_grid.columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_grid.columns()[section].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignOf(m_grid.columns()[section].align));
    return {};
}
