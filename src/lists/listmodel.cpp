#include "lists/listmodel.h"

#include "lists/listmodelwork.h"

#include "base/textvalues.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "db/sqlfunctions.h"
#include "db/sqlrows.h"
#include "db/sqltypes.h"
#include "shell/columnalign.h"

#include <QHash>
#include <QSet>

#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <charconv>
#include <numeric>
#include <optional>


namespace {

const QString Blank = QStringLiteral(" ");

// Pages asked for after a fill before the list is read whole: a search or a scroll through
// many rows reads them once rather than page by page.
constexpr int PagesBeforeWhole = 32;

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The registration numbers' own texts as their index reads them (the text stored, a number
// written out, a missing one empty), each told whether it is digits alone.
class OrderTexts
{
public:
    void add(const ListRowCell *cell)
    {
        QStringView t;
        if (cell && cell->tag == ListRowText) {
            t = cell->text;
        } else if (cell && cell->tag == ListRowInteger) {
            m_spare = QString::number(cell->integer);
            t = m_spare;
        } else if (cell && cell->tag == ListRowReal) {
            m_spare = QString::number(cell->real, 'g', 15);
            t = m_spare;
        }
        number.push_back(!t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return isDigit(c); }));
        m_start.push_back(quint32(m_text.size()));
        m_text.append(t);
    }
    QStringView at(size_t i) const
    {
        const quint32 end = i + 1 < m_start.size() ? m_start[i + 1] : quint32(m_text.size());
        return QStringView(m_text.constData() + m_start[i], qsizetype(end - m_start[i]));
    }
    // Rows of texts that are not numbers put as the collation puts them, then by ID.
    void sortByCollation(std::vector<int>::iterator from, std::vector<int>::iterator to, const std::vector<qint64> &ids) const
    {
        std::sort(from, to, [&](int a, int b) {
            const int c = RuCompare(at(size_t(a)).toString(), at(size_t(b)).toString());
            return c != 0 ? c < 0 : ids[size_t(a)] < ids[size_t(b)];
        });
    }

    std::vector<bool> number;

private:
    QString m_text;
    std::vector<quint32> m_start;
    QString m_spare;
};

// The order that sorts rows by the keys of their cells (cellOf gives row r's), equal keys
// keeping their order; keys holds each row's key before (kept where a cell cannot be read
// as the kind) and its new one after.
std::vector<int> SortedByCells(size_t rows, const std::function<QStringView(size_t)> &cellOf, std::vector<QString> &keys,
                               bool descending, SortKind kind);

// "yyyy-MM-dd" at the start of a stored value.
bool isIsoDate(const QString &s)
{
    if (s.size() < 10 || s[4] != QLatin1Char('-') || s[7] != QLatin1Char('-'))
        return false;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!isDigit(s[i]))
            return false;
    return true;
}

// "HH:mm:ss" as "H:mm:ss".
QString shortTime(QStringView t)
{
    return t.startsWith(QLatin1Char('0')) ? t.mid(1).toString() : t.toString();
}

QString dateText(const QString &s)
{
    if (!isIsoDate(s))
        return s;
    const bool hasTime = s.size() >= 19 && s[10] == QLatin1Char(' ');
    const QStringView time = hasTime ? QStringView(s).mid(11, 8) : QStringView();
    // A time of day alone is kept on the day 1899-12-30 and shows as the time.
    if (hasTime && QStringView(s).left(10) == u"1899-12-30")
        return shortTime(time);
    QString out(10, Qt::Uninitialized);
    QChar *o = out.data();
    o[0] = s[8];
    o[1] = s[9];
    o[2] = QLatin1Char('.');
    o[3] = s[5];
    o[4] = s[6];
    o[5] = QLatin1Char('.');
    o[6] = s[0];
    o[7] = s[1];
    o[8] = s[2];
    o[9] = s[3];
    if (hasTime && time != u"00:00:00")
        out += QLatin1Char(' ') + shortTime(time);
    return out;
}

// One line: a carriage return with its line feed, or either alone, becomes a blank.
QString oneLine(const QString &s)
{
    QString out = s;
    out.replace(QStringLiteral("\r\n"), Blank);
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return out;
}

// Decimals are shown the Russian way, with a comma.
QString displayText(const QVariant &value)
{
    return ValueText(value);
}

} // namespace

// One statement on the working connection, its rows packed by the driver's side, its
// fields found by name regardless of case, the first of a name winning.
class ListStatement
{
public:
    ListStatement(const QString &sql, const QVariantList &params, const QString &idField, const std::vector<QString> &fields)
        : m_rows(Db(), sql, params)
    {
        auto find = [this](const QString &name) {
            for (int i = 0; !name.isEmpty() && i < m_rows.columns(); ++i)
                if (m_rows.name(i).compare(name, Qt::CaseInsensitive) == 0)
                    return i;
            return -1;
        };
        m_id = find(idField);
        for (const QString &f : fields)
            m_cellOf.push_back(find(f));
    }

    bool ok() const { return m_rows.ok(); }
    const DbError &error() const { return m_rows.error(); }
    // No rows without the key.
    bool next() { return m_id >= 0 && m_rows.next(); }
    // The rows were all read (not cut short by an error).
    bool done() const { return m_id < 0 ? m_rows.ok() : m_rows.done(); }
    qint64 id() const { return m_rows.integer(m_id); }
    // Reads on to the row of that ID; false when it is not there (done() tells whether the
    // rows were read whole).
    bool seek(qint64 id)
    {
        while (next())
            if (this->id() == id)
                return true;
        return false;
    }
    // The cell of field i of those given; null when the statement lacks the field.
    const ListRowCell *cell(std::size_t i) const
    {
        const int at = i < m_cellOf.size() ? m_cellOf[i] : -1;
        return at >= 0 ? &m_rows.cell(at) : nullptr;
    }

private:
    SqlRows m_rows;
    std::vector<int> m_cellOf;
    int m_id = -1;
};

namespace {

// The IDs and a column or two of every row of a list: a sort reads them for a whole campaign,
// the cells packed by listrow() as the lists' other reads pack them, so that each shows the
// same text.
class ColumnRows
{
public:
    // fields: the key first, then the cells' fields (a field the statement lacks is not asked
    // for, and reads null).
    ColumnRows(const QString &sql, const QVariantList &params, const QStringList &fields)
    {
        // The columns by name regardless of case, the first of a name winning.
        QSqlQuery probe(Db());
        if (!RunQuery(probe, QStringLiteral("SELECT * FROM (%1) LIMIT 0").arg(sql), params)) {
            m_error = ErrorOf(probe);
            return;
        }
        const QSqlRecord record = probe.record();
        QStringList wanted;
        for (const QString &f : fields) {
            int at = -1;
            for (int c = 0; c < record.count() && at < 0; ++c)
                if (record.fieldName(c).compare(f, Qt::CaseInsensitive) == 0) {
                    const QString name = QuoteIdent(record.fieldName(c));
                    at = int(wanted.indexOf(name));
                    if (at < 0) {
                        at = int(wanted.size());
                        wanted << name;
                    }
                }
            m_at.push_back(at);
        }
        probe.finish();
        // No rows without the key.
        if (m_at.empty() || m_at.front() != 0)
            return;
        m_keyed = true;
        m_rows.emplace(Db(), QStringLiteral("SELECT %1 FROM (%2)").arg(wanted.join(QLatin1Char(',')), sql), params);
        if (!m_rows->ok())
            m_error = m_rows->error();
    }

