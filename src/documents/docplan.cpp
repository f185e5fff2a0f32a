#include "documents/docplan.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "enrolment/entrancetests.h"

#include <QHash>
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
    return budget >= 0 ? plan.of(budget) : plan.total;
}

QList<KindPlan> KindPlans(const PlanKey &key)
{
    QList<KindPlan> out;
    const PlanFigures plan = planOf(key);
    QSqlQuery q(Db());
    if (RunQuery(q, QStringLiteral("SELECT ID FROM Budget ORDER BY sort, ID")))
        while (q.next())
            out.append({q.value(0).toLongLong(), plan.of(q.value(0).toLongLong())});
    return out;
}

QString PlanCaption(qint64 places)
{
    return QStringLiteral("Контрольные цифры: ") + QString::number(places < 0 ? 0 : places);
}

std::vector<bool> OverPlanMarks(const std::vector<qint64> &kinds, const QList<KindPlan> &plans)
{
    QHash<qint64, qint64> left;
    for (const KindPlan &k : plans)
        if (k.budget > 0 && !left.contains(k.budget))
            left.insert(k.budget, k.plan);
    std::vector<bool> marks(kinds.size(), false);
    for (size_t i = 0; i < kinds.size(); ++i) {
        auto it = left.find(kinds[i]);
        if (kinds[i] <= 0 || it == left.end())
            continue;
        if (*it > 0)
            --*it;
        else
            marks[i] = true;
    }
    return marks;
}
