#include "enrolment/entrancetests.h"

#include "db/dbaccess.h"
#include "enrolment/sqlwork.h"

#include <QSqlQuery>

#include <cmath>

std::optional<OrderKey> ReadOrderKey(QSqlDatabase db, qint64 orderId)
{
    QSqlQuery q(db);
    Work w(db);
    if (orderId <= 0
        || !w.select(q, QStringLiteral("SELECT idSpec, idFO, idStep, IFNULL(idProf,0), dZach FROM PrZach WHERE ID=?"),
                   {orderId})
        || !q.next())
        return std::nullopt;
    OrderKey key;
    key.orderId = orderId;
    key.spec = q.value(0).toLongLong();
    key.fo = q.value(1).toLongLong();
    key.step = q.value(2).toLongLong();
    key.prof = q.value(3).toLongLong();
    const QDate d = DateFromDb(q.value(4));
    key.year = d.isValid() ? d.year() : 0;
    return key;
}

std::vector<EntranceTest> EntranceTests(QSqlDatabase db, qint64 spec, qint64 prof, qint64 step, int year, bool *ok)
{
    // A row of the year replaces the every-year row of its discipline. Equal sort values are
    // kept in row order so that every caller sees the same sequence.
    static const QString sql = QStringLiteral(
        "SELECT t.ID, t.idPredm, IFNULL(t.year,0), IFNULL(t.sort,0), t.minb, p.min, p.zachet, p.Naim "
        "FROM SpPr t LEFT JOIN Predm p ON p.ID = t.idPredm "
        "WHERE t.idSpec = :d AND IFNULL(t.idprof,0) = :p AND t.idstep = :q AND "
        "(t.year = :y OR (IFNULL(t.year,0) = 0 AND t.idPredm NOT IN ("
        "  SELECT idPredm FROM SpPr WHERE idSpec = :d AND IFNULL(idprof,0) = :p AND idstep = :q "
        "  AND year = :y AND idPredm IS NOT NULL))) "
        "ORDER BY IFNULL(t.sort,0), t.ID");
    std::vector<EntranceTest> tests;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool good = q.prepare(sql);
    if (good) {
        q.bindValue(QStringLiteral(":d"), spec);
        q.bindValue(QStringLiteral(":p"), prof);
        q.bindValue(QStringLiteral(":q"), step);
        q.bindValue(QStringLiteral(":y"), year);
        good = q.exec();
    }
    while (good && q.next()) {
        EntranceTest t;
        t.id = q.value(0).toLongLong();
        t.idPredm = q.value(1).toLongLong();
        t.year = q.value(2).toInt();
        t.sort = q.value(3).toLongLong();
        const QVariant minb = q.value(4);
        t.min = minb.isNull() ? -1 : minb.toInt();
        t.minScore = t.min != -1 ? t.min : q.value(5).toInt(); // an empty discipline minimum reads 0
        t.zachet = DbBool(q.value(6));
        t.predmName = q.value(7).toString();
        tests.push_back(t);
    }
    if (ok)
        *ok = good;
    if (!good)
        tests.clear();
    return tests;
}

int EnrolPriority(const QVariant &groundSort, const QVariant &benefitSort)
{
    const qint64 sum = groundSort.toLongLong() * 100 + benefitSort.toLongLong();
    return sum == 0 ? 999 : int(sum);
}

PlanFigures ReadPlan(QSqlDatabase db, const OrderKey &key, bool *ok)
{
    PlanFigures plan;
    QSqlQuery q(db);
    Work w(db);
    const bool good = w.select(
        q,
        QStringLiteral("SELECT idBudget, SUM(cmest) FROM Colm WHERE idSpec=? AND idStep=? AND idFO=? "
                       "AND IFNULL(idProf,0)=? AND (dateColm IS NULL OR TRIM(dateColm)='' OR year(dateColm)=?) "
                       "GROUP BY idBudget"),
        {key.spec, key.step, key.fo, key.prof, key.year});
    while (good && q.next()) {
        const qint64 places = q.value(1).toLongLong();
        plan.total += places;
        if (!q.value(0).isNull())
            plan.byKind[q.value(0).toLongLong()] += places;
    }
    if (ok)
        *ok = good;
    return plan;
}

const QString CountingExams = QStringLiteral(
    "SELECT e.idAb, v.idPredm, e.zpoint FROM Exam e JOIN Vedom v ON v.ID = e.idVedom "
    "JOIN Status s ON s.ID = v.idStatus WHERE s.ispzach<>0");

bool PassedBy(std::span<const TestResult> results, const EntranceTest &t)
{
    return std::any_of(results.begin(), results.end(),
                       [&](const TestResult &r) { return r.predm == t.idPredm && t.passedBy(r.zpoint); });
}

namespace {

// The best value of a discipline's results: the highest score of a graded test; -100 when
// a pass/fail test was passed, -111 when only failed; 0 without any result.
double BestValue(std::span<const TestResult> results, const EntranceTest &t)
{
    bool any = false;
    double best = 0;
    for (const TestResult &r : results) {
        if (r.predm != t.idPredm)
            continue;
        const double v = t.zachet ? (r.zpoint != 0 ? -100 : -111) : r.zpoint;
        best = any ? std::max(best, v) : v;
        any = true;
    }
    return best;
}

} // namespace

QVariant TestScore::zp() const
{
    switch (kind) {
    case Points: return qint64(std::llround(value));
    case Passed: return -1;
    case Failed: return 0;
    case None: break;
    }
    return {};
}

TestScore ScoreTest(std::span<const TestResult> exams, std::span<const TestResult> certificates, const EntranceTest &t)
{
    const double best = BestValue(exams, t), cert = BestValue(certificates, t);
    if (best == -100 || cert == -100)
        return {TestScore::Passed, 0};
    if (best == -111 || cert == -111)
        return {TestScore::Failed, 0};
    if (best != 0 || cert != 0)
        return {TestScore::Points, best == 0 ? cert : cert == 0 ? best : std::max(best, cert)};
    return {};
}
