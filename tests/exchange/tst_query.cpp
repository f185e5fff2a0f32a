/*
 * Checks the applicant query layer against a small fixture database, along with the helpers around
 * it: number entry checks, reopening list choices, choice page layout, choice kinds, document
 * links and adding exam sheets. Before each test, init builds a fresh TestDb and fills it with
 * QueryFixture, and cleanup destroys it, so no test sees another's writes. Conditions travel in a
 * 20-slot list in which attribute n sits at index n-1. Statements built from that list run through
 * Db(), and the applicant IDs they return are compared, sorted, with expected sets.
 */
#include "common/testdb.h"
#include "db/database.h"
#include "exchange/choicekinds.h"
#include "exchange/queryattrs.h"
#include "queryfixture.h"
#include "shell/listsource.h"

#include <QSqlQuery>
#include <QTest>

#include <optional>

// Registers QueryCond as a metatype so it can serve as a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(QueryCond)

namespace {

// Prepares the statement, binds its parameters positionally in list order and returns the sorted
// values of its ID column. Sorting makes the comparisons ignore row order. A failed prepare or
// exec returns {-1}, which never equals an expected list of fixture IDs, so the failure shows up
// as a mismatch.
QList<qint64> idsOf(const BoundSql &s)
{
    QList<qint64> ids;
    QSqlQuery q(Db());
    if (!q.prepare(s.sql))
        return {-1};
    for (const QVariant &p : s.params)
        q.addBindValue(p);
    if (!q.exec())
        return {-1};
    while (q.next())
        ids << q.value(QStringLiteral("ID")).toLongLong();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Builds the 20-slot row list the query functions take, one slot per attribute. Each condition's
// attr must lie in 1..20. For example, TextCond(20, ...) lands in rows[19]. Empty conditions are
// skipped and leave their slot default.
QList<QueryCond> rowsWith(std::initializer_list<QueryCond> conds)
{
    QList<QueryCond> rows(20);
    for (const QueryCond &c : conds)
        if (!c.isEmpty())
            rows[c.attr - 1] = c;
    return rows;
}

// The Cyrillic captions are UTF-8 source literals, so they are converted with fromUtf8.
ListChoice choice(const char *text, qint64 value) { return {QString::fromUtf8(text), value}; }

QDate d(int y, int m, int day) { return QDate(y, m, day); }

} // namespace

class TestQuery : public QObject
{
    Q_OBJECT

    std::optional<TestDb> m_db;

private slots:
    // Each test gets its own database, and both steps must succeed before the test body runs.
    void init()
    {
        QVERIFY(m_db.emplace().ok());
        QVERIFY(QueryFixture::fill());
    }
    // Dropping the database after every test keeps rows added by tests such as documentLinks out
    // of later tests.
    void cleanup() { m_db.reset(); }

    // The table holds attributes in row order 1..20, and AttrOf returns null outside that range.
    void attributeTable()
    {
        const auto &t = AttrTable();
        for (int i = 0; i < 20; ++i)
            QCOMPARE(t[size_t(i)].row, i + 1);
        QCOMPARE(AttrCaption(1), QStringLiteral("Регистрационный номер"));
        QCOMPARE(AttrCaption(20), QStringLiteral("Примечание"));
        QCOMPARE(AttrOf(15)->kind, AttrKind::Number);
        QCOMPARE(AttrOf(7)->kind, AttrKind::List);
        QCOMPARE(AttrOf(8)->kind, AttrKind::Date);
        QVERIFY(!AttrOf(0) && !AttrOf(21));
    }