    bool next()
    {
        if (!m_rows || !m_rows->next()) {
            if (m_rows && !m_rows->ok())
                m_error = m_rows->error();
            return false;
        }
        return true;
    }
    bool done() const { return m_rows ? m_rows->done() : !m_keyed && !m_error.isSet(); }
    const DbError &error() const { return m_error; }
    qint64 id() const { return m_rows->integer(0); } // read as the lists' other reads read it
    // The cell of the field asked for (counted from 1, after the key); null when the statement
    // lacks it.
    bool hasCell(int field = 1) const { return size_t(field) < m_at.size() && m_at[size_t(field)] >= 0; }
    const ListRowCell *cell(int field = 1) const { return hasCell(field) ? &m_rows->cell(m_at[size_t(field)]) : nullptr; }

private:
    std::optional<SqlRows> m_rows;
    std::vector<int> m_at; // each field's column read, -1 when the statement lacks it
    bool m_keyed = false;
    DbError m_error;
};

} // namespace

QString ListCellText(const QVariant &value, ListCellFormat format)
{
    if (value.isNull())
        return Blank;
    QString s = displayText(value);
    if (s.isEmpty())
        return Blank;
    if (format == ListCellFormat::Date && value.typeId() == QMetaType::QString)
        return dateText(s);
    if (s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')))
        return oneLine(s);
    return s;
}

ListModel::ListModel(QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns{ListColumn{}}
{}

void ListModel::reset()
{
    m_paged.reset();
    m_settleRows = -1;
    m_ids.clear();
    m_keys.clear();
    // The buffer keeps its room: the next refresh writes as much again into memory already
    // mapped, with no copying as it grows.
    m_text.resize(0);
    m_start.clear();
    m_length.clear();
    m_rowCount = 0;
}

void ListModel::setColumns(const QList<ListColumn> &columns)
{
    beginResetModel();
    m_columns = columns;
    if (m_columns.isEmpty())
        m_columns.append(ListColumn{});
    m_columnCount = int(m_columns.size());
    m_knownOrders.clear();
    reset();
    endResetModel();
}

void ListModel::clear()
{
    if (rows() == 0 && m_rowCount == 0)
        return;
    beginResetModel();
    reset();
    endResetModel();
}

void ListModel::Texts::append(const QVariant &value, ListCellFormat format)
{
    const qsizetype from = text.size();
    if (value.isNull()) {
        text.append(QLatin1Char(' '));
    } else {
        const QString s = displayText(value);
        if (s.isEmpty())
            text.append(QLatin1Char(' '));
        else if (format == ListCellFormat::Date && value.typeId() == QMetaType::QString)
            text.append(dateText(s));
        else if (s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('\r')))
            text.append(oneLine(s));
        else
            text.append(s);
    }
    start.push_back(quint32(from));
    length.push_back(quint32(text.size() - from));
}

void ListModel::Texts::append(const ListRowCell &cell, ListCellFormat format)
{
    switch (cell.tag) {
    case ListRowInteger: {
        // Written as ValueText writes an integer, without a value or a string made for it:
        // a list of a campaign has a number in every row.
        char digits[24];
        const char *end = std::to_chars(digits, digits + sizeof digits, cell.integer).ptr;
        start.push_back(quint32(text.size()));
        text.append(QLatin1String(digits, qsizetype(end - digits)));
        length.push_back(quint32(end - digits));
        return;
    }
    case ListRowReal:
        append(QVariant(cell.real), format);
        return;
    case ListRowNull:
        append(QVariant(), format);
        return;
    default:
        break;
    }
    const QStringView t = cell.text;
    // One look at each character for a line break: most cells of a list have none.
    const bool plain = !t.isEmpty() && format != ListCellFormat::Date
                       && std::none_of(t.begin(), t.end(), [](QChar c) { return c == u'\n' || c == u'\r'; });
    if (!plain) {
        append(QVariant(t.toString()), format);
        return;
    }
    start.push_back(quint32(text.size()));
    text.append(t);
    length.push_back(quint32(t.size()));
}

QString ListModel::cellText(size_t row, int column) const
{
    const size_t i = row * size_t(m_columnCount - 1) + size_t(column - 1);
    return QString(m_text.constData() + m_start[i], qsizetype(m_length[i]));
}

struct ListModel::RowFields
{
    std::vector<QString> fields;
    std::vector<ListCellFormat> format;
    std::vector<bool> hasField;
};

ListModel::RowFields ListModel::rowFields() const
{
    const size_t cells = size_t(m_columnCount - 1);
    RowFields f{std::vector<QString>(cells), std::vector<ListCellFormat>(cells, ListCellFormat::Plain),
                std::vector<bool>(cells, false)};
    for (int c = 1; c < m_columnCount; ++c) {
        const ListColumn &def = m_columns.at(c);
        const size_t i = size_t(c - 1);
        f.fields[i] = def.field;
        f.hasField[i] = !def.field.isEmpty();
        f.format[i] = def.format;
    }
    return f;
}

// The cells of the statement's current row, after the rows stored already.
void ListModel::appendRow(const ListStatement &q, const RowFields &f) { appendRowTo(Texts{m_text, m_start, m_length}, q, f); }

void ListModel::appendRowTo(Texts to, const ListStatement &q, const RowFields &f)
{
    for (size_t i = 0; i < f.fields.size(); ++i) {
        if (const ListRowCell *cell = q.cell(i)) {
            to.append(*cell, f.format[i]);
        } else {
            // A field the source lacks shows a blank; a column without a field stays empty.
            to.start.push_back(quint32(to.text.size()));
            to.length.push_back(f.hasField[i] ? 1 : 0);
            if (f.hasField[i])
                to.text.append(QLatin1Char(' '));
        }
    }
}

int ListModel::textOrderColumn(const QString &field) const
{
    for (int c = 1; c < m_columnCount && !field.isEmpty(); ++c)
        if (m_columns.at(c).field.compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return 0;
}

bool ListModel::fill(const RowSource &source, const QString &idField)
{
    // A refresh mostly lists about as many rows as before: room for them is made at once.
    const size_t expectedRows = size_t(rows()) + 16;
    m_failedBefore = m_error.isSet();
    m_error = {};
    m_rowsRead = 0;
    if (source.pageable()) {
        const std::optional<int> total = count(source.countSql, source.params);
        if (total && *total > m_pageRows) {
            beginResetModel();
            reset();
            m_paged = Paged::unread(source, idField, *total);
            readPageOf(0);
            endResetModel();
            return !m_error.isSet();
        }
    }
    beginResetModel();
    reset();
    const bool ok = readAll(source, idField, expectedRows);
    endResetModel();
    return ok;
}

bool ListModel::readAll(const RowSource &source, const QString &idField, size_t expectedRows)
{
    const qsizetype expectedText = m_text.capacity() + 1024;
    bool ok = true;
    // The rows are put in order here when the order's field is a column of the list.
    const int orderColumn = textOrderColumn(source.textOrder);
    if (!source.isNone()) {
        const size_t cells = size_t(m_columnCount - 1);
        const RowFields f = rowFields();
        ListStatement q(source.sql.isEmpty() ? QString() : (orderColumn > 0 ? source.sql : source.orderedSql()), source.params,
                        idField, f.fields);
        ok = q.ok();
        m_error = q.error();
        if (ok) {
            m_ids.reserve(expectedRows);
            m_keys.reserve(expectedRows);
            m_start.reserve(expectedRows * cells);
            m_length.reserve(expectedRows * cells);
            m_text.reserve(expectedText);
            QSet<qint64> seen;
            seen.reserve(qsizetype(expectedRows));
            while (q.next()) {
                const qint64 id = q.id();
                ++m_rowsRead;
                if (seen.contains(id))
                    continue;
                seen.insert(id);
                m_ids.push_back(id);
                m_keys.push_back(Blank);
                appendRow(q, f);
            }
            ok = q.done();
            if (!ok) {
                // Rows read before a failure would pass for the whole list.
                m_error = q.error();
                reset();
            }
            m_rowCount = int(m_ids.size());
            if (orderColumn > 0) {
                applyOrder(sortedRows(orderColumn, false, source.orderKind));
                std::fill(m_keys.begin(), m_keys.end(), Blank);
            }
        }
    }
    return ok;
}

std::optional<int> ListModel::count(const QString &sql, const QVariantList &params) const
{
    SqlRows q(Db(), sql, params);
    if (!q.ok() || !q.next())
        return std::nullopt;
    return int(q.integer(0));
}

int ListModel::storedRow(int row) const
{
    if (!m_paged)
        return row >= 0 && row < m_rowCount ? row : -1;
    if (row < 0 || row >= m_paged->total)
        return -1;
    if (m_paged->stored[size_t(row)] < 0) {
        // A row asked for is read with its page: the store grows, what the views were told
        // stays as it was.
        auto *self = const_cast<ListModel *>(this);
        self->readPageOf(row);
        if (!m_paged)
            return row < m_rowCount ? row : -1;
    }
    return m_paged->stored[size_t(row)];
}

void ListModel::readPageOf(int row)
{
    if (m_paged->pagesRead >= PagesBeforeWhole) {
        takeWhole();
        return;
    }
    // Rows whose IDs are known in the list's order (sorted, or a search read the source's
    // order) are read by their IDs: a page far down costs no walk over the rows before it.
    if (m_paged->sorted || m_paged->sourceIds.size() == size_t(m_paged->total)) {
        readSortedPageOf(row);
        return;
    }
    ++m_paged->pagesRead;
    const int first = row / m_pageRows * m_pageRows;
    QVariantList params = m_paged->source.params;
    params << m_pageRows << first;
    const RowFields f = rowFields();
    ListStatement q(m_paged->source.orderedSql() + QStringLiteral(" LIMIT ? OFFSET ?"), params, m_paged->idField, f.fields);
    for (int r = first; r < m_paged->total && q.next(); ++r) {
        ++m_rowsRead;
        if (m_paged->stored[size_t(r)] >= 0)
            continue;
        m_paged->stored[size_t(r)] = m_rowCount++;
        m_paged->rowOf.push_back(r);
        m_ids.push_back(q.id());
        m_keys.push_back(Blank);
        appendRow(q, f);
    }
    if (!q.ok())
        m_error = q.error();
}

void ListModel::takeWhole()
{
    if (!m_paged)
        return;
    const Paged paged = std::move(*m_paged);
    reset();
    readAll(paged.source, paged.idField, size_t(paged.total) + 16);
    if (paged.sorted) {
        // The rows stand as the sort left them, with their keys; rows added since follow.
        const IdPlaces places(m_ids);
        std::vector<int> order;
        order.reserve(m_ids.size());
        std::vector<bool> placed(m_ids.size(), false);
        for (size_t r = 0; r < paged.ids.size(); ++r) {
            const int at = places.find(paged.ids[r]);
            if (at < 0 || placed[size_t(at)])
                continue;
            placed[size_t(at)] = true;
            m_keys[size_t(at)] = paged.keys[r];
            order.push_back(at);
        }
        for (size_t at = 0; at < placed.size(); ++at)
            if (!placed[at])
                order.push_back(int(at));
        applyOrder(order);
    }
    if (m_rowCount == paged.total)
        return;
    // The file changed since the count: the views hear of the rows as they are now once
    // they are done with what they asked.
    m_settleRows = paged.total;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_settleRows < 0)
                return;
            beginResetModel();
            m_settleRows = -1;
            endResetModel();
        },
        Qt::QueuedConnection);
}

