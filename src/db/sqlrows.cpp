/*
 * Runs a statement as a forward-only read in which the SQL function listrow() packs each row into
 * one blob, then splits that blob into cells that the typed getters convert. The constructor first
 * learns the column names by running the statement as a subquery with LIMIT 0, keeping them per
 * connection and statement until DbOpenings() changes. It then runs SELECT listrow(columns) FROM
 * (statement). next() unpacks each blob into m_cells, whose texts are read in place from m_blob,
 * so a cell is good only until the next call to next().
 */
#include "db/sqlrows.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "db/sqltypes.h"

#include <QHash>
#include <QMutex>

#include <QSqlError>
#include <QSqlRecord>

SqlRows::SqlRows(QSqlDatabase db, const QString &statement, const QVariantList &params) : m_query(db)
{
    // A closing semicolon would end the statement inside the subquery below.
    QString sql = statement.trimmed();
    // Example: "SELECT 1;; " is trimmed to "SELECT 1;;", then chopped twice to "SELECT 1".
    while (sql.endsWith(QLatin1Char(';')))
        sql = sql.chopped(1).trimmed();
    // The columns' names, from the statement run to no rows. Selected from as a subquery,
    // columns of one name are told apart, so that each name is one column. A list asks again
    // on every refresh: the names are kept while the working file stays open.
    static QMutex guard;
    static QHash<QString, QStringList> known;
    // The DbOpenings() value the names were gathered under; -1 makes the first use clear the empty
    // map.
    static int knownFor = -1;
    const QString key = db.connectionName() + QLatin1Char('\n') + sql;
    {
        const QMutexLocker lock(&guard);
        // The working file was opened again since the names were kept, so every kept entry is
        // dropped.
        if (knownFor != DbOpenings()) {
            known.clear();
            knownFor = DbOpenings();
        }
        if (const auto it = known.constFind(key); it != known.constEnd())
            m_names = *it;
    }
    if (m_names.isEmpty()) {
        QSqlQuery probe(db);
        // An empty statement is not run; m_ok stays false and the constructor ends with no names.
        if (sql.isEmpty() || !RunQuery(probe, QStringLiteral("SELECT * FROM (%1) LIMIT 0").arg(sql), params)) {
            m_error = ErrorOf(probe);
            return;
        }
        const QSqlRecord record = probe.record();
        for (int i = 0; i < record.count(); ++i)
            m_names << record.fieldName(i);
        // Only names read on the main connection are kept; any other connection probes on each
        // construction.
        if (db.connectionName() == Db().connectionName()) {
            const QMutexLocker lock(&guard);
            known.insert(key, m_names);
        }
    }
    QStringList quoted;
    for (const QString &n : std::as_const(m_names))
        quoted << QuoteIdent(n);
    m_ok = RunQuery(m_query, QStringLiteral("SELECT listrow(%1) FROM (%2)").arg(quoted.join(QLatin1Char(',')), sql), params);
    if (!m_ok)
        m_error = ErrorOf(m_query);
}

bool SqlRows::next()
{
    if (!m_ok || m_done)
        return false;
    if (m_query.next()) {
        m_blob = m_query.value(0).toByteArray();
        // A cell count other than columns() means the value was not the row packed above.
        if (ListRowCells(m_blob, &m_cells) && int(m_cells.size()) == columns())
            return true;
        m_ok = false; // not the packed row asked for: the read is broken off
        return false;
    }
    // QSqlQuery::next() returns false both at the end and on an error; lastError() tells the two
    // apart.
    m_ok = !m_query.lastError().isValid();
    m_done = m_ok;
    if (!m_ok) {
        m_error = ErrorOf(m_query);
        NoteReadFailure(m_error);
    }
    return false;
}


const ListRowCell &SqlRows::cell(int col) const
{
    static const ListRowCell null;
    // Any column out of range reads as the shared Null cell, so the getters give 0, "" or an
    // invalid QVariant.
    return col >= 0 && std::size_t(col) < m_cells.size() ? m_cells[std::size_t(col)] : null;
}

qint64 SqlRows::integer(int col) const
{
    const ListRowCell &c = cell(col);
    switch (c.tag) {
    case ListRowInteger: return c.integer;
    // The cast truncates toward zero: 2.9 reads 2, -2.9 reads -2.
    case ListRowReal: return qint64(c.real);
    // toLongLong() gives 0 when the trimmed text is not wholly an integer: " 12 " reads 12, "12a"
    // reads 0.
    case ListRowText: return c.text.trimmed().toLongLong();
    default: return 0;
    }
}

double SqlRows::real(int col) const
{
    const ListRowCell &c = cell(col);
    switch (c.tag) {
    case ListRowInteger: return double(c.integer);
    case ListRowReal: return c.real;
    case ListRowText: return c.text.trimmed().toDouble();
    default: return 0;
    }
}

QString SqlRows::text(int col) const
{
    const ListRowCell &c = cell(col);
    switch (c.tag) {
    case ListRowInteger: return QString::number(c.integer);
    // 15 significant digits, so 0.1 reads "0.1", not its longer binary expansion.
    case ListRowReal: return QString::number(c.real, 'g', 15);
    case ListRowText: return c.text.toString();
    default: return QString();
    }
}

QVariant SqlRows::value(int col) const
{
    const ListRowCell &c = cell(col);
    switch (c.tag) {
    case ListRowInteger: return QVariant(c.integer);
    case ListRowReal: return QVariant(c.real);
    case ListRowText: return QVariant(c.text.toString());
    default: return QVariant();
    }
}

QStringView SqlRows::text(int col, QString &spare) const
{
    const ListRowCell &c = cell(col);
    if (c.tag == ListRowText)
        return c.text;
    // The view returned points into spare and stays good only while spare is left unchanged.
    spare = text(col);
    return spare;
}
