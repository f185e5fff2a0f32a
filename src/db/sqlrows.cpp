#include "db/sqlrows.h"

#include "db/database.h"

#include <sqlite3.h>

SqlRows::SqlRows(QSqlDatabase db, const char *sql, const QVariantList &params)
{
    sqlite3 *h = SqliteHandle(db);
    if (!h || sqlite3_prepare_v2(h, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
        return;
    m_ok = true;
    for (int i = 0; i < params.size() && m_ok; ++i) {
        const QVariant &v = params.at(i);
        int rc;
        if (v.isNull())
            rc = sqlite3_bind_null(m_stmt, i + 1);
        else if (v.typeId() == QMetaType::Double)
            rc = sqlite3_bind_double(m_stmt, i + 1, v.toDouble());
        else if (v.typeId() == QMetaType::QString) {
            const QByteArray u = v.toString().toUtf8();
            rc = sqlite3_bind_text(m_stmt, i + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
        } else
            rc = sqlite3_bind_int64(m_stmt, i + 1, v.toLongLong());
        m_ok = rc == SQLITE_OK;
    }
}

SqlRows::~SqlRows() { sqlite3_finalize(m_stmt); }

bool SqlRows::next()
{
    if (!m_ok)
        return false;
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    m_ok = rc == SQLITE_DONE;
    return false;
}

bool SqlRows::isNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }
qint64 SqlRows::integer(int col) const { return sqlite3_column_int64(m_stmt, col); }
double SqlRows::real(int col) const { return sqlite3_column_double(m_stmt, col); }

QString SqlRows::text(int col) const
{
    const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, col));
    return t ? QString::fromUtf8(t, sqlite3_column_bytes(m_stmt, col)) : QString();
}
