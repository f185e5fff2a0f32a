#pragma once

#include "enrolment/ranking.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <cmath>
#include <map>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

// What an enrolment order enrols: its direction, form of study, qualification, profile and
// the year of its date. The commands read it from the stored order (the window saves first).
struct OrderKey
{
    qint64 orderId = 0;
    qint64 spec = 0;
    qint64 fo = 0;
    qint64 step = 0;
    qint64 prof = 0; // 0: the order has no profile
    int year = 0;
};

// nullopt when the order is not stored (or cannot be read).
std::optional<OrderKey> ReadOrderKey(QSqlDatabase db, qint64 orderId);

// One entrance test of a direction.
struct EntranceTest
{
    qint64 id = 0;       // the SpPr row
    qint64 idPredm = 0;  // its discipline
    int year = 0;        // 0: every year
    qint64 sort = 0;
    int min = -1;        // the row's own minimum, -1 when it has none
    int minScore = 0;    // the minimum that applies: the row's own, else the discipline's, else 0
    bool zachet = false; // pass/fail discipline
    QString predmName;

    // Whether one result (a score, 0 when empty) passes the test on its own.
    bool passedBy(double points) const { return zachet ? points != 0 : points >= minScore; }
};

// The tests of (direction, profile, qualification, year) in their order: the rows of the
// year, and the every-year rows of the disciplines the year has no row for. A failing
// query gives an empty set (ok tells it apart).
std::vector<EntranceTest> EntranceTests(QSqlDatabase db, qint64 spec, qint64 prof, qint64 step, int year,
                                        bool *ok = nullptr);
inline std::vector<EntranceTest> EntranceTests(QSqlDatabase db, const OrderKey &key, bool *ok = nullptr)
{
    return EntranceTests(db, key.spec, key.prof, key.step, key.year, ok);
}

// One SpPr row as read, before the choice of a year.
struct EntranceTestRow
{
    EntranceTest test;
    bool hasYear = false; // a stored year, 0 included
    bool hasPredm = false;
};

// The tests of every direction read at once, for a reader of many competitions: the same
// choice as EntranceTests, each set made on first use.
class EntranceTestBook
{
public:
    explicit EntranceTestBook(QSqlDatabase db);
    ~EntranceTestBook();
    bool ok() const { return m_ok; }
    const std::vector<EntranceTest> &tests(qint64 spec, qint64 prof, qint64 step, int year);
    // Whether the direction has test rows of any year.
    bool hasTests(qint64 spec, qint64 prof, qint64 step) const { return m_rows.count({spec, prof, step}) > 0; }
    // Whether some profile of the direction has tests in the year (of any year without one).
    bool hasProfileTests(qint64 spec, qint64 step, std::optional<int> year = std::nullopt);

private:
    bool m_ok = false;
    std::map<std::tuple<qint64, qint64, qint64>, std::vector<EntranceTestRow>> m_rows;
    std::map<std::tuple<qint64, qint64, qint64, int>, std::vector<EntranceTest>> m_sets;
};

// The list place of an applicant's benefit: ground sort x 100 + benefit sort, 999 when that
// is 0 (an empty sort counts as 0). Lower is enrolled first.
int EnrolPriority(const QVariant &groundSort, const QVariant &benefitSort);

// The admission plan of an order's key: the places over all kinds of financing and per kind.
struct PlanFigures
{
    qint64 total = 0;
    std::map<qint64, qint64> byKind; // kind of financing -> places
    qint64 of(qint64 kind) const
    {
        const auto it = byKind.find(kind);
        return it == byKind.end() ? 0 : it->second;
    }
};

// Plan rows of the key whose date is empty or in the key's year; a failing query gives
// no places.
PlanFigures ReadPlan(QSqlDatabase db, const OrderKey &key, bool *ok = nullptr);

// The office's order of the kinds of financing, as its reference book lists them (Budget.sort,
// then ID): the enrolment decides the kinds in it, and the window and the printouts show them
// in it. A failing query gives an empty order (every kind then goes by its ID).
KindOrder ReadKindOrder(QSqlDatabase db, bool *ok = nullptr);

// A points row of the list as the enrolment judges a test by: its discipline and its points
// (an empty score as 0).
struct HeldPoints
{
    qint64 predm = 0;
    qint64 zp = 0;
};

// How an applicant stands against the order's tests by the points rows his list rows hold: a
// test is passed by any of its points rows (by any at all when his ground is without exams),
// failed when none passes, and without a result when there is no points row for it (the list
// was built before the test was added); an applicant exempt from exams needs no result.
// missing: the first test without a result when that is the verdict.
enum class TestsVerdict { Passed, Failed, NoResult };
TestsVerdict JudgeTests(std::span<const EntranceTest> tests, bool exempt, std::span<const HeldPoints> points,
                        const EntranceTest **missing = nullptr);

// One result an applicant brings for a discipline: an exam in a sheet whose kind of test
// counts for enrolment, or a certificate of any kind; an empty score as 0.
struct TestResult
{
    qint64 predm = 0;
    double zpoint = 0;
    bool scored = true; // a score entered (an empty one reads as 0)
};

// The exam results that count for enrolment: idAb, idPredm, zpoint; a caller adds its own
// conditions after it (it ends inside the WHERE).
extern const QString CountingExams;

// Whether one of the results passes the test on its own.
bool PassedBy(std::span<const TestResult> results, const EntranceTest &t);

// The points a test brings: the higher of the best exam and the best certificate of a
// graded test, a pass or a fail of a pass/fail test (a pass wins), none without results.
struct TestScore
{
    enum Kind { None, Points, Passed, Failed };
    Kind kind = None;
    double value = 0; // Points: the exact best value

    // As the list stores it: the points as a whole number, -1 passed, 0 failed, empty none.
    QVariant zp() const;
    // The same number without the variant (0 for none), for the many rows of a ranking.
    qint64 storedPoints() const { return kind == Points ? std::llround(value) : kind == Passed ? -1 : 0; }
    // What it adds to the total: graded points only.
    double points() const { return kind == Points ? value : 0; }
};
TestScore ScoreTest(std::span<const TestResult> exams, std::span<const TestResult> certificates, const EntranceTest &t);
