/*
 * Runs one report query and returns false if preparing fails, before any value is bound.
 */
#include "reports/reportsql.h"

bool RunReportQuery(QSqlQuery &q, const QString &sql, const QVariantList &params)
{
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        return false;
    // Each value fills the next "?" placeholder, so the list must follow the SQL's order.
    for (const QVariant &p : params)
        q.addBindValue(p);
    return q.exec();
}
