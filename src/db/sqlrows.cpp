#include "db/sqlrows.h"

#include <QSqlError>

SqlRows::SqlRows(QSqlDatabase db, const char *sql, const QVariantList &params) : m_query(db)
{
    m_query.setForwardOnly(true);
    if (!m_query.prepare(QString::fromUtf8(sql)))
        return;
    for (const QVariant &v : params)
        m_query.addBindValue(v);
    m_ok = m_query.exec();
}

bool SqlRows::next()
{
    if (!m_ok)
        return false;
    if (m_query.next())
        return true;
    m_ok = !m_query.lastError().isValid();
    return false;
}

bool SqlRows::isNull(int col) const { return m_query.isNull(col); }
qint64 SqlRows::integer(int col) const { return m_query.value(col).toLongLong(); }
double SqlRows::real(int col) const { return m_query.value(col).toDouble(); }
QString SqlRows::text(int col) const { return m_query.value(col).toString(); }
