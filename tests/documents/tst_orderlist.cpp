/*
 * Tests for reading an order's list and what is built from it: the grid, the ranking, the grey
 * rows beyond the plan, plan sums, row deletion, header writes and exam sheets. init creates a
 * fresh TestDb for every test, and cleanup drops it. DocFixture helpers seed each database with
 * applicants, list rows and points. Most tests pass ReadOrderList's result to OrderGrid, RankOrder
 * or OrderOverPlan and compare the output as strings, using the helpers in the anonymous
 * namespace. The last two tests check the kept year placement: a sqlite trace counts its reads,
 * and ReadOrderPlacement, run after ForgetKeptYears, gives the fresh result to compare against.
 */
#include "common/testdb.h"
#include "docfixture.h"
#include "documents/docheader.h"
#include "documents/docplan.h"
#include "documents/orderlist.h"
#include "enrolment/entrancetests.h"
#include "enrolment/ranking.h"
#include "enrolment/yearplacement.h"
#include "db/database.h"
#include "base/sprkinds.h"

#include <QTest>

#include <sqlite3.h>

#include <optional>

using namespace DocFixture;

namespace {

// Returns the captions in the grid's column order, so a caption's index in this list is its column
// index.
QStringList captions(const GridData &g)
{
    QStringList out;
    for (const GridColumn &c : g.columns())
        out << c.caption;
    return out;
}

// Returns one cell string per grid row, top to bottom, from the first column whose caption
// matches.
QStringList column(const GridData &g, const QString &caption)
{
    const int c = int(captions(g).indexOf(caption));
    QStringList out;
    for (int r = 0; r < g.rows(); ++r)
        out << g.cell(r, c);
    return out;
}

// Turns a ranking, given as indices into l.rows, into surnames so that ranking checks read as
// names.
QStringList surnames(const OrderList &l, const std::vector<int> &order)
{
    QStringList out;
    for (int i : order)
        out << l.rows[size_t(i)].fam;
    return out;
}

// Gives the applicant an original (Copy=0) of document kind 2; educationDocument shows this pair
// displayed as «оригинал».
void addOriginal(qint64 abit) { TestSql::run("INSERT INTO SdDoc (idAb, idDoc, Copy) VALUES (?, 2, 0)", {abit}); }

} // namespace

class TestOrderList : public QObject
{
    Q_OBJECT
    std::optional<TestDb> m_db;
    // Set anew in init for every test; most rows and orders below are keyed to this direction and
    // profile.
    qint64 m_spec = 0, m_prof = 0;

private slots:
    void init()
    {
        // Each test gets an empty database of its own; QVERIFY stops the test if it cannot be
        // opened.
        QVERIFY(m_db.emplace().ok());
        m_spec = addSpec("Прикладная информатика");
        m_prof = addProfile(m_spec, "Информатика в экономике");
    }
    void cleanup() { m_db.reset(); }

    // Tests become columns in their order, keyed by discipline: names that no SQL column
    // could carry work like any other, pass/fail tests are named so, a missing score shows.
    void pivot()
    {
        // A discipline whose name has brackets and quotes, which no SQL column name could carry.
        TestSql::run("INSERT INTO Predm (Naim, zachet) VALUES ('Физика [углубл.] \"А\"', 0)");
        const qint64 odd = lastId("Predm");
        const qint64 order = addOrder("1", m_spec, m_prof);
        const qint64 a = addListRow(order, addApplicant("Антонов"), 1, 200);
        const qint64 b = addListRow(order, addApplicant("Борисов"), 1, 150);
        // addPoints takes a list row, a discipline, the points and a sort value; the sorts 1, 2, 3
        // given here match the order of l.tests checked below.
        addPoints(a, odd, 90, 1);
        addPoints(a, 4, -1, 2); // pass/fail, passed
        addPoints(a, 1, 60, 3);
        // A null score for Борисов shows as «Не сдано/нет данных!»; his 0 in the pass/fail test
        // shows as «Незачет».
        addPoints(b, odd, QVariant(), 1);
        addPoints(b, 4, 0, 2);
        // Вадимов has only a Математика score, so his cells for the other two tests are blank.
        const qint64 third = addApplicant("Вадимов");
        addPoints(addListRow(order, third, 1, 100), 1, 50, 3);

        const OrderList l = ReadOrderList(order);
        QVERIFY(l.ok);
        QCOMPARE(int(l.rows.size()), 3);
        QCOMPARE(l.tests.size(), 3);
        QCOMPARE(l.tests[0].name, QString("Физика [углубл.] \"А\""));
        QCOMPARE(l.tests[1].name, QString("Иностранный язык (зачетная система)"));
        QVERIFY(l.tests[1].passFail);
        QCOMPARE(l.tests[2].name, QString("Математика"));

        // Arguments: not the average-score mode, no places per kind, and no grey marking.
        const GridData g = OrderGrid(l, order, false, {}, false);
        QCOMPARE(captions(g).mid(6, 4), QStringList({"Общий балл", "Физика [углубл.] \"А\"", "Иностранный язык (зачетная система)", "Математика"}));
        // With three tests the grid has 16 columns; noTests shows that a single test column is
        // there even with no tests, so the base count of 14 already includes one.
        QCOMPARE(g.columnCount(), 14 + 3 - 1);
        // The expected list works out to {Антонов, Борисов, Вадимов}: {Антонов} from mid(0, 1)
        // plus the other two, which are the rows by total 200, 150, 100.
        QCOMPARE(column(g, "Фамилия"), QStringList({"Антонов", "Вадимов", "Борисов"}).mid(0, 1) + QStringList({"Борисов", "Вадимов"}));
        // Cells in the test columns start with a space; a row that has no points for a test gets a
        // single space.
        QCOMPARE(column(g, "Физика [углубл.] \"А\""), QStringList({" 90", " Не сдано/нет данных!", " "}));
        QCOMPARE(column(g, "Иностранный язык (зачетная система)"), QStringList({" Зачет", " Незачет", " "}));
        // The grid's row id is the list row id, and the last column repeats it as text.
        QCOMPARE(g.rowId(0), a);
        QCOMPARE(g.cell(0, g.columnCount() - 1), QString::number(a));
    }

