#include "campaignfixture.h"
#include "common/scriptedmessages.h"
#include "documents/orderlist.h"
#include "enrolment/sqlwork.h"
#include "enrolment/stalelists.h"
#include "enrolment/standing.h"
#include "enrolment/yearplacement.h"
#include "enrolment/zachlist.h"
#include "db/dbaccess.h"
#include "platform/status.h"
#include "base/globals.h"

#include <QDate>
#include <QDir>
#include <QSet>
#include <QFile>
#include <QTest>

#include <sqlite3.h>
#include <cstdio>

using namespace Campaign;

namespace {

const QString EmptyList = QStringLiteral("Отсутствует список абитуриентов на зачисление! Проверка невозможна.");
const QString EmptyListEnrol = QStringLiteral("Отсутствует список абитуриентов на зачисление! Зачисление невозможно.");
const QString NoTestsFill = QStringLiteral(
    "Справочник \"Вступительные испытания\" на данное направление подготовки не заполнен. Формирование списка невозможно.");
const QString EnrolQuestion = QStringLiteral("Выполнить зачисление списка абитуриентов, рекомендованных к зачислению?");

const QString Line1Pass = QStringLiteral("Все абитуриенты из списка рекомендуемых еще не были зачислены в других списках на зачисление.");
const QString Line1Fail = QStringLiteral("Один или несколько абитуриентов уже зачислены в других списках на зачисление.");
const QString Line2Pass = QStringLiteral("Все абитуриенты из списка рекомендуемых добавлены согласно списку приоритетных специальностей.");
const QString Line2Fail = QStringLiteral("У одного или нескольких абитуриентов выбранное направление подготовки не соответствует списку приоритетных специальностей.");
const QString Line3Pass = QStringLiteral("Все абитуриенты из списка рекомендуемых сдали оригинал документа об образовании.");
const QString Line3Fail = QStringLiteral("У одного или нескольких абитуриентов из списка рекомендуемых не сдан оригинал документа об образовании.");
const QString Line4Pass = QStringLiteral("Все абитуриенты из списка рекомендуемых успешно прошли вступительные испытания.");
const QString Line4Fail = QStringLiteral("Один или несколько абитуриентов из списка рекомендуемых не прошли вступительные испытания.");
const QString Line5Pass = QStringLiteral("Число зачисленных абитуриентов в списке не превышает контрольные цифры.");

QString listOf(qint64 order = 1)
{
    return rows(QStringLiteral("SELECT idAb, IFNULL(idBudget,'-') FROM SpZach WHERE idPrz=? ORDER BY ID"), {order});
}

// The order's rows as "applicant:sort:total" and their points as "applicant/discipline:zp".
QString examList()
{
    return rows(QStringLiteral("SELECT idAb, sort, Itogo FROM SpZach WHERE idPrz=1 ORDER BY ID"));
}
QString pointsOf(qint64 idAb)
{
    return rows(QStringLiteral("SELECT b.IDPredm, b.zp FROM SPZACHBALLS b JOIN SpZach z ON z.ID=b.IdSpZach "
                               "WHERE z.idAb=? ORDER BY b.ID"),
                {idAb});
}

const QString StaleAsked = QStringLiteral("Списки рекомендуемых к зачислению устарели");

// Most lists here are typed by hand to show one rule of the check, not as a build would
// write them: the question about lists out of date is answered «Отмена» for them, and only
// counted, unless a test turns this off to see it.
class KeepTypedLists final : public MessageSink
{
public:
    KeepTypedLists()
        : m_next(CurrentMessageSink())
    {
        SetMessageSink(this);
    }
    ~KeepTypedLists() override { SetMessageSink(m_next); }
    MsgAnswer show(MsgIcon icon, const QString &text, MsgButtons buttons, MsgAnswer defaultButton) override
    {
        if (on && text.startsWith(StaleAsked)) {
            ++asked;
            return MsgAnswer::Cancel;
        }
        return m_next->show(icon, text, buttons, defaultButton);
    }
    bool on = true;
    int asked = 0;

private:
    MessageSink *m_next;
};

} // namespace

class TestZachList : public QObject
{
    Q_OBJECT

    std::optional<TestDb> m_db;
    std::optional<ScriptedMessages> m_msgs;
    std::optional<KeepTypedLists> m_typed;

    ScriptedMessages &msgs() { return *m_msgs; }

    // An applicant who passes every check of an order with an application of kind budget.
    static void ready(qint64 id, double srBall = 4.0, qint64 budget = 1, qint64 priv = 12, const char *reg = "2026-07-01")
    {
        QVERIFY(abit(id, srBall, priv, reg));
        QVERIFY(app(id, budget));
        QVERIFY(doc(id));
    }

private slots:
    void init()
    {
        QVERIFY(m_db.emplace().ok());
        m_msgs.emplace();
        m_typed.emplace();
        QVERIFY(order());
        Hand() = HandOver{};
    }
    void cleanup()
    {
        m_typed.reset();
        m_msgs.reset();
        m_db.reset();
    }

    // ---- where applicants stand --------------------------------------------------------

    // Enrolments and marks of the applicants asked for alone, however many are asked for
    // (many are read with everyone's, the others left out).
    void standingOfThoseAsked_data()
    {
        QTest::addColumn<int>("absent"); // IDs asked for that no applicant has
        QTest::newRow("a few asked for") << 0;
        QTest::newRow("many asked for") << 2500;
    }
    void standingOfThoseAsked()
    {
        QFETCH(int, absent);
        ready(1);
        ready(2);
        ready(3);
        ready(4);
        QVERIFY(order(2, 5));
        row(1, 1, 2, {}, {}, true); // 1 enrolled by order 2 and marked; 2 likewise, not asked for
        row(2, 1, 2, {}, {}, true);
        QVERIFY(run("UPDATE Abit SET Zach=1 WHERE ID IN (1, 2, 3, 4)")); // 3 and 4 marked, no row
        std::vector<qint64> asked{1, 3};
        for (int i = 0; i < absent; ++i)
            asked.push_back(100000 + i);
        Work w(Db());
        Standing s;
        QVERIFY(ReadStanding(w, IdArray(asked), ReadKindOrder(Db()), &s));
        QVERIFY(w.ok());
        QCOMPARE(s.enrolments.size(), size_t(1));
        QCOMPARE(s.enrolments.at(1).size(), size_t(1));
        QCOMPARE(s.enrolments.at(1).front().order, qint64(2));
        QCOMPARE(s.marked, (std::unordered_set<qint64>{1, 3}));
        QVERIFY(s.enrolledAtOrAbove(3, 0));
        QVERIFY(!s.enrolledAtOrAbove(2, 0));
    }

    // ---- building ---------------------------------------------------------------------

    void fillAverage()
    {
        for (qint64 id : {1, 2, 3})
            ready(id);
        ready(4);
        QVERIFY(run("UPDATE Abit SET Zach=1 WHERE ID=4"));
        QVERIFY(app(2, 2));                        // a second kind of financing: a second row
        QVERIFY(abit(5) && app(5, 1, 2));          // another direction
        QVERIFY(abit(6, 4, 12, "2025-07-01") && app(6)); // registered in another year
        const FillResult r = ZachListFill(Db(), 1, ZachMode::AverageScore);
        QCOMPARE(r.outcome, FillResult::Built);
        QCOMPARE(r.rows, 4);
        QCOMPARE(listOf(), QStringLiteral("1:1 2:1 3:1 2:2"));
        QCOMPARE(rows("SELECT COUNT(*) FROM SpZach WHERE sort<>ID OR Itogo IS NOT NULL OR Abzach<>0"), QStringLiteral("0"));
        // The one enrolled already is counted among those left out, with why.
        QCOMPARE(msgs().texts(), QStringList({"Список абитуриентов, рекомендованных к зачислению, сформирован: строк в списке — 4.\n"
                                              "Не включены в список 1 человек(a):\nуже зачислен(а) по заявлению того же или более "
                                              "высокого приоритета — 1 человек(a) (Фамилия4 И.)."}));
        QCOMPARE(CurrentStatusText(), QStringLiteral("Готово."));
        QCOMPARE(Hand().ParentId, qint64(1));
    }

