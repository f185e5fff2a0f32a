#include "documents/docplan.h"

#include "db/database.h"
#include "db/dbaccess.h"

#include <QHash>
#include <QSqlQuery>

namespace {

const QString PlanWhere = QStringLiteral(
    "idSpec=? AND idStep=? AND idFO=? AND coalesce(idProf,0)=? AND (dateColm IS NULL OR year(dateColm)=?)");

QVariantList params(const PlanKey &k) { return {k.spec, k.step, k.fo, k.prof, k.year}; }

} // namespace

qint64 ColmSum(const PlanKey &key, qint64 budget)
{
    QString sql = QStringLiteral("SELECT sum(cmest) AS n FROM Colm WHERE ") + PlanWhere;
    QVariantList p = params(key);
    if (budget >= 0) {
        sql += QStringLiteral(" AND idBudget=?");
        p << budget;
    }
    return FieldVal(sql, QStringLiteral("n"), p).toLongLong();
}

QList<KindPlan> KindPlans(const PlanKey &key)
{
    QList<KindPlan> out;
    QSqlQuery q(Db());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT b.ID, coalesce(c.n,0) FROM Budget b LEFT JOIN "
                             "(SELECT idBudget, sum(cmest) AS n FROM Colm WHERE %1 GROUP BY idBudget) c "
                             "ON c.idBudget=b.ID ORDER BY b.sort, b.ID")
                  .arg(PlanWhere));
    for (const QVariant &v : params(key))
        q.addBindValue(v);
    if (!q.exec())
        return out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toLongLong()});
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
