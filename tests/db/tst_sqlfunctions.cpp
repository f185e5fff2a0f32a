/*
 * Checks the SQL functions and the RU_NOCASE collation on the test database against their C++
 * counterparts. Each slot runs a statement through Db() and compares the result with a C++ call or
 * a fixed value. The slots cover the collation's order and equality, RuCompare, the sort keys made
 * by RuSortKey and by rukey(), LIKE through RuLike and SQL, lower/upper, year(), the packed value
 * of listrow() read back by ListRowCells, and the SqlRows reader. One TestDb serves the whole run.
 */
#include "common/testdb.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "db/sqlfunctions.h"
#include "db/sqlrows.h"

#include <QSqlQuery>
#include <QTest>

class TestSqlFunctions : public QObject
{
    Q_OBJECT

    TestDb *m_db = nullptr;

    // Returns the words in RU_NOCASE order. InYaz is emptied first so that words from an earlier
    // call do not mix in. Then each word is inserted, and the rows are read back sorted.
    static QStringList sorted(const QStringList &words)
    {
        Exec(Db(), QStringLiteral("DELETE FROM InYaz"));
        for (const QString &w : words)
            Exec(Db(), QStringLiteral("INSERT INTO InYaz (Naim) VALUES (?)"), {w});
        QSqlQuery q(Db());
        // ID as the second key keeps insertion order among words the collation calls equal, so a
        // tie shows up as the order the words were given.
        q.exec(QStringLiteral("SELECT Naim FROM InYaz ORDER BY Naim COLLATE RU_NOCASE, ID"));
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        m_db = new TestDb;
        // A failed database here stops the whole run rather than each slot.
        QVERIFY(m_db->ok());
    }
    void cleanupTestCase() { delete m_db; }

    void collationOrdersRussianIgnoringCase()
    {
        // Text is compared character by character, so "10" comes before "9". Digits come before
        // Latin letters, and Latin letters before Cyrillic ones. Case is ignored ("alpha" before
        // "Zeta"), and "Ежов" precedes "Ёлкин" because ж precedes л once ё counts as е.
        QCOMPARE(sorted({"очная", "Заочная", "Ёлкин", "Ежов", "жук", "Абрамов", "яблоко", "Zeta", "alpha", "10", "9"}),
                 (QStringList{"10", "9", "alpha", "Zeta", "Абрамов", "Ежов", "Ёлкин", "жук", "Заочная", "очная", "яблоко"}));
        // ё sorts as е, and only breaks a tie after it.
        QCOMPARE(sorted({"ёж", "ея", "еж"}), (QStringList{"еж", "ёж", "ея"}));
    }

