/*
 * Keeps a grid's cells as slices of one text buffer, beside per-row vectors of IDs, kinds and grey
 * marks. A row is filled by beginRow, then addCell, addText or addNumber in column order; the next
 * beginRow pads the previous row's missing cells with empty slices. With a cell source set, cell()
 * asks it instead. setColumns clears everything, so columns come before rows.
 */
#include "documents/docgrid.h"

#include <charconv>

void GridData::setColumns(QList<GridColumn> columns)
{
    // The slice layout depends on the column count, so every row and the source are dropped with
    // the old columns.
    m_columns = std::move(columns);
    m_text.clear();
    m_start.clear();
    m_length.clear();
    m_rowIds.clear();
    m_kinds.clear();
    m_marked.clear();
    m_why.clear();
    m_filled = 0;
    m_source = nullptr;
}

void GridData::setMarked(int row, bool marked, const QString &why)
{
    m_marked[size_t(row)] = marked;
    if (marked && !why.isEmpty())
        m_why.insert(row, why);
    else
        m_why.remove(row);
}

void GridData::reserve(int rows)
{
    const size_t cells = size_t(rows) * size_t(std::max(0, columnCount() - 1));
    m_start.reserve(cells);
    m_length.reserve(cells);
    m_rowIds.reserve(size_t(rows));
    m_kinds.reserve(size_t(rows));
    m_marked.reserve(size_t(rows));
    m_text.reserve(qsizetype(cells) * 6);
}

void GridData::beginRow(qint64 rowId, qint64 kind)
{
    const int perRow = std::max(0, columnCount() - 1);
    // Only a finished row is padded; the last row's missing cells have no slices, which cell()
    // reads as blank through its size check. With 4 columns a row given one cell gets two empty
    // slices here.
    if (!m_source && !m_rowIds.empty()) // the previous row's missing cells
        for (; m_filled < perRow; ++m_filled) {
            m_start.push_back(0);
            m_length.push_back(0);
        }
    m_rowIds.push_back(rowId);
    m_kinds.push_back(kind);
    m_marked.push_back(false);
    m_filled = 0;
}

void GridData::addCell(QStringView text)
{
    // Cells before any row, or beyond the last column, are dropped.
    if (m_rowIds.empty() || m_filled >= columnCount() - 1)
        return;
    m_start.push_back(quint32(m_text.size()));
    m_length.push_back(quint32(text.size()));
    m_text.append(text);
    ++m_filled;
}

void GridData::addText(QStringView text)
{
    if (text.contains(u'\r') || text.contains(u'\n'))
        addCell(GridCellText(text.toString()));
    else
        addCell(text);
}

void GridData::addNumber(qint64 value)
{
    if (m_rowIds.empty() || m_filled >= columnCount() - 1)
        return;
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    m_start.push_back(quint32(m_text.size()));
    m_length.push_back(quint32(end - digits));
    m_text.append(QLatin1StringView(digits, end - digits));
    ++m_filled;
}

QString GridData::cell(int row, int column) const
{
    static const QString blank = QStringLiteral(" ");
    if (column <= 0 || column >= columnCount() || row < 0 || row >= rows())
        return {};
    if (m_source) {
        const QString t = m_source(row, column);
        return t.isEmpty() ? blank : t;
    }
    // Column 0 is not stored: with 4 columns, row 2 column 3 is slice 2*3+2 = 8.
    const size_t i = size_t(row) * size_t(columnCount() - 1) + size_t(column - 1);
    if (i >= m_start.size() || m_length[i] == 0)
        return blank;
    return m_text.mid(m_start[i], m_length[i]);
}

int GridData::rowOfId(qint64 id) const
{
    // The first row with a duplicated ID wins.
    for (size_t r = 0; r < m_rowIds.size(); ++r)
        if (m_rowIds[r] == id)
            return int(r);
    return -1;
}

QString GridCellText(const QString &value)
{
    QString t = value;
    // A CRLF pair is replaced first so it becomes one blank, not two.
    t.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    t.replace(u'\n', u' ');
    t.replace(u'\r', u' ');
    return t.isEmpty() ? QStringLiteral(" ") : t;
}
