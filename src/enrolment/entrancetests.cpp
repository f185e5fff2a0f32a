/*
 * Reads an order's key, the entrance tests of a direction and year, the admission plan and the
 * order of the kinds of financing. It also judges and scores an applicant's results against the
 * tests. Test rows come through one shared SELECT, are converted by ReadEntranceTestRow and
 * narrowed to one year by PickTests. That happens either per call in EntranceTests, or once for
 * all directions in EntranceTestBook, which keeps the rows by direction and caches each year's
 * set. JudgeTests works on points already stored in a list, while ScoreTest and PassedBy work on
 * exam and certificate results.
 */
#include "enrolment/entrancetests.h"

#include "db/dbaccess.h"
#include "db/planrows.h"
#include "enrolment/sqlwork.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <set>

std::optional<OrderKey> ReadOrderKey(QSqlDatabase db, qint64 orderId)
{
    QSqlQuery q(db);
    Work w(db);
    // An orderId at or below 0 returns before any query; a missing row also gives nullopt.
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
    // An empty or unreadable dZach gives year 0.
    key.year = d.isValid() ? d.year() : 0;
    return key;
}

namespace {

// Every SpPr row of the condition with its discipline's minimum, flag and name, by
// (direction, profile, qualification).
const QString EntranceTestRows = QStringLiteral(
    "SELECT t.ID, t.idPredm, t.year, IFNULL(t.sort,0), t.minb, p.min, p.zachet, p.Naim, t.idSpec, IFNULL(t.idprof,0), t.idstep "
    "FROM SpPr t LEFT JOIN Predm p ON p.ID = t.idPredm");

// Columns are read by position in EntranceTestRows. A NULL year gives hasYear false and year 0, so
// it differs from a stored 0 only in hasYear. A NULL minb leaves min at -1, so minScore comes from
// Predm.min.
EntranceTestRow ReadEntranceTestRow(const QSqlQuery &q)
{
    EntranceTestRow r;
    EntranceTest &t = r.test;
    t.id = q.value(0).toLongLong();
    t.idPredm = q.value(1).toLongLong();
    r.hasPredm = !q.value(1).isNull();
    r.hasYear = !q.value(2).isNull();
    t.year = q.value(2).toInt();
    t.sort = q.value(3).toLongLong();
    const QVariant minb = q.value(4);
    t.min = minb.isNull() ? -1 : minb.toInt();
    t.minScore = t.min != -1 ? t.min : q.value(5).toInt(); // an empty discipline minimum reads 0
    t.zachet = DbBool(q.value(6));
    t.predmName = q.value(7).toString();
    return r;
}

// A row of the year takes the place of the every-year row of its discipline. Equal sort
// values are kept in row order so that every caller sees the same sequence.
std::vector<EntranceTest> PickTests(const std::vector<EntranceTestRow> &rows, int year)
{
    // These are the disciplines that have a row of the requested year. Example for year Y: with
    // rows A (discipline 5, year Y), B (5, year 0) and C (7, year 0), ofYear is {5}. A is kept, B
    // is dropped as replaced by A, and C is kept.
    std::set<qint64> ofYear;
    for (const EntranceTestRow &r : rows)
        if (r.hasYear && r.test.year == year && r.hasPredm)
            ofYear.insert(r.test.idPredm);
    std::vector<EntranceTest> tests;
    for (const EntranceTestRow &r : rows) {
        const bool thisYear = r.hasYear && r.test.year == year;
        // year 0 here covers both a NULL and a stored 0 year.
        const bool everyYear = r.test.year == 0 && r.hasPredm && !ofYear.count(r.test.idPredm);
        // As SQL's NOT IN: a row without a discipline stands only when the year has none.
        const bool everyYearWithout = r.test.year == 0 && !r.hasPredm && ofYear.empty();
        if (thisYear || everyYear || everyYearWithout)
            tests.push_back(r.test);
    }
    // Ties in sort fall back to the SpPr row ID.
    std::sort(tests.begin(), tests.end(), [](const EntranceTest &a, const EntranceTest &b) {
        return a.sort != b.sort ? a.sort < b.sort : a.id < b.id;
    });
    return tests;
}

} // namespace

std::vector<EntranceTest> EntranceTests(QSqlDatabase db, qint64 spec, qint64 prof, qint64 step, int year, bool *ok)
{
    std::vector<EntranceTestRow> rows;
    QSqlQuery q(db);
    // IFNULL lets prof 0 match the rows without a profile.
    const bool good = RunQuery(q, EntranceTestRows + QStringLiteral(" WHERE t.idSpec = ? AND IFNULL(t.idprof,0) = ? AND t.idstep = ?"),
                               {spec, prof, step});
    while (good && q.next())
        rows.push_back(ReadEntranceTestRow(q));
    if (ok)
        *ok = good;
    // On a failing query the result is empty and ok is false.
    return good ? PickTests(rows, year) : std::vector<EntranceTest>{};
}

EntranceTestBook::EntranceTestBook(QSqlDatabase db)
{
    QSqlQuery q(db);
    // Rows without idSpec or idstep are never keyed. The profile part of the key is
    // IFNULL(idprof,0), so it matches the 0 that callers pass for no profile.
    m_ok = RunQuery(q, EntranceTestRows + QStringLiteral(" WHERE t.idSpec IS NOT NULL AND t.idstep IS NOT NULL"));
    while (m_ok && q.next())
        m_rows[{q.value(8).toLongLong(), q.value(9).toLongLong(), q.value(10).toLongLong()}].push_back(ReadEntranceTestRow(q));
}

EntranceTestBook::~EntranceTestBook() = default;