void ListModel::readSortedPageOf(int row)
{
    Paged &p = *m_paged;
    const std::vector<qint64> &ids = p.sorted ? p.ids : p.sourceIds;
    ++p.pagesRead;
    const int first = row / m_pageRows * m_pageRows;
    const int last = std::min(p.total, first + m_pageRows);
    // As many places as a page has, whatever is left to read: one statement's text for all.
    QVariantList params = p.source.params;
    QStringList marks;
    for (int r = first; r < first + m_pageRows; ++r) {
        marks << QStringLiteral("?");
        params << (r < last && p.stored[size_t(r)] < 0 ? QVariant(ids[size_t(r)]) : QVariant());
    }
    const RowFields f = rowFields();
    ListStatement q(QStringLiteral("SELECT * FROM (%1) WHERE %2 IN (%3)")
                        .arg(p.source.sql, QuoteIdent(p.idField), marks.join(QLatin1Char(','))),
                    params, p.idField, f.fields);
    auto store = [&](int r) {
        p.stored[size_t(r)] = m_rowCount++;
        p.rowOf.push_back(r);
        m_ids.push_back(ids[size_t(r)]);
        m_keys.push_back(Blank);
    };
    while (q.next()) {
        const qint64 id = q.id();
        int r = first;
        while (r < last && (ids[size_t(r)] != id || p.stored[size_t(r)] >= 0))
            ++r;
        if (r == last)
            continue;
        ++m_rowsRead;
        store(r);
        appendRow(q, f);
    }
    if (!q.done()) {
        m_error = q.error();
        return;
    }
    // A row gone from the file since the sort shows blank until the list is read again.
    for (int r = first; r < last; ++r) {
        if (p.stored[size_t(r)] >= 0)
            continue;
        store(r);
        for (size_t i = 0; i < f.fields.size(); ++i) {
            m_start.push_back(quint32(m_text.size()));
            m_length.push_back(f.hasField[i] ? 1 : 0);
            if (f.hasField[i])
                m_text.append(QLatin1Char(' '));
        }
    }
}

bool ListModel::readColumn(const QString &sql, const QVariantList &params, const QString &idField, int cellColumn,
                           std::vector<qint64> &ids, QString &text, std::vector<quint32> &start, std::vector<quint32> &length)
{
    const bool withCell = cellColumn >= 1 && cellColumn < m_columnCount;
    const ListColumn *column = withCell ? &m_columns.at(cellColumn) : nullptr;
    QStringList fields{idField};
    if (column && !column->field.isEmpty())
        fields << column->field;
    ColumnRows q(sql, params, fields);
    Texts to{text, start, length};
    while (q.next()) {
        ids.push_back(q.id());
        if (!column)
            continue;
        if (const ListRowCell *cell = q.cell()) {
            to.append(*cell, column->format);
        } else {
            // A field the source lacks shows a blank; a column without a field stays empty.
            const bool hasField = !column->field.isEmpty();
            to.start.push_back(quint32(to.text.size()));
            to.length.push_back(hasField ? 1 : 0);
            if (hasField)
                to.text.append(QLatin1Char(' '));
        }
    }
    if (!q.done()) {
        m_error = q.error();
        return false;
    }
    return true;
}