    // sign is the expected sign of RuCompare(a, b); 0 must also mean equal under RU_NOCASE.
    void comparisons_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("case only") << "Очная" << "очная" << 0;
        QTest::newRow("all capitals") << "ОЧНО-ЗАОЧНАЯ" << "очно-заочная" << 0;
        QTest::newRow("Latin case") << "Moscow" << "MOSCOW" << 0;
        QTest::newRow("prefix first") << "Иван" << "Иванов" << -1;
        // The letters are equal once ё reads as е, so ё decides the tie: Семен before Семён.
        QTest::newRow("е before ё") << "Семен" << "Семён" << -1;
        QTest::newRow("Ukrainian letters fold") << "Їжак" << "їжак" << 0;
        QTest::newRow("alphabet order") << "Яковлев" << "Юрьев" << 1;
        // The last characters need surrogate pairs in a QString; after case folding, 𝔄 still
        // orders before 𝔅.
        QTest::newRow("beyond the basic plane") << "Знак 𝔄" << "знак 𝔅" << -1;
        // The tie left after ё reads as е is broken by ё, not by the case of the first letter, so
        // the result is 1 although "алена" starts with a small letter.
        QTest::newRow("ё before the end") << "Алёна Ивановна" << "алена Ивановна" << 1;
    }
    void comparisons()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        // RuCompare may return any magnitude, so only its sign is compared.
        auto sgn = [](int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; };
        QCOMPARE(sgn(RuCompare(a, b)), sign);
        // Swapping the arguments must flip the sign.
        QCOMPARE(sgn(RuCompare(b, a)), -sign);
        // The collation's equality in SQL must agree with RuCompare returning 0.
        const bool equal = FieldVal(QStringLiteral("SELECT (? = ? COLLATE RU_NOCASE) AS e"), QStringLiteral("e"), {a, b}).toBool();
        QCOMPARE(equal, sign == 0);
        // The sort keys order the texts alike, rukey() in SQL as the key in C++, and the key of
        // a text's beginning is not after the text.
        const QByteArray ka = RuSortKeyBytes(RuSortKey(a)), kb = RuSortKeyBytes(RuSortKey(b));
        // The byte keys compared as raw bytes give the same sign as RuCompare.
        QCOMPARE(sgn(ka.compare(kb)), sign);
        QSqlQuery q(Db());
        QVERIFY(q.prepare(QStringLiteral("SELECT rukey(?)")));
        q.addBindValue(a);
        QVERIFY(q.exec() && q.next());
        QCOMPARE(q.value(0).toByteArray(), ka);
        // The start key of the first three characters, e.g. "Ива" of "Иван", sorts at or before
        // the key of the full text.
        QVERIFY(RuSortKeyBytes(RuSortKeyStart(a.left(3))) <= ka);
    }

    // The rows show % for any run and _ for one character. They also show that Cyrillic case folds
    // and that ё and е match each other ("%ё%" matches "Семен"). A pattern without % must cover
    // the whole text.
    void like_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("match");
        QTest::newRow("cyrillic case") << "иван%" << "ИВАНОВ" << true;
        QTest::newRow("inner") << "%НОВ%" << "Иванова" << true;
        QTest::newRow("underscore") << "п_тров" << "Петров" << true;
        QTest::newRow("no match") << "%сидор%" << "Петров" << false;
        QTest::newRow("ё and е") << "%ё%" << "Семен" << true;
        QTest::newRow("exact") << "Очная" << "очная" << true;
        QTest::newRow("longer text") << "Очная" << "Очная форма" << false;
        QTest::newRow("empty") << "" << "" << true;
        QTest::newRow("percent only") << "%" << "что угодно" << true;
        // Many а before the final б make the matcher retry each % position before it reaches a
        // match.
        QTest::newRow("backtracking") << "%а%а%б" << "ааааааааааааааааааааааааааааб" << true;
    }
    void like()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, text);
        QFETCH(bool, match);
        QCOMPARE(RuLike(pattern, text), match);
        // SQL's operand order is text LIKE pattern, hence the bind order {text, pattern}.
        QCOMPARE(FieldVal(QStringLiteral("SELECT (? LIKE ?) AS m"), QStringLiteral("m"), {text, pattern}).toBool(), match);
    }

    void likeEscape()
    {
        // With ESCAPE '!', "!%" matches a literal percent sign, so '1000' no longer matches.
        QCOMPARE(FieldVal(QStringLiteral("SELECT ('100%' LIKE '100!%' ESCAPE '!') AS m"), QStringLiteral("m")).toBool(), true);
        QCOMPARE(FieldVal(QStringLiteral("SELECT ('1000' LIKE '100!%' ESCAPE '!') AS m"), QStringLiteral("m")).toBool(), false);
    }

    void caseFunctions()
    {
        QCOMPARE(FieldVal(QStringLiteral("SELECT lower('ОЧНАЯ Форма') AS v"), QStringLiteral("v")).toString(), QStringLiteral("очная форма"));
        QCOMPARE(FieldVal(QStringLiteral("SELECT upper('ёлка') AS v"), QStringLiteral("v")).toString(), QStringLiteral("ЁЛКА"));
        QVERIFY(FieldVal(QStringLiteral("SELECT lower(NULL) AS v"), QStringLiteral("v")).isNull());
    }

    // year() takes ISO text, with or without a time. NULL, text in another date order and a bare
    // number all give NULL.
    void dateParts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("year");
        QTest::newRow("date") << QVariant("2025-06-30") << QVariant(2025);
        QTest::newRow("date and time") << QVariant("2024-02-29 13:45:00") << QVariant(2024);
        QTest::newRow("null") << QVariant() << QVariant();
        QTest::newRow("not a date") << QVariant("30.06.2025") << QVariant();
        QTest::newRow("number") << QVariant(2025) << QVariant();
    }
    void dateParts()
    {
        QFETCH(QVariant, value);
        QFETCH(QVariant, year);
        auto r = FieldVal(QStringLiteral("SELECT year(?) AS y"), QStringLiteral("y"), {value});
        if (year.isNull())
            QVERIFY(r.isNull());
        else
            QCOMPARE(r.toInt(), year.toInt());
    }

    // A list reads a row's cells packed into one value: each comes back as it was stored,
    // texts of any length and with line breaks whole, numbers with their type.
    void listRowKeepsEveryCell()
    {
        // 70000 characters, above the 65535 a 16-bit length can count.
        const QString longText(70000, QChar(0x0416)); // longer than one unit of length holds
        QSqlQuery q(Db());
        // -9007199254740993 is -(2^53+1), which no double holds exactly, so it comes back intact
        // only if kept as a 64-bit integer.
        QVERIFY(q.prepare(QStringLiteral("SELECT listrow(NULL, -9007199254740993, 4.19, '', ?, 'Иванов\nИван', ?)")));
        q.addBindValue(longText);
        q.addBindValue(QByteArray("\x01\x02", 2));
        QVERIFY(q.exec() && q.next());
        std::vector<ListRowCell> cells;
        QVERIFY(ListRowCells(q.value(0).toByteArray(), &cells));
        QCOMPARE(int(cells.size()), 7);
        QCOMPARE(cells[0].tag, ListRowNull);
        QCOMPARE(cells[1].tag, ListRowInteger);
        QCOMPARE(cells[1].integer, Q_INT64_C(-9007199254740993));
        QCOMPARE(cells[2].tag, ListRowReal);
        QCOMPARE(cells[2].real, 4.19);
        QCOMPARE(cells[3].tag, ListRowText);
        QVERIFY(cells[3].text.isEmpty());
        QCOMPARE(cells[4].text.toString(), longText);
        QCOMPARE(cells[5].text.toString(), QStringLiteral("Иванов\nИван"));
        QCOMPARE(cells[6].tag, ListRowText); // a blob reads as text, as the list shows it
        // Every width of UTF-8 sequence; a byte that starts none reads as U+FFFD.
        QVERIFY(q.exec(QStringLiteral("SELECT listrow('aж€😀', CAST(x'41ff80c3' AS TEXT))")) && q.next());
        QVERIFY(ListRowCells(q.value(0).toByteArray(), &cells));
        QCOMPARE(cells[0].text.toString(), QStringLiteral("aж€😀"));
        QCOMPARE(cells[1].text.toString(), QStringLiteral("A\uFFFD\uFFFD\uFFFD"));

        // listrow() with no arguments still yields a value, and it parses to zero cells.
        QVERIFY(q.exec(QStringLiteral("SELECT listrow()")) && q.next());
        QVERIFY(ListRowCells(q.value(0).toByteArray(), &cells) && cells.empty());

        // Something else than the function's value is no row of cells.
        QVERIFY(!ListRowCells(QByteArray("\x03\x00\x05\x00\x00\x00", 6), &cells)); // text cut short
        QVERIFY(!ListRowCells(QByteArray("\x07\x00", 2), &cells));                    // unknown tag
        QVERIFY(!ListRowCells(QByteArray("\x01", 1), &cells));                         // half a unit
    }

    // The packed reader gives the statement's rows in its order, columns of one name apart,
    // and numbers and texts read as the caller asks for them.
    void sqlRowsReadPacked()
    {
        // The two rows are ordered so the row with ID 1 comes first. The second column holds ' 17
        // ' in one row and 'ж' in the other. The last column holds the real 4.5 in one row and the
        // integer 7 in the other.
        SqlRows r(Db(), QStringLiteral("SELECT 2 AS ID, ' 17 ' AS n, NULL AS ID, 4.5 AS x UNION ALL SELECT 1, 'ж', 3, 7 ORDER BY 1"));
        QVERIFY(r.ok());
        QCOMPARE(r.columns(), 4);
        QCOMPARE(r.name(0), QStringLiteral("ID"));
        QVERIFY(r.name(2) != r.name(0));
        QVERIFY(r.next());
        QCOMPARE(r.integer(0), 1);
        QCOMPARE(r.text(1), QStringLiteral("ж"));
        QCOMPARE(r.integer(2), 3);
        // An integer cell read as text gives its digits.
        QCOMPARE(r.text(3), QStringLiteral("7"));
        // Seen in place or made in the spare, a text reads as the copy does.
        QString spare;
        for (int c = 0; c < r.columns(); ++c)
            QCOMPARE(r.text(c, spare).toString(), r.text(c));
        QVERIFY(r.next());
        for (int c = 0; c < r.columns(); ++c)
            QCOMPARE(r.text(c, spare).toString(), r.text(c));
        QCOMPARE(r.text(1, spare), QStringLiteral(" 17 "));
        // The blanks around 17 do not stop the integer reading.
        QCOMPARE(r.integer(1), 17);
        QVERIFY(r.isNull(2));
        // A NULL cell reads as integer 0.
        QCOMPARE(r.integer(2), 0);
        QCOMPARE(r.real(3), 4.5);
        QCOMPARE(r.integer(3), 4);
        QVERIFY(!r.next());
        // After the last row both done() and ok() hold.
        QVERIFY(r.done() && r.ok());

        // A trailing semicolon and blanks after the statement still give its row.
        SqlRows closed(Db(), QStringLiteral("SELECT 1 AS one ; "));
        QVERIFY(closed.next() && closed.integer(0) == 1);

        SqlRows bad(Db(), QStringLiteral("SELECT * FROM NoSuchTable"));
        QVERIFY(!bad.ok());
        QVERIFY(!bad.next());
        // done() stays false on a failed statement, so it tells running out of rows apart from an
        // error.
        QVERIFY(!bad.done());
    }
};

QTEST_GUILESS_MAIN(TestSqlFunctions)
#include "tst_sqlfunctions.moc"
