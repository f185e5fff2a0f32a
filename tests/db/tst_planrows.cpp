// The admission plan of a year as every reader takes it: a row dated in the year stands over
// the row without a date of the same competition, in the plan's rows, the order's plan
// figure and the places the enrolment fills; over generated plan files too.

#include "common/testdb.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "db/planrows.h"
#include "documents/docplan.h"
#include "enrolment/entrancetests.h"
#include "enrolment/yearplacement.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

#include <map>
#include <optional>

using TestSql::run;

namespace {

// The plan rows of a competition of direction 1, form 2, qualification 1: "date:places" with
// the kind of financing in front ("1/2026-07-30:23", "2/-:5", "1/ :3": no date, a blank one).
bool planFile(const QStringList &rows, qint64 prof = 0)
{
    for (const QString &r : rows) {
        const QString budget = r.section('/', 0, 0), rest = r.section('/', 1);
        const QString date = rest.section(':', 0, 0);
        const QVariant stored = date == QLatin1String("-") ? QVariant() : QVariant(date);
        if (!run(QStringLiteral("INSERT INTO Colm (idSpec, idFO, idStep, idBudget, idProf, cmest, dateColm) VALUES (1, 2, 1, ?, ?, ?, ?)"),
                 {budget.toLongLong(), prof ? QVariant(prof) : QVariant(), rest.section(':', 1).toLongLong(), stored}))
            return false;
    }
    return true;
}

// The plan of the year per kind of financing as the rule reads it, one statement.
std::map<qint64, qint64> planByRule(int year, qint64 prof = 0)
{
    std::map<qint64, qint64> out;
    QSqlQuery q(Db());
    if (RunQuery(q,
                 QStringLiteral("SELECT idBudget, SUM(cmest) FROM Colm WHERE idSpec = 1 AND idFO = 2 AND idStep = 1"
                                " AND coalesce(idProf,0) = ? AND %1 GROUP BY idBudget")
                     .arg(PlanRowInYear()),
                 {prof, year}))
        while (q.next())
            out[q.value(0).toLongLong()] = q.value(1).toLongLong();
    return out;
}

QString text(const std::map<qint64, qint64> &plan)
{
    QStringList out;
    for (const auto &[kind, places] : plan)
        if (places != 0)
            out << QStringLiteral("%1:%2").arg(kind).arg(places);
    return out.join(' ');
}

} // namespace

class TestPlanRows : public QObject
{
    Q_OBJECT

    std::optional<TestDb> m_db;

private slots:
    void init()
    {
        QVERIFY(m_db.emplace().ok());
        ForgetKeptYears();
    }
    void cleanup() { m_db.reset(); }

