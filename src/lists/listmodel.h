#pragma once

#include "db/database.h"
#include "db/dbchanges.h"
#include "lists/listdefs.h"

#include <QAbstractTableModel>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The rows of one list window's list: a compact store of cell texts behind a table model,
// so that a campaign's applicants fill and sort quickly. Column 0 is the row's sort key
// (a blank after a fill), columns 1 onward the cells of the column definitions; each row
// carries its record's ID, which makes its key "R" + ID. The cells' texts lie one after
// another in one buffer, each cell a start and a length, so a refresh neither allocates
// nor frees a string per cell.
//
// A source whose order an index gives (RowSource::pageable) and that has more rows than a
// page is read by pages: the count of its rows and the first page at a fill, each further
// page when a view or a caller asks for one of its rows, and the whole list (as any other
// source) once a caller needs every row (the IDs) or has asked for many pages. A sort of
// such a list reads every row's ID and the sorted column's text alone and orders them as a
// list held whole is ordered; its pages are then read by the IDs of their rows.
class ListStatement;
struct ListRowCell;

class ListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ListModel(QObject *parent = nullptr);

    // New columns empty the list.
    void setColumns(const QList<ListColumn> &columns);
    const QList<ListColumn> &columns() const { return m_columns; }

    // Replaces the rows by those of the source, in its order; a row whose ID is already
    // listed is left out. False when the source could not be read whole (the list is then
    // empty); lastError() tells why.
    bool fill(const RowSource &source, const QString &idField = QStringLiteral("ID"));
    const DbError &lastError() const { return m_error; }
    // The last fill failed where the one before it had not: a list refreshed again and again
    // (on every activation) tells of a failure once.
    bool failureIsNew() const { return m_error.isSet() && !m_failedBefore; }
    void clear();
    // Replaces the rows by rows made elsewhere (a crosstab): next() gives one row's ID and
    // the texts of its columns 1 onward as shown, and false after the last row.
    void fillRows(const std::function<bool(qint64 &id, QStringList &cells)> &next);
    // The same with the texts already laid out as the model keeps them: one buffer, each
    // cell a start and a length, cellsPerRow cells a row; the buffers are taken over.
    void fillTexts(std::vector<qint64> &ids, QString &text, std::vector<quint32> &start,
                   std::vector<quint32> &length, int cellsPerRow);

    // Reads one record's row again from source (a statement that yields that record, or
    // nothing once it no longer belongs to the list) and puts it where a fill followed by a
    // sort by sortColumn would: by the sort column's key, then by the source's text order,
    // then by ID. A record not listed yet is added, one the source no longer yields taken
    // out; the other rows stay as they are. The row's place afterwards (-1: not listed), or
    // nothing when the source could not be read (the list is then as it was).
    std::optional<int> putRow(const RowSource &source, const QString &idField, qint64 id, int sortColumn, bool descending,
                              SortKind kind);

    // Takes the rows (list rows, any order) out where they stand, as the file no longer has
    // them: nothing is read, the other rows keep their places and texts, and the views hear
    // of a reset. False, changing nothing, when a row is not in the list.
    bool dropRows(const QList<int> &rows);

    // Sorts by a list column counted from 1 as the headers count: below 2 does nothing.
    // Each row's key column gets the key of its cell (a cell that cannot be read as the
    // kind keeps the row's key), then the rows are ordered by the keys, equal keys keeping
    // their order. Selections and the current row follow their rows.
    void sortByColumn(int listColumn, bool descending, SortKind kind);

    int rows() const { return rowCount(); }
    // Every row of the list is held (not read by pages, or read whole since).
    bool whole() const { return !m_paged; }
    // Rows whose cells were read from statements since the last fill (a page's, or the whole
    // list's); a sort's read of one column of every row is not counted.
    int rowsRead() const { return m_rowsRead; }
    // The rows of a page; a source of no more rows than that is read whole at once.
    void setPageRows(int rows) { m_pageRows = qMax(1, rows); }
    int pageRows() const { return m_pageRows; }
    // Reads the rest of a list read by pages; nothing for one held whole.
    void readWhole();
    qint64 rowId(int row) const;
    QString rowKey(int row) const; // "R" + ID
    int rowOfId(qint64 id) const;  // -1 when not listed
    // Whether the record's row is read and held (a page of a list read by pages not read yet
    // holds none), found without reading.
    bool holdsRow(qint64 id) const;
    // The texts held of whole columns for sorts and searches are forgotten: a row not held
    // changed in the file.
    void forgetHeldColumns();
    QString cell(int row, int column) const;
    QList<qint64> ids() const;

    // A view lays out every row after a reset: these answer without further virtual calls.
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // A typed search (the beginning of a cell's text, as BeginsAsTyped takes it) on a list read
    // by pages looks through the column's texts of every row, read once, not through the rows
    // themselves.
    QModelIndexList match(const QModelIndex &start, int role, const QVariant &value, int hits = 1,
                          Qt::MatchFlags flags = Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap)) const override;

    // The key of a row as the item key role gives it.
    static constexpr int KeyRole = Qt::UserRole;