const std::vector<EntranceTest> &EntranceTestBook::tests(qint64 spec, qint64 prof, qint64 step, int year)
{
    // Each (direction, profile, qualification, year) is picked once, and later calls return the
    // cached vector. A direction without rows caches an empty set. The reference stays valid while
    // the book lives, because std::map does not move its elements on insert.
    const auto key = std::make_tuple(spec, prof, step, year);
    auto it = m_sets.find(key);
    if (it == m_sets.end()) {
        const auto rows = m_rows.find({spec, prof, step});
        it = m_sets.emplace(key, rows == m_rows.end() ? std::vector<EntranceTest>{} : PickTests(rows->second, year)).first;
    }
    return it->second;
}

bool EntranceTestBook::hasProfileTests(qint64 spec, qint64 step, std::optional<int> year)
{
    // Starting at profile 1 skips the direction's rows without a profile (key 0), and the walk
    // stops at the next direction. Without a year, any profile of the step counts. With one, that
    // profile's set for the year must be non-empty, and computing it fills the cache of tests.
    for (auto it = m_rows.lower_bound({spec, 1, 0}); it != m_rows.end() && std::get<0>(it->first) == spec; ++it)
        if (const qint64 prof = std::get<1>(it->first);
            std::get<2>(it->first) == step && (!year || !tests(spec, prof, step, *year).empty()))
            return true;
    return false;
}

int EnrolPriority(const QVariant &groundSort, const QVariant &benefitSort)
{
    // Example: ground sort 2 and benefit sort 5 give 205; both empty or 0 give 999.
    const qint64 sum = groundSort.toLongLong() * 100 + benefitSort.toLongLong();
    return sum == 0 ? 999 : int(sum);
}

PlanFigures ReadPlan(QSqlDatabase db, const OrderKey &key, bool *ok)
{
    PlanFigures plan;
    QSqlQuery q(db);
    Work w(db);
    // The five bound values follow the placeholders: spec, step, fo and prof, then year for the
    // condition that PlanRowInYear adds.
    const bool good = w.select(
        q,
        QStringLiteral("SELECT idBudget, SUM(cmest) FROM Colm WHERE idSpec=? AND idStep=? AND idFO=? "
                       "AND IFNULL(idProf,0)=? AND %1 GROUP BY idBudget")
            .arg(PlanRowInYear()),
        {key.spec, key.step, key.fo, key.prof, key.year});
    while (good && q.next()) {
        const qint64 places = q.value(1).toLongLong();
        plan.total += places;
        // Places of plan rows without a kind of financing count in the total only.
        if (!q.value(0).isNull())
            plan.byKind[q.value(0).toLongLong()] += places;
    }
    if (ok)
        *ok = good;
    return plan;
}

KindOrder ReadKindOrder(QSqlDatabase db, bool *ok)
{
    KindOrder order;
    QSqlQuery q(db);
    Work w(db);
    const bool good = w.select(q, QStringLiteral("SELECT ID FROM Budget ORDER BY sort, ID"));
    while (good && q.next())
        order.places.emplace(q.value(0).toLongLong(), qint64(order.places.size()));
    if (ok)
        *ok = good;
    return order;
}

TestsVerdict JudgeTests(std::span<const EntranceTest> tests, bool exempt, std::span<const HeldPoints> points,
                        const EntranceTest **missing)
{
    const EntranceTest *firstMissing = nullptr;
    // A test whose held rows all fail ends the judgement at once with Failed and leaves *missing
    // untouched. Otherwise the first test without any row is remembered.
    for (const EntranceTest &t : tests) {
        bool held = false, passed = false;
        for (const HeldPoints &p : points)
            if (p.predm == t.idPredm) {
                held = true;
                // exempt makes any held row pass, whatever its points.
                passed = passed || exempt || t.passedBy(double(p.zp));
            }
        if (held && !passed)
            return TestsVerdict::Failed;
        // An exempt applicant's tests without a row are not counted as missing.
        if (!held && !exempt && !firstMissing)
            firstMissing = &t;
    }
    // When every test passes, *missing is set to null.
    if (missing)
        *missing = firstMissing;
    return firstMissing ? TestsVerdict::NoResult : TestsVerdict::Passed;
}

const QString CountingExams = QStringLiteral(
    "SELECT e.idAb, v.idPredm, e.zpoint FROM Exam e JOIN Vedom v ON v.ID = e.idVedom "
    "JOIN Status s ON s.ID = v.idStatus WHERE s.ispzach<>0");

bool PassedBy(std::span<const TestResult> results, const EntranceTest &t)
{
    // Only results of the test's discipline count, each judged on its own.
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
        // The sentinels let max work for pass/fail tests: a pass (-100) is above a fail (-111), so
        // one passed result wins the discipline.
        const double v = t.zachet ? (r.zpoint != 0 ? -100 : -111) : r.zpoint;
        best = any ? std::max(best, v) : v;
        any = true;
    }
    return best;
}

} // namespace

// A test without results gives a null variant.
QVariant TestScore::zp() const { return kind == None ? QVariant() : QVariant(storedPoints()); }

TestScore ScoreTest(std::span<const TestResult> exams, std::span<const TestResult> certificates, const EntranceTest &t)
{
    const double best = BestValue(exams, t), cert = BestValue(certificates, t);
    // A pass from either exams or certificates wins over a fail from the other.
    if (best == -100 || cert == -100)
        return {TestScore::Passed, 0};
    if (best == -111 || cert == -111)
        return {TestScore::Failed, 0};
    // Here 0 means no graded result, so a graded best of exactly 0 is treated as none. Example:
    // exam 65 and certificate 80 give 80; exam 72 without a certificate gives 72.
    if (best != 0 || cert != 0)
        return {TestScore::Points, best == 0 ? cert : cert == 0 ? best : std::max(best, cert)};
    return {};
}