bool ListModel::readIndexOrder(int cellColumn, std::vector<qint64> &ids, QString &text, std::vector<quint32> &start,
                               std::vector<quint32> &length, std::vector<int> &cellOfRow)
{
    const RowSource &source = m_paged->source;
    const int orderColumn = textOrderColumn(source.textOrder);
    ColumnRows q(source.idOrderSql, source.params, {m_paged->idField, source.textOrder});
    const bool withCells = orderColumn > 0 && cellColumn == orderColumn && q.hasCell();
    Texts to{text, start, length};
    OrderTexts own;
    while (q.next()) {
        ids.push_back(q.id());
        const ListRowCell *cell = q.cell();
        own.add(cell);
        if (withCells)
            to.append(*cell, m_columns.at(cellColumn).format);
    }
    if (!q.done()) {
        m_error = q.error();
        return false;
    }
    const std::vector<bool> &number = own.number;
    // The index puts the texts that are not numbers last, by their bytes: they are put as the
    // collation puts them, then by ID, as the order's statement does.
    size_t first = number.size();
    while (first > 0 && !number[first - 1])
        --first;
    if (std::find(number.begin(), number.begin() + ptrdiff_t(first), false) != number.begin() + ptrdiff_t(first)) {
        // Not the index's order after all: the order's own statement gives it.
        ids.clear();
        text.clear();
        start.clear();
        length.clear();
        return readColumn(source.orderedSql(), source.params, m_paged->idField, 0, ids, text, start, length);
    }
    std::vector<int> order(ids.size());
    std::iota(order.begin(), order.end(), 0);
    if (first < ids.size()) {
        own.sortByCollation(order.begin() + ptrdiff_t(first), order.end(), ids);
        std::vector<qint64> sorted(ids.size());
        for (size_t r = 0; r < order.size(); ++r)
            sorted[r] = ids[size_t(order[r])];
        ids.swap(sorted);
    }
    if (withCells)
        cellOfRow = std::move(order);
    return true;
}

bool ListModel::readSourceOrder(int cellColumn, std::vector<qint64> &ids, ColumnTexts &read, ColumnTexts &orderTexts,
                                std::vector<int> &cellOfRow)
{
    const RowSource &source = m_paged->source;
    const ListColumn &column = m_columns.at(cellColumn);
    const ListCellFormat orderFormat = m_columns.at(orderTexts.column).format;
    ColumnRows q(source.sql, source.params, {m_paged->idField, source.textOrder, column.field});
    Texts to{read.text, read.start, read.length};
    Texts toOrder{orderTexts.text, orderTexts.start, orderTexts.length};
    // Each row's order text, and whether it was stored as text.
    OrderTexts own;
    std::vector<char> storedAsText;
    while (q.next()) {
        read.ids.push_back(q.id());
        const ListRowCell *order = q.cell(1);
        own.add(order);
        if (order)
            toOrder.append(*order, orderFormat);
        else
            toOrder.append(QVariant(), orderFormat);
        storedAsText.push_back(order && order->tag == ListRowText);
        if (const ListRowCell *cell = q.cell(2)) {
            to.append(*cell, column.format);
        } else {
            to.start.push_back(quint32(to.text.size()));
            to.length.push_back(1);
            to.text.append(QLatin1Char(' '));
        }
    }
    if (!q.done()) {
        m_error = q.error();
        return false;
    }
    const size_t rows = read.ids.size();
    const std::vector<bool> &number = own.number;
    auto ownView = [&own](size_t i) { return own.at(i); };

    // Numbers first, by value (their length without leading zeros, then their digits: a value
    // of up to 19 digits packed in one integer), then as stored (an integer before a text, the
    // texts by their characters), then by ID; the other texts after them as the collation puts
    // them, then by ID.
    struct Entry
    {
        quint32 digits;
        quint64 value;
        int row;
    };
    std::vector<Entry> numbers;
    std::vector<int> others;
    for (size_t i = 0; i < rows; ++i) {
        if (!number[i]) {
            others.push_back(int(i));
            continue;
        }
        QStringView v = ownView(i);
        while (!v.isEmpty() && v.front() == u'0')
            v = v.mid(1);
        quint64 value = 0;
        if (v.size() <= 19)
            for (QChar c : v)
                value = value * 10 + quint64(c.unicode() - u'0');
        numbers.push_back({quint32(v.size()), value, int(i)});
    }
    auto less = [&](const Entry &a, const Entry &b) {
        if (a.digits != b.digits)
            return a.digits < b.digits;
        if (a.digits > 19) {
            const QStringView va = ownView(size_t(a.row)), vb = ownView(size_t(b.row));
            const int c = va.right(a.digits).compare(vb.right(b.digits));
            if (c != 0)
                return c < 0;
        } else if (a.value != b.value) {
            return a.value < b.value;
        }
        const size_t ra = size_t(a.row), rb = size_t(b.row);
        if (storedAsText[ra] != storedAsText[rb])
            return storedAsText[ra] < storedAsText[rb];
        if (storedAsText[ra]) {
            const int c = ownView(ra).compare(ownView(rb));
            if (c != 0)
                return c < 0;
        }
        return read.ids[ra] < read.ids[rb];
    };
    // Numbers given out in turn are mostly stored in their order already.
    if (!std::is_sorted(numbers.begin(), numbers.end(), less))
        std::sort(numbers.begin(), numbers.end(), less);
    own.sortByCollation(others.begin(), others.end(), read.ids);
    cellOfRow.resize(rows);
    ids.resize(rows);
    size_t r = 0;
    for (const Entry &e : numbers)
        cellOfRow[r++] = e.row;
    for (int row : others)
        cellOfRow[r++] = row;
    for (r = 0; r < rows; ++r)
        ids[r] = read.ids[size_t(cellOfRow[r])];
    orderTexts.ids = read.ids;
    return true;
}