    // Every attribute's condition: its display text, its bound values, and the applicants
    // it selects on the fixture (through the result windows' statement and the count).
    void eachAttribute_data()
    {
        QTest::addColumn<QueryCond>("cond");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QList<qint64>>("ids");
        using L = QList<qint64>;
        using V = QVariantList;
        // The entry keeps its inner blanks in the pattern ("% A-10 %"), so nothing matches, while
        // the shown text is trimmed.
        QTest::newRow("1 RegN") << TextCond(1, " A-10 ") << "A-10" << V{"% A-10 %"} << L{};
        QTest::newRow("1 RegN trimmed") << TextCond(1, "A-10") << "A-10" << V{"%A-10%"} << L{1, 2};
        // A star in the entry becomes the % wildcard: "B*7" binds "%B%7%".
        QTest::newRow("1 RegN star") << TextCond(1, "B*7") << "B*7" << V{"%B%7%"} << L{3};
        QTest::newRow("2 dReg exact, time held") << DateCond(2, DateOp::Exact, d(2024, 7, 1)) << "Дата точно: 01.07.2024"
                                                 << V{"2024-07-01"} << L{3};
        QTest::newRow("2 dReg before") << DateCond(2, DateOp::Before, d(2024, 6, 21)) << "Раньше: 21.06.2024"
                                       << V{"2024-06-21"} << L{1, 4};
        QTest::newRow("2 dReg after") << DateCond(2, DateOp::After, d(2024, 6, 21)) << "Позже: 21.06.2024"
                                      << V{"2024-06-21"} << L{3};
        // A range given back to front is bound earliest date first, and the caption is reordered
        // too.
        QTest::newRow("2 dReg range swapped") << DateCond(2, DateOp::Range, d(2024, 7, 1), d(2024, 6, 21))
                                              << "C: 21.06.2024 по: 01.07.2024" << V{"2024-06-21", "2024-07-01"}
                                              << L{2, 3};
        QTest::newRow("3 nExlist any case") << TextCond(3, "e2") << "e2" << V{"%e2%"} << L{2};
        QTest::newRow("4 Fam") << TextCond(4, "ИВАН") << "ИВАН" << V{"%ИВАН%"} << L{1, 2};
        QTest::newRow("5 Name ё") << TextCond(5, "пётр") << "пётр" << V{"%пётр%"} << L{3};
        QTest::newRow("6 Otch") << TextCond(6, "вна") << "вна" << V{"%вна%"} << L{2, 4};
        QTest::newRow("7 pol female") << ListCond(7, {choice("Женский", 1)}) << "Женский" << V{1} << L{2, 4};
        QTest::newRow("7 pol male, not the unknown") << ListCond(7, {choice("Мужской", 0)}) << "Мужской" << V{0} << L{1};
        QTest::newRow("7 pol both, not the unknown") << ListCond(7, {choice("Мужской", 0), choice("Женский", 1)})
                                                     << "Мужской ИЛИ Женский" << V{0, 1} << L{1, 2, 4};
        // The not-stated item binds no value yet selects applicant 3, whose sex is unknown.
        QTest::newRow("7 pol not stated") << ListCond(7, {choice("Не указан", SexNotStatedItem)}) << "Не указан" << V{} << L{3};
        // Mixing it with a real value binds only the 0, yet selects both the male applicant and
        // the unknown one.
        QTest::newRow("7 pol male or not stated") << ListCond(7, {choice("Мужской", 0), choice("Не указан", SexNotStatedItem)})
                                                  << "Мужской ИЛИ Не указан" << V{0} << L{1, 3};
        QTest::newRow("8 dBirth") << DateCond(8, DateOp::Exact, d(2006, 3, 3)) << "Дата точно: 03.03.2006"
                                  << V{"2006-03-03"} << L{3};
        QTest::newRow("9 mBirth") << TextCond(9, "моск") << "моск" << V{"%моск%"} << L{1, 3};
        QTest::newRow("10 Gr") << TextCond(10, "Бел") << "Бел" << V{"%Бел%"} << L{2};
        QTest::newRow("11 AdrReg") << TextCond(11, "Ленина") << "Ленина" << V{"%Ленина%"} << L{1};
        QTest::newRow("12 Adr") << TextCond(12, "Мира") << "Мира" << V{"%Мира%"} << L{1};
        QTest::newRow("13 Tel") << TextCond(13, "22") << "22" << V{"%22%"} << L{1};
        QTest::newRow("14 idBZ") << ListCond(14, {choice("Среднее общее", 101)}) << "Среднее общее" << V{101} << L{1, 3};
        QTest::newRow("14 idBZ two") << ListCond(14, {choice("Среднее общее", 101), choice("Среднее профессиональное", 102)})
                                     << "Среднее общее ИЛИ Среднее профессиональное" << V{101, 102} << L{1, 2, 3};
        // The year binds as an integer and the average score as a double, so the fragment types
        // follow the attribute.
        QTest::newRow("15 yearBZ") << NumberCond(15, "2023", 2023) << "2023" << V{qint64(2023)} << L{1, 4};
        QTest::newRow("16 SrBall") << NumberCond(16, "3.75", 3.75) << "3.75" << V{3.75} << L{3};
        QTest::newRow("17 idPriv") << ListCond(17, {choice("Инвалид", 202)}) << "Инвалид" << V{202} << L{3};
        QTest::newRow("18 Obch yes") << ListCond(18, {choice("Да", 1)}) << "Да" << V{1} << L{1, 4};
        // Choosing "Нет" for attribute 18 also selects applicants whose value is unknown (2 and
        // 3).
        QTest::newRow("18 Obch no, unknown too") << ListCond(18, {choice("Нет", 0)}) << "Нет" << V{0} << L{2, 3};
        QTest::newRow("19 Zach yes") << ListCond(19, {choice("Да", 1)}) << "Да" << V{1} << L{2};
        QTest::newRow("19 Zach no") << ListCond(19, {choice("Нет", 0)}) << "Нет" << V{0} << L{1, 3, 4};
        QTest::newRow("19 Zach both") << ListCond(19, {choice("Да", 1), choice("Нет", 0)}) << "Да ИЛИ Нет" << V{1, 0}
                                      << L{1, 2, 3, 4};
        // Literal % and _ in the entry are escaped with a backslash, while ? becomes the
        // single-character wildcard _.
        QTest::newRow("20 Prim percent literal") << TextCond(20, "100%") << "100%" << V{"%100\\%%"} << L{1};
        QTest::newRow("20 Prim underscore literal") << TextCond(20, "1_й") << "1_й" << V{"%1\\_й%"} << L{3};
        QTest::newRow("20 Prim question any char") << TextCond(20, "1?й") << "1?й" << V{"%1_й%"} << L{3};
    }
    // For one condition, checks its caption, its bound values and its column reference. It then
    // runs the condition through both the select statement and the count and expects the same
    // applicants from each.
    void eachAttribute()
    {
        QFETCH(QueryCond, cond);
        QFETCH(QString, text);
        QFETCH(QVariantList, params);
        QFETCH(QList<qint64>, ids);
        QVERIFY(!cond.isEmpty());
        QCOMPARE(CondText(cond), text);
        const BoundSql frag = CondSql(cond);
        QCOMPARE(frag.params, params);
        // The fragment must name the attribute's column through the a. alias of the applicant
        // table.
        QVERIFY(frag.sql.contains(QStringLiteral("a.") + QString::fromLatin1(AttrOf(cond.attr)->field)));
        // A quote may appear only in the closing ESCAPE clause; every entered value has to come
        // through params.
        QVERIFY(!frag.sql.contains(QLatin1Char('\'')) || frag.sql.endsWith(QStringLiteral("ESCAPE '\\'")));
        const QList<QueryCond> rows = rowsWith({cond});
        QCOMPARE(idsOf(QuerySelectSql(rows)), ids);
        QCOMPARE(QueryCountOf(rows), qint64(ids.size()));
    }