    // The only rows left are of applicants enrolled by another order: their tests are the
    // list's columns still, with the points they were built with.
    void testsFromEveryRow()
    {
        // The second order has no profile.
        const qint64 order = addOrder("1", m_spec, m_prof), other = addOrder("2", m_spec, 0);
        const qint64 a = addApplicant("Антонов"), b = addApplicant("Борисов");
        // Both applicants are enrolled by the other order and marked with Zach=1 before they are
        // listed in this one.
        for (qint64 x : {a, b})
            addListRow(other, x, 1, 100, 1, true);
        TestSql::run("UPDATE Abit SET Zach=1");
        addPoints(addListRow(order, a, 1, 150), 1, 80, 1);
        addPoints(addListRow(order, b, 1, 140), 1, 70, 1);
        const GridData g = OrderGrid(ReadOrderList(order), order, false, {}, false);
        QCOMPARE(captions(g).at(7), QString("Математика"));
        QCOMPARE(column(g, "Математика"), QStringList({" 80", " 70"}));
    }

    void noTests()
    {
        const qint64 order = addOrder("1", m_spec, m_prof);
        addListRow(order, addApplicant("Антонов"), 1, 200);
        const GridData g = OrderGrid(ReadOrderList(order), order, false, {}, false);
        // With no tests, column 7 is a NoTestCaption placeholder, and every row reads «Не
        // сдано/нет данных!» in it.
        QCOMPARE(captions(g).at(7), NoTestCaption);
        QCOMPARE(column(g, NoTestCaption), QStringList({" Не сдано/нет данных!"}));
        // Order 0 has no rows, yet the grid still has its full set of columns.
        const GridData empty = OrderGrid(ReadOrderList(0), 0, false, {}, false);
        QCOMPARE(empty.rows(), 0);
        QCOMPARE(captions(empty).at(7), NoTestCaption);
    }

    // Ranking keys: totals tie when rounded, a missing score ranks as 0, a pass above a fail,
    // and enrolment fills by kind, enrolled first, priority, total.
    void ranking()
    {
        const qint64 order = addOrder("1", m_spec, m_prof);
        // Adds a row with its kind, total, sort and enrolled flag, plus points for discipline 1
        // and for the pass/fail discipline 4.
        auto row = [&](const char *fam, qint64 budget, double total, int sort, bool enrolled, QVariant math, QVariant lang) {
            const qint64 r = addListRow(order, addApplicant(fam), budget, total, sort, enrolled);
            addPoints(r, 1, math, 1);
            addPoints(r, 4, lang, 2);
        };
        row("А", 1, 85.4, 5, false, 70, 0);         // fails the pass/fail test
        row("Б", 1, 85.0, 5, false, 70, -1);        // same total when rounded, passes
        row("В", 1, 85.0, 5, false, QVariant(), -1); // no math score: ranks as 0
        row("Г", 1, 60.0, 1, true, 50, -1);
        row("Д", 2, 99.0, 1, false, 99, -1);
        const OrderList l = ReadOrderList(order);
        // Traced: the totals 85.4 and 85.0 tie once rounded. The math points 70, 70, 0 put В after
        // А and Б, and Б's pass puts it ahead of А's fail. Г with 60 comes next, and Д last, being
        // kind 2.
        QCOMPARE(surnames(l, RankOrder(l, false, OrderForm::Display)), QStringList({"Б", "А", "В", "Г", "Д"}));
        // In the enrolment form the enrolled Г moves to the top despite its 60; the kind 2 row
        // stays last.
        QCOMPARE(surnames(l, RankOrder(l, false, OrderForm::Enrolment)), QStringList({"Г", "Б", "А", "В", "Д"}));
        // A 0 in the first test reads «Не сдано!» in the enrolment form.
        QCOMPARE(PointText(l.tests[0], false, 0, OrderForm::Enrolment), QString("Не сдано!"));
    }