bool ListModel::sortPaged(int cellColumn, bool descending, SortKind kind, bool inReset)
{
    const bool byColumn = cellColumn >= 1 && cellColumn < m_columnCount;
    std::vector<qint64> ids;
    std::vector<QString> keys;
    QString text;
    std::vector<quint32> start;
    std::vector<quint32> length;
    std::vector<int> cellOfRow; // each row's cell among those read; none: row by row
    bool renew = false;         // the file has changed since the list was counted
    const bool sameColumn = m_paged->sorted && cellColumn == m_paged->sortedColumn && kind == m_paged->sortedKind;
    // A list just read whose order is known, from the file as it is, takes it; the rows a
    // view holds on to must then be rows read, whose IDs say where they go.
    const SortedOrder *known = m_paged->sorted || !byColumn ? nullptr : knownOrder(cellColumn, kind, descending);
    if (known && size_t(m_paged->total) == known->ids.size()) {
        bool held = true;
        for (const QModelIndex &i : persistentIndexList())
            held = held && i.row() < m_paged->total && m_paged->stored[size_t(i.row())] >= 0;
        if (held) {
            const IdPlaces places(known->ids);
            std::vector<int> rowOf(m_paged->rowOf.size());
            bool found = true;
            for (size_t at = 0; at < rowOf.size() && found; ++at) {
                rowOf[at] = places.find(m_ids[at]);
                found = rowOf[at] >= 0;
            }
            if (found) {
                // The order used is the latest kept: the one to go last is another.
                const auto at = m_knownOrders.begin() + (known - m_knownOrders.data());
                std::rotate(at, at + 1, m_knownOrders.end());
                known = &m_knownOrders.back();
                if (!inReset)
                    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
                Paged &p = *m_paged;
                const QModelIndexList before = inReset ? QModelIndexList() : persistentIndexList();
                QModelIndexList after;
                after.reserve(before.size());
                for (const QModelIndex &i : before)
                    after << index(rowOf[size_t(p.stored[size_t(i.row())])], i.column());
                p.ids = known->ids;
                p.keys = known->keys;
                p.stored.assign(p.ids.size(), -1);
                for (size_t at = 0; at < rowOf.size(); ++at)
                    p.stored[size_t(rowOf[at])] = int(at);
                p.rowOf = rowOf;
                p.sorted = true;
                p.sortedColumn = cellColumn;
                p.sortedKind = kind;
                if (!inReset) {
                    changePersistentIndexList(before, after);
                    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
                }
                return true;
            }
        }
    }
    const DbChangeStamp stamp = DbChanges();
    const bool fresh = !m_paged->sorted;
    if (!m_paged->sorted) {
        // The rows stand in the source's order: their IDs alone are read in it, which its
        // index gives without the rows themselves.
        const RowSource &source = m_paged->source;
        bool inOrder = false; // the column's texts came with the IDs, cellOfRow placing them
        const int orderColumn = textOrderColumn(source.textOrder);
        if (!source.idOrderSql.isEmpty() && byColumn && cellColumn != orderColumn && orderColumn > 0
            && !m_columns.at(cellColumn).field.isEmpty()) {
            // Another column: the order and the column in one read of the table, the texts
            // held for the sorts that follow as a column read alone is held.
            ColumnTexts read;
            read.column = cellColumn;
            ColumnTexts orderTexts;
            orderTexts.column = orderColumn;
            if (!readSourceOrder(cellColumn, ids, read, orderTexts, cellOfRow))
                return false;
            text = read.text;
            start = read.start;
            length = read.length;
            auto &held = m_paged->columns;
            held.clear();
            held.push_back(std::move(orderTexts));
            held.push_back(std::move(read));
            inOrder = true;
        } else if (!source.idOrderSql.isEmpty()) {
            if (!readIndexOrder(byColumn ? cellColumn : 0, ids, text, start, length, cellOfRow))
                return false;
            inOrder = !cellOfRow.empty();
            if (inOrder) {
                // The order's own texts, read with it, are held as a column read alone is.
                ColumnTexts read;
                read.column = cellColumn;
                read.ids.resize(ids.size());
                for (size_t r = 0; r < ids.size(); ++r)
                    read.ids[size_t(cellOfRow[r])] = ids[r];
                read.text = text;
                read.start = start;
                read.length = length;
                m_paged->columns.clear();
                m_paged->columns.push_back(std::move(read));
            }
        } else if (!readColumn(source.orderedSql(), source.params, m_paged->idField, 0, ids, text, start, length)) {
            return false;
        }
        if (!inOrder) {
            text.clear();
            start.clear();
            length.clear();
        }
        renew = ids.size() != size_t(m_paged->total);
        for (size_t r = 0; !renew && r < m_paged->stored.size(); ++r)
            renew = m_paged->stored[r] >= 0 && m_ids[size_t(m_paged->stored[r])] != ids[r];
        keys.assign(ids.size(), Blank);
    } else {
        ids = m_paged->ids;
        keys = m_paged->keys;
    }
    // The column is read in the table's order, each text found by its row's ID, once while
    // the list is as it was read (as a list held whole holds its texts); the same column
    // again has its keys made already.
    if (byColumn && !sameColumn && cellOfRow.empty()) {
        const ColumnTexts *it = heldColumn(cellColumn);
        if (!it)
            return false;
        const IdPlaces places(it->ids);
        cellOfRow.resize(ids.size());
        for (size_t r = 0; r < ids.size(); ++r)
            cellOfRow[r] = places.find(ids[r]);
        text = it->text;
        start = it->start;
        length = it->length;
    }
    const std::vector<int> order =
        byColumn && !sameColumn ? SortedByCells(
                                    ids.size(),
                                    [&](size_t r) {
                                        const int at = cellOfRow[r];
                                        // A row gone from the file since sorts as a blank.
                                        return at < 0 ? QStringView(Blank)
                                                      : QStringView(text.constData() + start[size_t(at)],
                                                                    qsizetype(length[size_t(at)]));
                                    },
                                    keys, descending, kind)
                              : SortOrder(keys, descending);

    if (renew && !inReset)
        beginResetModel();
    if (renew) {
        Paged fresh = Paged::unread(m_paged->source, m_paged->idField, int(ids.size()));
        reset();
        m_paged = std::move(fresh);
    }
    const bool tell = !renew && !inReset;
    if (tell)
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    Paged &p = *m_paged;
    std::vector<int> newRowOf(ids.size());
    std::vector<int> stored(ids.size());
    p.ids.resize(ids.size());
    p.keys.resize(ids.size());
    for (size_t to = 0; to < order.size(); ++to) {
        const size_t from = size_t(order[to]);
        newRowOf[from] = int(to);
        p.ids[to] = ids[from];
        p.keys[to] = std::move(keys[from]);
        stored[to] = p.stored[from];
        if (stored[to] >= 0)
            p.rowOf[size_t(stored[to])] = int(to);
    }
    p.stored.swap(stored);
    p.sorted = true;
    p.sortedColumn = byColumn ? cellColumn : 0;
    p.sortedKind = kind;
    if (fresh && byColumn) {
        // A few orders are kept: the whole list's and the filters' a clerk goes between.
        std::erase_if(m_knownOrders, [&p](const SortedOrder &o) {
            return o.sql == p.source.sql && o.params == p.source.params && o.idField == p.idField;
        });
        if (m_knownOrders.size() >= 3)
            m_knownOrders.erase(m_knownOrders.begin());
        m_knownOrders.push_back({p.source.sql, p.source.params, p.idField, cellColumn, kind, descending, stamp, p.ids, p.keys});
    }
    if (renew && !inReset)
        endResetModel();
    if (!tell)
        return true;
    rowsMoved(newRowOf);
    return true;
}

const ListModel::ColumnTexts *ListModel::heldColumn(int column)
{
    auto &held = m_paged->columns;
    const auto it = std::find_if(held.begin(), held.end(), [column](const ColumnTexts &c) { return c.column == column; });
    if (it != held.end())
        return &*it;
    ColumnTexts read;
    read.column = column;
    if (!readColumn(m_paged->source.sql, m_paged->source.params, m_paged->idField, column, read.ids, read.text, read.start,
                    read.length))
        return nullptr;
    if (held.size() >= 3)
        held.erase(held.begin());
    held.push_back(std::move(read));
    return &held.back();
}

const ListModel::SortedOrder *ListModel::knownOrder(int cellColumn, SortKind kind, bool descending) const
{
    const DbChangeStamp now = DbChanges();
    for (auto o = m_knownOrders.rbegin(); o != m_knownOrders.rend(); ++o)
        if (o->sql == m_paged->source.sql && o->params == m_paged->source.params && o->idField == m_paged->idField
            && o->column == cellColumn && o->kind == kind && o->descending == descending && o->stamp.matches(now))
            return &*o;
    return nullptr;
}

