/*
 * Reads the admission plan for an order's key through ReadPlan and gives it as a total, as one
 * figure per kind of financing, or as a caption.
 */
#include "documents/docplan.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "enrolment/entrancetests.h"

#include <QSqlQuery>

namespace {

PlanFigures planOf(const PlanKey &k)
{
    OrderKey key;
    key.spec = k.spec;
    key.step = k.step;
    key.fo = k.fo;
    key.prof = k.prof;
    key.year = k.year;
    return ReadPlan(Db(), key);
}

} // namespace

qint64 ColmSum(const PlanKey &key, qint64 budget)
{
    const PlanFigures plan = planOf(key);
    // budget -1, the default, gives the total over every kind.
    return budget >= 0 ? plan.of(budget) : plan.total;
}

QList<KindPlan> KindPlans(const PlanKey &key)
{
    QList<KindPlan> out;
    const PlanFigures plan = planOf(key);
    QSqlQuery q(Db());
    // Kinds follow the Budget table's sort and ID; a failed query gives an empty list.
    if (RunQuery(q, QStringLiteral("SELECT ID FROM Budget ORDER BY sort, ID")))
        while (q.next())
            out.append({q.value(0).toLongLong(), plan.of(q.value(0).toLongLong())});
    return out;
}

QString PlanCaption(qint64 places)
{
    // A negative figure is shown as 0.
    return QStringLiteral("Контрольные цифры: ") + QString::number(places < 0 ? 0 : places);
}