    // Text that looks like SQL stays a value.
    void entryIsNeverSql()
    {
        // The entry is bound as a surname pattern, so the injected quote matches no applicant at
        // all.
        const QList<QueryCond> rows = rowsWith({TextCond(4, "' OR 1=1 --")});
        QCOMPARE(QueryCountOf(rows), qint64(0));
        QCOMPARE(idsOf(QuerySelectSql(rows)), QList<qint64>{});
    }

    void emptyTextIsNoCondition()
    {
        QVERIFY(TextCond(4, "").isEmpty());
        QVERIFY(TextCond(4, "   ").isEmpty());
        // A blank-only entry is empty, so rowsWith drops it and all four fixture applicants count.
        QCOMPARE(QueryCountOf(rowsWith({TextCond(4, "  ")})), qint64(4));
    }

    // With all slots empty the statements carry no WHERE and no parameters, which is why exec runs
    // the text directly.
    void noConditionListsEveryone()
    {
        const QList<QueryCond> rows(20);
        QCOMPARE(QueryCountOf(rows), qint64(4));
        QVERIFY(!QueryCountSql(rows).sql.contains(QStringLiteral("WHERE")));
        // Sorted by surname, name and patronymic, whatever the letter case.
        QList<qint64> order;
        const BoundSql s = QuerySelectSql(rows);
        QSqlQuery q(Db());
        QVERIFY(q.exec(s.sql));
        while (q.next())
            order << q.value(0).toLongLong();
        QCOMPARE(order, (QList<qint64>{1, 2, 3, 4}));
    }