std::optional<int> ListModel::putSortedPagedRow(const RowSource &source, const QString &idField, qint64 id, int sortColumn,
                                                bool descending, SortKind kind)
{
    const RowFields f = rowFields();
    ListStatement q(source.sql, source.params, idField, f.fields);
    if (!q.ok())
        return std::nullopt;
    const bool found = q.seek(id);
    if (!found && !q.done())
        return std::nullopt;
    Paged &p = *m_paged;
    const auto listed = std::find(p.ids.begin(), p.ids.end(), id);
    const int row = listed == p.ids.end() ? -1 : int(listed - p.ids.begin());
    const bool bySortColumn = sortColumn >= 2 && sortColumn - 1 < m_columnCount;
    if (found && row >= 0 && bySortColumn && p.stored[size_t(row)] >= 0) {
        // A row whose sort key and order's cell are as they were keeps its place: its new
        // cells are put where it stands.
        const size_t at = size_t(p.stored[size_t(row)]);
        const size_t cells = size_t(m_columnCount - 1);
        const size_t fresh = m_ids.size();
        appendRow(q, f);
        const int orderColumn = textOrderColumn(p.source.textOrder);
        const QString key = SortKeyMaker(kind, descending).key(cellText(fresh, sortColumn - 1), false).value_or(Blank);
        const bool stays =
            key == p.keys[size_t(row)] && (orderColumn == 0 || cellText(fresh, orderColumn) == cellText(at, orderColumn));
        if (stays) {
            std::copy(m_start.begin() + ptrdiff_t(fresh * cells), m_start.end(), m_start.begin() + ptrdiff_t(at * cells));
            std::copy(m_length.begin() + ptrdiff_t(fresh * cells), m_length.end(), m_length.begin() + ptrdiff_t(at * cells));
        }
        m_start.resize(fresh * cells);
        m_length.resize(fresh * cells);
        if (stays) {
            // The texts a sort read before are not the row's any more.
            p.columns.clear();
            emit dataChanged(index(row, 0), index(row, m_columnCount - 1));
            return row;
        }
    }
    // Elsewhere in the order, added or gone: the list is counted, and sorted anew as a
    // refresh sorts it.
    const std::optional<int> total = count(p.source.countSql, p.source.params);
    if (!total)
        return std::nullopt;
    Paged paged = Paged::unread(p.source, p.idField, *total);
    beginResetModel();
    reset();
    m_paged = std::move(paged);
    if (bySortColumn)
        sortPaged(sortColumn - 1, descending, kind, true);
    endResetModel();
    if (!found)
        return -1;
    return rowOfId(id);
}

void ListModel::readWhole()
{
    if (!m_paged)
        return;
    takeWhole();
    if (m_settleRows >= 0) {
        beginResetModel();
        m_settleRows = -1;
        endResetModel();
    }
}

std::optional<int> ListModel::pagedRowOfId(qint64 id) const
{
    const RowSource &source = m_paged->source;
    QVariantList params{id};
    params += source.params;
    SqlRows q(Db(), source.positionSql, params);
    if (!q.ok() || !q.next())
        return std::nullopt;
    const qint64 before = q.integer(0);
    return q.integer(1) > 0 && before < m_paged->total ? int(before) : -1;
}

std::optional<int> ListModel::putPagedRow(const RowSource &source, const QString &idField, qint64 id)
{
    const RowFields f = rowFields();
    ListStatement q(source.sql, source.params, idField, f.fields);
    if (!q.ok())
        return std::nullopt;
    const bool found = q.seek(id);
    if (!found && !q.done())
        return std::nullopt;
    // A row read already whose order's cell is as it was keeps its place: its new cells
    // are put where it stands.
    const int orderColumn = textOrderColumn(m_paged->source.textOrder);
    const auto stored = std::find(m_ids.begin(), m_ids.end(), id);
    if (found && stored != m_ids.end() && orderColumn > 0) {
        const size_t at = size_t(stored - m_ids.begin());
        const size_t cells = size_t(m_columnCount - 1);
        const size_t fresh = m_ids.size();
        appendRow(q, f);
        const bool stays = cellText(fresh, orderColumn) == cellText(at, orderColumn);
        if (stays) {
            std::copy(m_start.begin() + ptrdiff_t(fresh * cells), m_start.end(), m_start.begin() + ptrdiff_t(at * cells));
            std::copy(m_length.begin() + ptrdiff_t(fresh * cells), m_length.end(), m_length.begin() + ptrdiff_t(at * cells));
        }
        m_start.resize(fresh * cells);
        m_length.resize(fresh * cells);
        if (stays) {
            // The texts a search read before are not the row's any more.
            m_paged->columns.clear();
            const int row = m_paged->rowOf[at];
            emit dataChanged(index(row, 0), index(row, m_columnCount - 1));
            return row;
        }
    }
    // Elsewhere in the order, added or gone: the list is counted and the row found anew, and
    // the pages are read again as they are asked for.
    const std::optional<int> total = count(m_paged->source.countSql, m_paged->source.params);
    if (!total)
        return std::nullopt;
    Paged paged = Paged::unread(m_paged->source, m_paged->idField, *total);
    beginResetModel();
    reset();
    m_paged = std::move(paged);
    endResetModel();
    if (!found)
        return -1;
    return pagedRowOfId(id);
}

