/*
 * Checks the document-number rules. IncNum counts up the trailing digits of a number. NextDocNum
 * proposes the next free number after the last one given, or after the last created document of a
 * kind. CopyDocNum finds a free number for a copy by appending "1". DocNumberTaken compares
 * numbers without regard to letter case or surrounding spaces. Each test function gets a fresh
 * TestDb, built in init and dropped in cleanup, so the database cases start from empty tables.
 */
#include "common/testdb.h"
#include "documents/docnumber.h"
#include "docfixture.h"
#include "base/sprkinds.h"

#include <QSet>
#include <QTest>

#include <optional>

class TestDocNumber : public QObject
{
    Q_OBJECT
    std::optional<TestDb> m_db;

private slots:
    // emplace builds the database anew before every test function, and ok() fails the test at once
    // if the database could not be made.
    void init() { QVERIFY(m_db.emplace().ok()); }
    void cleanup() { m_db.reset(); }

    void incNum_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("next");
        QTest::newRow("nothing yet") << "0" << "1";
        QTest::newRow("9") << "9" << "10";
        QTest::newRow("15") << "15" << "16";
        QTest::newRow("19") << "19" << "20";
        QTest::newRow("99") << "99" << "100";
        QTest::newRow("1929") << "1929" << "1930";
        // The digit run keeps its width: "007" becomes "008", and "099" carries to "100" within
        // the same three places. Only when every digit is 9, as in "А-99", does the number grow a
        // place.
        QTest::newRow("leading zeros") << "007" << "008";
        QTest::newRow("zeros carry") << "099" << "100";
        QTest::newRow("prefix kept") << "А-099" << "А-100";
        QTest::newRow("prefix widens") << "А-99" << "А-100";
        QTest::newRow("prefix with digits") << "2013/45" << "2013/46";
        // Only trailing digits count. A number that ends in a letter comes back unchanged, and so
        // does the empty one.
        QTest::newRow("letter at the end") << "12-к" << "12-к";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("А-009") << "А-009" << "А-010";
    }
    void incNum()
    {
        QFETCH(QString, number);
        QFETCH(QString, next);
        QCOMPARE(IncNum(number), next);
    }

    // The proposal skips the taken numbers among those the kind has; a number that cannot be
    // counted up is proposed as it is, and the save then refuses it.
    void nextDocNumSearch_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("proposal");
        QTest::newRow("empty table") << "" << QStringList() << "1";
        QTest::newRow("next free") << "5" << QStringList{"5"} << "6";
        QTest::newRow("skips taken") << "5" << QStringList{"5", "6", "7"} << "8";
        QTest::newRow("follows the last, not the highest") << "3" << QStringList{"3", "10"} << "4";
        QTest::newRow("letter case does not count") << "А-8" << QStringList{"А-8", " а-9 "} << "А-10";
        QTest::newRow("cannot increment") << "12-к" << QStringList{"12-к"} << "12-к";
    }
    void nextDocNumSearch()
    {
        QFETCH(QString, last);
        QFETCH(QStringList, existing);
        QFETCH(QString, proposal);
        QCOMPARE(NextDocNum(last, existing), proposal);
    }

    // Past the bound of checks the last candidate is proposed unchecked.
    void nextDocNumBounded()
    {
        QStringList existing;
        for (int i = 1; i <= 20; ++i)
            existing << QString::number(i);
        // With a bound of 5, the candidates 2 to 6 are each checked and found taken, and 7 is
        // returned without a check. Unbounded, the search runs on to 21, the first free number.
        QCOMPARE(NextDocNum("1", existing, 5), QString("7"));
        QCOMPARE(NextDocNum("1", existing), QString("21"));
    }

    // A copy's taken number grows by "1" only as far as the field holds.
    void copyNumberBounded()
    {
        const QSet<QString> used{"15", "151"};
        // "15" and then "151" are taken, so two 1s are appended to give "1511". "16" is free and
        // comes back as it is.
        QCOMPARE(CopyDocNum("15", [&](const QString &c) { return used.contains(c); }).value_or("?"), QString("1511"));
        QCOMPARE(CopyDocNum("16", [&](const QString &c) { return used.contains(c); }).value_or("?"), QString("16"));
        int asked = 0;
        // With every candidate taken and a bound of 20, the predicate is asked exactly 20 times
        // and no number comes back.
        QVERIFY(!CopyDocNum("7", [&](const QString &) { return ++asked, true; }, 20));
        QCOMPARE(asked, 20);
    }

    // On the file: the last created document counts, letter case does not, the own row does not.
    void onTheFile()
    {
        using namespace DocFixture;
        QCOMPARE(NextDocNum(KindVedom), QString("1"));
        addSheet("10", 1);
        addSheet("3", 1);
        // The last created sheet is "3", so "4" is proposed even though "10" is higher.
        QCOMPARE(NextDocNum(KindVedom), QString("4"));
        addSheet("4", 1);
        addSheet("а-5", 1);
        addSheet("3", 1); // the last created again
        // The last created sheet is "3" again. "4" is taken now, and "а-5" does not take the plain
        // "5", so "5" is proposed.
        QCOMPARE(NextDocNum(KindVedom), QString("5"));
        QVERIFY(DocNumberTaken(KindVedom, " А-5 "));
        const qint64 own = addSheet("Б-1", 1);
        // The third argument names the document's own row, which does not count against it. A 0
        // names no row, so the sheet's own "Б-1" counts.
        QVERIFY(!DocNumberTaken(KindVedom, "б-1", own));
        QVERIFY(DocNumberTaken(KindVedom, "б-1", 0));
        QCOMPARE(NextDocNum(KindPrZach), QString("1"));
        addSheet("12-к", 1);
        QCOMPARE(NextDocNum(KindVedom), QString("12-к"));
    }
};

QTEST_GUILESS_MAIN(TestDocNumber)
#include "tst_docnumber.moc"
