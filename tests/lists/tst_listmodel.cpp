#include "common/testdb.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "listfixture.h"
#include "lists/listdefs.h"
#include "lists/listmodel.h"
#include "base/sprkinds.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QTest>

namespace {

QList<ListColumn> columnsOf(std::initializer_list<ListColumn> visible)
{
    QList<ListColumn> out{ListColumn{}};
    out.append(visible);
    return out;
}

ListColumn textCol(const char *field, SortKind sort = SortKind::Text, ListCellFormat format = ListCellFormat::Plain)
{
    ListColumn c;
    c.caption = QString::fromLatin1(field);
    c.field = QString::fromLatin1(field);
    c.sort = sort;
    c.format = format;
    return c;
}

QStringList cells(const ListModel &m, int col)
{
    QStringList out;
    for (int r = 0; r < m.rows(); ++r)
        out << m.cell(r, col);
    return out;
}

} // namespace

class TestListModel : public QObject
{
    Q_OBJECT

    std::optional<TestDb> m_db;

private slots:
    void initTestCase()
    {
        QVERIFY(m_db.emplace().ok());
        QVERIFY(ListFixture::fill());
    }
    void cleanupTestCase()
    {
        m_db.reset();
    }

    // A view may ask for the header before any columns are given.
    void headerBeforeColumns()
    {
        ListModel m;
        QCOMPARE(m.columnCount(), 1);
        QCOMPARE(m.headerData(0, Qt::Horizontal).toString(), QString());
        QCOMPARE(m.rowCount(), 0);
    }