std::optional<int> ListModel::putRow(const RowSource &source, const QString &idField, qint64 id, int sortColumn,
                                     bool descending, SortKind kind)
{
    if (m_paged && m_paged->sorted)
        return putSortedPagedRow(source, idField, id, sortColumn, descending, kind);
    if (m_paged && sortColumn < 2)
        return putPagedRow(source, idField, id);
    readWhole();
    const int old = rowOfId(id);
    if (source.isNone())
        return std::nullopt;
    const RowFields f = rowFields();
    ListStatement q(source.sql, source.params, idField, f.fields);
    if (!q.ok())
        return std::nullopt;
    const bool found = q.seek(id);
    if (!found) {
        if (!q.done())
            return std::nullopt;
        if (old >= 0) {
            beginRemoveRows({}, old, old);
            moveStoredRow(size_t(old), m_ids.size() - 1);
            const size_t cells = size_t(m_columnCount - 1);
            m_ids.pop_back();
            m_keys.pop_back();
            m_start.resize(m_start.size() - cells);
            m_length.resize(m_length.size() - cells);
            --m_rowCount;
            endRemoveRows();
        }
        return -1;
    }

    // The new cells go after the stored rows, as one more row that no view sees yet.
    const size_t fresh = m_ids.size();
    const size_t cells = size_t(m_columnCount - 1);
    appendRow(q, f);
    m_ids.push_back(id);
    const bool bySortColumn = sortColumn >= 2 && sortColumn - 1 < m_columnCount;
    const int orderColumn = textOrderColumn(source.textOrder);
    // A cell that cannot be read as the kind sorts as after a fill, by the blank key.
    auto sortKey = [&](size_t row) {
        return SortKeyMaker(kind, descending).key(cellText(row, sortColumn - 1), false).value_or(Blank);
    };
    auto orderKey = [&](size_t row) {
        return SortKeyMaker(source.orderKind, false).key(cellText(row, orderColumn), false).value_or(Blank);
    };
    m_keys.push_back(bySortColumn ? sortKey(fresh) : Blank);
    const QString freshOrder = orderColumn > 0 ? orderKey(fresh) : QString();
    // Whether a stored row comes before the fresh one: the list stands in this order.
    auto before = [&](size_t row) {
        if (bySortColumn && m_keys[row] != m_keys[fresh])
            return descending ? m_keys[fresh] < m_keys[row] : m_keys[row] < m_keys[fresh];
        if (orderColumn > 0) {
            const QString k = orderKey(row);
            if (k != freshOrder)
                return k < freshOrder;
        }
        return m_ids[row] < id;
    };
    // Its place among the other rows (the row's old one left out).
    const size_t others = size_t(m_rowCount) - (old >= 0 ? 1 : 0);
    size_t lo = 0, hi = others;
    while (lo < hi) {
        const size_t mid = lo + (hi - lo) / 2;
        const size_t row = old >= 0 && mid >= size_t(old) ? mid + 1 : mid;
        if (before(row))
            lo = mid + 1;
        else
            hi = mid;
    }
    const int place = int(lo);

    if (old < 0) {
        beginInsertRows({}, place, place);
        moveStoredRow(fresh, size_t(place));
        ++m_rowCount;
        endInsertRows();
        return place;
    }
    // The fresh row takes the old one's store, then moves to its place.
    for (size_t i = 0; i < cells; ++i) {
        m_start[size_t(old) * cells + i] = m_start[fresh * cells + i];
        m_length[size_t(old) * cells + i] = m_length[fresh * cells + i];
    }
    m_keys[size_t(old)] = m_keys[fresh];
    m_ids.pop_back();
    m_keys.pop_back();
    m_start.resize(m_start.size() - cells);
    m_length.resize(m_length.size() - cells);
    if (place == old) {
        emit dataChanged(index(old, 0), index(old, m_columnCount - 1));
    } else {
        beginMoveRows({}, old, old, {}, place > old ? place + 1 : place);
        moveStoredRow(size_t(old), size_t(place));
        endMoveRows();
    }
    return place;
}

bool ListModel::dropRows(const QList<int> &rows)
{
    if (m_settleRows >= 0)
        return false;
    std::vector<int> gone(rows.begin(), rows.end());
    std::sort(gone.begin(), gone.end());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    if (gone.empty() || gone.front() < 0 || gone.back() >= rowCount())
        return false;
    // Keeps the elements of a per-row vector whose rows stay, the runs between the rows gone
    // moved whole: a row near the top of 200,000 moves tens of megabytes.
    const auto without = [&gone](auto &v, size_t width) {
        if (width == 0 || size_t(gone.front()) * width >= v.size())
            return;
        auto to = v.begin() + ptrdiff_t(size_t(gone.front()) * width);
        for (size_t k = 0; k < gone.size(); ++k) {
            const size_t from = std::min(v.size(), (size_t(gone[k]) + 1) * width);
            const size_t end = k + 1 < gone.size() ? std::min(v.size(), size_t(gone[k + 1]) * width) : v.size();
            if (from < end)
                to = std::move(v.begin() + ptrdiff_t(from), v.begin() + ptrdiff_t(end), to);
        }
        v.erase(to, v.end());
    };
    beginResetModel();
    if (!m_paged) {
        // A list held whole keeps its rows in the store in list order.
        const size_t cells = size_t(m_columnCount - 1);
        without(m_ids, 1);
        without(m_keys, 1);
        without(m_start, cells);
        without(m_length, cells);
        m_rowCount = int(m_ids.size());
    } else {
        Paged &p = *m_paged;
        for (int row : gone) {
            // Its texts stay in the store, owned by no row and found by no ID; the texts held
            // of whole columns are found by the IDs of the rows listed, and leave it out too.
            if (const int at = p.stored[size_t(row)]; at >= 0) {
                m_ids[size_t(at)] = 0;
                p.rowOf[size_t(at)] = -1;
            }
        }
        if (p.sorted) {
            without(p.ids, 1);
            without(p.keys, 1);
        }
        if (p.sourceIds.size() == size_t(p.total))
            without(p.sourceIds, 1);
        without(p.stored, 1);
        p.total -= int(gone.size());
        for (size_t row = 0; row < p.stored.size(); ++row)
            if (p.stored[row] >= 0)
                p.rowOf[size_t(p.stored[row])] = int(row);
    }
    endResetModel();
    return true;
}

void ListModel::moveStoredRow(size_t from, size_t to)
{
    if (from == to)
        return;
    const size_t cells = size_t(m_columnCount - 1);
    auto move = [from, to](auto &v, size_t width) {
        const auto at = [&v, width](size_t row) { return v.begin() + ptrdiff_t(row * width); };
        if (from < to)
            std::rotate(at(from), at(from + 1), at(to + 1));
        else
            std::rotate(at(to), at(from), at(from + 1));
    };
    move(m_ids, 1);
    move(m_keys, 1);
    move(m_start, cells);
    move(m_length, cells);
}

void ListModel::fillRows(const std::function<bool(qint64 &id, QStringList &cells)> &next)
{
    beginResetModel();
    reset();
    const size_t cells = size_t(m_columnCount - 1);
    qint64 id = 0;
    QStringList texts;
    while (next(id, texts)) {
        m_ids.push_back(id);
        m_keys.push_back(Blank);
        for (size_t i = 0; i < cells; ++i) {
            const qsizetype start = m_text.size();
            if (qsizetype(i) < texts.size())
                m_text.append(texts.at(qsizetype(i)));
            m_start.push_back(quint32(start));
            m_length.push_back(quint32(m_text.size() - start));
        }
        texts.clear();
    }
    m_rowCount = int(m_ids.size());
    endResetModel();
}

void ListModel::fillTexts(std::vector<qint64> &ids, QString &text, std::vector<quint32> &start,
                          std::vector<quint32> &length, int cellsPerRow)
{
    beginResetModel();
    reset();
    const size_t cells = size_t(m_columnCount - 1);
    const size_t given = size_t(qMax(0, cellsPerRow));
    const size_t rows = ids.size();
    if (given == cells && start.size() == rows * cells && length.size() == start.size()) {
        m_text = std::move(text);
        m_start = std::move(start);
        m_length = std::move(length);
    } else {
        // Fewer cells than columns leave the rest empty; more are dropped.
        for (size_t r = 0; r < rows; ++r) {
            for (size_t i = 0; i < cells; ++i) {
                const size_t from = r * given + i;
                const qsizetype at = m_text.size();
                if (i < given && from < start.size() && from < length.size())
                    m_text.append(QStringView(text).mid(qsizetype(start[from]), qsizetype(length[from])));
                m_start.push_back(quint32(at));
                m_length.push_back(quint32(m_text.size() - at));
            }
        }
        text.clear();
        start.clear();
        length.clear();
    }
    m_ids = std::move(ids);
    ids.clear();
    m_keys.assign(rows, Blank);
    m_rowCount = int(m_ids.size());
    endResetModel();
}

std::vector<int> ListModel::sortedRows(int cellColumn, bool descending, SortKind kind)
{
    if (cellColumn >= m_columnCount)
        return SortOrder(m_keys, descending);
    const size_t stride = size_t(m_columnCount - 1);
    return SortedByCells(
        size_t(m_rowCount),
        [this, stride, cellColumn](size_t r) {
            const size_t i = r * stride + size_t(cellColumn - 1);
            return QStringView(m_text.constData() + m_start[i], qsizetype(m_length[i]));
        },
        m_keys, descending, kind);
}