    // Conditions hold together in row order, their values following in the same order;
    // clearing one leaves the others in force.
    void conditionsJoinInRowOrder()
    {
        // Conditions are passed out of order: 20, 8, 7. QueryWhere still emits them by slot, so
        // the params run 7, 8, 20 as {1, "2007-01-01", "%попытки%"}. The three parenthesised terms
        // are joined by two ") AND (".
        QList<QueryCond> rows = rowsWith({TextCond(20, "попытки"), DateCond(8, DateOp::Before, d(2007, 1, 1)),
                                          ListCond(7, {choice("Женский", 1)})});
        const BoundSql w = QueryWhere(rows);
        QCOMPARE(w.params, (QVariantList{1, "2007-01-01", "%попытки%"}));
        QCOMPARE(w.sql.count(QStringLiteral(") AND (")), 2);
        QVERIFY(w.sql.startsWith(QLatin1Char('(')) && w.sql.endsWith(QLatin1Char(')')));
        QCOMPARE(idsOf(QuerySelectSql(rows)), QList<qint64>{4});
        QCOMPARE(QueryCountOf(rows), qint64(1));
        // Clearing slot 6 (attribute 7) drops the sex filter and leaves the birth date and note
        // filters in force.
        rows[6] = {};
        QCOMPARE(idsOf(QuerySelectSql(rows)), (QList<qint64>{3, 4}));
        rows[19] = {};
        QCOMPARE(idsOf(QuerySelectSql(rows)), (QList<qint64>{1, 2, 3, 4}));
    }

    // An applicant with two applications is listed once.
    void eachApplicantOnce() { QCOMPARE(idsOf(QuerySelectSql(QList<QueryCond>(20))).count(1), 1); }

    // CheckNumberEntry may rewrite the entry in place (the after column) and writes the value only
    // on Ok. Otherwise x keeps the 0 it was set to. Zero, negatives, exponents and a second point
    // are rejected. A comma becomes a point even when the year is then rejected for its fraction.
    // Surrounding blanks stay in the entry but still parse.
    void numberEntry_data()
    {
        QTest::addColumn<int>("attr");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("check");
        QTest::addColumn<QString>("after");
        QTest::addColumn<double>("value");
        const int ok = int(NumberCheck::Ok), no = int(NumberCheck::NotNumber), ahead = int(NumberCheck::YearAhead);
        QTest::newRow("digits then letters") << 16 << "12abc" << no << "12abc" << 0.0;
        QTest::newRow("empty") << 16 << "" << no << "" << 0.0;
        QTest::newRow("zero") << 16 << "0" << no << "0" << 0.0;
        QTest::newRow("negative") << 16 << "-5" << no << "-5" << 0.0;
        QTest::newRow("exponent") << 16 << "1e3" << no << "1e3" << 0.0;
        QTest::newRow("two points") << 16 << "4.5.1" << no << "4.5.1" << 0.0;
        QTest::newRow("comma becomes point") << 16 << "4,5" << ok << "4.5" << 4.5;
        QTest::newRow("leading point") << 16 << ".5" << ok << ".5" << 0.5;
        QTest::newRow("blanks around") << 16 << " 4 " << ok << " 4 " << 4.0;
        QTest::newRow("year this year") << 15 << "2026" << ok << "2026" << 2026.0;
        QTest::newRow("year next year") << 15 << "2027" << ahead << "2027" << 0.0;
        QTest::newRow("year with a fraction") << 15 << "2020,5" << no << "2020.5" << 0.0;
        QTest::newRow("year long ago") << 15 << "998" << ok << "998" << 998.0;
    }
    void numberEntry()
    {
        QFETCH(int, attr);
        QFETCH(QString, entry);
        QFETCH(int, check);
        QFETCH(QString, after);
        QFETCH(double, value);
        double x = 0;
        // The last argument is the current year the check uses, so 2027 counts as ahead and 2026
        // does not.
        QCOMPARE(int(CheckNumberEntry(attr, entry, &x, 2026)), check);
        QCOMPARE(entry, after);
        QCOMPARE(x, value);
    }

