/*
 * Builds the SQL that applies the plan's year rule to table Colm. SameCompetition is the join
 * condition between two aliases of Colm. PlanRowInYear returns a filter with one year placeholder
 * for other statements to embed. PlanRowCovering runs its own query to find a conflicting row for
 * one competition.
 */
#include "db/planrows.h"

#include "db/dbaccess.h"

#include <QSqlQuery>

namespace {

// IS makes two NULLs equal, and coalesce treats a NULL profile and 0 as the same empty profile; %1
// and %2 are the two aliases compared.
const QString SameCompetition = QStringLiteral("%1.idSpec IS %2.idSpec AND coalesce(%1.idProf,0) = coalesce(%2.idProf,0)"
                                               " AND %1.idStep IS %2.idStep AND %1.idFO IS %2.idFO AND %1.idBudget IS %2.idBudget");

} // namespace

// The derived table yr carries the single bound year to both comparisons, so callers bind one
// value. A row passes if it is dated in that year, or if it matches PlanDateAnyYear and no row of
// its competition is dated in that year.
QString PlanRowInYear(const QString &alias)
{
    // The rows are chosen once for the statement, the year bound once.
    return QStringLiteral("%1.ID IN (SELECT p.ID FROM Colm AS p, (SELECT ? AS y) AS yr WHERE year(p.dateColm) = yr.y OR (%2"
                          " AND NOT EXISTS (SELECT 1 FROM Colm AS d WHERE %3 AND year(d.dateColm) = yr.y)))")
        .arg(alias, PlanDateAnyYear(QStringLiteral("p.dateColm")), SameCompetition.arg(QStringLiteral("d"), QStringLiteral("p")));
}

std::optional<int> PlanRowCovering(QSqlDatabase db, const PlanCompetition &c, int year, qint64 exceptId, bool *ok)
{
    QString sql = QStringLiteral("SELECT coalesce(year(dateColm), 0) AS y FROM Colm WHERE idSpec = ? AND coalesce(idProf,0) = ?"
                                 " AND idStep = ? AND idFO = ? AND idBudget = ? AND ID <> ?");
    QVariantList params{c.spec, c.prof, c.step, c.fo, c.budget, exceptId};
    // A dated row is compared with rows of its own year; an undated one with rows matching
    // PlanDateAnyYear.
    if (year > 0) {
        sql += QStringLiteral(" AND year(dateColm) = ?");
        params << year;
    } else {
        sql += QStringLiteral(" AND %1").arg(PlanDateAnyYear());
    }
    QSqlQuery q(db);
    const bool read = RunQuery(q, sql + QStringLiteral(" LIMIT 1"), params);
    if (ok)
        *ok = read;
    if (read && q.next())
        return q.value(0).toInt();
    return std::nullopt;
}