private:
    struct ColumnTexts
    {
        int column = 0;
        std::vector<qint64> ids;
        QString text;
        std::vector<quint32> start;
        std::vector<quint32> length;
    };
    struct Paged
    {
        RowSource source;
        QString idField;
        int total = 0;
        int pagesRead = 0;
        std::vector<int> stored;  // each row's place in the store, -1 before its page is read
        std::vector<int> rowOf;   // each stored row's row in the list
        // Once sorted: each row's ID and sort key, in the list's order (else the source's).
        bool sorted = false;
        std::vector<qint64> ids;
        std::vector<QString> keys;
        int sortedColumn = 0; // the column the keys were made of, counted from 1; 0 none
        SortKind sortedKind = SortKind::Text;
        // The texts of the last columns a sort read, every row's in the table's order.
        std::vector<ColumnTexts> columns;
        // Not sorted: every row's ID in the source's order, once a search asked for it; the
        // pages are then read by their IDs.
        std::vector<qint64> sourceIds;

        // Counted, in the source's order, no page read yet.
        static Paged unread(const RowSource &source, const QString &idField, int total)
        {
            Paged p;
            p.source = source;
            p.idField = idField;
            p.total = total;
            p.stored.assign(size_t(total), -1);
            return p;
        }
    };
    bool readAll(const RowSource &source, const QString &idField, size_t expectedRows);
    std::optional<int> count(const QString &sql, const QVariantList &params) const;
    int storedRow(int row) const; // -1 when it could not be read
    void readPageOf(int row);
    std::optional<int> putPagedRow(const RowSource &source, const QString &idField, qint64 id);
    std::optional<int> putSortedPagedRow(const RowSource &source, const QString &idField, qint64 id, int sortColumn,
                                         bool descending, SortKind kind);
    void readSortedPageOf(int row);
    // Every row's ID in the source's order, read from its index (RowSource::idOrderSql), and
    // the column's texts with them when the column is the order's (cellOfRow then placing
    // them); false when they could not be read.
    // A column's texts of every row of a list read by pages, held for the sorts and searches
    // that follow; null when they could not be read.
    const ColumnTexts *heldColumn(int column);
    // The same order and the texts of another column in one read of the table, the order put
    // together here as the index has it: the column's texts stay in the table's order, `read`,
    // cellOfRow placing them, and the order's own column is read with them into `orderTexts`;
    // false when they could not be read.
    bool readSourceOrder(int cellColumn, std::vector<qint64> &ids, ColumnTexts &read, ColumnTexts &orderTexts,
                         std::vector<int> &cellOfRow);
    bool readIndexOrder(int cellColumn, std::vector<qint64> &ids, QString &text, std::vector<quint32> &start,
                        std::vector<quint32> &length, std::vector<int> &cellOfRow);
    // Sorts a list read by pages; inReset: inside a reset of the model, which tells the views.
    // False when the column could not be read (the list is then as it was).
    bool sortPaged(int cellColumn, bool descending, SortKind kind, bool inReset);
    // Every row's ID and the texts of one column (counted from 1; 0 none), in the statement's
    // order.
    bool readColumn(const QString &sql, const QVariantList &params, const QString &idField, int cellColumn,
                    std::vector<qint64> &ids, QString &text, std::vector<quint32> &start, std::vector<quint32> &length);
    std::optional<int> pagedRowOfId(qint64 id) const; // -1: not listed
    void takeWhole(); // reads the rest; a list changed meanwhile is told to the views later

    struct RowFields; // what each cell of a row reads from a statement
    RowFields rowFields() const;
    // Where cells' texts are written: one buffer, each cell a start and a length.
    struct Texts
    {
        QString &text;
        std::vector<quint32> &start;
        std::vector<quint32> &length;
        void append(const QVariant &value, ListCellFormat format);
        void append(const ListRowCell &cell, ListCellFormat format);
    };
    static void appendRowTo(Texts to, const ListStatement &q, const RowFields &f);
    void appendRow(const ListStatement &q, const RowFields &f);
    int textOrderColumn(const QString &field) const; // 0 for none
    void moveStoredRow(size_t from, size_t to);       // within the store, the others closing up
    void reset();
    std::vector<int> sortedRows(int cellColumn, bool descending, SortKind kind);
    std::vector<int> applyOrder(const std::vector<int> &order); // gives each old row's new place
    // The rows a view holds on to follow them to their new places, and the layout change is told.
    void rowsMoved(const std::vector<int> &newRowOf);
    QString cellText(size_t row, int column) const; // column >= 1
    // The rows the views are told of.
    int shownRows() const { return m_paged ? m_paged->total : m_settleRows >= 0 ? m_settleRows : m_rowCount; }

    // The last orders a sort made of lists just read, each with the file as it was: the same
    // source read and sorted alike again (its filter chosen back, a refresh) while the file
    // is as it was takes its order rather than reading it anew.
    struct SortedOrder
    {
        QString sql;
        QVariantList params;
        QString idField;
        int column = 0;
        SortKind kind = SortKind::Text;
        bool descending = false;
        DbChangeStamp stamp;
        std::vector<qint64> ids;
        std::vector<QString> keys;
    };
    const SortedOrder *knownOrder(int cellColumn, SortKind kind, bool descending) const;
    std::vector<SortedOrder> m_knownOrders; // the latest last

    QList<ListColumn> m_columns;
    DbError m_error;
    bool m_failedBefore = false;
    int m_columnCount = 1;
    int m_rowCount = 0; // rows in the store
    std::optional<Paged> m_paged;
    int m_pageRows = 64;
    int m_rowsRead = 0;
    int m_settleRows = -1; // the rows the views were told of, until they are told of the store's
    std::vector<qint64> m_ids;
    std::vector<QString> m_keys;  // column 0, one per row
    QString m_text;               // the texts of columns 1 onward
    std::vector<quint32> m_start; // row-major, m_columnCount - 1 per row
    std::vector<quint32> m_length;
};

// A typed search's test: the text begins with what was typed, letter case aside and ё as е,
// as the lists' own order and the combos take them.
bool BeginsAsTyped(QStringView text, QStringView typed);

// The text a list shows for a stored value: a blank for an empty value, line breaks as
// blanks, dates in the short Russian form.
QString ListCellText(const QVariant &value, ListCellFormat format);