    void fillRefusals_data()
    {
        QTest::addColumn<bool>("averageScore");
        QTest::addColumn<bool>("withTests");
        QTest::addColumn<bool>("everyoneEnrolled");
        QTest::addColumn<QString>("warning");
        QTest::newRow("average, no applications") << true << true << false
            << "На данное направление подготовки ни одно заявление ни подано. Формирование списка невозможно.";
        QTest::newRow("exams, no tests though applications exist") << false << false << false << NoTestsFill;
        QTest::newRow("exams, no applications") << false << true << false
            << "На данное направление подготовки ни одно заявление не подано. Формирование списка невозможно.";
    }
    // A refused build says why and leaves the old list, its points and its marks alone.
    void fillRefusals()
    {
        QFETCH(bool, averageScore);
        QFETCH(bool, withTests);
        QFETCH(bool, everyoneEnrolled);
        QFETCH(QString, warning);
        if (withTests)
            QVERIFY(test(1, 1));
        QVERIFY(abit(9, 4, 12, "2026-07-01", true));
        const qint64 old = row(9, 1, 1, 5, 70, true, {"1:70"});
        if (everyoneEnrolled) {
            ready(1);
            QVERIFY(run("UPDATE Abit SET Zach=1 WHERE ID=1"));
        } else if (!withTests) {
            ready(1);
        }
        const FillResult r = ZachListFill(Db(), 1, averageScore ? ZachMode::AverageScore : ZachMode::Exams);
        QCOMPARE(r.outcome, FillResult::Refused);
        QCOMPARE(msgs().texts(), QStringList{warning});
        QCOMPARE(msgs().shown().first().icon, MsgIcon::Warning);
        QCOMPARE(rows("SELECT ID FROM SpZach"), QString::number(old));
        QCOMPARE(rows("SELECT COUNT(*) FROM SPZACHBALLS"), QStringLiteral("1"));
        QVERIFY(enrolledApplicants().contains(QStringLiteral("9")));
    }

    // Rebuilding keeps the enrolled rows as they are and builds the rest: nobody loses his
    // enrolment, and an applicant enrolled here is not listed twice.
    void rebuildKeepsTheEnrolled()
    {
        ready(1);
        ready(2);
        ready(3);
        QVERIFY(order(2, 5));
        row(1, 1, 1, 1, {}, true);
        row(2, 1, 1, 2, {}, true);
        row(2, 1, 2, 1, {}, true);
        row(3, 1, 1, 3);
        QVERIFY(run("UPDATE Abit SET Zach=1 WHERE ID IN (1, 2)"));
        const FillResult r = ZachListFill(Db(), 1, ZachMode::AverageScore);
        QCOMPARE(r.outcome, FillResult::Built);
        QCOMPARE(r.rows, 1);
        QCOMPARE(listOf(), QStringLiteral("1:1 2:1 3:1"));
        QCOMPARE(marked(), QStringLiteral("1 2"));
        QCOMPARE(enrolledApplicants(), QStringLiteral("1 2"));
        QCOMPARE(listOf(2), QStringLiteral("2:1"));
    }

    // Clearing a list that enrolled someone names him, and «Отмена», the default, keeps it all.
    void clearNamesTheEnrolled()
    {
        ready(1);
        ready(2);
        row(1, 1, 1, 1, {}, true);
        row(2);
        QVERIFY(run("UPDATE Abit SET Zach=1 WHERE ID=1"));
        QVERIFY(!ZachListClear(Db(), 1));
        QCOMPARE(msgs().texts(), QStringList({"Список рекомендуемых к зачислению будет удален. Зачислен(а) по этому приказу и "
                                              "потеряет зачисление: Фамилия1 И. Удалить список?"}));
        QCOMPARE(msgs().shown().first().defaultButton, MsgAnswer::Cancel);
        QCOMPARE(listOf(), QStringLiteral("1:1 2:1"));
        msgs().answer(MsgAnswer::Ok);
        QVERIFY(ZachListClear(Db(), 1));
        QCOMPARE(listOf(), QString());
        QCOMPARE(enrolledApplicants(), QString());
    }

    void fillExamEveryoneEnrolled()
    {
        QVERIFY(test(1, 1));
        ready(1);
        QVERIFY(run("UPDATE Abit SET Zach=1"));
        const FillResult r = ZachListFill(Db(), 1, ZachMode::Exams);
        QCOMPARE(r.outcome, FillResult::Built);
        QCOMPARE(r.rows, 0);
        QCOMPARE(msgs().count(), 1);
        QVERIFY2(msgs().last().endsWith(QStringLiteral("уже зачислен(а) по заявлению того же или более высокого приоритета — "
                                                       "1 человек(a) (Фамилия1 И.).")),
                 qPrintable(msgs().last()));
        QCOMPARE(CurrentStatusText(), QStringLiteral("Готово."));
    }

