/*
 * Data-driven Qt tests pin down how EntranceTests picks, orders and scores an entrance-test set
 * from SpPr rows, how minimum scores fall back to the discipline's, what EnrolPriority returns,
 * how ReadPlan counts dated and undated plan rows and how ReadOrderKey reads an order. Every test
 * function gets a fresh TestDb from init and loses it in cleanup, so rows one data row writes
 * never reach the next.
 */
#include "campaignfixture.h"
#include "common/scriptedmessages.h"
#include "enrolment/entrancetests.h"

#include <QTest>

using namespace Campaign;

class TestEntranceTests : public QObject
{
    Q_OBJECT

    std::optional<TestDb> m_db;

    // "discipline/minimum" of each test of the set, in order.
    static QString set(qint64 spec, qint64 prof, qint64 step, int year)
    {
        QStringList out;
        // Each test becomes "discipline/minimum", with "z" added for a pass/fail one; for example,
        // discipline 6 with minimum 51 gives "6/51", and an empty set joins to "".
        for (const EntranceTest &t : EntranceTests(Db(), spec, prof, step, year))
            out << QStringLiteral("%1/%2%3").arg(t.idPredm).arg(t.minScore).arg(t.zachet ? QStringLiteral("z") : QString());
        return out.join(QLatin1Char(' '));
    }

private slots:
    // A new database per test function; if ok() is false, the test fails before any rows are
    // written.
    void init() { QVERIFY(m_db.emplace().ok()); }
    void cleanup() { m_db.reset(); }

    // A row of the year replaces the every-year row of its discipline; the set is ordered by
    // sort over both; profile and qualification match exactly.
    void sets_data()
    {
        QTest::addColumn<qint64>("prof");
        QTest::addColumn<qint64>("step");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("expected");
        // In 2014, the 2014 mathematics row (55) replaces the every-year one (30), physics of year
        // 0 stays, and the order 6, 1, 2 is the expected sort order.
        QTest::newRow("2014: year rows and every-year physics") << qint64(0) << qint64(1) << 2014 << "6/51 1/55 2/45";
        QTest::newRow("2015: every-year rows only") << qint64(0) << qint64(1) << 2015 << "6/51 1/30";
        QTest::newRow("a profile sees no rows without one") << qint64(7) << qint64(1) << 2014 << "";
        QTest::newRow("another qualification") << qint64(0) << qint64(2) << 2014 << "";
    }
    void sets()
    {
        QFETCH(qint64, prof);
        QFETCH(qint64, step);
        QFETCH(int, year);
        QFETCH(QString, expected);
        QVERIFY(test(1, 2, QVariant(), 2014));       // mathematics of 2014, the discipline's 55
        QVERIFY(test(2, 3, QVariant(), 2014));       // Russian of 2014
        QVERIFY(test(1, 4, 30, QVariant()));         // every-year mathematics, own minimum 30 (empty year)
        QVERIFY(test(6, 1, QVariant(), 0));          // every-year physics (year 0), 51
        // Discipline 5 has a NULL qualification, and it is absent from every expected set, so NULL
        // matches neither step 1 nor step 2.
        QVERIFY(run("INSERT INTO SpPr (idSpec, idPredm, idstep, year, sort) VALUES (1, 5, NULL, 2014, 9)")); // no qualification
        QCOMPARE(set(1, prof, step, year), expected);
    }

    void minimums_data()
    {
        QTest::addColumn<QVariant>("minb");
        QTest::addColumn<QVariant>("predmMin");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty minb: the discipline's") << QVariant() << QVariant(40) << 40;
        // With no own minimum and no discipline minimum, the minimum falls to 0.
        QTest::newRow("empty minb, empty discipline minimum") << QVariant() << QVariant() << 0;
        QTest::newRow("minb 0 is its own") << QVariant(0) << QVariant(40) << 0;
        // -1 is read as no own minimum, so the discipline's 40 is used, while an own 0 in the row
        // above is kept.
        QTest::newRow("minb -1 reads as none") << QVariant(-1) << QVariant(40) << 40;
        QTest::newRow("own minimum") << QVariant(62) << QVariant(40) << 62;
    }
    void minimums()
    {
        QFETCH(QVariant, minb);
        QFETCH(QVariant, predmMin);
        QFETCH(int, expected);
        QVERIFY(run("UPDATE Predm SET min=? WHERE ID=3", {predmMin}));
        QVERIFY(test(3, 1, minb));
        const auto tests = EntranceTests(Db(), 1, 0, 1, 2026);
        QCOMPARE(int(tests.size()), 1);
        QCOMPARE(tests[0].minScore, expected);
    }