    // The year is compared as a number: 998 is not "after" 2026 as a text would be.
    void yearComparedAsNumber()
    {
        QString e = QStringLiteral("998");
        QCOMPARE(CheckNumberEntry(15, e, nullptr, 2026), NumberCheck::Ok);
        e = QStringLiteral("10000");
        QCOMPARE(CheckNumberEntry(15, e, nullptr, 2026), NumberCheck::YearAhead);
    }

    // For sex and the yes/no attributes the caption decides the value: "Женский" gives 1 whatever
    // is passed, and " Да " is trimmed to give 1. For attribute 14 the given value comes back
    // unchanged.
    void listItemValues()
    {
        QCOMPARE(ListItemValue(7, "Женский", -1), qint64(1));
        QCOMPARE(ListItemValue(7, "Мужской", 0), qint64(0));
        QCOMPARE(ListItemValue(7, "Не указан", SexNotStatedItem), SexNotStatedItem);
        QCOMPARE(ListItemValue(18, " Да ", 0), qint64(1));
        QCOMPARE(ListItemValue(19, "Нет", 0), qint64(0));
        QCOMPARE(ListItemValue(14, "Среднее общее", 101), qint64(101));
    }

    // With no kept value nothing is current (-1). A single kept value becomes current without
    // being marked, or the last item if it is gone. Two or more kept values are marked by index,
    // and the current item is the last one. An empty item list gives -1.
    void reopenList_data()
    {
        QTest::addColumn<QList<qint64>>("items");
        QTest::addColumn<QList<qint64>>("kept");
        QTest::addColumn<QList<int>>("marked");
        QTest::addColumn<int>("current");
        using L = QList<qint64>;
        using I = QList<int>;
        QTest::newRow("nothing kept") << L{5, 6, 7} << L{} << I{} << -1;
        QTest::newRow("one value: current, unmarked") << L{5, 6, 7} << L{6} << I{} << 1;
        QTest::newRow("value gone: last item") << L{5, 6, 7} << L{9} << I{} << 2;
        QTest::newRow("two values marked") << L{5, 6, 7, 8} << L{5, 7} << I{0, 2} << 3;
        QTest::newRow("two values, last at the end") << L{5, 6, 7} << L{6, 7} << I{1, 2} << 2;
        QTest::newRow("empty list") << L{} << L{6} << I{} << -1;
    }
    void reopenList()
    {
        QFETCH(QList<qint64>, items);
        QFETCH(QList<qint64>, kept);
        QFETCH(QList<int>, marked);
        QFETCH(int, current);
        const ListReopen r = ReopenList(items, kept);
        QCOMPARE(r.marked, marked);
        QCOMPARE(r.current, current);
    }

    // A page holds 30 slots in two columns of 15. Left is 240 or 4640, and top is 240 + 360 * row.
    // For example, index 75 falls on page 2 (75 / 30) at slot 15, which is column 1, row 0, at
    // 4640, 240.
    void choicePlaces_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::newRow("first") << 0 << 0 << 0 << 0 << 240 << 240;
        QTest::newRow("foot of column 0") << 14 << 0 << 0 << 14 << 240 << 240 + 360 * 14;
        QTest::newRow("head of column 1") << 15 << 0 << 1 << 0 << 4640 << 240;
        QTest::newRow("last of page 0") << 29 << 0 << 1 << 14 << 4640 << 240 + 360 * 14;
        QTest::newRow("first of page 1") << 30 << 1 << 0 << 0 << 240 << 240;
        QTest::newRow("page 2, column 1") << 75 << 2 << 1 << 0 << 4640 << 240;
    }
    void choicePlaces()
    {
        QFETCH(int, index);
        const ChoiceSlot s = ChoicePlace(index);
        QTEST(s.page, "page");
        QTEST(s.column, "column");
        QTEST(s.row, "row");
        QTEST(s.left, "left");
        QTEST(s.top, "top");
        QCOMPARE(s.slot, index % 30);
    }

    // There is at least one page even for no items. ChoicePageAfter(page, count) advances only
    // while a later page exists, and ChoicePageBefore stops at page 0.
    void choicePaging()
    {
        QCOMPARE(ChoicePages(0), 1);
        QCOMPARE(ChoicePages(30), 1);
        QCOMPARE(ChoicePages(31), 2);
        QCOMPARE(ChoicePageAfter(0, 30), 0);
        QCOMPARE(ChoicePageAfter(0, 31), 1);
        QCOMPARE(ChoicePageAfter(1, 31), 1);
        QCOMPARE(ChoicePageAfter(1, 61), 2);
        QCOMPARE(ChoicePageBefore(1), 0);
        QCOMPARE(ChoicePageBefore(0), 0);
    }