    // The plan of 2026 for files holding a competition's rows in several ways; kinds 1 and 2
    // are two competitions.
    void planOfAYear_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("plan"); // kind:places of 2026
        QTest::newRow("dated alone") << QStringList{"1/2026-07-30:23"} << "1:23";
        QTest::newRow("every year alone") << QStringList{"1/-:23"} << "1:23";
        QTest::newRow("blank date is every year") << QStringList{"1/  :23"} << "1:23";
        QTest::newRow("dated stands over every year") << QStringList{"1/-:23", "1/2026-07-30:23"} << "1:23";
        QTest::newRow("over a blank date too") << QStringList{"1/2026-07-30:23", "1/ :40"} << "1:23";
        QTest::newRow("last year's plan left undated") << QStringList{"1/-:940", "1/2026-03-01:871"} << "1:871";
        QTest::newRow("last year's dated plan") << QStringList{"1/2025-07-30:30", "1/-:23"} << "1:23";
        QTest::newRow("next year's dated plan") << QStringList{"1/2027-07-30:30", "1/-:23"} << "1:23";
        QTest::newRow("another kind keeps its every-year row") << QStringList{"1/2026-07-30:23", "2/-:5"} << "1:23 2:5";
        QTest::newRow("each kind its own") << QStringList{"1/2026-07-30:23", "1/-:50", "2/-:5", "2/2026-07-01:6"} << "1:23 2:6";
        QTest::newRow("two dated rows of the year both count") << QStringList{"1/2026-07-30:23", "1/2026-08-30:2", "1/-:9"} << "1:25";
    }
    void planOfAYear()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, plan);
        QVERIFY(planFile(rows));
        QCOMPARE(text(planByRule(2026)), plan);
        // The enrolment's plan of an order and the order window's plan figure.
        OrderKey key;
        key.spec = 1;
        key.fo = 2;
        key.step = 1;
        key.year = 2026;
        bool ok = false;
        const PlanFigures figures = ReadPlan(Db(), key, &ok);
        QVERIFY(ok);
        QCOMPARE(text(figures.byKind), plan);
        const qint64 total = figures.of(1) + figures.of(2);
        QCOMPARE(figures.total, total);
        QCOMPARE(ColmSum({1, 1, 2, 0, 2026}), total);
        QCOMPARE(ColmSum({1, 1, 2, 0, 2026}, 1), figures.of(1));
        const QList<KindPlan> kinds = KindPlans({1, 1, 2, 0, 2026});
        for (const KindPlan &k : kinds)
            QCOMPARE(k.plan, figures.of(k.budget));
        // The places the year's enrolment fills: list row 1 of kind 1, row 2 of kind 2, in an
        // order of 2026.
        QVERIFY(run(QStringLiteral("INSERT INTO PrZach (ID, prikaz, dZach, idFO, idStep, idSpec) VALUES (1, '1', '2026-08-01', 2, 1, 1)")));
        QVERIFY(run(QStringLiteral("INSERT INTO Abit (ID, RegN, dReg, Fam, Name, SrBall, idPriv) VALUES"
                                   " (1, '1', '2026-07-01', 'Первая', 'Анна', 4, 12), (2, '2', '2026-07-01', 'Второй', 'Иван', 4, 12)")));
        QVERIFY(run(QStringLiteral("INSERT INTO PriorSpec (Sort, idSpec, idAb, idBudget, idFO, idStep) VALUES (1, 1, 1, 1, 2, 1), (1, 1, 2, 2, 2, 1)")));
        QVERIFY(run(QStringLiteral("INSERT INTO SpZach (ID, idAb, idPrz, idBudget, Abzach) VALUES (1, 1, 1, 1, 0), (2, 2, 1, 2, 0)")));
        const YearPlacement placement = ReadOrderPlacement(Db(), 1, ZachMode::AverageScore);
        QVERIFY(placement.ok);
        for (qint64 kind : {1, 2}) {
            const auto it = placement.rows.find(kind);
            QVERIFY(it != placement.rows.end());
            QCOMPARE(std::max<qint64>(it->second.places, 0), figures.of(kind));
        }
    }

    // Generated plan files: every reading of a year's plan gives, per competition, the rows
    // dated in the year when it has any, else its rows without a date, never both; whatever
    // the years, the blanks and the profiles of the rows.
    void generatedPlanFiles()
    {
        QRandomGenerator rng(7201);
        const QStringList dates{"-", " ", "2025-07-30", "2026-03-01", "2026-08-30", "2027-07-01"};
        for (int file = 0; file < 60; ++file) {
            QVERIFY(run(QStringLiteral("DELETE FROM Colm")));
            // per (profile, kind): the rows written
            std::map<std::pair<qint64, qint64>, QStringList> written;
            const int n = rng.bounded(1, 9);
            for (int i = 0; i < n; ++i) {
                const qint64 prof = rng.bounded(2), kind = rng.bounded(1, 3);
                const QString row = QStringLiteral("%1/%2:%3").arg(kind).arg(dates[rng.bounded(int(dates.size()))]).arg(rng.bounded(1, 100));
                QVERIFY(planFile({row}, prof));
                written[{prof, kind}] << row;
            }
            for (int year : {2025, 2026, 2027, 2028}) {
                for (qint64 prof : {0, 1}) {
                    std::map<qint64, qint64> expected;
                    for (qint64 kind : {1, 2}) {
                        qint64 dated = 0, every = 0;
                        bool anyDated = false;
                        for (const QString &r : written[{prof, kind}]) {
                            const QString date = r.section('/', 1).section(':', 0, 0);
                            const qint64 places = r.section(':', 1).toLongLong();
                            if (date.trimmed() == QLatin1String("-") || date.trimmed().isEmpty())
                                every += places;
                            else if (date.left(4).toInt() == year) {
                                dated += places;
                                anyDated = true;
                            }
                        }
                        expected[kind] = anyDated ? dated : every;
                    }
                    const QString rows = written[{prof, 1}].join(',') + QLatin1Char(';') + written[{prof, 2}].join(',');
                    QVERIFY2(text(planByRule(year, prof)) == text(expected), qPrintable(QStringLiteral("%1 %2: %3").arg(year).arg(prof).arg(rows)));
                    OrderKey key;
                    key.spec = 1;
                    key.fo = 2;
                    key.step = 1;
                    key.prof = prof;
                    key.year = year;
                    QVERIFY2(text(ReadPlan(Db(), key).byKind) == text(expected), qPrintable(rows));
                    QCOMPARE(ColmSum({1, 1, 2, prof, year}), expected[1] + expected[2]);
                }
            }
        }
    }

    // The card's rule: one row of a competition per year, one without a date for the others.
    void planRowCovering()
    {
        QVERIFY(planFile({"1/-:23", "2/2025-07-30:5"}));
        bool ok = false;
        const PlanCompetition budget{1, 0, 1, 2, 1}, paid{1, 0, 1, 2, 2}, otherProfile{1, 1, 1, 2, 1};
        // Next year's dated row beside the undated one, and an undated one beside last year's.
        QCOMPARE(PlanRowCovering(Db(), budget, 2026, 0, &ok), std::nullopt);
        QVERIFY(ok);
        QCOMPARE(PlanRowCovering(Db(), paid, 0, 0, &ok), std::nullopt);
        QCOMPARE(PlanRowCovering(Db(), budget, 0, 0, &ok), std::optional<int>(0));
        QCOMPARE(PlanRowCovering(Db(), paid, 2026, 0, &ok), std::nullopt);
        QCOMPARE(PlanRowCovering(Db(), paid, 2025, 0, &ok), std::optional<int>(2025));
        QCOMPARE(PlanRowCovering(Db(), otherProfile, 0, 0, &ok), std::nullopt);
        // The row itself is no other row.
        const qint64 id = FieldVal(QStringLiteral("SELECT MIN(ID) AS id FROM Colm"), QStringLiteral("id")).toLongLong();
        QCOMPARE(PlanRowCovering(Db(), budget, 0, id, &ok), std::nullopt);
        QVERIFY(ok);
    }
};

QTEST_GUILESS_MAIN(TestPlanRows)
#include "tst_planrows.moc"