namespace {

std::vector<int> SortedByCells(size_t rows, const std::function<QStringView(size_t)> &cellOf, std::vector<QString> &keys,
                               bool descending, SortKind kind)
{
    // Equal cells share one key, made once: a campaign repeats its names, dates and marks.
    // Each row gets the rank of its key, and the rows are then counted out by rank, which
    // keeps equal rows in their order.
    const SortKeyMaker maker(kind, descending);
    std::vector<QString> distinctKeys;
    std::vector<int> keyOf(rows);
    QHash<QStringView, int> distinct;
    distinct.reserve(qsizetype(std::min<size_t>(rows, 65536)));
    // A column whose cells hardly repeat (registration numbers, names with patronymics) is
    // not looked up at all once that shows: its lookups would cost more than its keys.
    constexpr size_t Trial = 2048;
    bool sharing = true;
    size_t shared = 0;
    for (size_t r = 0; r < rows; ++r) {
        const QStringView cell = cellOf(r);
        if (sharing && r == Trial && shared < Trial / 8) {
            sharing = false;
            distinct = {};
        }
        if (sharing) {
            const auto found = distinct.constFind(cell);
            if (found != distinct.constEnd()) {
                keyOf[r] = found.value();
                ++shared;
                continue;
            }
        }
        const std::optional<QString> key = maker.key(cell.toString(), false);
        keyOf[r] = int(distinctKeys.size());
        // A cell that cannot be read as the kind keeps the row's key, its own.
        distinctKeys.push_back(key ? *key : keys[r]);
        if (key && sharing)
            distinct.insert(cell, keyOf[r]);
    }
    const std::vector<int> keyOrder = SortOrder(distinctKeys, descending);
    std::vector<int> rank(distinctKeys.size());
    int next = -1;
    for (size_t k = 0; k < keyOrder.size(); ++k) {
        if (k == 0 || distinctKeys[size_t(keyOrder[k])] != distinctKeys[size_t(keyOrder[k - 1])])
            ++next;
        rank[size_t(keyOrder[k])] = next;
    }
    std::vector<int> firstOfRank(size_t(next + 2), 0);
    for (size_t r = 0; r < rows; ++r) {
        keys[r] = distinctKeys[size_t(keyOf[r])];
        ++firstOfRank[size_t(rank[size_t(keyOf[r])]) + 1];
    }
    for (size_t k = 1; k < firstOfRank.size(); ++k)
        firstOfRank[k] += firstOfRank[k - 1];
    std::vector<int> order(rows);
    for (size_t r = 0; r < rows; ++r)
        order[size_t(firstOfRank[size_t(rank[size_t(keyOf[r])])]++)] = int(r);
    return order;
}

} // namespace

void ListModel::rowsMoved(const std::vector<int> &newRowOf)
{
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &i : before)
        after << (i.row() < int(newRowOf.size()) ? index(newRowOf[size_t(i.row())], i.column()) : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

std::vector<int> ListModel::applyOrder(const std::vector<int> &order)
{
    const size_t rows = size_t(m_rowCount);
    const size_t cells = size_t(m_columnCount - 1);
    std::vector<qint64> ids;
    std::vector<QString> keys;
    std::vector<quint32> starts;
    std::vector<quint32> lengths;
    std::vector<int> newRowOf(rows);
    ids.reserve(rows);
    keys.reserve(rows);
    starts.reserve(m_start.size());
    lengths.reserve(m_length.size());
    for (size_t to = 0; to < rows; ++to) {
        const size_t from = size_t(order[to]);
        newRowOf[from] = int(to);
        ids.push_back(m_ids[from]);
        keys.push_back(std::move(m_keys[from]));
        starts.insert(starts.end(), m_start.begin() + ptrdiff_t(from * cells), m_start.begin() + ptrdiff_t((from + 1) * cells));
        lengths.insert(lengths.end(), m_length.begin() + ptrdiff_t(from * cells), m_length.begin() + ptrdiff_t((from + 1) * cells));
    }
    m_ids.swap(ids);
    m_keys.swap(keys);
    m_start.swap(starts);
    m_length.swap(lengths);
    return newRowOf;
}

void ListModel::sortByColumn(int listColumn, bool descending, SortKind kind)
{
    if (listColumn < 2)
        return;
    const int cellColumn = listColumn - 1;
    // A list read by pages stays so: its rows are put in order by one column's texts.
    if (m_paged) {
        sortPaged(cellColumn, descending, kind, false);
        return;
    }
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);

    const std::vector<int> newRowOf = applyOrder(sortedRows(cellColumn, descending, kind));

    rowsMoved(newRowOf);
}

qint64 ListModel::rowId(int row) const
{
    if (m_paged && m_paged->sorted)
        return row >= 0 && row < m_paged->total ? m_paged->ids[size_t(row)] : 0;
    const int at = storedRow(row);
    return at >= 0 ? m_ids[size_t(at)] : 0;
}

QString ListModel::rowKey(int row) const
{
    const qint64 id = rowId(row);
    return id != 0 ? QStringLiteral("R") + QString::number(id) : QString();
}

bool ListModel::holdsRow(qint64 id) const { return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end(); }

void ListModel::forgetHeldColumns()
{
    if (m_paged)
        m_paged->columns.clear();
}

int ListModel::rowOfId(qint64 id) const
{
    if (m_paged && m_paged->sorted) {
        const auto it = std::find(m_paged->ids.begin(), m_paged->ids.end(), id);
        return it == m_paged->ids.end() ? -1 : int(it - m_paged->ids.begin());
    }
    for (size_t r = 0; r < size_t(m_rowCount); ++r)
        if (m_ids[r] == id)
            return m_paged ? m_paged->rowOf[r] : int(r);
    if (!m_paged || id <= 0)
        return -1;
    return pagedRowOfId(id).value_or(-1);
}

QString ListModel::cell(int row, int column) const
{
    if (row < 0 || row >= rows() || column < 0 || column >= m_columnCount)
        return {};
    if (column == 0 && m_paged && m_paged->sorted)
        return m_paged->keys[size_t(row)];
    const int at = storedRow(row);
    if (at < 0)
        return {};
    return column == 0 ? m_keys[size_t(at)] : cellText(size_t(at), column);
}

QList<qint64> ListModel::ids() const
{
    const_cast<ListModel *>(this)->takeWhole();
    return QList<qint64>(m_ids.begin(), m_ids.end());
}

QModelIndex ListModel::index(int row, int column, const QModelIndex &parent) const
{
    // A view laying out 200,000 rows asks for each: no virtual call to count them.
    if (parent.isValid() || row < 0 || column < 0 || column >= m_columnCount || row >= shownRows())
        return {};
    return createIndex(row, column);
}

Qt::ItemFlags ListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

int ListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : shownRows();
}

int ListModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_columnCount; }

QVariant ListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows() || index.column() >= m_columnCount)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return cell(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ColumnAlignment(m_columns.at(index.column()).align));
    case KeyRole:
        return rowKey(index.row());
    default:
        return {};
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columnCount)
        return {};
    if (role == Qt::DisplayRole)
        return m_columns.at(section).caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(ColumnAlignment(m_columns.at(section).align));
    return {};
}