    void cellTexts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("null") << QVariant() << 0 << " ";
        QTest::newRow("empty") << QVariant(QString()) << 0 << " ";
        QTest::newRow("line break") << QVariant(QStringLiteral("а\r\nб\nв")) << 0 << "а б в";
        QTest::newRow("double") << QVariant(4.5) << 0 << "4,5";
        QTest::newRow("whole double") << QVariant(70.0) << 0 << "70";
        QTest::newRow("double with float noise") << QVariant(4.1899999999999995) << 0 << "4,19";
        QTest::newRow("small double, no exponent") << QVariant(0.00005) << 0 << "0,00005";
        QTest::newRow("date") << QVariant(QStringLiteral("2024-01-05")) << 1 << "05.01.2024";
        QTest::newRow("date with time") << QVariant(QStringLiteral("2024-01-05 08:30:00")) << 1 << "05.01.2024 8:30:00";
        QTest::newRow("midnight") << QVariant(QStringLiteral("2024-01-05 00:00:00")) << 1 << "05.01.2024";
        QTest::newRow("time of day") << QVariant(QStringLiteral("1899-12-30 14:05:00")) << 1 << "14:05:00";
        QTest::newRow("not a date") << QVariant(QStringLiteral("позже")) << 1 << "позже";
        QTest::newRow("plain ISO text") << QVariant(QStringLiteral("2024-01-05")) << 0 << "2024-01-05";
    }
    void cellTexts()
    {
        QFETCH(QVariant, value);
        QFETCH(int, format);
        QFETCH(QString, text);
        QCOMPARE(ListCellText(value, ListCellFormat(format)), text);
    }

    // Rows in the source's order, a repeated ID once, missing fields blank, and a source
    // that cannot be run gives no rows.
    void fill()
    {
        ListModel m;
        ListColumn none;
        none.caption = QStringLiteral("без поля");
        m.setColumns(columnsOf({textCol("Fam"), textCol("nosuch"), none}));
        QVERIFY(m.fill({QStringLiteral("SELECT a.ID, a.Fam FROM Abit AS a INNER JOIN PriorSpec AS p ON p.idAb=a.ID"
                                       " WHERE p.idSpec=? ORDER BY p.ID DESC"),
                        {1}}));
        QCOMPARE(m.ids(), (QList<qint64>{2, 1}));
        QCOMPARE(cells(m, 1), (QStringList{"иванова", "Иванов"}));
        QCOMPARE(cells(m, 2), (QStringList{" ", " "}));
        QCOMPARE(cells(m, 3), (QStringList{"", ""}));
        QCOMPARE(cells(m, 0), (QStringList{" ", " "}));
        QCOMPARE(m.rowKey(1), QStringLiteral("R1"));
        QCOMPARE(m.rowOfId(2), 0);
        QCOMPARE(m.rowOfId(3), -1);

        // Of two columns of one name the first is shown.
        QVERIFY(m.fill({QStringLiteral("SELECT a.ID, a.Fam, 'другая' AS fam FROM Abit AS a WHERE a.ID=?"), {2}}));
        QCOMPARE(cells(m, 1), (QStringList{"иванова"}));

        // Whole numbers read packed are written as any value of theirs is.
        m.setColumns(columnsOf({textCol("n"), textCol("z"), textCol("k")}));
        QVERIFY(m.fill({QStringLiteral("SELECT 5 AS ID, -9223372036854775807 AS n, 0 AS z, 42 AS k"), {}}));
        QCOMPARE(cells(m, 1), (QStringList{ListCellText(QVariant(qint64(-9223372036854775807LL)), ListCellFormat::Plain)}));
        QCOMPARE(cells(m, 1), (QStringList{"-9223372036854775807"}));
        QCOMPARE(cells(m, 2), (QStringList{"0"}));
        QCOMPARE(cells(m, 3), (QStringList{"42"}));

        QVERIFY(!m.fill({QStringLiteral("SELECT * FROM NoSuchTable"), {}}));
        QCOMPARE(m.rows(), 0);
        QVERIFY(m.fill({}));
        QCOMPARE(m.rows(), 0);
    }

    // The sort writes keys into column 0; a number that cannot be read keeps the row's key;
    // equal keys keep their order; the rows a view holds on to follow their records.
    void sort()
    {
        ListModel m;
        m.setColumns(columnsOf({textCol("a", SortKind::Number), textCol("b")}));
        QVERIFY(m.fill({QStringLiteral("SELECT 1 AS ID, '10' AS a, 'x' AS b UNION ALL SELECT 2, '9', 'Y'"
                                       " UNION ALL SELECT 3, 'abc', 'y' UNION ALL SELECT 4, '', 'Ё'"),
                        {}}));
        const QPersistentModelIndex held(m.index(1, 1)); // the row of ID 2
        m.sortByColumn(2, false, SortKind::Number);
        QCOMPARE(m.ids(), (QList<qint64>{3, 4, 2, 1})); // " " (unreadable) before 0, 9, 10
        QCOMPARE(held.row(), 2);
        m.sortByColumn(3, false, SortKind::Text); // "y" and "Y" are equal and keep their order
        QCOMPARE(cells(m, 2), (QStringList{"x", "y", "Y", "Ё"}));
        m.sortByColumn(3, true, SortKind::Text);
        QCOMPARE(cells(m, 2), (QStringList{"Ё", "y", "Y", "x"}));
        const QList<qint64> before = m.ids();
        m.sortByColumn(1, false, SortKind::Text); // the key column: nothing
        QCOMPARE(m.ids(), before);
        m.sortByColumn(9, false, SortKind::Text); // beyond the columns: the rows sort by the keys they have
        QCOMPARE(cells(m, 2), (QStringList{"x", "y", "Y", "Ё"}));
    }

    // A long column whose first cells all differ and whose later ones repeat sorts as any
    // other: by its keys, equal cells in their order.
    void sortLongColumn()
    {
        ListModel m;
        m.setColumns(columnsOf({textCol("a")}));
        const int rows = 6000;
        int next = 0;
        m.fillRows([&](qint64 &id, QStringList &cells) {
            if (next == rows)
                return false;
            id = ++next;
            const int n = next <= 3000 ? next : (next * 7) % 3000 + 1;
            cells = {QStringLiteral("Фамилия%1").arg(n % 2 ? n : rows - n, 5, 10, QLatin1Char('0'))};
            return true;
        });
        m.sortByColumn(2, false, SortKind::Text);
        const QStringList sorted = cells(m, 1);
        const QList<qint64> ids = m.ids();
        QCOMPARE(sorted.size(), rows);
        for (int r = 1; r < rows; ++r) {
            QVERIFY2(sorted[r - 1] <= sorted[r], qPrintable(sorted[r - 1] + u' ' + sorted[r]));
            if (sorted[r - 1] == sorted[r])
                QVERIFY(ids[r - 1] < ids[r]);
        }
    }

    // Every kind's row sources and every detail tab run on the working file, with the
    // filter's value and the applicant bound as parameters.
    void everySourceRuns_data()
    {
        QTest::addColumn<int>("kind");
        for (int kind : ListWindowKinds())
            QTest::addRow("%d", kind) << kind;
    }
    void everySourceRuns()
    {
        QFETCH(int, kind);
        const ListDef &def = ListDefOf(kind);
        QVERIFY(def.isValid());
        QCOMPARE(def.columns.first().caption, QString());
        QCOMPARE(def.columns.first().divisor, 0.0);
        ListModel m;
        m.setColumns(def.columns);
        const bool filtered = SprFilterKind(kind) > 0;
        QVERIFY(m.fill(ListRowSource(kind, {}, {0, 0})));
        if (!filtered)
            return;
        const RowSource one = ListRowSource(kind, {}, {1, 2});
        QCOMPARE(one.params.value(0).toLongLong(), 2);
        QVERIFY(!one.sql.contains(QLatin1String("=2")));
        QVERIFY(m.fill(one));
        QVERIFY(ListRowSource(kind, {}, {-1, 0}).isNone());
        if (kind == KindAbitList) {
            const RowSource women = ListRowSource(kind, {}, {0, 0}, {2, 1});
            QCOMPARE(women.params, (QVariantList{1}));
            QVERIFY(m.fill(women));
            QVERIFY(m.fill(ListRowSource(kind, {}, {1, 2}, {1, 0})));
            QCOMPARE(m.ids(), QList<qint64>{1}); // the one man who applied to direction 2
        }
    }

    void detailSourcesRun_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("rows");
        QTest::newRow("documents") << 15 << 2;
        QTest::newRow("applications") << 17 << 2;
        QTest::newRow("results") << 18 << 1;
        QTest::newRow("certificates") << 23 << 2;
        QTest::newRow("languages") << 24 << 2;
    }
    void detailSourcesRun()
    {
        QFETCH(int, kind);
        QFETCH(int, rows);
        ListModel m;
        m.setColumns(DetailDefOf(kind).columns);
        QVERIFY(m.fill(DetailRowSource(kind, 1)));
        QCOMPARE(m.rows(), rows);
        QVERIFY(m.fill(DetailRowSource(kind, 4)));
        QCOMPARE(m.rows(), 0);
        QCOMPARE(DetailDefOf(kind).noSort, kind == 17);
    }

    // One applicant's row read again stands where a whole refresh would put it, under any
    // sort column and direction, ties included; the other rows stay as they were.
    void putRowAsARefreshWould_data()
    {
        QTest::addColumn<int>("sortCol");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<int>("sex"); // the sex filter's item: 0 all, 2 female
        QTest::addColumn<QString>("change");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("place"); // -1: not listed afterwards
        QTest::addColumn<int>("pageRows"); // the list read by pages of so many rows
        const QStringList changes{"UPDATE Abit SET Fam = 'Абрамова' WHERE ID = 3",
                                  "UPDATE Abit SET RegN = '100' WHERE ID = 1",
                                  "INSERT INTO Abit (ID, RegN, Fam, pol, dReg) VALUES (70, '21', 'Бойко', 1, '2024-06-21')",
                                  "UPDATE Abit SET Tel = '123' WHERE ID = 4"};
        const qint64 ids[] = {3, 1, 70, 4};
        for (int sortCol : {1, 2, 3, 6, 10})
            for (bool desc : {false, true})
                for (int c = 0; c < changes.size(); ++c)
                    QTest::addRow("column %d%s, change %d", sortCol, desc ? " descending" : "", c)
                        << sortCol << desc << 0 << changes.at(c) << ids[c] << 0 << 1000;
        QTest::newRow("deleted") << 3 << false << 0 << "DELETE FROM Abit WHERE ID = 2" << qint64(2) << -1 << 1000;
        QTest::newRow("no longer female") << 3 << false << 2 << "UPDATE Abit SET pol = 0 WHERE ID = 2" << qint64(2) << -1 << 1000;
        QTest::newRow("female now") << 3 << false << 2 << "UPDATE Abit SET pol = 1 WHERE ID = 1" << qint64(1) << 0 << 1000;
        for (int c = 0; c < changes.size(); ++c)
            QTest::addRow("by pages, change %d", c) << 1 << false << 0 << changes.at(c) << ids[c] << 0 << 2;
        for (int sortCol : {3, 10})
            for (bool desc : {false, true})
                for (int c = 0; c < changes.size(); ++c)
                    QTest::addRow("by pages, column %d%s, change %d", sortCol, desc ? " descending" : "", c)
                        << sortCol << desc << 0 << changes.at(c) << ids[c] << 0 << 2;
        QTest::newRow("by pages, sorted, deleted") << 3 << false << 0 << "DELETE FROM Abit WHERE ID = 2" << qint64(2) << -1 << 2;
        QTest::newRow("by pages, sorted, female now") << 3 << true << 2 << "UPDATE Abit SET pol = 1 WHERE ID = 1" << qint64(1) << 0 << 2;
        QTest::newRow("by pages, deleted") << 1 << false << 0 << "DELETE FROM Abit WHERE ID = 2" << qint64(2) << -1 << 2;
        QTest::newRow("by pages, no longer female") << 1 << false << 2 << "UPDATE Abit SET pol = 0 WHERE ID = 2" << qint64(2) << -1 << 2;
        QTest::newRow("by pages, female now") << 1 << false << 2 << "UPDATE Abit SET pol = 1 WHERE ID = 1" << qint64(1) << 0 << 2;
    }
    void putRowAsARefreshWould()
    {
        QFETCH(int, sortCol);
        QFETCH(bool, descending);
        QFETCH(int, sex);
        QFETCH(QString, change);
        QFETCH(qint64, id);
        QFETCH(int, place);
        QFETCH(int, pageRows);
        DbTransaction undo; // rolled back at the end: the fixture stays for the next row
        QVERIFY(TestSql::run("INSERT INTO Abit (ID, RegN, Fam, pol, dReg) VALUES (61, '20', 'Бойко', 1, '2024-06-21'),"
                             " (62, '21', 'Петрова', 1, '2024-06-20'), (63, '22', 'Бойко', 0, '2024-06-21'),"
                             " (64, '21', 'Иванов', 0, NULL)"));
        const ListDef &def = ListDefOf(KindAbitList);
        const SortKind kind = sortCol >= 2 ? def.columns.at(sortCol - 1).sort : SortKind::Text;
        const FilterChoice all{0, 0};
        const FilterChoice bySex{sex, sex == 2 ? 1 : 0};
        const auto refreshed = [&](ListModel &m) {
            QVERIFY(m.fill(ApplicantRowSource(all, bySex)));
            m.sortByColumn(sortCol, descending, kind);
        };
        ListModel shown;
        shown.setPageRows(pageRows);
        shown.setColumns(def.columns);
        refreshed(shown);
        QCOMPARE(shown.whole(), pageRows >= 1000);
        const int before = shown.rows();
        // The views are told of each row added, moved, changed or taken out as it happens.
        QAbstractItemModelTester tester(&shown, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(TestSql::run(change));
        const std::optional<int> at = shown.putRow(ApplicantRowSource(all, bySex, id), QStringLiteral("ID"), id, sortCol, descending, kind);
        QVERIFY(at.has_value());
        ListModel whole;
        whole.setColumns(def.columns);
        refreshed(whole);
        QCOMPARE(shown.ids(), whole.ids());
        for (int c = 1; c < whole.columnCount(); ++c)
            QCOMPARE(cells(shown, c), cells(whole, c));
        QCOMPARE(*at, place < 0 ? -1 : whole.rowOfId(id));
        if (place < 0)
            QCOMPARE(shown.rows(), before - 1);
    }

    // A row read again in its place leaves no text of it behind that a later sort of the list
    // read by pages would go by: sorted by the column it changed, the list stands as a list
    // read whole and sorted alike.
    void sortAfterARowReadAgain()
    {
        DbTransaction undo;
        QVERIFY(TestSql::run("INSERT INTO Abit (ID, RegN, Fam, Tel) VALUES (61, '20', 'Бойко', '5'), (62, '21', 'Петрова', '7'),"
                             " (63, '22', 'Бойко', '6'), (64, '23', 'Иванов', '8')"));
        const ListDef &def = ListDefOf(KindAbitList);
        const SortKind tel = def.columns.at(12).sort;
        ListModel shown;
        shown.setPageRows(2);
        shown.setColumns(def.columns);
        QVERIFY(shown.fill(ApplicantRowSource({0, 0}, {0, 0})));
        shown.sortByColumn(13, false, tel); // the telephones read
        shown.sortByColumn(3, false, SortKind::Text);
        const int row = shown.rowOfId(63);
        QCOMPARE(shown.cell(row, 12), QStringLiteral("6")); // his page read
        QVERIFY(TestSql::run("UPDATE Abit SET Tel = '1' WHERE ID = 63"));
        QCOMPARE(shown.putRow(ApplicantRowSource({0, 0}, {0, 0}, 63), QStringLiteral("ID"), 63, 3, false, SortKind::Text), row);
        shown.sortByColumn(13, false, tel);
        QVERIFY(!shown.whole());
        ListModel whole;
        whole.setColumns(def.columns);
        QVERIFY(whole.fill(ApplicantRowSource({0, 0}, {0, 0})));
        whole.sortByColumn(13, false, tel);
        whole.sortByColumn(3, false, SortKind::Text);
        whole.sortByColumn(13, false, tel);
        for (int r = 0; r < whole.rows(); ++r)
            QCOMPARE(shown.rowId(r), whole.rowId(r));
    }

    // Registration numbers of digits alone stand by value, the other texts after them in
    // alphabetical order: read whole and put in order here, read by pages in the index's
    // order, and sorted by the column's header alike.
    void registrationNumbersByValue_data()
    {
        QTest::addColumn<QStringList>("regNs");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("longer is larger") << QStringList{"199990", "19999", "199989", "5", "100000"}
                                          << QStringList{"5", "19999", "100000", "199989", "199990"};
        QTest::newRow("leading zeros aside") << QStringList{"010", "9", "0011", "00009", "0"}
                                             << QStringList{"0", "00009", "9", "010", "0011"};
        QTest::newRow("text after the numbers") << QStringList{"Б-2", "12", "а-10", "003", "в1"}
                                                << QStringList{"003", "12", "а-10", "Б-2", "в1"};
        QTest::newRow("equal values as stored") << QStringList{"7", "007", "07"} << QStringList{"007", "07", "7"};
        QTest::newRow("more digits than a machine number holds")
            << QStringList{"123456789012345678901", "99999999999999999999", "9999999999999999999", "5",
                           "0123456789012345678901"}
            << QStringList{"5", "9999999999999999999", "99999999999999999999", "0123456789012345678901",
                           "123456789012345678901"};
        QTest::newRow("a blank is text") << QStringList{"7 ", "7", "", "6"} << QStringList{"6", "7", "", "7 "};
        QTest::newRow("texts by the collation, equal ones as stored")
            << QStringList{"б", "А", "а", "Б-1", "10", "ё", "Е", "е"} << QStringList{"10", "А", "а", "б", "Б-1", "Е", "е", "ё"};
    }
    void registrationNumbersByValue()
    {
        QFETCH(QStringList, regNs);
        QFETCH(QStringList, expected);
        DbTransaction undo;
        QVERIFY(TestSql::run("DELETE FROM Abit"));
        for (int i = 0; i < regNs.size(); ++i)
            QVERIFY(TestSql::run("INSERT INTO Abit (ID, RegN, Fam) VALUES (?, ?, 'Бойко')", {100 + i, regNs.at(i)}));
        const ListDef &def = ListDefOf(KindAbitList);
        const auto regNsOf = [](const ListModel &m) {
            QStringList out;
            for (int r = 0; r < m.rows(); ++r)
                out << m.cell(r, 1).trimmed();
            return out;
        };
        QStringList shownExpected;
        for (const QString &r : expected)
            shownExpected << r.trimmed();
        for (int pageRows : {1000, 2}) {
            ListModel m;
            m.setPageRows(pageRows);
            m.setColumns(def.columns);
            QVERIFY(m.fill(ApplicantRowSource({0, 0}, {0, 0})));
            QCOMPARE(m.whole(), pageRows >= 1000);
            QCOMPARE(regNsOf(m), shownExpected);
        }
        ListModel sorted;
        sorted.setColumns(def.columns);
        QVERIFY(sorted.fill(ApplicantRowSource({0, 0}, {0, 0})));
        sorted.sortByColumn(2, true, def.columns.at(1).sort);
        sorted.sortByColumn(2, false, def.columns.at(1).sort);
        QCOMPARE(regNsOf(sorted), shownExpected);
        // Sorted by pages by a column of one surname, the rows stand in the order of the numbers.
        for (int column : {3, 2}) {
            ListModel byPages;
            byPages.setPageRows(2);
            byPages.setColumns(def.columns);
            QVERIFY(byPages.fill(ApplicantRowSource({0, 0}, {0, 0})));
            byPages.sortByColumn(column, false, def.columns.at(column - 1).sort);
            QVERIFY(!byPages.whole());
            QCOMPARE(regNsOf(byPages), shownExpected);
        }
    }

    // A header sort of a list read by pages gives exactly the order of the list read whole
    // and sorted alike, sort after sort (ties in the order before, Cyrillic case, empty
    // cells, numbers of registration above 99,999, cells a number column cannot read keeping
    // their keys); its rows beyond the first page are read as they are asked for, in that order.
    void sortedByPagesAsWhole_data()
    {
        QTest::addColumn<QList<int>>("sorts"); // columns as the headers count; below 0: descending
        QTest::addColumn<int>("sex");          // the sex filter's item: 0 all, 2 female
        QTest::newRow("surname") << QList<int>{3} << 0;
        QTest::newRow("surname descending") << QList<int>{3, -3} << 0;
        QTest::newRow("registration number") << QList<int>{2} << 0;
        QTest::newRow("registration number descending") << QList<int>{-2} << 0;
        QTest::newRow("date of birth, then surname") << QList<int>{10, 3} << 0;
        QTest::newRow("name, then telephone") << QList<int>{4, 13} << 0;
        QTest::newRow("sex after surname, descending") << QList<int>{3, -11, 11} << 0;
        QTest::newRow("surname, telephone, registration number") << QList<int>{-3, 13, -2, 3} << 0;
        QTest::newRow("women by surname") << QList<int>{3, 10} << 2;
    }
    void sortedByPagesAsWhole()
    {
        QFETCH(QList<int>, sorts);
        QFETCH(int, sex);
        DbTransaction undo;
        QVERIFY(TestSql::run("DELETE FROM Abit"));
        // 300 applicants whose IDs do not follow their numbers; surnames of a few letters in
        // every case, some empty or missing; telephones that read as numbers and that do not.
        QVERIFY(TestSql::run(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
            " INSERT INTO Abit (ID, RegN, Fam, Name, dBirth, Tel, pol) SELECT 1000 + (i * 7) % 300,"
            " CASE i % 10 WHEN 0 THEN 'А-' || i WHEN 1 THEN CAST(99990 + i AS TEXT) WHEN 2 THEN '0' || (100000 + i)"
            " WHEN 3 THEN NULL ELSE CAST(i * 397 % 1000 AS TEXT) END,"
            " CASE i % 7 WHEN 0 THEN 'Иванов' WHEN 1 THEN 'иванов' WHEN 2 THEN 'ЁЛКИН' WHEN 3 THEN 'елкин'"
            " WHEN 4 THEN '' WHEN 5 THEN NULL ELSE 'Ёлкин' END,"
            " CASE i % 3 WHEN 0 THEN 'Анна' WHEN 1 THEN 'анна' ELSE 'Яна' END,"
            " CASE i % 4 WHEN 0 THEN NULL WHEN 1 THEN '2006-02-0' || (i % 9 + 1) WHEN 2 THEN 'давно' ELSE '2005-12-31' END,"
            " CASE i % 5 WHEN 0 THEN '+7 (900) ' || i WHEN 1 THEN NULL ELSE CAST(i % 13 AS TEXT) END,"
            " CASE i % 3 WHEN 0 THEN NULL ELSE i % 2 END FROM n"));
        const ListDef &def = ListDefOf(KindAbitList);
        const RowSource source = ApplicantRowSource({0, 0}, {sex, sex == 2 ? 1 : 0});
        const auto sorted = [&](ListModel &m, int pageRows) {
            m.setPageRows(pageRows);
            m.setColumns(def.columns);
            QVERIFY(m.fill(source));
            for (int c : sorts)
                m.sortByColumn(std::abs(c), c < 0, def.columns.at(std::abs(c) - 1).sort);
        };
        ListModel whole;
        sorted(whole, 1000);
        QVERIFY(whole.whole());
        ListModel paged;
        QAbstractItemModelTester tester(&paged, QAbstractItemModelTester::FailureReportingMode::QtTest);
        sorted(paged, 16);
        QVERIFY(!paged.whole());
        QCOMPARE(paged.rowsRead(), 16); // the fill's first page alone
        QCOMPARE(paged.rows(), whole.rows());
        QVERIFY(paged.rows() > 3 * 16);
        for (int r = 0; r < whole.rows(); ++r) {
            QCOMPARE(paged.rowId(r), whole.rowId(r));
            QCOMPARE(paged.cell(r, 0), whole.cell(r, 0)); // the keys a further sort goes by
        }
        QCOMPARE(paged.rowOfId(whole.rowId(97)), 97);
        QCOMPARE(paged.rowsRead(), 16);
        // A row further down comes with its page, in the sorted order.
        for (int c = 1; c < whole.columnCount(); ++c)
            QCOMPARE(paged.cell(97, c), whole.cell(97, c));
        QVERIFY(paged.rowsRead() <= 32);
        for (int c = 1; c < whole.columnCount(); ++c)
            QCOMPARE(cells(paged, c), cells(whole, c));
        QCOMPARE(paged.ids(), whole.ids());
    }

    // A typed search on a sorted list read by pages finds the row the list read whole finds
    // (the beginning of the cell's text, from the row given on, wrapping or not, in either
    // case), without reading the list whole.
    void typedSearchAsWhole_data()
    {
        QTest::addColumn<int>("sortColumn"); // as the headers count
        QTest::addColumn<int>("column");     // the model's
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("found");
        const int wrap = int(Qt::MatchStartsWith | Qt::MatchWrap);
        QTest::newRow("the sorted column, far down") << 3 << 2 << QStringLiteral("фам29") << 0 << wrap << true;
        QTest::newRow("another case") << 3 << 2 << QStringLiteral("ФАМ029") << 0 << wrap << true;
        QTest::newRow("case sensitive, none") << 3 << 2 << QStringLiteral("ФАМ029") << 0
                                              << int(Qt::MatchStartsWith | Qt::MatchWrap | Qt::MatchCaseSensitive) << false;
        QTest::newRow("wraps to the top") << 3 << 2 << QStringLiteral("Фам01") << 250 << wrap << true;
        QTest::newRow("does not wrap") << 3 << 2 << QStringLiteral("Фам01") << 250 << int(Qt::MatchStartsWith) << false;
        QTest::newRow("another column than the sorted one") << 10 << 3 << QStringLiteral("Яна") << 7 << wrap << true;
        QTest::newRow("registration numbers") << 3 << 1 << QStringLiteral("29") << 0 << wrap << true;
        QTest::newRow("nothing") << 3 << 2 << QStringLiteral("Ъ") << 0 << wrap << false;
        // Not sorted: the rows in the order of the registration numbers.
        QTest::newRow("unsorted, a number far down") << 0 << 1 << QStringLiteral("299") << 0 << wrap << true;
        QTest::newRow("unsorted, a surname far down") << 0 << 2 << QStringLiteral("фам000") << 3 << wrap << true;
        QTest::newRow("unsorted, wraps to the top") << 0 << 2 << QStringLiteral("Фам037") << 200 << wrap << true;
        QTest::newRow("unsorted, nothing") << 0 << 3 << QStringLiteral("Ъ") << 0 << wrap << false;
    }
    void typedSearchAsWhole()
    {
        QFETCH(int, sortColumn);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(int, from);
        QFETCH(int, flags);
        QFETCH(bool, found);
        DbTransaction undo;
        QVERIFY(TestSql::run("DELETE FROM Abit"));
        QVERIFY(TestSql::run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
                             " INSERT INTO Abit (ID, RegN, Fam, Name, dBirth, pol) SELECT 1000 + (i * 7) % 300, CAST(i AS TEXT),"
                             " 'Фам' || substr('000' || CAST(i * 37 % 300 AS TEXT), -3),"
                             " CASE i % 3 WHEN 0 THEN 'Анна' WHEN 1 THEN 'анна' ELSE 'Яна' END,"
                             " '2006-01-' || substr('0' || CAST(i % 28 + 1 AS TEXT), -2), i % 2 FROM n"));
        const ListDef &def = ListDefOf(KindAbitList);
        const auto sorted = [&](ListModel &m, int pageRows) {
            m.setPageRows(pageRows);
            m.setColumns(def.columns);
            QVERIFY(m.fill(ApplicantRowSource({0, 0}, {0, 0})));
            if (sortColumn > 0)
                m.sortByColumn(sortColumn, false, def.columns.at(sortColumn - 1).sort);
        };
        ListModel whole;
        sorted(whole, 1000);
        QVERIFY(whole.whole());
        ListModel paged;
        sorted(paged, 16);
        QVERIFY(!paged.whole());
        const QModelIndexList expected = whole.match(whole.index(from, column), Qt::DisplayRole, typed, 1, Qt::MatchFlags(flags));
        QCOMPARE(!expected.isEmpty(), found);
        const QModelIndexList hit = paged.match(paged.index(from, column), Qt::DisplayRole, typed, 1, Qt::MatchFlags(flags));
        QCOMPARE(hit.size(), expected.size());
        if (found) {
            QCOMPARE(hit.first().row(), expected.first().row());
            QCOMPARE(hit.first().column(), column);
            QCOMPARE(paged.rowId(hit.first().row()), whole.rowId(expected.first().row()));
            QCOMPARE(paged.data(hit.first()).toString(), whole.data(expected.first()).toString());
            QVERIFY(whole.data(expected.first()).toString().startsWith(typed, Qt::CaseInsensitive));
        }
        QVERIFY(!paged.whole());
        QVERIFY(paged.rowsRead() <= 32);
        // An applicant's surname corrected where he stands: the next search finds him by it.
        const qint64 id = paged.rowId(250);
        QVERIFY(paged.cell(250, 1).size() > 0);
        QVERIFY(TestSql::run("UPDATE Abit SET Fam = 'Щукин' WHERE ID = ?", {id}));
        const SortKind kind = sortColumn > 0 ? def.columns.at(sortColumn - 1).sort : SortKind::Text;
        QVERIFY(paged.putRow(ApplicantRowSource({0, 0}, {0, 0}, id), QStringLiteral("ID"), id, sortColumn, false, kind).has_value());
        const QModelIndexList corrected = paged.match(paged.index(0, 2), Qt::DisplayRole, QStringLiteral("щук"), 1,
                                                      Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap));
        QCOMPARE(corrected.size(), 1);
        QCOMPARE(paged.rowId(corrected.first().row()), id);
    }

    // Rows whose records went from the file, taken out where they stand, leave the list a
    // refresh would read, sorted or not, read whole or by pages (some pages read, some not,
    // texts of whole columns held for a search), with nothing read to take them out; a
    // search and a sort afterwards go as on the list read anew.
    void droppedRowsAsARefreshWould_data()
    {
        QTest::addColumn<int>("pageRows");
        QTest::addColumn<int>("sortCol"); // as the headers count; 0 not sorted
        QTest::addColumn<QList<int>>("dropped");
        const QList<QList<int>> drops{{0}, {299}, {97}, {16, 17, 18}, {5, 120, 250, 251, 299}};
        for (int pageRows : {1000, 16})
            for (int sortCol : {0, 3, 13})
                for (const QList<int> &d : drops)
                    QTest::addRow("%s, sorted by %d, rows %s", pageRows < 1000 ? "by pages" : "whole", sortCol,
                                  qPrintable(QString::number(d.first()) + (d.size() > 1 ? QStringLiteral("…") : QString())))
                        << pageRows << sortCol << d;
    }
    void droppedRowsAsARefreshWould()
    {
        QFETCH(int, pageRows);
        QFETCH(int, sortCol);
        QFETCH(QList<int>, dropped);
        DbTransaction undo;
        QVERIFY(TestSql::run("DELETE FROM Abit"));
        QVERIFY(TestSql::run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
                             " INSERT INTO Abit (ID, RegN, Fam, Name, Tel, pol) SELECT 1000 + (i * 7) % 300, CAST(i AS TEXT),"
                             " 'Фам' || substr('000' || CAST(i * 37 % 300 AS TEXT), -3),"
                             " CASE i % 3 WHEN 0 THEN 'Анна' WHEN 1 THEN 'анна' ELSE 'Яна' END, CAST(i % 13 AS TEXT), i % 2 FROM n"));
        const ListDef &def = ListDefOf(KindAbitList);
        const RowSource source = ApplicantRowSource({0, 0}, {0, 0});
        const auto sorted = [&](ListModel &m, int rows) {
            m.setPageRows(rows);
            m.setColumns(def.columns);
            QVERIFY(m.fill(source));
            if (sortCol > 0)
                m.sortByColumn(sortCol, false, def.columns.at(sortCol - 1).sort);
        };
        ListModel shown;
        QAbstractItemModelTester tester(&shown, QAbstractItemModelTester::FailureReportingMode::QtTest);
        sorted(shown, pageRows);
        QCOMPARE(shown.whole(), pageRows >= 1000);
        // Some pages read, a search's column held; rows 250 on left unread.
        QVERIFY(!shown.cell(97, 2).isEmpty());
        QCOMPARE(shown.match(shown.index(0, 3), Qt::DisplayRole, QStringLiteral("Яна"), 1).size(), 1);
        QStringList ids;
        for (int r : dropped)
            ids << QString::number(shown.rowId(r));
        QVERIFY(TestSql::run(QStringLiteral("DELETE FROM Abit WHERE ID IN (%1)").arg(ids.join(u','))));
        const int read = shown.rowsRead();
        QVERIFY(shown.dropRows(dropped));
        QCOMPARE(shown.rowsRead(), read);
        QCOMPARE(shown.rows(), 300 - int(dropped.size()));
        ListModel whole;
        sorted(whole, 1000);
        for (const QString &id : std::as_const(ids)) {
            QVERIFY(!shown.holdsRow(id.toLongLong()));
            QCOMPARE(shown.rowOfId(id.toLongLong()), -1);
        }
        for (int r : {0, 15, 96, 97, 120, shown.rows() - 1})
            QCOMPARE(shown.rowOfId(whole.rowId(r)), r);
        for (int c = 1; c < whole.columnCount(); ++c)
            QCOMPARE(cells(shown, c), cells(whole, c));
        const QModelIndexList found = shown.match(shown.index(0, 3), Qt::DisplayRole, QStringLiteral("Яна"), 1);
        const QModelIndexList expected = whole.match(whole.index(0, 3), Qt::DisplayRole, QStringLiteral("Яна"), 1);
        QCOMPARE(found.size(), 1);
        QCOMPARE(shown.rowId(found.first().row()), whole.rowId(expected.first().row()));
        shown.sortByColumn(4, true, def.columns.at(3).sort);
        whole.sortByColumn(4, true, def.columns.at(3).sort);
        QCOMPARE(shown.ids(), whole.ids());
        // A row not in the list changes nothing.
        QVERIFY(!shown.dropRows({shown.rows()}));
        QCOMPARE(shown.rows(), whole.rows());
    }

    // A long list shows its first page without reading the others; a row further down is
    // read with its page, one asked for by ID is found by counting; a sort keeps it so.
    void firstPageAlone()
    {
        DbTransaction undo;
        QVERIFY(TestSql::run("DELETE FROM Abit"));
        // 300 applicants, their IDs in another order than their numbers.
        QVERIFY(TestSql::run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
                             " INSERT INTO Abit (ID, RegN, Fam, pol) SELECT 1000 + (i * 7) % 300, CAST(i AS TEXT),"
                             " 'Фам' || CAST(1000 - i AS TEXT), i % 2 FROM n"));
        const ListDef &def = ListDefOf(KindAbitList);
        ListModel m;
        m.setPageRows(20);
        m.setColumns(def.columns);
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QVERIFY(m.fill(ApplicantRowSource({0, 0}, {0, 0})));
        QCOMPARE(m.rows(), 300);
        QCOMPARE(m.rowsRead(), 20);
        QVERIFY(!m.whole());
        QCOMPARE(m.cell(0, 1), QStringLiteral("1"));
        QCOMPARE(m.cell(19, 1), QStringLiteral("20"));
        QCOMPARE(m.rowOfId(1000 + (250 * 7) % 300), 249);
        QCOMPARE(m.rowsRead(), 20);
        QCOMPARE(m.cell(249, 1), QStringLiteral("250"));
        QCOMPARE(m.rowId(249), qint64(1000 + (250 * 7) % 300));
        QCOMPARE(m.rowsRead(), 40);
        // Under the sex filter, counted and read the same way.
        ListModel women;
        women.setPageRows(20);
        women.setColumns(def.columns);
        QVERIFY(women.fill(ApplicantRowSource({0, 0}, {2, 1})));
        QCOMPARE(women.rows(), 150);
        QCOMPARE(women.cell(1, 1), QStringLiteral("3"));
        QCOMPARE(women.rowOfId(1000 + (299 * 7) % 300), 149);
        QCOMPARE(women.rowOfId(1000 + (298 * 7) % 300), -1);
        // A sort by surname puts every row in order, its pages read as they are asked for.
        m.sortByColumn(3, false, SortKind::Text);
        QVERIFY(!m.whole());
        QCOMPARE(m.rows(), 300);
        QCOMPARE(m.rowsRead(), 40);
        QCOMPARE(m.cell(0, 1), QStringLiteral("300"));
        QCOMPARE(m.cell(299, 1), QStringLiteral("1"));
        QVERIFY(m.rowsRead() > 40 && m.rowsRead() <= 80); // two pages, of rows not read before
    }
};

QTEST_MAIN(TestListModel)
#include "tst_listmodel.moc"
