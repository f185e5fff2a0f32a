/*
 * Builds change stamps for the working file from total_changes() and data_version, taking out rows
 * written to session tables, so a reader can tell whether to read again.
 */
#include "db/dbchanges.h"

#include "db/database.h"
#include "db/dbwrites.h"

#include <QSqlQuery>

namespace {

struct SessionRows
{
    int opening = -1;
    qint64 rows = 0;
};
SessionRows &sessionRows()
{
    static SessionRows s;
    return s;
}

} // namespace

void DbSessionChanges(qint64 rows)
{
    SessionRows &s = sessionRows();
    // A reopened connection restarts total_changes(), so the rows kept aside start again at 0.
    if (s.opening != DbOpenings())
        s = {DbOpenings(), 0};
    s.rows += rows;
}

DbChangeStamp DbChanges()
{
    if (!DbIsOpen())
        return {};
    DbChangeStamp s = DbChanges(Db());
    s.opening = DbOpenings();
    s.applicants = DbApplicantWrites();
    // Example: own 120 with 20 rows aside gives 100.
    if (const SessionRows &aside = sessionRows(); aside.opening == s.opening && s.own >= aside.rows)
        s.own -= aside.rows;
    return s;
}

DbChangeStamp DbChanges(QSqlDatabase db)
{
    DbChangeStamp s;
    if (!db.isOpen())
        return s;
    // 0 marks an open connection whose openings are not counted; -1 stays only for a closed one.
    s.opening = 0;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT total_changes()")) && q.next())
        s.own = q.value(0).toLongLong();
    q.finish();
    if (q.exec(QStringLiteral("PRAGMA data_version")) && q.next())
        s.others = q.value(0).toLongLong();
    return s;
}