    void passFailAndFailure()
    {
        QVERIFY(test(4, 1));
        auto tests = EntranceTests(Db(), 1, 0, 1, 2026);
        QCOMPARE(int(tests.size()), 1);
        QVERIFY(tests[0].zachet);
        // On a pass/fail test, -1 counts as passed and 0 does not.
        QVERIFY(tests[0].passedBy(-1));
        QVERIFY(!tests[0].passedBy(0));
        bool ok = true;
        // Without SpPr the read fails: ok must turn false and the result must be empty, not
        // partial.
        QVERIFY(run("DROP TABLE SpPr"));
        {
            // Held only around the failing call, so it is gone before the checks below.
            ScriptedMessages quiet;
            tests = EntranceTests(Db(), 1, 0, 1, 2026, &ok);
        }
        QVERIFY(!ok);
        QVERIFY(tests.empty());
    }

    void priority_data()
    {
        QTest::addColumn<QVariant>("ground");
        QTest::addColumn<QVariant>("benefit");
        QTest::addColumn<int>("expected");
        // From these rows, 1 and 3 give 103; zeros or empties give 999; an empty ground with 7
        // gives just 7.
        QTest::newRow("1 and 3") << QVariant(1) << QVariant(3) << 103;
        QTest::newRow("0 and 0") << QVariant(0) << QVariant(0) << 999;
        QTest::newRow("both empty") << QVariant() << QVariant() << 999;
        QTest::newRow("empty ground") << QVariant() << QVariant(7) << 7;
    }
    void priority()
    {
        QFETCH(QVariant, ground);
        QFETCH(QVariant, benefit);
        QFETCH(int, expected);
        QCOMPARE(EnrolPriority(ground, benefit), expected);
    }

    // Dated rows count in their year, undated ones in every year their kind has no dated row
    // in; profiles match exactly.
    void plan()
    {
        QVERIFY(Campaign::plan(1, 10, 1, 0, "2015-06-01"));
        QVERIFY(Campaign::plan(1, 5, 1, 0, nullptr));
        QVERIFY(Campaign::plan(2, 3, 1, 0, "2015-06-01"));
        QVERIFY(Campaign::plan(2, 100, 1, 7, "2015-06-01"));
        // For 2015, the dated rows of kinds 1 and 2 give 10 + 3 = 13; the undated 5 of kind 1 is
        // hidden because kind 1 has a dated row that year. In 2014 only the undated 5 counts.
        // Profile 7 sees only its own 100.
        OrderKey key{1, 1, 2, 1, 0, 2015};
        PlanFigures p = ReadPlan(Db(), key);
        QCOMPARE(p.total, qint64(13));
        QCOMPARE(p.of(1), qint64(10));
        QCOMPARE(p.of(2), qint64(3));
        key.year = 2014;
        p = ReadPlan(Db(), key);
        QCOMPARE(p.total, qint64(5));
        key.prof = 7;
        key.year = 2015;
        QCOMPARE(ReadPlan(Db(), key).total, qint64(100));
    }

    void orderKey()
    {
        QVERIFY(order(5, 3, 7, "2025-08-20"));
        const auto key = ReadOrderKey(Db(), 5);
        QVERIFY(key.has_value());
        QCOMPARE(key->spec, qint64(3));
        QCOMPARE(key->prof, qint64(7));
        QCOMPARE(key->fo, qint64(2));
        QCOMPARE(key->step, qint64(1));
        QCOMPARE(key->year, 2025);
        // An id with no order gives no key rather than a default one.
        QVERIFY(!ReadOrderKey(Db(), 6).has_value());
    }
};

QTEST_GUILESS_MAIN(TestEntranceTests)
#include "tst_entrancetests.moc"
