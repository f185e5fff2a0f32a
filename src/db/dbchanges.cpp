#include "db/dbchanges.h"

#include "db/database.h"

#include <QSqlQuery>

DbChangeStamp DbChanges()
{
    if (!DbIsOpen())
        return {};
    DbChangeStamp s = DbChanges(Db());
    s.opening = DbOpenings();
    return s;
}

DbChangeStamp DbChanges(QSqlDatabase db)
{
    DbChangeStamp s;
    if (!db.isOpen())
        return s;
    s.opening = 0;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT total_changes()")) && q.next())
        s.own = q.value(0).toLongLong();
    q.finish();
    if (q.exec(QStringLiteral("PRAGMA data_version")) && q.next())
        s.others = q.value(0).toLongLong();
    return s;
}