    // One graded test of minimum 50 (discipline 3): the exam (counting or not), the
    // certificate, what passes and the points kept.
    void fillExamPoints_data()
    {
        QTest::addColumn<QVariant>("examPoints");
        QTest::addColumn<bool>("examCounts");
        QTest::addColumn<QVariant>("certPoints");
        QTest::addColumn<QString>("expected"); // "zp" of the row, "" for no row
        QTest::newRow("exam 48 and certificate 55") << QVariant(48) << true << QVariant(55) << "55";
        QTest::newRow("exam 60 and certificate 55") << QVariant(60) << true << QVariant(55) << "60";
        QTest::newRow("exam 70 not counting, certificate 40") << QVariant(70) << false << QVariant(40) << "";
        QTest::newRow("exam 50 only") << QVariant(50) << true << QVariant() << "50";
        QTest::newRow("certificate 49 only") << QVariant() << true << QVariant(49) << "";
        QTest::newRow("fractional 50.6 rounds in zp") << QVariant(50.6) << true << QVariant() << "51";
        QTest::newRow("no result at all") << QVariant() << true << QVariant() << "";
    }
    void fillExamPoints()
    {
        QFETCH(QVariant, examPoints);
        QFETCH(bool, examCounts);
        QFETCH(QVariant, certPoints);
        QFETCH(QString, expected);
        QVERIFY(test(3, 1, 50));
        ready(1);
        if (examPoints.isValid())
            QVERIFY(exam(1, 3, examPoints, examCounts ? 2 : 1));
        if (certPoints.isValid())
            QVERIFY(cert(1, 3, certPoints));
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams).outcome, FillResult::Built);
        QCOMPARE(pointsOf(1), expected.isEmpty() ? QString() : QStringLiteral("3:") + expected);
        if (!expected.isEmpty())
            QCOMPARE(rows("SELECT Itogo FROM SpZach"), examPoints == QVariant(50.6) ? QStringLiteral("50.6") : expected);
    }

    // Pass/fail tests keep -1 or 0 and never add to the total; a ground without exams passes
    // every test, its missing results leave zp empty.
    void fillExamPassFailAndExemption()
    {
        QVERIFY(test(4, 1));        // pass/fail
        QVERIFY(test(1, 2));        // mathematics, 55
        ready(1);                   // passes both
        QVERIFY(exam(1, 4, 1));
        QVERIFY(cert(1, 1, 70));
        ready(2, 4, 1, 9);          // without exams: a failed pass/fail result and no mathematics
        QVERIFY(exam(2, 4, 0));
        ready(3);                   // fails the pass/fail test
        QVERIFY(exam(3, 4, 0));
        QVERIFY(cert(3, 1, 90));
        ready(4, 4, 1, 0);          // no benefit: no candidate
        QVERIFY(exam(4, 4, 1));
        QVERIFY(cert(4, 1, 90));
        ready(5, 4, 1, 1);          // ground 1 (sort 2) and benefit sort 2
        QVERIFY(exam(5, 4, 1));
        QVERIFY(exam(5, 1, 0));
        QVERIFY(cert(5, 1, 56));
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams).rows, 3);
        QCOMPARE(examList(), QStringLiteral("1:312:70 2:101:0 5:202:56"));
        QCOMPARE(pointsOf(1), QStringLiteral("4:-1 1:70"));
        QCOMPARE(pointsOf(2), QStringLiteral("4:0 1:-"));
        QCOMPARE(rows("SELECT COUNT(*) FROM SPZACHBALLS WHERE sort<>ID"), QStringLiteral("0"));
    }

    // The build names whom it leaves out and why: Математика (graded, minimum 55) and
    // Иностранный язык (pass/fail); entries "applicant:result:value", a value "-" unmarked.
    void fillSaysWhomItLeavesOut_data()
    {
        QTest::addColumn<QStringList>("results");
        QTest::addColumn<int>("listed");
        QTest::addColumn<QString>("report");
        const QString head = QStringLiteral("Список абитуриентов, рекомендованных к зачислению, сформирован: строк в списке — ");
        QTest::newRow("nobody left out") << QStringList{"1:cert:80", "1:pf:1"} << 1 << QString();
        QTest::newRow("a test nobody has a mark in yet")
            << QStringList{"1:exam:-", "1:pf:1", "2:exam:-", "2:pf:1"} << 0
            << head + "0.\nНе включены в список 2 человек(a):\n"
                      "нет результата вступительного испытания «Математика» — 2 человек(a) (Фамилия1 И., Фамилия2 И.).";
        QTest::newRow("below the minimum, not passed, no benefit")
            << QStringList{"1:cert:80", "1:pf:1", "2:cert:40", "2:pf:1", "3:cert:80", "3:pf:0", "4:nopriv", "4:cert:90", "4:pf:1"}
            << 1
            << head + "1.\nНе включены в список 3 человек(a):\n"
                      "ниже минимального балла (55) по «Математика» — 1 человек(a) (Фамилия2 И.);\n"
                      "не зачтено вступительное испытание «Иностранный язык» — 1 человек(a) (Фамилия3 И.);\n"
                      "в карточке не указана льгота — 1 человек(a) (Фамилия4 И.).";
        QStringList seven;
        for (int id = 1; id <= 7; ++id)
            seven << QStringLiteral("%1:pf:1").arg(id);
        QTest::newRow("the first five by name") << seven << 0
            << head + "0.\nНе включены в список 7 человек(a):\nнет результата вступительного испытания «Математика» — "
                      "7 человек(a) (Фамилия1 И., Фамилия2 И., Фамилия3 И., Фамилия4 И., Фамилия5 И. и еще 2).";
    }
    void fillSaysWhomItLeavesOut()
    {
        QFETCH(QStringList, results);
        QFETCH(int, listed);
        QFETCH(QString, report);
        QVERIFY(test(1, 1));
        QVERIFY(test(4, 2));
        QSet<qint64> made;
        for (const QString &entry : results) {
            const QStringList p = entry.split(QLatin1Char(':'));
            const qint64 id = p[0].toLongLong();
            if (!made.contains(id)) {
                made.insert(id);
                ready(id, 4, 1, results.contains(p[0] + QStringLiteral(":nopriv")) ? 0 : 12);
            }
            const QVariant value = p.value(2) == QLatin1String("-") ? QVariant() : QVariant(p.value(2).toInt());
            if (p[1] == QLatin1String("exam"))
                QVERIFY(exam(id, 1, value));
            else if (p[1] == QLatin1String("cert"))
                QVERIFY(cert(id, 1, value));
            else if (p[1] == QLatin1String("pf"))
                QVERIFY(exam(id, 4, value));
        }
        const FillResult r = ZachListFill(Db(), 1, ZachMode::Exams);
        QCOMPARE(r.outcome, FillResult::Built);
        QCOMPARE(r.rows, listed);
        QCOMPARE(r.leftOut, report);
        QCOMPARE(msgs().texts(), report.isEmpty() ? QStringList() : QStringList{report});
        if (!report.isEmpty())
            QCOMPARE(msgs().shown().first().icon, MsgIcon::Information);
        QCOMPARE(CurrentStatusText(), QStringLiteral("Готово."));
    }

    // Whoever the build leaves out because another order enrols him on the same or a better
    // priority is counted by that reason, in either mode; one the list takes by another of his
    // applications, or keeps enrolled by this order, is not.
    void fillCountsThoseEnrolledAbove_data()
    {
        QTest::addColumn<bool>("exams");
        QTest::newRow("exam mode") << true;
        QTest::newRow("average-score mode") << false;
    }
    void fillCountsThoseEnrolledAbove()
    {
        QFETCH(bool, exams);
        QVERIFY(test(1, 1));
        QVERIFY(order(2, 5));
        for (qint64 id = 1; id <= 5; ++id) {
            QVERIFY(abit(id, 4.0, 12, "2026-07-01", id != 4));
            QVERIFY(doc(id));
            QVERIFY(cert(id, 1, 80 + int(id)));
        }
        QVERIFY(app(1, 1, 5, 0, 1) && app(1, 1, 1, 0, 2)); // enrolled on his first choice elsewhere
        QVERIFY(app(2, 1, 1, 0, 1) && app(2, 1, 5, 0, 2)); // enrolled elsewhere on his second
        QVERIFY(app(3, 1, 1, 0, 1) && app(3, 1, 5, 0, 2) && app(3, 2, 1, 0, 3)); // listed by his first
        QVERIFY(app(4, 1, 1, 0, 1));
        QVERIFY(app(5, 1, 1, 0, 1)); // enrolled here
        for (qint64 id : {1, 2, 3})
            QVERIFY(row(id, 1, 2, 1, 90, true));
        QVERIFY(builtRow(5, {"1:85"}, 1, 1, 1, true));
        const FillResult r = ZachListFill(Db(), 1, exams ? ZachMode::Exams : ZachMode::AverageScore);
        QCOMPARE(r.outcome, FillResult::Built);
        QVERIFY2(r.leftOut.endsWith(QStringLiteral("\nНе включены в список 1 человек(a):\nуже зачислен(а) по заявлению того же "
                                                   "или более высокого приоритета — 1 человек(a) (Фамилия1 И.).")),
                 qPrintable(r.leftOut));
        QCOMPARE(rows("SELECT DISTINCT idAb FROM SpZach WHERE idPrz=1 ORDER BY idAb"), QStringLiteral("2 3 4 5"));
        QCOMPARE(msgs().texts(), QStringList{r.leftOut});
    }

    // The build's report counts the rows the list holds: those it wrote and the enrolled it kept.
    void fillCountsTheRowsTheListHolds()
    {
        QVERIFY(test(1, 1));
        for (qint64 id : {1, 2, 3, 4}) {
            ready(id);
            if (id != 4)
                QVERIFY(cert(id, 1, 90 - int(id)));
        }
        QVERIFY(run("UPDATE Abit SET Zach=1 WHERE ID IN (1, 2)"));
        QVERIFY(builtRow(1, {"1:89"}, 1, 1, 999, true));
        QVERIFY(builtRow(2, {"1:88"}, 1, 1, 999, true));
        const FillResult r = ZachListFill(Db(), 1, ZachMode::Exams);
        QCOMPARE(r.rows, 1);
        QVERIFY2(r.leftOut.startsWith(QStringLiteral("Список абитуриентов, рекомендованных к зачислению, сформирован: "
                                                      "строк в списке — 3.")),
                 qPrintable(r.leftOut));
    }

    // Lists out of date are named by order, with the profile and form of study where a
    // direction has several orders, and by the first few of their applicants.
    void staleListsNamed()
    {
        m_typed->on = false;
        QVERIFY(run("INSERT INTO Spec (ID, Naim) VALUES (1, 'Биология')"));
        QVERIFY(run("INSERT INTO PrZach (ID, prikaz, dZach, idFO, idStep, idSpec) VALUES (5, '5', '2026-08-01', 1, 1, 1)"));
        QVERIFY(test(1, 1));
        for (qint64 id : {1, 2, 3, 4, 5}) {
            ready(id);
            QVERIFY(cert(id, 1, 60 + int(id)));
            QVERIFY(run("INSERT INTO PriorSpec (Sort, idSpec, idAb, idBudget, idFO, idStep) VALUES (2, 1, ?, 1, 1, 1)", {id}));
        }
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams).outcome, FillResult::Built);
        QCOMPARE(ZachListFill(Db(), 5, ZachMode::Exams).outcome, FillResult::Built);
        QVERIFY(run("UPDATE Svid SET zpoint=zpoint+10"));
        const QString question = StaleQuestion(ReadStaleLists(Db(), 1, ZachMode::Exams));
        QVERIFY2(question.contains(QStringLiteral("приказ № 1 (Биология, очная форма обучения) — 5 человек(a) "
                                                  "(Фамилия1 И., Фамилия2 И., Фамилия3 И., …): изменились баллы или льготы")),
                 qPrintable(question));
        QVERIFY2(question.contains(QStringLiteral("приказ № 5 (Биология, заочная форма обучения) — 5 человек(a) (Фамилия1 И.")),
                 qPrintable(question));
    }

    void fillExamTwoApplications()
    {
        QVERIFY(test(1, 1));
        ready(1);
        QVERIFY(app(1, 2));
        QVERIFY(cert(1, 1, 80));
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams).rows, 2);
        QCOMPARE(listOf(), QStringLiteral("1:1 1:2"));
        QCOMPARE(rows("SELECT COUNT(*) FROM SPZACHBALLS"), QStringLiteral("2"));
    }

    // ---- checking ---------------------------------------------------------------------

    void checkEmptyList()
    {
        CheckResult r = ZachListCheck(Db(), 1, ZachMode::AverageScore, false);
        QCOMPARE(r.outcome, CheckResult::Stopped);
        QCOMPARE(msgs().texts(), QStringList{EmptyList});
        // Silent, as the enrolment runs it, it says so too rather than report every check passed.
        msgs().clear();
        r = ZachListCheck(Db(), 1, ZachMode::AverageScore, true);
        QCOMPARE(r.outcome, CheckResult::Stopped);
        QCOMPARE(msgs().texts(), QStringList{EmptyListEnrol});
    }

    // Checks 2 and 3 count applicants: two rows of one applicant are one person.
    void checkCountsApplicants()
    {
        ready(1);
        QVERIFY(app(1, 2));
        row(1, 1);
        row(1, 2);
        QVERIFY(abit(2) && app(2, 1) && doc(2, 2, true)); // a copy only
        row(2, 2);                                        // and no application of kind 2
        row(2, 2);
        msgs().answer(MsgAnswer::Cancel);
        msgs().answer(MsgAnswer::Cancel);
        const CheckResult r = ZachListCheck(Db(), 1, ZachMode::AverageScore, false);
        QCOMPARE(r.outcome, CheckResult::Reported);
        QCOMPARE(msgs().texts().mid(0, 2),
                 QStringList({"Выбранное направление подготовки с видом финансирования строки списка отсутствует в списке "
                              "приоритетных специальностей у 1 человек(a) (Фамилия2 И. — \"Оплата стоимости обучения\"). "
                              "Удалить эти строки из списка?",
                              "Оригинал документа об образовании не сдали 1 человек(a) (Фамилия2 И.). Удалить их из списка?"}));
        QCOMPARE(r.report, QStringList({Line1Pass, Line2Fail, Line3Fail, Line5Pass}).join('\n'));
        QCOMPARE(msgs().shown().last().icon, MsgIcon::Information);
        QCOMPARE(msgs().shown().last().text, r.report);
        QCOMPARE(rows("SELECT COUNT(*) FROM SpZach"), QStringLiteral("4"));
    }

    // Confirmed removals take the rows and their points; the mark goes unless another order
    // enrolled the applicant. Check 1 never clears it.
    void checkRemovals()
    {
        QVERIFY(order(2, 5));
        ready(1);
        QVERIFY(abit(2, 4, 12, "2026-07-01", true) && app(2));        // enrolled by order 2: check 1
        row(2, 1, 2, {}, {}, true);
        QVERIFY(abit(3, 4, 12, "2026-07-01", true) && app(3, 2));     // wrong kind: check 2
        QVERIFY(abit(4, 4, 12, "2026-07-01", true) && app(4));        // no original: check 3
        row(1, 1, 1, {}, {}, false, {"1:60"});
        row(2, 1, 1, {}, {}, false, {"1:60"});
        row(3, 1, 1, {}, {}, false, {"1:60"});
        row(4, 1, 1, {}, {}, false, {"1:60"});
        for (int i = 0; i < 3; ++i)
            msgs().answer(MsgAnswer::Ok);
        const CheckResult r = ZachListCheck(Db(), 1, ZachMode::AverageScore, false);
        QCOMPARE(r.outcome, CheckResult::Reported);
        QCOMPARE(msgs().texts().first(),
                 QStringLiteral("1 человек(a) (Фамилия2 И.) уже зачислен(ы) в других списках зачисленных. Удалить их из списка?"));
        // The report says whom each removal took off, not that everyone passed.
        QCOMPARE(r.report, QStringList({"Удалены из списка уже зачисленные в других списках на зачисление: 1 человек(a) (Фамилия2 И.).",
                                        "Удалены из списка строки без заявления на это направление подготовки с их видом "
                                        "финансирования: 1 человек(a) (Фамилия3 И. — \"Бюджет субъектов РФ\").",
                                        "Удалены из списка не сдавшие оригинал документа об образовании: 1 человек(a) (Фамилия4 И.).",
                                        Line5Pass})
                               .join('\n'));
        QCOMPARE(listOf(), QStringLiteral("1:1"));
        QCOMPARE(enrolledApplicants(), QStringLiteral("2"));
        QCOMPARE(rows("SELECT COUNT(*) FROM SPZACHBALLS"), QStringLiteral("1"));
    }

    // The questions count people, not rows, and name the first few of them; the report
    // comes over the list as the removals left it and says whom they took off.
    void checkNamesPeople()
    {
        QVERIFY(order(2, 5));
        for (qint64 id = 1; id <= 8; ++id) {
            ready(id);
            QVERIFY(app(id, 2));
            row(id, 1);
            if (id == 8)
                break;
            row(id, 2);
            row(id, 1, 2, {}, {}, true); // enrolled by order 2
            QVERIFY(run("UPDATE Abit SET Zach=1 WHERE ID=?", {id}));
        }
        msgs().answer(MsgAnswer::Ok);
        QStringList reloads; // the messages shown by each reload, and the list then
        const CheckResult r = ZachListCheck(Db(), 1, ZachMode::AverageScore, false, [&] {
            reloads << QString::number(msgs().count()) + QLatin1Char('/') + listOf();
        });
        const QString seven = QStringLiteral("7 человек(a) (Фамилия1 И., Фамилия2 И., Фамилия3 И., Фамилия4 И., Фамилия5 И. и еще 2)");
        QCOMPARE(msgs().texts().first(), seven + " уже зачислен(ы) в других списках зачисленных. Удалить их из списка?");
        QCOMPARE(reloads, QStringList{"1/8:1"});
        QCOMPARE(r.report.split('\n').first(), "Удалены из списка уже зачисленные в других списках на зачисление: " + seven + ".");
        QCOMPARE(msgs().last(), r.report);
    }

    void checkRemovingEverythingStops()
    {
        QVERIFY(abit(1) && app(1));
        row(1);
        msgs().answer(MsgAnswer::Ok);
        CheckResult r = ZachListCheck(Db(), 1, ZachMode::AverageScore, false);
        QCOMPARE(r.outcome, CheckResult::Stopped);
        QCOMPARE(msgs().texts().last(), EmptyList);
        QCOMPARE(listOf(), QString()); // the confirmed removal stays
        // Silent, it stops as well, and the removal stays.
        QVERIFY(abit(2) && app(2));
        row(2);
        msgs().clear();
        msgs().answer(MsgAnswer::Ok);
        r = ZachListCheck(Db(), 1, ZachMode::AverageScore, true);
        QCOMPARE(r.outcome, CheckResult::Stopped);
        QCOMPARE(msgs().count(), 2);
        QCOMPARE(msgs().texts().last(), EmptyListEnrol);
        QCOMPARE(listOf(), QString());
    }

    // An application moved to another kind of financing after the build: the list is out of
    // date for that reason, not for points.
    void checkKindChangedAfterTheBuild()
    {
        m_typed->on = false;
        ready(1);
        ready(2);
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::AverageScore).rows, 2);
        msgs().clear();
        QVERIFY(run("UPDATE PriorSpec SET idBudget=2 WHERE idAb=1"));
        msgs().answer(MsgAnswer::Cancel);
        msgs().answer(MsgAnswer::Cancel);
        ZachListCheck(Db(), 1, ZachMode::AverageScore, false);
        QVERIFY(msgs().count() > 0);
        QCOMPARE(msgs().texts().first().split('\n').value(1),
                 QStringLiteral("приказ № 1 — 1 человек(a) (Фамилия1 И.): изменился вид финансирования."));
    }

    // Results entered after the build: the check names the list out of date with how many
    // and why, and asks to build it anew before any removal question (whose answer a new
    // list would throw away); declined, the report names the rows whose points differ.
    void checkResultsChangedAfterTheBuild()
    {
        m_typed->on = false;
        QVERIFY(test(1, 1));
        ready(1);
        QVERIFY(cert(1, 1, 60));
        ready(2);
        QVERIFY(cert(2, 1, 70));
        QVERIFY(abit(3) && app(3) && cert(3, 1, 80)); // no original: a removal question
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams).rows, 3);
        QCOMPARE(rows("SELECT dSpis FROM PrZach WHERE ID=1"), QDate::currentDate().toString(Qt::ISODate));
        msgs().clear();
        QVERIFY(run("UPDATE Svid SET zpoint=75 WHERE idAb=1"));
        QVERIFY(exam(2, 1, 70.4)); // the same whole points, another total

        msgs().answer(MsgAnswer::Cancel);
        msgs().answer(MsgAnswer::Cancel);
        CheckResult r = ZachListCheck(Db(), 1, ZachMode::Exams, false);
        QCOMPARE(r.outcome, CheckResult::Reported);
        QCOMPARE(msgs().texts().mid(0, 2),
                 QStringList({"Списки рекомендуемых к зачислению устарели с их формирования, а распределение мест читает их:\n"
                              "приказ № 1 — 2 человек(a) (Фамилия1 И., Фамилия2 И.): изменились баллы или льготы.\n"
                              "Сформировать эти списки заново? Зачисленные в них останутся зачисленными.",
                              "Оригинал документа об образовании не сдали 1 человек(a) (Фамилия3 И.). Удалить их из списка?"}));
        QCOMPARE(msgs().shown().first().defaultButton, MsgAnswer::Ok);
        QCOMPARE(r.report.split('\n').value(3),
                 QStringLiteral("Результаты вступительных испытаний изменились после формирования списка у 2 человек(a) "
                                "(Фамилия1 И., Фамилия2 И.): в списке прежние баллы, пока он не сформирован заново."));

        // Built anew at once, before anything else is asked, and the check goes on.
        msgs().clear();
        msgs().answer(MsgAnswer::Ok);
        msgs().answer(MsgAnswer::Cancel);
        r = ZachListCheck(Db(), 1, ZachMode::Exams, false);
        QCOMPARE(r.outcome, CheckResult::Reported);
        QCOMPARE(msgs().count(), 3);
        QCOMPARE(examList(), QStringLiteral("1:312:75 2:312:70.4 3:312:80"));
    }

    // The check takes off those who brought no original; the enrolment right after it finds
    // the list as current as the build left it and asks about them no more. The original
    // brought later makes the list out of date: a build would take him now.
    void checkRemovalsLeaveTheListCurrent()
    {
        m_typed->on = false;
        QVERIFY(test(1, 1));
        QVERIFY(plan(1, 5));
        for (qint64 id : {1, 2}) {
            ready(id);
            QVERIFY(cert(id, 1, 60 + 10 * int(id)));
        }
        QVERIFY(abit(3) && app(3) && cert(3, 1, 80)); // no original
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams).rows, 3);
        msgs().clear();
        QCOMPARE(ZachListCheck(Db(), 1, ZachMode::Exams, false).outcome, CheckResult::Reported);
        QCOMPARE(msgs().texts().first(),
                 QStringLiteral("Оригинал документа об образовании не сдали 1 человек(a) (Фамилия3 И.). Удалить их из списка?"));
        QCOMPARE(listOf(), QStringLiteral("1:1 2:1"));

        msgs().clear();
        QCOMPARE(ZachListEnrol(Db(), 1, ZachMode::Exams).outcome, EnrolResult::Enrolled);
        QVERIFY2(!msgs().texts().join('\n').contains(StaleAsked), qPrintable(msgs().texts().join("\n---\n")));
        QVERIFY2(!msgs().texts().join('\n').contains(QStringLiteral("Оригинал документа об образовании не сдали")),
                 qPrintable(msgs().texts().join("\n---\n")));
        QCOMPARE(listOf(), QStringLiteral("1:1 2:1"));
        QCOMPARE(enrolledApplicants(), QStringLiteral("1 2"));

        QVERIFY(doc(3));
        msgs().clear();
        msgs().answer(MsgAnswer::Cancel);
        ZachListCheck(Db(), 1, ZachMode::Exams, false);
        QCOMPARE(msgs().texts().first(),
                 QStringLiteral("Списки рекомендуемых к зачислению устарели с их формирования, а распределение мест читает их:\n"
                                "приказ № 1 — 1 человек(a) (Фамилия3 И.): появились новые заявления, прошедшие испытания или сданные оригиналы.\n"
                                "Сформировать эти списки заново? Зачисленные в них останутся зачисленными."));
    }

    // The enrolment over an empty list, or over one its check's removals emptied, says the
    // list is empty instead of reporting every check passed and asking to enrol.
    void enrolEmptyList_data()
    {
        QTest::addColumn<bool>("emptiedByTheCheck");
        QTest::newRow("empty from the start") << false;
        QTest::newRow("emptied by a removal") << true;
    }
    void enrolEmptyList()
    {
        QFETCH(bool, emptiedByTheCheck);
        if (emptiedByTheCheck) {
            QVERIFY(abit(1) && app(1)); // no original
            row(1);
            msgs().answer(MsgAnswer::Ok);
        }
        const EnrolResult r = ZachListEnrol(Db(), 1, ZachMode::AverageScore);
        QCOMPARE(r.outcome, EnrolResult::Refused);
        QCOMPARE(msgs().last(), EmptyListEnrol);
        QCOMPARE(msgs().count(), emptiedByTheCheck ? 2 : 1);
        QCOMPARE(listOf(), QString()); // the removal the clerk confirmed stays
        QCOMPARE(CurrentStatusText(), QStringLiteral("Зачисление не выполнено."));
    }

    // Exam mode: exempt applicants never fail; pass/fail fails on 0 or empty; graded only
    // strictly below the minimum; a row without points for a test never fails it.
    void checkTests_data()
    {
        QTest::addColumn<qint64>("priv");
        QTest::addColumn<QStringList>("points");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("missing"); // a test without a points row: the list is to be built anew
        QTest::newRow("graded at the minimum") << qint64(12) << QStringList{"1:55", "4:-1"} << false << false;
        QTest::newRow("graded below") << qint64(12) << QStringList{"1:54", "4:-1"} << true << false;
        QTest::newRow("pass/fail 0") << qint64(12) << QStringList{"1:90", "4:0"} << true << false;
        QTest::newRow("pass/fail empty") << qint64(12) << QStringList{"1:90", "4:-"} << true << false;
        QTest::newRow("graded empty") << qint64(12) << QStringList{"1:-", "4:-1"} << true << false;
        QTest::newRow("exempt by the ground") << qint64(9) << QStringList{"1:-", "4:0"} << false << false;
        QTest::newRow("exempt without points rows") << qint64(9) << QStringList{} << false << false;
        QTest::newRow("no benefit is tested") << qint64(0) << QStringList{"1:10"} << true << false;
        QTest::newRow("no points rows") << qint64(12) << QStringList{} << false << true;
        QTest::newRow("no points row for one test") << qint64(12) << QStringList{"1:90"} << false << true;
    }
    void checkTests()
    {
        QFETCH(qint64, priv);
        QFETCH(QStringList, points);
        QFETCH(bool, fails);
        QFETCH(bool, missing);
        QVERIFY(test(1, 1));
        QVERIFY(test(4, 2));
        ready(1, 4, 1, priv);
        builtRow(1, points);
        ready(2);
        builtRow(2, {"1:90", "4:-1"});
        msgs().answer(MsgAnswer::Cancel);
        CheckResult r = ZachListCheck(Db(), 1, ZachMode::Exams, false);
        QCOMPARE(r.outcome, CheckResult::Reported);
        QCOMPARE(r.report.split('\n').value(3),
                 missing ? QStringLiteral("В списке нет результата вступительного испытания у 1 человек(a) (Фамилия1 И.): "
                                          "их не зачислить, пока список не сформирован заново.")
                 : fails ? Line4Fail
                         : Line4Pass);
        // A list without a test's results is out of date: the question about such lists
        // came first, and kept, the list is not asked about again.
        QCOMPARE(msgs().count(), fails ? 2 : 1);
        if (missing)
            QCOMPARE(m_typed->asked, 1);
        if (!fails)
            return;
        QCOMPARE(msgs().texts().first(), QStringLiteral("Не прошли вступительные испытания 1 человек(a) (Фамилия1 И.). Удалить их из списка?"));
        // Confirmed, the row goes with its points and the line says whom it took off.
        msgs().clear();
        msgs().answer(MsgAnswer::Ok);
        r = ZachListCheck(Db(), 1, ZachMode::Exams, false);
        QCOMPARE(r.report.split('\n').value(3),
                 QStringLiteral("Удалены из списка не прошедшие вступительные испытания: 1 человек(a) (Фамилия1 И.)."));
        QCOMPARE(listOf(), QStringLiteral("2:1"));
        QCOMPARE(rows("SELECT COUNT(*) FROM SPZACHBALLS"), QStringLiteral("2"));
    }

    void checkWithoutTests()
    {
        ready(1);
        row(1);
        CheckResult r = ZachListCheck(Db(), 1, ZachMode::Exams, false);
        QCOMPARE(r.outcome, CheckResult::Stopped);
        QCOMPARE(msgs().texts(), QStringList{"Справочник \"Вступительные испытания\" на данное направление подготовки не заполнен. Проверка списка невозможна."});
        msgs().clear();
        r = ZachListCheck(Db(), 1, ZachMode::Exams, true);
        QCOMPARE(r.outcome, CheckResult::Refused);
        QCOMPARE(msgs().texts(), QStringList{"Справочник \"Вступительные испытания\" на данное направление подготовки не заполнен. Зачисление невозможно."});
    }

    void checkPlan_data()
    {
        QTest::addColumn<int>("plan1");
        QTest::addColumn<int>("plan3");
        QTest::addColumn<QString>("line");
        QTest::newRow("equal to the plan") << 2 << 1 << Line5Pass;
        QTest::newRow("one kind over") << 1 << 1
            << "Число зачисленных абитуриентов в списке по виду финансирования \"Бюджет субъектов РФ\" превышает контрольные цифры.";
        QTest::newRow("two kinds, the last met first") << 1 << 0
            << "Число зачисленных абитуриентов в списке по видам финансирования \"Целевое направление\", \"Бюджет субъектов РФ\" превышает контрольные цифры.";
        QTest::newRow("a kind without plan figures") << 2 << -1
            << "Число зачисленных абитуриентов в списке по виду финансирования \"Целевое направление\" превышает контрольные цифры.";
    }
    void checkPlan()
    {
        QFETCH(int, plan1);
        QFETCH(int, plan3);
        QFETCH(QString, line);
        QVERIFY(plan(1, plan1));
        if (plan3 >= 0)
            QVERIFY(plan(3, plan3));
        for (qint64 id : {1, 2, 3, 4}) {
            ready(id, 4, id == 3 ? 3 : 1);
        }
        row(1, 1, 1, {}, {}, true);
        row(2, 1, 1, {}, {}, true);
        row(3, 3, 1, {}, {}, true);
        row(4, 1, 1, {}, {}, false); // not enrolled: never counts
        const CheckResult r = ZachListCheck(Db(), 1, ZachMode::AverageScore, true);
        QCOMPARE(r.report.split('\n').last(), line);
    }

    // ---- enrolling --------------------------------------------------------------------

    // The placement kept over an enrolment follows its marks as the file holds them: a row
    // elsewhere of an applicant it enrolled says so, as when the year is read anew.
    void placementFollowsTheMarks()
    {
        ready(1);
        ready(2);
        QVERIFY(plan(1, 5));
        QVERIFY(order(2, 5) && plan(1, 5, 5));
        row(1);
        row(2);
        const qint64 elsewhere = row(1, 1, 2); // no application there
        const auto why = [&] {
            const YearPlacement p = ReadOrderPlacement(Db(), 2, ZachMode::AverageScore);
            return p.ok && p.rows.count(elsewhere) ? p.rows.at(elsewhere).why : QStringLiteral("not read");
        };
        QCOMPARE(why(), QStringLiteral("нет заявления на этот вид финансирования"));
        QCOMPARE(ZachListEnrol(Db(), 1, ZachMode::AverageScore).outcome, EnrolResult::Enrolled);
        QCOMPARE(marked(), QStringLiteral("1 2"));
        QCOMPARE(why(), QStringLiteral("зачислен(а) в другом конкурсе"));
        ForgetKeptYears();
        QCOMPARE(why(), QStringLiteral("зачислен(а) в другом конкурсе"));
    }

    // Plan 2: a1 enrolled, a2 has only a copy, a3 enrolled, a4 beyond the plan. A second run
    // enrols nobody.
    void enrolWithinThePlan()
    {
        QVERIFY(plan(1, 2));
        ready(1, 5.0);
        QVERIFY(abit(2, 4.5) && app(2) && doc(2, 2, true));
        ready(3, 4.0);
        ready(4, 3.5);
        for (qint64 id : {1, 2, 3, 4})
            row(id);
        msgs().answer(MsgAnswer::Cancel); // keep a2 in the list
        msgs().answer(MsgAnswer::Yes);
        EnrolResult r = ZachListEnrol(Db(), 1, ZachMode::AverageScore);
        QCOMPARE(r.outcome, EnrolResult::Enrolled);
        QCOMPARE(marked(), QStringLiteral("1 3"));
        QCOMPARE(enrolledApplicants(), QStringLiteral("1 3"));
        // The question says how many of each kind it enrols, and whom.
        QCOMPARE(msgs().shown().at(1).text, QStringList({Line1Pass, Line2Pass, Line3Fail, Line5Pass,
                                                         QStringLiteral("Будут зачислены: \"Бюджет субъектов РФ\" — 2."),
                                                         QStringLiteral("Фамилия1 И. — Бюджет субъектов РФ"),
                                                         QStringLiteral("Фамилия3 И. — Бюджет субъектов РФ"),
                                                         EnrolQuestion}).join('\n'));
        QCOMPARE(msgs().shown().at(1).defaultButton, MsgAnswer::Yes);
        QCOMPARE(msgs().last(), QStringLiteral("Процесс зачисления данного списка абитуриентов закончен.\n"
                                               "Зачислено абитуриентов: 2.\nВсего зачислено абитуриентов: 2."));
        QCOMPARE(CurrentStatusText(), QStringLiteral("Готово."));
        // Nobody left to enrol: not asked, and said in the enrolment's own words.
        msgs().clear();
        msgs().answer(MsgAnswer::Cancel);
        r = ZachListEnrol(Db(), 1, ZachMode::AverageScore);
        QCOMPARE(r.outcome, EnrolResult::Enrolled);
        QCOMPARE(r.enrolled, 0);
        QCOMPARE(r.total, 2);
        QCOMPARE(msgs().pendingAnswers(), 0);
        QCOMPARE(msgs().shown().last().icon, MsgIcon::Information);
        QVERIFY(msgs().last().endsWith(QStringLiteral("\nПроцесс зачисления данного списка абитуриентов закончен.\n"
                                                      "Зачислено абитуриентов: 0.\nВсего зачислено абитуриентов: 2.")));
        QVERIFY(!msgs().texts().join('\n').contains(EnrolQuestion));
        QCOMPARE(listOf(), QStringLiteral("1:1 2:1 3:1 4:1"));
    }

    // A statement failing halfway (the list's marks written, the applicants' refused) takes
    // the whole command back and is reported as an enrolment not done, with the reason and
    // that nobody was enrolled; the status line says so too.
    void enrolFailingHalfway()
    {
        QVERIFY(plan(1, 2));
        ready(1);
        ready(2);
        row(1);
        row(2);
        QVERIFY(run(QStringLiteral("CREATE TRIGGER halfway BEFORE UPDATE OF Zach ON Abit WHEN NEW.Zach<>0 "
                                   "BEGIN SELECT RAISE(ABORT, 'сбой посреди зачисления'); END")));
        msgs().answer(MsgAnswer::Yes);
        const EnrolResult r = ZachListEnrol(Db(), 1, ZachMode::AverageScore);
        QCOMPARE(r.outcome, EnrolResult::Failed);
        QCOMPARE(marked(), QString());
        QCOMPARE(enrolledApplicants(), QString());
        QCOMPARE(msgs().last(), QStringLiteral("Зачисление не выполнено.\nПричина: 1811 сбой посреди зачисления.\nНикто из абитуриентов "
                                               "списка не зачислен, отметки о зачислении не изменились."));
        QCOMPARE(msgs().shown().last().icon, MsgIcon::Error);
        QCOMPARE(CurrentStatusText(), QStringLiteral("Зачисление не выполнено."));
        QVERIFY(run(QStringLiteral("BEGIN"))); // no transaction was left open
        QVERIFY(run(QStringLiteral("ROLLBACK")));
    }

    // A disk that fills as the marks are written: the reason names the working file.
    void enrolOnAFullDisk()
    {
        QVERIFY(plan(1, 2));
        ready(1);
        ready(2);
        row(1);
        row(2);
        QVERIFY(run(QStringLiteral("CREATE TABLE ballast(b)")));
        QVERIFY(run(QStringLiteral("CREATE TRIGGER filling BEFORE UPDATE OF Zach ON Abit WHEN NEW.Zach<>0 "
                                   "BEGIN INSERT INTO ballast VALUES (randomblob(400000)); END")));
        const QString pages = rows("PRAGMA page_count");
        QVERIFY(run(QStringLiteral("PRAGMA max_page_count=%1").arg(pages.toLongLong() + 20)));
        msgs().answer(MsgAnswer::Yes);
        const EnrolResult r = ZachListEnrol(Db(), 1, ZachMode::AverageScore);
        QVERIFY(run(QStringLiteral("PRAGMA max_page_count=1000000")));
        QCOMPARE(r.outcome, EnrolResult::Failed);
        QCOMPARE(enrolledApplicants(), QString());
        QVERIFY2(msgs().last().startsWith(QStringLiteral("Зачисление не выполнено.\nПричина: на диске не хватает места для файла «%1».\n")
                                              .arg(QDir::toNativeSeparators(Db().databaseName()))),
                 qPrintable(msgs().last()));
    }

    // "Нет" at the last question undoes what the check removed, and marks nothing.
    void enrolNoUndoesTheCheck()
    {
        QVERIFY(plan(1, 5));
        ready(1);
        QVERIFY(abit(2) && app(2));       // no original
        row(1);
        row(2, 1, 1, {}, {}, false, {"1:50"});
        msgs().answer(MsgAnswer::Ok);     // remove a2
        msgs().answer(MsgAnswer::No);
        const EnrolResult r = ZachListEnrol(Db(), 1, ZachMode::AverageScore);
        QCOMPARE(r.outcome, EnrolResult::Cancelled);
        QCOMPARE(CurrentStatusText(), QStringLiteral("Зачисление отменено."));
        QCOMPARE(listOf(), QStringLiteral("1:1 2:1"));
        QCOMPARE(rows("SELECT COUNT(*) FROM SPZACHBALLS"), QStringLiteral("1"));
        QCOMPARE(marked(), QString());
    }

    // The question finds the rows shown as the check left them, and an undo or a failure
    // shows the removed rows back; the failure says the confirmed removals were undone.
    void enrolShowsTheListItAsksAbout_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("Нет") << false;
        QTest::newRow("failure") << true;
    }
    void enrolShowsTheListItAsksAbout()
    {
        QFETCH(bool, fail);
        QVERIFY(plan(1, 5));
        ready(1);
        QVERIFY(abit(2) && app(2)); // no original
        row(1);
        row(2);
        if (fail)
            QVERIFY(run(QStringLiteral("CREATE TRIGGER halfway BEFORE UPDATE OF Zach ON Abit WHEN NEW.Zach<>0 "
                                       "BEGIN SELECT RAISE(ABORT, 'сбой посреди зачисления'); END")));
        msgs().answer(MsgAnswer::Ok); // remove a2
        msgs().answer(fail ? MsgAnswer::Yes : MsgAnswer::No);
        QStringList shown; // the rows at each reload, with the messages shown by then
        const EnrolResult r = ZachListEnrol(Db(), 1, ZachMode::AverageScore, [&] {
            shown << QString::number(msgs().shown().size()) + QLatin1Char('/') + listOf();
        });
        QCOMPARE(r.outcome, fail ? EnrolResult::Failed : EnrolResult::Cancelled);
        // Before the question (the removal asked, 1 message) and after the undo.
        QCOMPARE(shown, (QStringList{"1/1:1", "2/1:1 2:1"}));
        QCOMPARE(listOf(), QStringLiteral("1:1 2:1"));
        if (fail)
            QCOMPARE(msgs().last(), QStringLiteral("Зачисление не выполнено.\nПричина: 1811 сбой посреди зачисления.\nНикто из "
                                                   "абитуриентов списка не зачислен, отметки о зачислении не изменились.\n"
                                                   "Удаление из списка 1 человек(a), подтвержденное при проверке, отменено: "
                                                   "список остался прежним."));
    }

    void enrolRefusedWithoutTests()
    {
        QVERIFY(plan(1, 5));
        ready(1);
        QVERIFY(abit(2) && app(2));
        row(1);
        row(2);
        msgs().answer(MsgAnswer::Ok); // remove a2, then the refusal
        const EnrolResult r = ZachListEnrol(Db(), 1, ZachMode::Exams);
        QCOMPARE(r.outcome, EnrolResult::Refused);
        QCOMPARE(CurrentStatusText(), QStringLiteral("Зачисление не выполнено."));
        QCOMPARE(listOf(), QStringLiteral("1:1 2:1"));
        QCOMPARE(marked(), QString());
    }

    // Who takes a place: enrolled elsewhere, no kind, a kind without a plan, rows enrolled
    // before by this order, an original "Диплом СПО", a copy of it.
    void enrolSkips()
    {
        QVERIFY(order(2, 5));
        QVERIFY(plan(1, 2));
        QVERIFY(plan(2, 0));
        ready(1, 5.0);                                       // enrolled before: takes a place
        QVERIFY(abit(2, 4.9, 12, "2026-07-01", true) && app(2) && doc(2)); // enrolled elsewhere
        row(2, 1, 2, {}, {}, true);
        QVERIFY(abit(3, 4.8) && app(3, 0) && doc(3));         // no kind of financing
        QVERIFY(abit(4, 4.7) && app(4, 3) && doc(4));         // no plan of kind 3
        QVERIFY(abit(5, 4.6) && app(5) && doc(5, 1, true));   // a copy of "Диплом СПО"
        QVERIFY(abit(6, 4.5) && app(6) && doc(6, 1));         // an original "Диплом СПО"
        ready(7, 4.4);                                        // beyond the plan
        row(1, 1, 1, {}, {}, true);
        QVERIFY(run("UPDATE Abit SET Zach=1 WHERE ID=1"));
        row(2);
        row(3, 0);
        row(4, 3);
        row(5);
        row(6);
        row(7);
        for (int i = 0; i < 3; ++i) // keep them all in the list
            msgs().answer(MsgAnswer::Cancel);
        msgs().answer(MsgAnswer::Yes);
        const EnrolResult r = ZachListEnrol(Db(), 1, ZachMode::AverageScore);
        QCOMPARE(msgs().pendingAnswers(), 0);
        QCOMPARE(r.enrolled, 1);
        QCOMPARE(r.total, 2);
        QCOMPARE(marked(), QStringLiteral("1 6"));
    }

    // Exam mode: points of the tests on the list, the exemption needs a points row.
    void enrolExamTests_data()
    {
        QTest::addColumn<qint64>("priv");
        QTest::addColumn<QStringList>("points");
        QTest::addColumn<bool>("enrolled");
        QTest::addColumn<bool>("checkAsks");
        QTest::newRow("pass/fail -1, graded 55") << qint64(12) << QStringList{"1:55", "4:-1"} << true << false;
        QTest::newRow("pass/fail 0") << qint64(12) << QStringList{"1:55", "4:0"} << false << true;
        QTest::newRow("graded 54") << qint64(12) << QStringList{"1:54", "4:-1"} << false << true;
        QTest::newRow("exempt with points rows") << qint64(9) << QStringList{"1:0", "4:0"} << true << false;
        QTest::newRow("exempt without a points row") << qint64(9) << QStringList{"1:0"} << true << false;
    }
    void enrolExamTests()
    {
        QFETCH(qint64, priv);
        QFETCH(QStringList, points);
        QFETCH(bool, enrolled);
        QFETCH(bool, checkAsks);
        QVERIFY(test(1, 1));
        QVERIFY(test(4, 2));
        QVERIFY(plan(1, 3));
        ready(1, 4, 1, priv);
        row(1, 1, 1, 1, 55, false, points);
        if (checkAsks)
            msgs().answer(MsgAnswer::Cancel); // keep the row: the enrolment judges it again
        msgs().answer(MsgAnswer::Yes);
        ZachListEnrol(Db(), 1, ZachMode::Exams);
        QCOMPARE(marked(), enrolled ? QStringLiteral("1") : QString());
    }

    // One place: exam mode takes the better benefit priority before the points, average-score
    // mode the higher certificate average whatever the priority.
    void enrolRanking_data()
    {
        QTest::addColumn<bool>("averageScore");
        QTest::addColumn<QString>("expected");
        QTest::newRow("exams") << false << "2";
        QTest::newRow("average score") << true << "1";
    }
    void enrolRanking()
    {
        QFETCH(bool, averageScore);
        QFETCH(QString, expected);
        QVERIFY(test(1, 1));
        QVERIFY(plan(1, 1));
        ready(1, 5.0);
        ready(2, 3.0, 1, 1);
        row(1, 1, 1, 312, 90, false, {"1:90"});
        row(2, 1, 1, 202, 60, false, {"1:60"});
        msgs().answer(MsgAnswer::Yes);
        ZachListEnrol(Db(), 1, averageScore ? ZachMode::AverageScore : ZachMode::Exams);
        QCOMPARE(marked(), expected);
    }

    // Equal keys in exam mode go by the tests; a missing score counts as 0 and a passed
    // pass/fail test above a failed one.
    void enrolTestColumns()
    {
        QVERIFY(test(1, 1));
        QVERIFY(test(4, 2));
        QVERIFY(test(2, 3));
        QVERIFY(plan(1, 1));
        ready(1);
        ready(2);
        builtRow(1, {"1:-", "4:-1", "2:100"}, 1, 1, 312);
        builtRow(2, {"1:55", "4:-1", "2:45"}, 1, 1, 312);
        msgs().answer(MsgAnswer::Yes);
        ZachListEnrol(Db(), 1, ZachMode::Exams);
        QCOMPARE(marked(), QStringLiteral("2"));
        QCOMPARE(ZachListOrder(Db(), 1, ZachMode::Exams, ListOrder::Enrolment).size(), size_t(2));
    }

    // Average-score ties go by registration date, then by the row's place and ID, on the
    // screen and in the enrolment alike.
    void averageTies()
    {
        QVERIFY(plan(1, 1));
        ready(1, 4.0, 1, 12, "2026-07-05");
        ready(2, 4.0, 1, 12, "2026-07-02");
        ready(3, 4.0, 1, 12, "2026-07-02");
        ready(4, 3.9, 1, 12, "2026-06-01");
        const qint64 r1 = row(1, 1, 1, 1), r3 = row(3, 1, 1, 2), r2 = row(2, 1, 1, 3), r4 = row(4, 1, 1, 4);
        const std::vector<qint64> expected{r3, r2, r1, r4};
        QCOMPARE(ZachListOrder(Db(), 1, ZachMode::AverageScore, ListOrder::Display), expected);
        QCOMPARE(ZachListOrder(Db(), 1, ZachMode::AverageScore, ListOrder::Enrolment), expected);
        msgs().answer(MsgAnswer::Yes);
        ZachListEnrol(Db(), 1, ZachMode::AverageScore);
        QCOMPARE(marked(), QStringLiteral("3"));
    }

    // The document window lists and greys the rows in the order the enrolment takes them.
    void windowAgrees_data()
    {
        QTest::addColumn<bool>("averageScore");
        QTest::newRow("exams") << false;
        QTest::newRow("average score") << true;
    }
    void windowAgrees()
    {
        QFETCH(bool, averageScore);
        QVERIFY(order(2, 5));
        const char *regs[] = {"2026-07-02", "2026-07-01", "2026-07-02", "2026-07-01", "", "2026-07-02"};
        for (qint64 id = 1; id <= 6; ++id) {
            QVERIFY(abit(id, id % 2 ? 4.0 : 4.5, 12, regs[id - 1]));
            QVERIFY(app(id));
        }
        QVERIFY(run("UPDATE Abit SET dReg=NULL WHERE ID=5"));
        row(1, 2, 1, 7, 80.4, false, {"1:40", "4:-1"});
        row(2, 1, 1, 7, 80, true, {"1:-", "4:0"});
        row(3, 1, 1, 3, 80, false, {"1:40", "4:-1"});
        row(4, 1, 1, 3, 79.6, false, {"1:30", "4:-"});
        row(5, 1, 1, 3, 80, false, {"1:40", "4:-1"});
        row(6, 1, 1, 3, 80, false, {"1:40", "4:0"});
        row(6, 2, 1, 1, 12, false, {"4:-1"});
        row(3, 1, 2, 1, 99, true, {"2:99"}); // enrolled elsewhere: lends no test column
        const OrderList list = ReadOrderList(1);
        for (OrderForm form : {OrderForm::Display, OrderForm::Enrolment}) {
            std::vector<qint64> window;
            for (int i : RankOrder(list, averageScore, form))
                window.push_back(list.rows[size_t(i)].id);
            const ListOrder order = form == OrderForm::Display ? ListOrder::Display : ListOrder::Enrolment;
            QCOMPARE(ZachListOrder(Db(), 1, averageScore ? ZachMode::AverageScore : ZachMode::Exams, order), window);
        }
    }

    // A commit the file refuses (here: the file moved away while the program runs) is said
    // with its own reason, for the list built and for a row moved alike.
    void refusedCommitSaysWhy_data()
    {
        QTest::addColumn<bool>("build");
        QTest::newRow("list built") << true;
        QTest::newRow("row moved") << false;
    }
    void refusedCommitSaysWhy()
    {
        QFETCH(bool, build);
        QVERIFY(test(1, 1));
        ready(1);
        ready(2);
        // Two rows the ranking cannot tell apart, so that the move is made and committed.
        row(1, 1, 1, 10, 80);
        const qint64 b = row(2, 1, 1, 10, 80);
        // Moved away as the commit starts: every statement before it went through.
        struct Mover
        {
            QByteArray from, to;
        } mover{QFile::encodeName(m_db->path()), QFile::encodeName(m_db->path() + QStringLiteral(".moved"))};
        sqlite3_trace_v2(
            SqliteHandle(Db()), SQLITE_TRACE_STMT,
            [](unsigned, void *ctx, void *stmt, void *) {
                auto *m = static_cast<Mover *>(ctx);
                if (QByteArray(sqlite3_sql(static_cast<sqlite3_stmt *>(stmt))).startsWith("RELEASE"))
                    ::rename(m->from.constData(), m->to.constData());
                return 0;
            },
            &mover);
        if (build)
            QVERIFY(ZachListFill(Db(), 1, ZachMode::AverageScore).outcome != FillResult::Built);
        else
            QCOMPARE(ZachRowMove(Db(), 1, b, -1, ZachMode::Exams), qint64(0));
        sqlite3_trace_v2(SqliteHandle(Db()), 0, nullptr, nullptr);
        QVERIFY(QFile::rename(m_db->path() + QStringLiteral(".moved"), m_db->path()));
        QVERIFY(msgs().count() >= 1);
        QVERIFY2(msgs().last().contains(QStringLiteral("перемещён или удалён")), qPrintable(msgs().last()));
        QVERIFY2(!msgs().last().contains(QStringLiteral("причина неизвестна")), qPrintable(msgs().last()));
    }

    // ---- moving rows ------------------------------------------------------------------

    // Rows the ranking cannot tell apart (the same kind, ground, total and test points) change
    // places, also when one applicant has two rows: the two rows exchange their IDs with their
    // points, the rows' last tie-break.
    void rowMove()
    {
        QVERIFY(test(1, 1));
        ready(1);
        ready(2);
        const qint64 a = row(1, 1, 1, 10, 80, false, {"1:80"});
        const qint64 b = row(2, 1, 1, 10, 80, false, {"1:80"});
        const qint64 c = row(1, 1, 1, 10, 80, false, {"1:80"}); // the same applicant again
        QCOMPARE(ZachListOrder(Db(), 1, ZachMode::Exams), (std::vector<qint64>{a, b, c}));
        QCOMPARE(ZachRowMove(Db(), 1, c, -1, ZachMode::Exams), b);
        QCOMPARE(rows("SELECT idAb, sort FROM SpZach ORDER BY ID"), QStringLiteral("1:10 1:10 2:10"));
        QCOMPARE(rows("SELECT z.idAb FROM SPZACHBALLS p JOIN SpZach z ON z.ID = p.IdSpZach ORDER BY z.ID"), QStringLiteral("1 1 2"));
        QCOMPARE(ZachListOrder(Db(), 1, ZachMode::Exams), (std::vector<qint64>{a, b, c}));
        // The ends: nothing moves.
        QCOMPARE(ZachRowMove(Db(), 1, a, -1, ZachMode::Exams), qint64(0));
        QCOMPARE(ZachRowMove(Db(), 1, c, 1, ZachMode::Exams), qint64(0));
        QCOMPARE(rows("SELECT idAb FROM SpZach ORDER BY ID"), QStringLiteral("1 1 2"));
        QCOMPARE(msgs().count(), 0);
        QCOMPARE(Hand().ParentId, qint64(1));
    }

    // A row's place in exam mode is its ground's rank: a move past a row the ranking tells
    // apart (another ground, total, test points or kind) changes nothing, and the status line
    // says why; the enrolment still takes the rows as the ranking does.
    void rowMoveRefused_data()
    {
        QTest::addColumn<QString>("second"); // "kind:sort:total:points"
        QTest::addColumn<QString>("why");
        QTest::newRow("another ground") << "1:20:90:90" << "разные основания зачисления";
        QTest::newRow("another total") << "1:10:60:60" << "разные суммы баллов";
        QTest::newRow("other test points") << "1:10:90:89" << "разные баллы по вступительным испытаниям";
        QTest::newRow("another kind") << "2:10:90:90" << "разные виды финансирования";
    }
    void rowMoveRefused()
    {
        QFETCH(QString, second);
        QFETCH(QString, why);
        const QStringList f = second.split(':');
        QVERIFY(test(1, 1));
        QVERIFY(plan(1, 1));
        ready(1);
        ready(2, 4.0, f[0].toLongLong());
        const qint64 a = row(1, 1, 1, 10, 90, false, {"1:90"});
        const qint64 b = row(2, f[0].toLongLong(), 1, f[1].toLongLong(), f[2].toDouble(), false, {"1:" + f[3]});
        SetStatusText(QString());
        const QString before = rows("SELECT ID, idAb, sort FROM SpZach ORDER BY ID");
        QCOMPARE(ZachRowMove(Db(), 1, a, 1, ZachMode::Exams), qint64(0));
        QCOMPARE(ZachRowMove(Db(), 1, b, -1, ZachMode::Exams), qint64(0));
        QCOMPARE(rows("SELECT ID, idAb, sort FROM SpZach ORDER BY ID"), before);
        QVERIFY2(CurrentStatusText().startsWith(QStringLiteral("Строка не перемещена: ")) && CurrentStatusText().contains(why),
                 qPrintable(CurrentStatusText()));
        msgs().answer(MsgAnswer::Yes);
        ZachListEnrol(Db(), 1, ZachMode::Exams);
        QCOMPARE(marked(), QStringLiteral("1"));
    }

    // IDs beyond 32 bits go through every command unchanged.
    void wideIds()
    {
        const qint64 orderId = 3000000001LL, a = 5000000001LL, b = 5000000002LL;
        QVERIFY(order(orderId));
        QVERIFY(test(1, 1));
        QVERIFY(plan(1, 1));
        ready(a);
        QVERIFY(cert(a, 1, 90));
        ready(b);
        QVERIFY(cert(b, 1, 90));
        QCOMPARE(ZachListFill(Db(), orderId, ZachMode::Exams).rows, 2);
        QCOMPARE(listOf(orderId), QStringLiteral("5000000001:1 5000000002:1"));
        const std::vector<qint64> ids = ZachListOrder(Db(), orderId, ZachMode::Exams);
        QCOMPARE(ids.size(), size_t(2));
        QCOMPARE(ZachRowMove(Db(), orderId, ids[1], -1, ZachMode::Exams), ids[0]);
        QCOMPARE(listOf(orderId), QStringLiteral("5000000002:1 5000000001:1"));
        msgs().answer(MsgAnswer::Yes);
        QCOMPARE(ZachListEnrol(Db(), orderId, ZachMode::Exams).enrolled, 1);
        QCOMPARE(marked(orderId), QStringLiteral("5000000002")); // equals: the one the clerk moved up
        QCOMPARE(Hand().ParentId, orderId);
    }

    // ---- the whole road ---------------------------------------------------------------

    void buildCheckEnrol()
    {
        QVERIFY(test(1, 1));
        QVERIFY(plan(1, 1));
        QVERIFY(plan(2, 1));
        ready(1, 4, 1);
        QVERIFY(cert(1, 1, 80));
        ready(2, 4, 1);
        QVERIFY(cert(2, 1, 70));
        ready(3, 4, 2);
        QVERIFY(cert(3, 1, 56));
        ready(4, 4, 2);
        QVERIFY(cert(4, 1, 40)); // fails: no row
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams).rows, 3);
        const CheckResult c = ZachListCheck(Db(), 1, ZachMode::Exams, false);
        QCOMPARE(c.report, QStringList({Line1Pass, Line2Pass, Line3Pass, Line4Pass, Line5Pass}).join('\n'));
        msgs().answer(MsgAnswer::Yes);
        const EnrolResult r = ZachListEnrol(Db(), 1, ZachMode::Exams);
        QCOMPARE(r.enrolled, 2);
        QCOMPARE(marked(), QStringLiteral("1 3"));
    }
};

QTEST_GUILESS_MAIN(TestZachList)
#include "tst_zachlist.moc"
