#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <functional>
#include <vector>

// The rows of a document's grid as texts: one buffer holds every cell one after another,
// each cell a start and a length, so that a list of ten thousand rows is filled without a
// string per cell.

// One element of the grid's column arrays. Column 0 is the empty item-text column and
// the last three hold the IDs of the document, the applicant and the row (hidden).
struct GridColumn
{
    QString caption;
    double divisor = 0; // the column is the grid's width divided by it; 0 gives width 0
    int minWidth = 0;   // twips
    int align = 0;      // 0 left, 1 right, 2 centre
};

class GridData
{
public:
    void setColumns(QList<GridColumn> columns);
    const QList<GridColumn> &columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }

    void reserve(int rows);
    // A row is begun, then given its cells from column 1 on; missing cells stay blank.
    void beginRow(qint64 rowId, qint64 kind = 0);
    void addCell(QStringView text);
    // The same for a stored value's text: line breaks become blanks.
    void addText(QStringView text);
    void addNumber(qint64 value);
    // A grey row keeps why it is grey; only grey rows have a reason.
    void setMarked(int row, bool marked, const QString &why = {});

    int rows() const { return int(m_rowIds.size()); }
    qint64 rowId(int row) const { return m_rowIds[size_t(row)]; }
    qint64 rowKind(int row) const { return m_kinds[size_t(row)]; }
    bool marked(int row) const { return m_marked[size_t(row)]; }
    QString markReason(int row) const { return m_why.value(row); }
    // Column 0 is always empty; a cell never filled reads as one blank.
    QString cell(int row, int column) const;
    // Cells made when they are shown, from the row (counted as the rows were begun) and
    // the column: a long list then keeps only its IDs and its source.
    void setCellSource(std::function<QString(int row, int column)> source) { m_source = std::move(source); }
    int rowOfId(qint64 id) const; // -1 when not listed

private:
    QList<GridColumn> m_columns;
    QString m_text;
    std::vector<quint32> m_start; // (columnCount - 1) per row
    std::vector<quint32> m_length;
    std::vector<qint64> m_rowIds;
    std::vector<qint64> m_kinds;
    std::vector<bool> m_marked;
    QHash<int, QString> m_why; // by row, for the few grey rows
    int m_filled = 0; // cells given to the last row
    std::function<QString(int, int)> m_source;
};

// The text a grid cell shows for a value: line breaks as blanks, an empty value as one blank.
QString GridCellText(const QString &value);
