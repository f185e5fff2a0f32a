#pragma once

#include "documents/docgrid.h"

#include <QAbstractTableModel>

// The document window's grid over GridData: rows beyond the plan are drawn in grey.
class DocGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setGrid(GridData grid);
    void clearRows(); // keeps the columns
    const GridData &grid() const { return m_grid; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    GridData m_grid;
};
