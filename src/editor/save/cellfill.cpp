/*
 * Decides whether an applicant may join an enrolment order's recommended list, and writes that
 * list row's points. orderKeys reads the order's direction and year, with a missing part as 0, and
 * ordersTests turns them into the order's tests. CellFillCheck counts the tests passed by an exam
 * or a certificate. CellFillWrite deletes and rebuilds the row's SPZACHBALLS rows from the best
 * results, then stores the total and the priority in SpZach. Reading the order also sets the
 * shared ListGlobals().AdmYear to its year.
 */
#include "editor/save/cellfill.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "platform/messages.h"
#include "base/globals.h"
#include "shell/listsource.h"

#include <QSqlQuery>
#include <QVariant>

#include <cmath>
#include <vector>

namespace {

// The order's direction as read from PrZach. A null profile or step reads as 0, and then matches
// SpPr rows whose profile or step is null, because ordersTests coalesces them the same way.
struct OrderKeys
{
    qint64 spec = 0;
    qint64 prof = 0;
    qint64 step = 0;
    int year = 0;
    bool ok = false;
};

// Runs on every check and write. ListGlobals().AdmYear receives the order's year even when the
// query fails, and is 0 then.
OrderKeys orderKeys(qint64 orderId)
{
    OrderKeys k;
    QSqlQuery q(Db());
    q.prepare(QStringLiteral("SELECT coalesce(idSpec,0), coalesce(idProf,0), coalesce(idStep,0), coalesce(year(dZach),0)"
                             " FROM PrZach WHERE ID = ?"));
    q.addBindValue(orderId);
    if (q.exec() && q.next()) {
        k.spec = q.value(0).toLongLong();
        k.prof = q.value(1).toLongLong();
        k.step = q.value(2).toLongLong();
        k.year = q.value(3).toInt();
        k.ok = true;
    }
    ListGlobals().AdmYear = k.year;
    return k;
}

// One test of the order. minb stays -1 when SpPr gives no minimum; CellFillCheck then reads the
// discipline's own minimum from Predm.
struct Test
{
    qint64 predm = 0;
    double minb = -1;
};

// The tests of the order's year, then the year-less tests of the other disciplines.
std::vector<Test> ordersTests(const OrderKeys &k, bool *ok)
{
    std::vector<Test> tests;
    QSqlQuery q(Db());
    // The same condition appears three times in the query, so eleven values are bound.
    const QString match = QStringLiteral("idSpec = ? AND coalesce(idprof,0) = ? AND coalesce(idstep,0) = ?");
    // A year row hides the year-less row of its discipline: with rows of discipline 5 for year Y
    // and for no year, only the year-Y row is listed. ORDER BY 3, 4 sorts both parts together by
    // sort, then by ID.
    q.prepare(QStringLiteral("SELECT idPredm, coalesce(minb,-1), sort, ID FROM SpPr WHERE %1 AND year = ?"
                             " UNION ALL"
                             " SELECT idPredm, coalesce(minb,-1), sort, ID FROM SpPr WHERE %1 AND coalesce(year,0) = 0"
                             " AND idPredm NOT IN (SELECT idPredm FROM SpPr WHERE %1 AND year = ? AND idPredm IS NOT NULL)"
                             " ORDER BY 3, 4")
                  .arg(match));
    // Bound in the order the placeholders appear: four for the first part, three for the year-less
    // part, four for its subquery.
    for (const QVariant &v : {QVariant(k.spec), QVariant(k.prof), QVariant(k.step), QVariant(k.year), QVariant(k.spec),
                              QVariant(k.prof), QVariant(k.step), QVariant(k.spec), QVariant(k.prof), QVariant(k.step),
                              QVariant(k.year)})
        q.addBindValue(v);
    *ok = q.exec();
    while (*ok && q.next())
        tests.push_back({q.value(0).toLongLong(), q.value(1).toDouble()});
    return tests;
}

// Whether the applicant's ground of enrolment, reached through his benefit, is marked without
// exams.
bool exempt(qint64 abId)
{
    return FieldVal(QStringLiteral("SELECT z.withoutExam AS w FROM Abit AS a INNER JOIN Priv AS p ON a.idPriv = p.ID"
                                   " INNER JOIN ZachGr AS z ON p.idZachGr = z.ID WHERE a.ID = ?"),
                    QStringLiteral("w"), {abId})
        .toBool();
}

// A result as the points count it: a pass/fail discipline gives -100 for a pass and -111
// for a fail, a graded one its score.
const char *Encoded = "CASE WHEN coalesce(p.zachet,0) <> 0 THEN CASE WHEN coalesce(r.zpoint,0) <> 0 THEN -100 ELSE -111 END"
                      " ELSE coalesce(r.zpoint,0) END";

// Both fragments start at FROM, so a caller prefixes its own SELECT, and both bind the applicant
// and then the discipline. Only exam sheets whose status has ispzach set count.
const char *ExamRows = "FROM Exam AS r INNER JOIN Vedom AS v ON r.idVedom = v.ID INNER JOIN Status AS s ON v.idStatus = s.ID"
                       " INNER JOIN Predm AS p ON v.idPredm = p.ID WHERE r.idAb = ? AND v.idPredm = ? AND s.ispzach <> 0";
const char *SvidRows = "FROM Svid AS r INNER JOIN Predm AS p ON r.idPredm = p.ID WHERE r.idAb = ? AND r.idPredm = ?";

// A graded discipline passes with a score at or above minimum, a pass/fail one with any nonzero
// zpoint. minimum is the third bound value, after the fragment's two.
bool passed(const char *rows, qint64 abId, qint64 predm, double minimum)
{
    const QString sql = QStringLiteral("SELECT r.ID %1 AND ((coalesce(p.zachet,0) = 0 AND coalesce(r.zpoint,0) >= ?)"
                                       " OR (coalesce(p.zachet,0) <> 0 AND coalesce(r.zpoint,0) <> 0))")
                            .arg(QLatin1String(rows));
    return RowCount(sql, {abId, predm, minimum}) > 0;
}

// The highest encoded result: a pass (-100) beats a fail (-111), and among graded scores the
// largest wins. CellFillWrite reads 0 as no result.
double best(const char *rows, qint64 abId, qint64 predm)
{
    const FieldResult r = FieldVal(QStringLiteral("SELECT max(%1) AS m %2").arg(QLatin1String(Encoded), QLatin1String(rows)),
                                   QStringLiteral("m"), {abId, predm});
    return r.toDouble();
}

} // namespace

