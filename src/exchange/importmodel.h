#pragma once

#include "exchange/importdefs.h"
#include "exchange/importread.h"

#include <QAbstractTableModel>

#include <vector>

// The import window's list over the rows read: column 0 is the hidden sort column, then one
// column per column definition in the definitions' order. The rows stay in their compact
// table; a cell's text is made only when the view asks for it.
class ImportListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ImportListModel(const ImportKindDef &def, QObject *parent = nullptr);

    void setRows(ImportTable rows);
    const ImportTable &rows() const { return m_rows; }
    // Keeps the rows whose flag is set.
    void keep(const std::vector<bool> &keep);
    // Sorts by a list column (1 the first definition) as text; selections follow their rows.
    void sortByColumn(int column, bool descending);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const ImportKindDef &m_def;
    ImportTable m_rows;
};
