/*
 * Gives one command's statements a single error slot: select and exec are skipped once it is set,
 * fail keeps only the first error, and report shows that one error.
 */
#include "enrolment/sqlwork.h"

#include "db/dbaccess.h"
#include "platform/messages.h"

bool Work::select(QSqlQuery &q, const QString &sql, const QVariantList &params)
{
    if (!ok())
        return false;
    const bool good = RunQuery(q, sql, params);
    if (!good)
        fail(ErrorOf(q));
    return good;
}

bool Work::exec(const QString &sql, const QVariantList &params)
{
    if (!ok())
        return false;
    DbError e;
    if (!Exec(m_db, sql, params, &e))
        fail(e);
    return ok();
}

void Work::fail(DbError e)
{
    // Keeps only the first failure, so a later error does not replace the cause.
    if (!ok())
        return;
    // An empty description or a zero number is replaced, so the kept error always has text and a
    // nonzero number.
    if (e.description.isEmpty())
        e.description = QStringLiteral("ошибка базы данных");
    if (e.number == 0)
        e.number = -1;
    m_error = e;
}

void Work::report() const
{
    MsgError(DbUnexpectedError(m_db, m_error));
}