// Ground sort 2 and benefit sort 5 give 2 × 100 + 5 = 205; a sum of 0 becomes 999.
int CellFillPriority(qint64 abId)
{
    const FieldResult r = FieldVal(QStringLiteral("SELECT z.sort * 100 + p.sort AS pr FROM Abit AS a INNER JOIN Priv AS p"
                                                  " ON a.idPriv = p.ID INNER JOIN ZachGr AS z ON p.idZachGr = z.ID WHERE a.ID = ?"),
                                   QStringLiteral("pr"), {abId});
    const int pr = r.toInt();
    return pr == 0 ? 999 : pr;
}

bool CellFillCheck(qint64 orderId, qint64 abId)
{
    // Read before any early return, so AdmYear is set whatever the outcome.
    const OrderKeys k = orderKeys(orderId);
    if (Modes().NoExams || exempt(abId))
        return true;
    bool ok = false;
    const std::vector<Test> tests = ordersTests(k, &ok);
    size_t passedCount = 0;
    for (const Test &t : tests) {
        double minimum = t.minb;
        // -1 means SpPr sets no minimum for this test, so the discipline's own min applies.
        if (minimum == -1)
            minimum = FieldVal(QStringLiteral("SELECT min FROM Predm WHERE ID = ?"), QStringLiteral("min"), {t.predm}).toDouble();
        if (passed(ExamRows, abId, t.predm, minimum) || passed(SvidRows, abId, t.predm, minimum))
            ++passedCount;
    }
    // A list with no tests passes at once, as 0 >= 0.
    if (passedCount >= tests.size())
        return true;
    // The warning names the applicant by registration number and full name; when this read fails,
    // the name is left blank.
    QSqlQuery q(Db());
    q.prepare(QStringLiteral("SELECT coalesce(RegN,''), coalesce(Fam,''), coalesce(Name,''), coalesce(Otch,'') FROM Abit WHERE ID = ?"));
    q.addBindValue(abId);
    QStringList parts;
    if (q.exec() && q.next())
        for (int c = 0; c < 4; ++c)
            parts << q.value(c).toString();
    MsgWarning(QStringLiteral("Абитуриент ") + parts.join(QLatin1Char(' '))
               + QStringLiteral(" не прошел испытания успешно. Добавление его в список невозможно."));
    return false;
}

bool CellFillWrite(qint64 rowId, qint64 abId, DbError *error)
{
    const qint64 orderId = FieldVal(QStringLiteral("SELECT idPrz FROM SpZach WHERE ID = ?"), QStringLiteral("idPrz"), {rowId})
                               .toLongLong();
    const OrderKeys k = orderKeys(orderId);
    const int priority = CellFillPriority(abId);
    QSqlDatabase db = Db();
    // Old points rows go first, so the rows written below replace them rather than add to them.
    if (!Exec(db, QStringLiteral("DELETE FROM SPZACHBALLS WHERE IdSpZach = ?"), {rowId}, error))
        return false;
    // Without exams only the priority is written: no points rows, and Itogo is left untouched.
    if (Modes().NoExams)
        return Exec(db, QStringLiteral("UPDATE SpZach SET sort = ? WHERE ID = ?"), {priority, rowId}, error);

    bool ok = false;
    const std::vector<Test> tests = ordersTests(k, &ok);
    if (!ok)
        return false;
    double total = 0;
    for (const Test &t : tests) {
        const double c = best(SvidRows, abId, t.predm);
        const double e = best(ExamRows, abId, t.predm);
        double points = 0;
        // A pass/fail pass from either source stores -1 and adds nothing. Otherwise the one
        // nonzero source counts, or the larger of the two: certificate 72 and exam 65 store 72 and
        // add 72. Both 0 store 0.
        if (c == -100 || e == -100) {
            points = -1;
        } else if (e != 0 && c == 0) {
            points = e;
            total += e;
        } else if (c != 0 && e == 0) {
            points = c;
            total += c;
        } else if (c != 0 && e != 0) {
            points = c >= e ? c : e;
            total += points;
        }
        // The points column holds whole numbers; the total keeps the fraction.
        if (!Exec(db, QStringLiteral("INSERT INTO SPZACHBALLS (IdSpZach, IDPredm, zp, sort) VALUES (?, ?, ?, ?)"),
                  {rowId, t.predm, qint64(std::llround(points)), rowId}, error))
            return false;
    }
    return Exec(db, QStringLiteral("UPDATE SpZach SET Itogo = ?, sort = ? WHERE ID = ?"), {total, priority, rowId},
                error);
}