    // Kind 19 resolves to effective kind 4 with its own caption, and kind 7 yields an invalid
    // kind.
    void choiceKinds()
    {
        QCOMPARE(ImpCarEffectiveKind(19), 4);
        QCOMPARE(QString::fromUtf8(ImpCarKindOf(19).caption), QStringLiteral("Экзаменаторы"));
        QVERIFY(!ImpCarKindOf(7).isValid());
        // A discipline that carries the ID 5000 is a discipline; "Все дисциплины" is the flag.
        const auto items = ImpCarItems(ImpCarPredm);
        QVERIFY(items);
        QVERIFY(!items->isEmpty());
        QCOMPARE(items->last().text, QStringLiteral("Все дисциплины"));
        QVERIFY(items->last().all);
        // An item whose ID is 5000 is an ordinary discipline. Only the trailing item carries the
        // all flag.
        bool physics = false;
        for (const ChoiceItem &i : *items) {
            if (i.id == 5000) {
                physics = true;
                QVERIFY(!i.all);
                QCOMPARE(i.text, QStringLiteral("Астрофизика"));
            }
            if (i.id == 5001)
                QCOMPARE(i.text, QStringLiteral("Физкультура (зачетная система)"));
        }
        QVERIFY(physics);
    }

    // Adding the same link twice stores two rows, each with cDoc 1 and single-blank series and
    // number. LinkDel then removes both rows for that pair and leaves applicant 3's link alone.
    void documentLinks()
    {
        QCOMPARE(LinkCount(ImpCarDocs, 2, 1), qint64(0));
        QVERIFY(LinkAdd(ImpCarDocs, 2, 1));
        QVERIFY(LinkAdd(ImpCarDocs, 2, 1));
        QCOMPARE(LinkCount(ImpCarDocs, 2, 1), qint64(2));
        QCOMPARE(TestSql::count("SELECT * FROM SdDoc WHERE idAb=2 AND idDoc=1 AND cDoc=1 AND sDoc=' ' AND nDoc=' '"),
                 qint64(2));
        QVERIFY(LinkAdd(ImpCarDocs, 3, 1));
        QVERIFY(LinkDel(ImpCarDocs, 2, 1));
        QCOMPARE(LinkCount(ImpCarDocs, 2, 1), qint64(0));
        QCOMPARE(LinkCount(ImpCarDocs, 3, 1), qint64(1));
    }

    // Applicants of the direction, not enrolled, registered within the period up to the
    // sheet's date, once each, and never twice on a sheet.
    void directionExams_data()
    {
        QTest::addColumn<bool>("withStart");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QList<qint64>>("added");
        QTest::newRow("no lower bound") << false << QDate() << QList<qint64>{1, 4};
        QTest::newRow("the sheet's own day") << true << d(2024, 6, 25) << QList<qint64>{};
        QTest::newRow("from the first day") << true << d(2024, 6, 20) << QList<qint64>{1};
        QTest::newRow("start after the sheet") << true << d(2024, 7, 1) << QList<qint64>{};
    }
    // Sheet 401 is dated 2024-06-25. The call returns how many exam rows it added, and repeating
    // it adds none, so no applicant appears twice on the sheet. Starting on the sheet's own day or
    // later adds nobody, and starting at 2024-06-20 adds only applicant 1.
    void directionExams()
    {
        QFETCH(bool, withStart);
        QFETCH(QDate, start);
        QFETCH(QList<qint64>, added);
        QCOMPARE(SheetDate(401), d(2024, 6, 25));
        const std::optional<QDate> from = withStart ? std::optional<QDate>(start) : std::nullopt;
        QCOMPARE(AddDirectionExams(401, 301, SheetDate(401), from), int(added.size()));
        // A BoundSql with only its text set has no parameters to bind.
        QCOMPARE(idsOf({QStringLiteral("SELECT idAb AS ID FROM Exam WHERE idVedom=401")}), added);
        QCOMPARE(AddDirectionExams(401, 301, SheetDate(401), from), 0);
    }
};

// Runs the tests without a GUI application object. The moc include is required because the
// Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestQuery)
#include "tst_query.moc"