    // The kinds of financing come in the office's order of the reference book (its sort,
    // then ID), on the screen and in the enrolment; a row whose application is gone takes no
    // place and is not grey.
    void kindsInTheOfficeOrder_data()
    {
        // Three numbers separated by spaces; section picks the k-th one for the kind with ID k+1.
        QTest::addColumn<QString>("sorts"); // Budget.sort of kinds 1, 2, 3
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("grey");
        QTest::newRow("the seed: target before paid") << "1 3 2" << QStringList{"Целевик", "Платник", "Отозвавший", "Второй"}
                                                      << QStringList{"Отозвавший", "Второй"};
        QTest::newRow("paid first") << "1 2 3" << QStringList{"Платник", "Отозвавший", "Второй", "Целевик"}
                                    << QStringList{"Отозвавший", "Второй"};
        QTest::newRow("equal sort: by ID") << "1 1 1" << QStringList{"Платник", "Отозвавший", "Второй", "Целевик"}
                                           << QStringList{"Отозвавший", "Второй"};
    }
    void kindsInTheOfficeOrder()
    {
        QFETCH(QString, sorts);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, grey);
        for (int k = 0; k < 3; ++k)
            TestSql::run("UPDATE Budget SET sort=? WHERE ID=?", {sorts.section(' ', k, k).toInt(), k + 1});
        const qint64 order = addOrder("1", m_spec, m_prof);
        const qint64 target = addApplicant("Целевик"), paid = addApplicant("Платник"), gone = addApplicant("Отозвавший"),
                     second = addApplicant("Второй");
        // Целевик is the only row in kind 3; the other three are in kind 2.
        addListRow(order, target, 3, 0);
        addListRow(order, paid, 2, 0);
        addListRow(order, gone, 2, 0); // his paid application withdrawn after the build
        addListRow(order, second, 2, 0);
        // Every row has an original, so only the missing application sets Отозвавший apart.
        for (qint64 a : {target, paid, gone, second})
            addOriginal(a);
        addApplication(target, m_spec, m_prof, 3);
        for (qint64 a : {paid, second})
            addApplication(a, m_spec, m_prof, 2);
        // One place each for kinds 2 and 3, with marking on. In kind 2 Отозвавший has no
        // application and takes no place, Платник takes the one place, and Второй falls beyond it,
        // so both are grey. Sorts "1 3 2" put kind 3 first; with equal sorts kind 2 comes first by
        // ID.
        const GridData g = OrderGrid(ReadOrderList(order), order, false, {{2, 1}, {3, 1}}, true);
        QCOMPARE(column(g, "Фамилия"), shown);
        QStringList marked;
        for (int r = 0; r < g.rows(); ++r)
            if (g.marked(r))
                marked << g.cell(r, 3);
        QCOMPARE(marked, grey);
        const OrderList l = ReadOrderList(order);
        // The enrolment ranking has to match the order shown on the screen.
        QCOMPARE(surnames(l, RankOrder(l, false, OrderForm::Enrolment)), shown);
    }

    void averageScoreMode()
    {
        const qint64 order = addOrder("1", m_spec, m_prof);
        // addApplicant takes an average score and a date here.
        addListRow(order, addApplicant("Яковлев", 4.5, "2026-06-21"), 1, 0);
        addListRow(order, addApplicant("Борисов", 4.5, "2026-06-20"), 1, 0);
        addListRow(order, addApplicant("Андреев", 4.9, "2026-06-29"), 2, 0);
        const OrderList l = ReadOrderList(order);
        // Андреев, with 4.9, ranks first even though he is in kind 2; between the two 4.5s, the
        // one given the earlier date goes first.
        QCOMPARE(surnames(l, RankOrder(l, true, OrderForm::Display)), QStringList({"Андреев", "Борисов", "Яковлев"}));
        const GridData g = OrderGrid(l, order, true, {}, false);
        QCOMPARE(captions(g).at(6), QString("Средний балл аттестата"));
        // The average is shown with a comma as the decimal separator.
        QCOMPARE(column(g, "Средний балл аттестата"), QStringList({"4,9", "4,5", "4,5"}));
        QCOMPARE(column(g, "idbudget"), QStringList({"2", "1", "1"}));
    }

    void educationDocument()
    {
        const qint64 order = addOrder("1", m_spec, m_prof);
        const qint64 both = addApplicant("Оба"), copy = addApplicant("Копия"), none = addApplicant("Нет");
        for (qint64 a : {both, copy, none})
            addListRow(order, a, 1, 100);
        // Оба has both a copy and an original of kind 2 and shows «оригинал»; Копия has only a
        // copy of kind 1 and shows «копия»; Нет has only kind 5 and shows a blank.
        TestSql::run("INSERT INTO SdDoc (idAb, idDoc, Copy) VALUES (?, 2, 1), (?, 2, 0), (?, 1, 1), (?, 5, 0)", {both, both, copy, none});
        const GridData g = OrderGrid(ReadOrderList(order), order, false, {}, false);
        QCOMPARE(column(g, "Документ об образовании"), QStringList({"оригинал", "копия", " "}));
    }

    // Plan rows of one key: dated ones count in their year, undated ones (empty or blank) in
    // every year their kind has no dated row in, as enrolment counts them.
    void planSums()
    {
        addPlan(m_spec, m_prof, 1, 10, "2015-07-30");
        addPlan(m_spec, m_prof, 1, 4, QVariant());
        addPlan(m_spec, m_prof, 1, 1, " ");
        addPlan(m_spec, m_prof, 2, 3, "2015-07-30");
        addPlan(m_spec, 0, 1, 100, QVariant()); // the direction without a profile
        // The last field is the year. Traced for 2015: kind 1 has a dated row, so only its 10
        // counts, not the undated 4 and 1; kind 2 adds its 3, for 13.
        const PlanKey k{m_spec, 1, 2, m_prof, 2015};
        QCOMPARE(ColmSum(k), qint64(13));
        QCOMPARE(ColmSum(k, 1), qint64(10));
        QCOMPARE(ColmSum(k, 2), qint64(3));
        // No row is dated 2014, so kind 1 counts its undated 4 + 1 = 5; kind 2 has no undated row.
        QCOMPARE(ColmSum(PlanKey{m_spec, 1, 2, m_prof, 2014}), qint64(5));
        // A profile of 0 picks only the rows without a profile: the 100.
        QCOMPARE(ColmSum(PlanKey{m_spec, 1, 2, 0, 2015}), qint64(100));
        const QList<KindPlan> plans = KindPlans(k);
        QCOMPARE(plans.size(), 3); // every kind of financing, in its own order
        QCOMPARE(plans[0].budget, qint64(1));
        QCOMPARE(plans[0].plan, qint64(10));
        // Kind 3 comes before kind 2 in the seeded order; it has no plan row, so its plan is 0.
        QCOMPARE(plans[1].budget, qint64(3));
        QCOMPARE(plans[1].plan, qint64(0));
        OrderKey order;
        order.spec = m_spec;
        order.step = 1;
        order.fo = 2;
        order.prof = m_prof;
        order.year = 2014;
        // ReadPlan, keyed by an OrderKey, agrees with ColmSum for the same key.
        QCOMPARE(ReadPlan(Db(), order).total, ColmSum(PlanKey{m_spec, 1, 2, m_prof, 2014}));
        QCOMPARE(PlanCaption(18), QString("Контрольные цифры: 18"));
        // A negative figure is shown as 0.
        QCOMPARE(PlanCaption(-4), QString("Контрольные цифры: 0"));
    }

    // The rows beyond the plan are those that enrolment leaves out: enrolled rows and better
    // priorities first, whatever the order shown.
    void marksFollowTheRanking()
    {
        const qint64 order = addOrder("1", m_spec, m_prof);
        const qint64 high = addApplicant("Высокий"), benefit = addApplicant("Льготник"), enrolled = addApplicant("Зачисленный");
        addListRow(order, high, 1, 290, 12);
        addListRow(order, benefit, 1, 150, 2);
        addListRow(order, enrolled, 1, 100, 12, true);
        for (qint64 a : {high, benefit, enrolled}) {
            addOriginal(a);
            addApplication(a, m_spec, m_prof);
        }
        const OrderList l = ReadOrderList(order);
        // Two places in kind 1. Enrolment takes the enrolled row first, then the better priority
        // (sort 2 over 12), so Высокий is left out and grey even though his 290 puts him first on
        // screen.
        const GridData g = OrderGrid(l, order, false, {{1, 2}}, true);
        QCOMPARE(column(g, "Фамилия"), QStringList({"Высокий", "Льготник", "Зачисленный"}));
        QCOMPARE(QList<bool>({g.marked(0), g.marked(1), g.marked(2)}), QList<bool>({true, false, false}));
    }

    // The grey rows are those enrolment will not take: rows it skips (a copy only, no
    // document, enrolled by another order, a test failed) and those beyond the plan; the
    // enrolled rows hold their places whatever their place in the list.
    void marksFollowTheEnrolment()
    {
        const qint64 order = addOrder("1", m_spec, m_prof);
        const qint64 other = addOrder("2", m_spec, 0);
        const qint64 copy = addApplicant("Копия", 5.0), elsewhere = addApplicant("Другой", 4.9),
                     none = addApplicant("Безоригинала", 4.8), next = addApplicant("Следующий", 4.5),
                     first = addApplicant("Зачисленный", 4.0), second = addApplicant("Зачисленная", 3.9);
        for (qint64 a : {copy, elsewhere, none, next, first, second})
            addListRow(order, a, 1, 0, 1, a == first || a == second);
        addListRow(other, elsewhere, 1, 0, 1, true);
        TestSql::run("UPDATE Abit SET Zach=1 WHERE ID IN (?,?,?)", {elsewhere, first, second});
        TestSql::run("INSERT INTO SdDoc (idAb, idDoc, Copy) VALUES (?, 2, 1)", {copy});
        for (qint64 a : {elsewhere, next, first, second})
            addOriginal(a);
        for (qint64 a : {copy, elsewhere, none, next, first, second})
            addApplication(a, m_spec, m_prof);
        // Builds the grid in average-score mode with the given places in kind 1 and labels each
        // grey row.
        auto marks = [&](int places) {
            const GridData g = OrderGrid(ReadOrderList(order), order, true, {{1, places}}, true);
            QStringList out;
            for (int r = 0; r < g.rows(); ++r)
                out << g.cell(r, 3) + (g.marked(r) ? QStringLiteral(" серый") : QString());
            return out;
        };
        // With 2 places, the two enrolled rows fill the plan and Следующий is grey; with 3 he
        // fits; with 1, Зачисленный (4.0) keeps the place and Зачисленная (3.9) turns grey. The
        // first three rows are grey in every case, because enrolment skips them.
        QCOMPARE(marks(2), QStringList({"Копия серый", "Другой серый", "Безоригинала серый", "Следующий серый", "Зачисленный",
                                        "Зачисленная"}));
        QCOMPARE(marks(3), QStringList({"Копия серый", "Другой серый", "Безоригинала серый", "Следующий", "Зачисленный",
                                        "Зачисленная"}));
        QCOMPARE(marks(1), QStringList({"Копия серый", "Другой серый", "Безоригинала серый", "Следующий серый", "Зачисленный",
                                        "Зачисленная серый"}));

        // Exam mode: a row whose points fail a test takes no place; the tests are the order's.
        const qint64 examOrder = addOrder("3", m_spec, m_prof);
        const qint64 failing = addApplicant("Несдавший"), passing = addApplicant("Сдавший"), last = addApplicant("Последний");
        addPoints(addListRow(examOrder, failing, 1, 200), 1, 30, 1);
        addPoints(addListRow(examOrder, passing, 1, 150), 1, 50, 1);
        addPoints(addListRow(examOrder, last, 1, 100), 1, 40, 1);
        for (qint64 a : {failing, passing, last}) {
            addOriginal(a);
            addApplication(a, m_spec, m_prof);
        }
        EntranceTest math;
        math.idPredm = 1;
        math.minScore = 40;
        // Math has a minimum of 40 and kind 1 has one place; Несдавший's 30 fails the test,
        // Сдавший takes the place, and Последний is grey as well.
        const GridData g = OrderGrid(ReadOrderList(examOrder), examOrder, false, {{1, 1}}, true, {math});
        QCOMPARE(column(g, "Фамилия"), QStringList({"Несдавший", "Сдавший", "Последний"}));
        QCOMPARE(QList<bool>({g.marked(0), g.marked(1), g.marked(2)}), QList<bool>({true, false, true}));
    }

    // Deleting a row keeps the enrolment mark of an applicant whom another order enrols.
    void deletionKeepsOtherEnrolment()
    {
        const qint64 order = addOrder("1", m_spec, m_prof);
        const qint64 other = addOrder("2", m_spec, 0);
        const qint64 only = addApplicant("Один"), twice = addApplicant("Дважды");
        const qint64 r1 = addListRow(order, only, 1, 100, 1, true);
        const qint64 r2 = addListRow(order, twice, 1, 100, 1, true);
        addListRow(other, twice, 1, 100, 1, true);
        addPoints(r1, 1, 50, 1);
        TestSql::run("UPDATE Abit SET Zach=1");
        // Only r1 and r2 exist, so 2 rows are deleted; id 999 is skipped.
        QCOMPARE(DeleteDocRows(KindPrZach, {r1, r2, 999}), 2);
        // Один loses Zach, while Дважды keeps it because the other order still enrols him.
        QVERIFY(!zach(only));
        QVERIFY(zach(twice));
        // r1's points go with it; the one SpZach row left is the other order's.
        QCOMPARE(TestSql::count("SELECT * FROM SPZACHBALLS"), qint64(0));
        QCOMPARE(TestSql::count("SELECT * FROM SpZach"), qint64(1));
    }

    void clearList()
    {
        const qint64 order = addOrder("1", m_spec, m_prof);
        const qint64 other = addOrder("2", m_spec, 0);
        const qint64 only = addApplicant("Один"), twice = addApplicant("Дважды");
        addPoints(addListRow(order, only, 1, 100, 1, true), 1, 50, 1);
        addListRow(order, twice, 1, 100, 1, true);
        addListRow(other, twice, 1, 100, 1, true);
        TestSql::run("UPDATE Abit SET Zach=1");
        // Clears the whole list of one order with the same rules for Zach and points; the other
        // order keeps its list.
        QVERIFY(DeleteAllDocRows(KindPrZach, order));
        QVERIFY(!zach(only));
        QVERIFY(zach(twice));
        QVERIFY(!OrderHasList(order));
        QVERIFY(OrderHasList(other));
        QCOMPARE(TestSql::count("SELECT * FROM SPZACHBALLS"), qint64(0));
    }

    // A failed write stores nothing and says why.
    void writeFailure()
    {
        // The trigger aborts every insert into Vedom with this message, which WriteHeader is
        // expected to pass on in error.
        TestSql::run("CREATE TRIGGER refuse BEFORE INSERT ON Vedom BEGIN SELECT RAISE(ABORT, 'заблокировано'); END");
        DbError error;
        QCOMPARE(WriteHeader(KindVedom, 0, {"1"}, QVariant(), &error), qint64(0));
        QVERIFY(error.description.contains("заблокировано"));
        QCOMPARE(TestSql::count("SELECT * FROM Vedom"), qint64(0));
        error = {};
        // Id 777 has no row: WriteHeader returns 0 and sets the error.
        QCOMPARE(WriteHeader(KindVedom, 777, {"1"}, QVariant(), &error), qint64(0)); // a row that is gone
        QVERIFY(error.isSet());
    }

    void sheetGrid()
    {
        const qint64 sheet = addSheet("1", 4, 1);
        TestSql::run("UPDATE Abit SET nExlist='x'");
        // Results of 1, 0 and null, in that order.
        addResult(sheet, addApplicant("Яшин"), 1);
        addResult(sheet, addApplicant("Акулов"), 0);
        addResult(sheet, addApplicant("Быков"), QVariant());
        // lastId gives Быков's Exam row; his note has a line break.
        TestSql::run("UPDATE Exam SET Prim=? WHERE ID=?", {"две\r\nстроки", lastId("Exam")});
        QCOMPARE(column(ExamSheetGrid(sheet, 1), "Фамилия"), QStringList({"Акулов", "Быков", "Яшин"}));
        // Mode 1 shows 1 as «Зачет» and both 0 and null as «Незачет»; mode 0 shows the raw value,
        // with a blank for null.
        QCOMPARE(column(ExamSheetGrid(sheet, 1), "Балл для зачисления"), QStringList({"Незачет", "Незачет", "Зачет"}));
        QCOMPARE(column(ExamSheetGrid(sheet, 0), "Балл для зачисления"), QStringList({"0", " ", "1"}));
        // The CR LF in the note is shown as a single space.
        QCOMPARE(column(ExamSheetGrid(sheet, 0), "Примечание"), QStringList({" ", "две строки", " "}));
        QCOMPARE(ExamSheetGrid(0, 0).rows(), 0);
    }

    void copySheetLists()
    {
        const qint64 from = addSheet("1", 1), to = addSheet("2", 1);
        addResult(from, addApplicant("Иванов"), 70);
        TestSql::run("INSERT INTO Prepod (Fam, Name, Otch) VALUES ('Петров', 'Пётр', 'Петрович')");
        // The same examiner is linked to the source sheet twice, yet the copy lists him once.
        TestSql::run("INSERT INTO PrV (idVedom, idPrepod) VALUES (?, ?), (?, ?)", {from, lastId("Prepod"), from, lastId("Prepod")});
        TestSql::run("INSERT INTO PRNAPR (idVedom, idSpec) VALUES (?, ?)", {from, m_spec});
        QVERIFY(CopySheetResults(from, to));
        QVERIFY(CopySheetExaminers(from, to));
        QVERIFY(CopySheetDirections(from, to));
        // The copied result row carries no score (zpoint is NULL) rather than the 70.
        QCOMPARE(TestSql::count("SELECT * FROM Exam WHERE idVedom=? AND zpoint IS NULL AND Bilet=7", {to}), qint64(1));
        QCOMPARE(SheetExaminers(to).size(), 1);
        QCOMPARE(SheetExaminers(to).first().second, QString("Петров Пётр Петрович"));
        QCOMPARE(SheetDirections(to).size(), 1);
    }

    // The year's placement behind the grey rows is kept while nothing it reads changes: a
    // write elsewhere leaves it, a write to what it reads has it worked out anew, from what it
    // reads brought up to date where the write names applicants, list rows or points, read
    // whole again where it does not; and the marks are always those of a placement read afresh.
    void placementKeptWhileItsInputsStay_data()
    {
        // Each write is split on ';', and the placeholders are filled in before it runs.
        QTest::addColumn<QString>("write"); // %1: a listed applicant, %2: one in no list, %3: his list row
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("readWhole");
        QTest::newRow("a phone") << "UPDATE Abit SET Tel='+7 900 000' WHERE ID=%1" << true << false;
        QTest::newRow("a card saved whole") << "UPDATE Abit SET Tel='1', Zach=Zach, SrBall=SrBall, dReg=dReg, idPriv=idPriv"
                                               " WHERE ID=%1" << true << false;
        QTest::newRow("an applicant added") << "INSERT INTO Abit (RegN, Fam, Zach) VALUES ('77777', 'Новый', 0)"
                                            << true << false;
        QTest::newRow("a document of an applicant in no list")
            << "INSERT INTO SdDoc (idAb, idDoc, Copy) VALUES (%2, 2, 0)" << true << false;
        QTest::newRow("a priority of an applicant in no list") << "UPDATE PriorSpec SET Sort=2 WHERE idAb=%2"
                                                               << true << false;
        QTest::newRow("a direction's code") << "UPDATE Spec SET Code='09.03.03'" << true << false;
        QTest::newRow("a mark") << "UPDATE SPZACHBALLS SET zp=zp+1 WHERE IdSpZach=%3" << false << false;
        QTest::newRow("a mark removed") << "DELETE FROM SPZACHBALLS WHERE IdSpZach=%3" << false << false;
        QTest::newRow("an enrolment mark") << "UPDATE Abit SET Zach=1 WHERE ID=%1" << false << false;
        QTest::newRow("a priority of a listed applicant") << "UPDATE PriorSpec SET Sort=2 WHERE idAb=%1"
                                                          << false << false;
        QTest::newRow("an original taken back") << "UPDATE SdDoc SET Copy=1 WHERE idAb=%1" << false << false;
        QTest::newRow("a document of a listed applicant")
            << "INSERT INTO SdDoc (idAb, idDoc, Copy) VALUES (%1, 4, 0)" << false << false;
        // Plan, kind and discipline rows are tied to no applicant, list row or points, so the year
        // is read whole again; rows that name those are brought up to date instead.
        QTest::newRow("the plan") << "UPDATE Colm SET cmest=1" << false << true;
        QTest::newRow("a list row removed") << "DELETE FROM SpZach WHERE ID=%3" << false << false;
        QTest::newRow("an applicant in no list listed")
            << "INSERT INTO SpZach (idAb, idPrz, idBudget, Itogo, sort) SELECT %2, idPrz, idBudget, 300, 9 FROM SpZach WHERE ID=%3;"
               "INSERT INTO SPZACHBALLS (IDPredm, IdSpZach, zp, sort) VALUES (1, last_insert_rowid(), 90, 1)"
            << false << false;
        QTest::newRow("a list row moved to another kind") << "UPDATE SpZach SET idBudget=2 WHERE ID=%3" << false << false;
        QTest::newRow("a kind renamed") << "UPDATE Budget SET Naim='Бюджет (очно)' WHERE ID=1" << false << true;
        QTest::newRow("a discipline's minimum") << "UPDATE Predm SET min=70 WHERE ID=1" << false << true;
    }
    void placementKeptWhileItsInputsStay()
    {
        QFETCH(QString, write);
        QFETCH(bool, kept);
        QFETCH(bool, readWhole);
        // Two places in kind 1 for three listed applicants.
        addPlan(m_spec, m_prof, 1, 2);
        const qint64 order = addOrder("1", m_spec, m_prof);
        qint64 listed = 0, row = 0;
        for (const char *fam : {"Первый", "Второй", "Третий"}) {
            const qint64 a = addApplicant(fam);
            addApplication(a, m_spec, m_prof);
            addOriginal(a);
            const qint64 r = addListRow(order, a, 1, 100);
            addPoints(r, 1, 60, 1);
            // Keeps the first applicant and his list row for the %1 and %3 placeholders.
            if (!listed) {
                listed = a;
                row = r;
            }
        }
        // Has an application and an original but no list row, so writes about him leave the
        // placement as it is.
        const qint64 unlisted = addApplicant("Вне списка");
        addApplication(unlisted, m_spec, m_prof);
        addOriginal(unlisted);
        EntranceTest math;
        math.idPredm = 1;
        math.minScore = 40;
        const QList<KindPlan> plans{{1, 2}};

        // The year's reads counted by their first statement.
        int yearReads = 0;
        // Counts each statement that begins the year's read; the counter is passed to the callback
        // as its context.
        sqlite3_trace_v2(
            SqliteHandle(Db()), SQLITE_TRACE_STMT,
            [](unsigned, void *count, void *, void *sql) {
                if (QByteArray(static_cast<const char *>(sql)).contains("SELECT ID, idSpec, idStep, idFO, IFNULL(idProf,0), dZach FROM PrZach"))
                    ++*static_cast<int *>(count);
                return 0;
            },
            &yearReads);
        const OrderList before = ReadOrderList(order);
        OrderOverPlan(before, false, plans, {math});
        // A second call on the same list is answered from the kept placement, so the count stays
        // at 1.
        OrderOverPlan(before, false, plans, {math});
        QCOMPARE(yearReads, 1);


        for (const QString &statement : write.split(QLatin1Char(';')))
            QVERIFY(TestSql::run(QString(statement)
                                     .replace("%1", QString::number(listed))
                                     .replace("%2", QString::number(unlisted))
                                     .replace("%3", QString::number(row))));
        const OrderList l = ReadOrderList(order);
        // Reports whether a placement is kept for this list without working one out.
        QCOMPARE(KeptOrderOverPlan(l, false, plans, {math}).has_value(), kept);
        const std::vector<bool> marks = OrderOverPlan(l, false, plans, {math});
        // Only the writes that are read whole run the year query again; the others bring the kept
        // placement up to date without it.
        QCOMPARE(yearReads, readWhole ? 2 : 1);
        // Whatever the write, once OrderOverPlan has worked it out again the placement is kept.
        QCOMPARE(KeptOrderOverPlan(l, false, plans, {math}).has_value(), true);
        // Turns tracing off so the fresh read below is not counted.
        sqlite3_trace_v2(SqliteHandle(Db()), 0, nullptr, nullptr);

        // Drops what is kept so ReadOrderPlacement works the placement out from the database.
        ForgetKeptYears();
        const std::map<qint64, qint64> places{{1, 2}};
        const std::vector<EntranceTest> tests{math};
        const YearPlacement fresh = ReadOrderPlacement(Db(), order, ZachMode::Exams, {order, &places, &tests});
        std::vector<bool> expected;
        // A row is expected grey only if the fresh placement has it and NotTaken holds for its
        // place.
        for (const OrderRow &r : l.rows)
            expected.push_back(fresh.rows.count(r.id) && NotTaken(fresh.rows.at(r.id).placed));
        QCOMPARE(marks, expected);
    }

    // A placement worked out inside a transaction sees its writes; once the transaction is
    // undone, the next one is worked out from the file as it is, not from the undone writes:
    // whether what it reads was kept from before, or first read inside the transaction of a
    // command that had it watched.
    void placementAfterAnUndoneWrite_data()
    {
        QTest::addColumn<bool>("readBefore");
        QTest::newRow("kept from before") << true;
        QTest::newRow("watched from before") << false;
    }
    void placementAfterAnUndoneWrite()
    {
        QFETCH(bool, readBefore);
        // One place in kind 1 for two rows with totals 200 and 100.
        addPlan(m_spec, m_prof, 1, 1);
        const qint64 order = addOrder("1", m_spec, m_prof);
        std::vector<qint64> rows;
        for (const char *fam : {"Первый", "Второй"}) {
            const qint64 a = addApplicant(fam);
            addApplication(a, m_spec, m_prof);
            addOriginal(a);
            rows.push_back(addListRow(order, a, 1, rows.empty() ? 200 : 100));
            addPoints(rows.back(), 1, 60, 1);
        }
        // Each row's place as an int, or -1 when the placement has no entry for the row.
        auto placed = [&] {
            const YearPlacement p = ReadOrderPlacement(Db(), order, ZachMode::Exams);
            std::vector<int> out;
            for (qint64 r : rows)
                out.push_back(p.rows.count(r) ? int(p.rows.at(r).placed) : -1);
            return out;
        };
        ForgetKeptYears();
        const std::vector<int> before = placed();
        // When nothing is read beforehand, the year is watched with nothing kept, so its first
        // read happens inside the transaction.
        if (!readBefore) {
            ForgetKeptYears();
            WatchYearPlacement(Db(), 2026, ZachMode::Exams);
        }
        {
            // The transaction is undone when the scope ends, as the test's own note says.
            DbTransaction tx;
            QVERIFY(TestSql::run(QStringLiteral("DELETE FROM SpZach WHERE ID=?"), {rows[0]}));
            // Inside the transaction the deleted first row changes the placement.
            QVERIFY(placed() != before);
        } // undone
        // After the undo the placement is the one from before, both from what is kept and, after
        // ForgetKeptYears, from a fresh read.
        QCOMPARE(placed(), before);
        ForgetKeptYears();
        QCOMPARE(placed(), before);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestOrderList)
#include "tst_orderlist.moc"
