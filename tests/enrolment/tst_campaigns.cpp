#include "campaignfixture.h"
#include "common/scriptedmessages.h"
#include "documents/docplan.h"
#include "documents/orderlist.h"
#include "enrolment/yearplacement.h"
#include "enrolment/zachlist.h"
#include "base/globals.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QFile>
#include <QTest>

#include <set>

using namespace Campaign;

// Small campaigns taken through the program's own list building, check and enrolment, each
// with the rows it must end with enrolled. Order 1 enrols direction 1 ("Биология"), order 2
// direction 5 ("Химия"); both have the test of discipline 1 (minimum 55).
//
// people: "id:points:applications[:flags]", the applications in the applicant's priority
// order as "direction.kind"; flags: x a ground without exams, v a ground of a better rank
// (benefit 1), c only a copy of the certificate, f a passed certificate of the pass/fail
// discipline 4.
// plans: "order.kind:places". steps: "fill <order>", "enrol <order> <answers…>" (ok, cancel,
// yes, no), "drop <applicant> <direction.kind>" (the application withdrawn), "test
// <discipline> [direction]" (a test added to direction 1 or the one given), "kinds
// <kind,kind,kind>" (the office's order of the kinds).
// enrolled: "order:applicant:kind" of every enrolled row.
class TestCampaigns : public QObject
{
    Q_OBJECT

    std::optional<TestDb> m_db;
    std::optional<ScriptedMessages> m_msgs;

    static qint64 specOf(qint64 order) { return order == 1 ? 1 : 5; }

    static void applicant(const QString &spec)
    {
        const QStringList f = spec.split(':');
        const qint64 id = f[0].toLongLong();
        const QString flags = f.value(3);
        QVERIFY(abit(id, 4.0, flags.contains('x') ? 9 : flags.contains('v') ? 1 : 12));
        QVERIFY(run("UPDATE Abit SET Fam=?, Name='Анна', Otch='Петровна' WHERE ID=?",
                    {QStringLiteral("Фамилия%1").arg(id), id}));
        QVERIFY(doc(id, 2, flags.contains('c')));
        QVERIFY(cert(id, 1, f[1].toInt()));
        if (flags.contains('f'))
            QVERIFY(cert(id, 4, 1));
        int priority = 0;
        for (const QString &a : f[2].split(',')) {
            const QStringList sk = a.split('.');
            QVERIFY(app(id, sk[1].toLongLong(), sk[0].toLongLong(), 0, ++priority));
        }
    }

    // What the window shows for the order: its enrolment order and the rows it greys.
    struct Window
    {
        std::vector<qint64> order;
        QSet<qint64> grey;
    };
    static Window window(qint64 order)
    {
        Window w;
        const OrderList list = ReadOrderList(order);
        for (int i : RankOrder(list, false, OrderForm::Enrolment))
            w.order.push_back(list.rows[size_t(i)].id);
        const PlanKey key{specOf(order), 1, 2, 0, 2026};
        const std::vector<bool> over = OrderOverPlan(list, false, KindPlans(key), EntranceTests(Db(), specOf(order), 0, 1, 2026));
        for (size_t i = 0; i < list.rows.size(); ++i)
            if (over[i])
                w.grey.insert(list.rows[i].id);
        return w;
    }

    static QString enrolledRows()
    {
        return rows(QStringLiteral("SELECT idPrz, idAb, idBudget FROM SpZach WHERE Abzach<>0 ORDER BY idPrz, idAb, idBudget"));
    }

    static void campaign_data_over_time()
    {
        QTest::addColumn<QStringList>("people");
        QTest::addColumn<QString>("plans");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("enrolled");
        QTest::addColumn<QString>("said");

        // A result raised after the enrolment: the list out of date is built anew, the
        // enrolled row stays as it was, and the check names it as ranked below the raised one.
        QTest::newRow("a rebuild keeps the enrolled")
            << QStringList{"1:90:1.1", "2:80:1.1"} << "1.1:1"
            << QStringList{"fill 1", "enrol 1 yes", "score 2 95", "enrol 1"} << "1:1:1"
            << "Фамилия1 А. П. — по рейтингу ниже абитуриента, не получившего места";
        // A result raised after both lists were built: the other order's list is out of date,
        // named and built anew before Химия is enrolled, so he takes Биология, his first choice.
        QTest::newRow("another order's list out of date")
            << QStringList{"1:60:1.1,5.1", "2:70:1.1", "3:56:5.1"} << "1.1:1 2.1:1"
            << QStringList{"fill 1", "fill 2", "score 1 80", "enrol 2", "enrol 1"} << "1:1:1 2:3:1"
            << "";
        // His first choice's list built after he was enrolled on his second: the list takes
        // him, and its enrolment moves him up, naming the move; the place he left is filled.
        QTest::newRow("a list built later takes the enrolled and moves him up")
            << QStringList{"1:90:5.1,1.1", "2:80:1.1", "3:70:5.1"} << "1.1:1 2.1:1"
            << QStringList{"fill 1", "enrol 1 ok yes", "fill 2", "enrol 2", "enrol 1"} << "1:2:1 2:1:1"
            << "Свободные места, которые займет зачисление: \"Бюджет субъектов РФ\" — 1.";
        QTest::newRow("the move is named")
            << QStringList{"1:90:5.1,1.1", "2:80:1.1", "3:70:5.1"} << "1.1:1 2.1:1"
            << QStringList{"fill 1", "enrol 1 ok yes", "fill 2", "enrol 2"} << "2:1:1"
            << "Фамилия1 А. П.: из приказа № 1, Бюджет субъектов РФ";
        // A declined move is kept: he stays where he is enrolled, the place he declined goes
        // to the next at once, and he is not asked again.
        QTest::newRow("a declined move: the place goes to the next")
            << QStringList{"1:90:5.1,1.1", "2:80:1.1", "3:70:5.1"} << "1.1:1 2.1:1"
            << QStringList{"fill 1", "enrol 1 ok yes", "fill 2", "enrol 2 no yes", "enrol 2"} << "1:1:1 2:3:1"
            << "Зачислено абитуриентов: 0.\nВсего зачислено абитуриентов: 1.";
        QTest::newRow("a declined move is said to give the place to the next")
            << QStringList{"1:90:5.1,1.1", "2:80:1.1", "3:70:5.1"} << "1.1:1 2.1:1"
            << QStringList{"fill 1", "enrol 1 ok yes", "fill 2", "enrol 2 no yes"} << "1:1:1 2:3:1"
            << "«Нет»: они останутся зачислены там, где зачислены сейчас, а места здесь займут следующие по рейтингу.";
        // His seat in the order he would leave is not free: the order he left stays within
        // its plan whatever the clerk answers, and a list built anew keeps the decline.
        QTest::newRow("a declined move keeps the order he left within its plan")
            << QStringList{"1:90:5.1,1.1", "2:80:1.1", "4:70:1.1", "3:60:5.1"} << "1.1:2 2.1:1"
            << QStringList{"fill 1", "enrol 1 ok yes", "fill 2", "enrol 2 no yes", "enrol 1", "fill 2", "enrol 2", "enrol 1"}
            << "1:1:1 1:2:1 2:3:1" << "";
        // The order he leaves enrolled before his move is made: its enrolment makes the move
        // that frees the place, named from where to where, and fills the place.
        QTest::newRow("the order he leaves makes his move")
            << QStringList{"1:90:5.1,1.1", "2:80:1.1", "4:70:1.1", "3:60:5.1"} << "1.1:2 2.1:1"
            << QStringList{"fill 1", "enrol 1 ok yes", "fill 2", "enrol 1"} << "1:2:1 1:4:1 2:1:1"
            << "Фамилия1 А. П.: из этого приказа, Бюджет субъектов РФ → в приказ № 2, Бюджет субъектов РФ"
               " | Переведены в другие приказы по более высокому приоритету, чтобы освободить места: 1 человек(a)"
               " | !Не будут зачислены";
        // Two enrolled who now prefer each other's place: the first order enrolled makes both
        // moves at once after one question; neither waits for the other.
        QTest::newRow("a swap is made by either order")
            << QStringList{"1:90:1.1", "2:80:5.1"} << "1.1:1 2.1:1"
            << QStringList{"fill 1", "fill 2", "enrol 1 yes", "enrol 2 yes", "apply 1 5.1 0", "apply 2 1.1 0", "fill 1", "fill 2",
                           "enrol 1"}
            << "1:2:1 2:1:1"
            << "Переходят по более высокому приоритету: 2 человек(a)"
               " | Фамилия2 А. П.: из приказа № 2, Бюджет субъектов РФ → в этот приказ, Бюджет субъектов РФ"
               " | Фамилия1 А. П.: из этого приказа, Бюджет субъектов РФ → в приказ № 2, Бюджет субъектов РФ";
        QTest::newRow("a swap declined: both stay")
            << QStringList{"1:90:1.1", "2:80:5.1"} << "1.1:1 2.1:1"
            << QStringList{"fill 1", "fill 2", "enrol 1 yes", "enrol 2 yes", "apply 1 5.1 0", "apply 2 1.1 0", "fill 1", "fill 2",
                           "enrol 1 no", "enrol 2", "check 2"}
            << "1:1:1 2:2:1"
            << "Перевод сюда отклонен и остается в силе: 1 человек(a) (Фамилия1 А. П.). Чтобы предложить перевод снова";
        // A declined move is offered again once its row is deleted and the list built anew.
        QTest::newRow("a declined move offered again")
            << QStringList{"1:90:1.1", "2:80:5.1"} << "1.1:1 2.1:1"
            << QStringList{"fill 1", "fill 2", "enrol 1 yes", "enrol 2 yes", "apply 1 5.1 0", "apply 2 1.1 0", "fill 1", "fill 2",
                           "enrol 1 no", "delrow 1 2 declined", "delrow 2 1 declined", "fill 1", "fill 2", "enrol 2"}
            << "1:2:1 2:1:1" << "";
        // Кузьмин prefers Биология (budget) to Химия (budget); Петрова prefers Химия budget to
        // Химия paid. Once Смирнов leaves Биология, Химия's enrolment moves Кузьмин there, her
        // to budget and takes Романов on paid: no kind over its plan.
        QTest::newRow("a move within one order waits for none over the plan")
            << QStringList{"1:90:1.1,5.1", "2:80:5.1,5.2", "3:70:5.2", "4:95:1.1"} << "1.1:1 2.1:1 2.2:1"
            << QStringList{"fill 1", "fill 2", "enrol 1 yes", "enrol 2 yes", "drop 4 1.1", "delrow 1 4", "enrol 2"}
            << "1:1:1 2:2:1 2:3:2"
            << "Фамилия1 А. П.: из этого приказа, Бюджет субъектов РФ → в приказ № 1, Бюджет субъектов РФ"
               " | Фамилия2 А. П.: из этого приказа, Оплата стоимости обучения → в этот приказ, Бюджет субъектов РФ";
        QTest::newRow("the place is taken once the move is made")
            << QStringList{"1:90:5.1,1.1", "2:80:1.1", "4:70:1.1", "3:60:5.1"} << "1.1:2 2.1:1"
            << QStringList{"fill 1", "enrol 1 ok yes", "fill 2", "enrol 1", "enrol 2", "enrol 1"} << "1:2:1 1:4:1 2:1:1" << "";
        // A freed budget place goes to the one enrolled on paid who prefers it.
        QTest::newRow("a freed place goes to the enrolled who prefers it")
            << QStringList{"1:95:1.1", "2:90:1.1,1.2", "3:85:1.1"} << "1.1:1 1.2:1"
            << QStringList{"fill 1", "enrol 1 yes", "drop 1 1.1", "delrow 1 1", "enrol 1"} << "1:2:1" << "";
        // The check keeps the row of a priority he prefers to his enrolment: the place freed
        // there is his.
        QTest::newRow("the check keeps the row he prefers")
            << QStringList{"1:60:5.1,1.1", "2:58:1.1", "3:70:5.1"} << "1.1:1 2.1:1"
            << QStringList{"fill 1", "fill 2", "enrol 1 yes", "enrol 2 yes", "drop 3 5.1", "delrow 2 3", "enrol 2", "enrol 1"}
            << "1:2:1 2:1:1" << "";
        // A result lowered below the minimum after the enrolment: named, and the enrolment stays.
        // An appeal after the enrolment: of two enrolled on two places only the one below her
        // gives way, named with her; she is named as without a place, with whose place it is;
        // nothing changes unless the office acts, and her row says the places are held.
        QTest::newRow("an appeal after the enrolment names both of a pair")
            << QStringList{"1:160:1.1", "2:150:1.1", "3:100:1.1"} << "1.1:2"
            << QStringList{"fill 1", "enrol 1 yes", "score 3 168", "enrol 1"} << "1:1:1 1:2:1"
            << "Фамилия2 А. П. — по рейтингу ниже абитуриента, не получившего места: Фамилия3 А. П."
               " | !Фамилия1 А. П. — по рейтингу ниже"
               " | Выше зачисленных по рейтингу, но без места в конкурсе, который они предпочитают: 1 человек(a) "
               "(Фамилия3 А. П. — место занимает Фамилия2 А. П.)"
               " | Зачислено абитуриентов: 0.\nВсего зачислено абитуриентов: 2.";
        QTest::newRow("an appeal after the enrolment: her row's mark")
            << QStringList{"1:160:1.1", "2:150:1.1", "3:100:1.1"} << "1.1:2"
            << QStringList{"fill 1", "enrol 1 yes", "score 3 168", "enrol 1", "mark 1 3 места заняты зачисленными ранее"}
            << "1:1:1 1:2:1" << "";
        // Places freed by moves name only those who left this order.
        QTest::newRow("enrolled elsewhere first: no place of this order freed by him")
            << QStringList{"1:90:5.1,1.1", "2:80:1.1", "3:70:1.1"} << "1.1:1 2.1:1"
            << QStringList{"fill 1", "fill 2", "enrol 2 yes", "enrol 1 ok yes"} << "1:2:1 2:1:1" << "!Места освободили";
        QTest::newRow("a place freed by a move names who left")
            << QStringList{"1:90:5.1,1.1", "2:80:1.1", "3:70:5.1"} << "1.1:1 2.1:1"
            << QStringList{"fill 1", "enrol 1 ok yes", "fill 2", "enrol 2", "enrol 1"} << "1:2:1 2:1:1"
            << "Места освободили зачисленные по более высокому приоритету в других приказах: 1 человек(a) (Фамилия1 А. П.)";
        // A move from paid to budget within one order is said as such.
        QTest::newRow("a move within one order")
            << QStringList{"1:90:1.1,1.2", "2:95:1.1", "3:85:1.2"} << "1.1:1 1.2:1"
            << QStringList{"fill 1", "enrol 1 yes", "drop 2 1.1", "delrow 1 2", "enrol 1"} << "1:1:1 1:3:2"
            << "Фамилия1 А. П.: из этого приказа, Оплата стоимости обучения → в этот приказ, Бюджет субъектов РФ"
               " | переведены на другой вид финансирования этого приказа | !из других приказов | !из приказа №";
        // The list holds one enrolled elsewhere on a priority he likes less: not said to be nobody.
        QTest::newRow("enrolled elsewhere on a lower priority stays in the list")
            << QStringList{"1:90:1.1,5.1", "2:80:1.1", "3:70:5.1"} << "1.1:1 2.1:1"
            << QStringList{"fill 2", "enrol 2 ok yes", "fill 1", "enrol 1 no no"} << "2:1:1"
            << "Зачислены в других списках по более низкому приоритету и остаются в списке: 1 человек(a) (Фамилия1 А. П.)"
               " | !Все абитуриенты из списка рекомендуемых еще не были зачислены";
        // A result lowered after the enrolment below one without a place: the enrolled keeps
        // the seat, and both are named, each with the other, as a rise names them.
        QTest::newRow("a fall after the enrolment names both of a pair")
            << QStringList{"1:80:1.1", "2:78:1.1"} << "1.1:1"
            << QStringList{"fill 1", "enrol 1 yes", "score 1 70", "enrol 1"} << "1:1:1"
            << "Фамилия1 А. П. — сумма баллов снизилась после зачисления; по рейтингу ниже абитуриента, не получившего места: "
               "Фамилия2 А. П."
               " | Выше зачисленных по рейтингу, но без места в конкурсе, который они предпочитают: 1 человек(a) "
               "(Фамилия2 А. П. — место занимает Фамилия1 А. П.)";
        // A pair holds only while it is true now: ranked as the placement ranks, by the
        // results as they stand and the benefit before the points, never by a build's total.
        QTest::newRow("a result risen again after a pair pairs nobody")
            << QStringList{"1:80:1.1", "2:78:1.1"} << "1.1:1"
            << QStringList{"fill 1", "enrol 1 yes", "score 2 85", "fill 1", "check 1", "score 1 90", "enrol 1"} << "1:1:1"
            << "!по рейтингу ниже абитуриента | !место занимает";
        QTest::newRow("one enrolled out of competition is paired with nobody below her on points")
            << QStringList{"1:70:1.1:v", "2:78:1.1"} << "1.1:1"
            << QStringList{"fill 1", "enrol 1 yes", "score 1 65", "enrol 1"} << "1:1:1"
            << "сумма баллов снизилась после зачисления | !по рейтингу ниже абитуриента | !место занимает";
        QTest::newRow("a result lowered after the enrolment")
            << QStringList{"1:90:1.1", "2:80:1.1"} << "1.1:1"
            << QStringList{"fill 1", "enrol 1 yes", "score 1 40", "enrol 1"} << "1:1:1"
            << "Фамилия1 А. П. — результаты сейчас не проходят вступительные испытания";
        QTest::newRow("a withdrawn application of an enrolled row")
            << QStringList{"1:90:1.1", "2:80:1.1"} << "1.1:1"
            << QStringList{"fill 1", "enrol 1 yes", "drop 1 1.1", "enrol 1"} << "1:1:1"
            << "Фамилия1 А. П. — нет заявления на этот вид финансирования";
    }

private slots:
    void init()
    {
        QVERIFY(m_db.emplace().ok());
        m_msgs.emplace();
        QVERIFY(run("INSERT INTO Spec (ID, Naim) VALUES (1, 'Биология'), (5, 'Химия')"));
        QVERIFY(order(1, 1));
        QVERIFY(order(2, 5));
        QVERIFY(test(1, 1));
        QVERIFY(test(1, 1, {}, 2026, 5));
        Hand() = HandOver{};
    }
    void cleanup()
    {
        m_msgs.reset();
        m_db.reset();
    }

    void campaign_data()
    {
        QTest::addColumn<QStringList>("people");
        QTest::addColumn<QString>("plans");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("enrolled");
        QTest::addColumn<QString>("said"); // in a message of the last enrolment

        // The kinds go in the office's order, free places before paid ones: the first of the
        // target competition takes his target place, and the paid place stays for the next.
        QTest::newRow("target before paid")
            << QStringList{"1:90:1.3,1.2", "2:80:1.3", "3:70:1.2"} << "1.3:1 1.2:1" << QStringList{"fill 1", "enrol 1 yes"}
            << "1:1:3 1:3:2" << "";
        // The office's order of the kinds does not decide who pays: the first of the target
        // competition prefers it to his paid place.
        QTest::newRow("the office puts paid first")
            << QStringList{"1:90:1.3,1.2", "2:80:1.3", "3:70:1.2"} << "1.3:1 1.2:1"
            << QStringList{"kinds 2,3,1", "fill 1", "enrol 1 yes"} << "1:1:3 1:3:2" << "";

        // A row whose application was withdrawn after the build: the list is out of date and
        // built anew; kept as it is, the row is judged by itself.
        QTest::newRow("withdrawn paid application, the list built anew")
            << QStringList{"1:90:1.1,1.2", "2:95:1.1", "3:70:1.2"} << "1.1:1 1.2:1"
            << QStringList{"fill 1", "drop 1 1.2", "enrol 1 ok yes"} << "1:2:1 1:3:2"
            << "приказ № 1 (Биология) — 1 человек(a) (Фамилия1 А. П.): в списке есть те, кого список теперь не включил бы";
        QTest::newRow("withdrawn paid application kept in the list")
            << QStringList{"1:90:1.1,1.2", "2:95:1.1", "3:70:1.2"} << "1.1:1 1.2:1"
            << QStringList{"fill 1", "drop 1 1.2", "enrol 1 cancel cancel yes"} << "1:2:1 1:3:2"
            << "у 1 человек(a) (Фамилия1 А. П. — \"Оплата стоимости обучения\")";
        QTest::newRow("withdrawn paid application removed by the check")
            << QStringList{"1:90:1.1,1.2", "2:95:1.1", "3:70:1.2"} << "1.1:1 1.2:1"
            << QStringList{"fill 1", "drop 1 1.2", "enrol 1 cancel ok yes"} << "1:2:1 1:3:2"
            << "Удалены из списка строки без заявления";

        // A test added after the build: an applicant without exams still goes in, the others
        // wait for the list built anew and are told why.
        QTest::newRow("test added after the build")
            << QStringList{"1:90:1.1", "2:80:1.1:x", "3:70:1.1:f"} << "1.1:3"
            << QStringList{"fill 1", "test 4", "enrol 1 cancel yes"} << "1:2:1"
            << "Не зачислены, так как в списке нет результата вступительного испытания: 2 человек(a) (Фамилия1 А. П., Фамилия3 А. П.)";
        QTest::newRow("test added, the list built anew")
            << QStringList{"1:90:1.1", "2:80:1.1:x", "3:70:1.1:f"} << "1.1:3"
            << QStringList{"fill 1", "test 4", "enrol 1 ok", "enrol 1"} << "1:2:1 1:3:1" << "";

        // Ёлкина prefers Биология budget, then Химия budget, then Биология paid: whichever
        // order goes first, she takes her second priority and the paid place goes to the next.
        const QStringList yolkina{"1:90:1.1", "2:70:1.1,5.1,1.2", "3:60:1.2", "4:50:5.1"};
        QTest::newRow("her second priority, Биология enrolled first")
            << yolkina << "1.1:1 1.2:1 2.1:1" << QStringList{"fill 1", "fill 2", "enrol 1 yes", "enrol 2 yes"}
            << "1:1:1 1:3:2 2:2:1" << "";
        QTest::newRow("her second priority, Химия enrolled first")
            << yolkina << "1.1:1 1.2:1 2.1:1" << QStringList{"fill 1", "fill 2", "enrol 2 yes", "enrol 1 yes"}
            << "1:1:1 1:3:2 2:2:1" << "";
        QTest::newRow("her third priority when Химия is decided without her")
            << QStringList{"1:90:1.1", "2:70:1.1,5.1,1.2", "3:60:1.2", "4:95:5.1"} << "1.1:1 1.2:1 2.1:1"
            << QStringList{"fill 1", "fill 2", "enrol 2 yes", "enrol 1 yes"} << "1:1:1 1:2:2 2:4:1" << "";
        QTest::newRow("her third priority, Биология enrolled first")
            << QStringList{"1:90:1.1", "2:70:1.1,5.1,1.2", "3:60:1.2", "4:95:5.1"} << "1.1:1 1.2:1 2.1:1"
            << QStringList{"fill 1", "fill 2", "enrol 1 yes", "enrol 2 yes"} << "1:1:1 1:2:2 2:4:1" << "";

        // Her preferred direction has places but no list yet: the enrolment says so once,
        // and «Отмена» leaves the order for later.
        QTest::newRow("preferred direction without a list: cancelled")
            << yolkina << "1.1:1 1.2:1 2.1:1" << QStringList{"fill 1", "enrol 1 cancel"} << ""
            << "Заявление с более высоким приоритетом у 1 человек(a) (Фамилия2 А. П.) этого списка подано на направление Химия "
               "(приказ № 2: список рекомендуемых не сформирован), где есть места по плану приема. Пока там не сформированы "
               "списки рекомендуемых, распределение мест этих людей не учитывает";
        QTest::newRow("preferred direction without a list: enrolled all the same")
            << yolkina << "1.1:1 1.2:1 2.1:1" << QStringList{"fill 1", "enrol 1 ok yes"} << "1:1:1 1:2:2"
            << "с более высоким приоритетом у 1 человек(a) (Фамилия2 А. П.) этого списка подано на направление Химия";

        // The same two orders in three sequences give one result: the applicant «вне конкурса»
        // with 106 points takes her first choice, Химия, and Биология goes to the 160 points.
        const QStringList orphan{"1:106:5.1,1.1:v", "2:160:1.1", "4:150:5.1"};
        for (const QStringList &seq : {QStringList{"fill 1", "fill 2", "enrol 1 yes", "enrol 2 yes"},
                                       QStringList{"fill 2", "fill 1", "enrol 2 yes", "enrol 1 yes"},
                                       QStringList{"fill 2", "fill 1", "enrol 1 yes", "enrol 2 yes"}})
            QTest::newRow(qPrintable("one result in any sequence: " + seq.join(", ")))
                << orphan << "1.1:1 2.1:1" << seq << "1:2:1 2:1:1" << "";

        // His first two choices are full of better applicants: his third.
        QTest::newRow("third priority when the first two are full")
            << QStringList{"1:60:1.1,5.1,1.2", "2:90:1.1", "3:80:5.1"} << "1.1:1 2.1:1 1.2:1"
            << QStringList{"fill 1", "fill 2", "enrol 1 yes", "enrol 2 yes"} << "1:1:2 1:2:1 2:3:1" << "";

        // Nothing waits where no list could take him: a kind without places, a direction
        // without an order or a plan, a direction whose test he has no result in.
        QTest::newRow("a preferred kind without places")
            << QStringList{"1:90:5.3,1.1", "2:80:1.1"} << "1.1:1 2.1:1" << QStringList{"fill 1", "enrol 1 yes"} << "1:1:1" << "";
        QTest::newRow("a preferred direction without an order or a plan")
            << QStringList{"1:90:7.1,1.1", "2:80:1.1"} << "1.1:1" << QStringList{"fill 1", "enrol 1 yes"} << "1:1:1" << "";
        QTest::newRow("a preferred direction whose test he has no result in")
            << QStringList{"1:90:5.1,1.1", "2:80:1.1"} << "1.1:1 2.1:1" << QStringList{"test 2 5", "fill 1", "enrol 1 yes"}
            << "1:1:1" << "";
    }
    // Many enrolled who move at once: the one question gives their count, the first eight moves
    // and how many more, so that it and its buttons fit the screen, and names the report that
    // holds them all; the enrolment's report names them the same way.
    void manyMovesFitOneQuestion()
    {
        const int n = 25;
        QVERIFY(plan(1, n, 1));
        QVERIFY(plan(1, n, 5));
        for (int id = 1; id <= n; ++id)
            applicant(QStringLiteral("%1:%2:1.1").arg(id).arg(60 + id));
        QCOMPARE(ZachListFill(Db(), 1, ZachMode::Exams, false).outcome, FillResult::Built);
        QCOMPARE(ZachListEnrol(Db(), 1, ZachMode::Exams).outcome, EnrolResult::Enrolled);
        for (int id = 1; id <= n; ++id)
            QVERIFY(app(id, 1, 5, 0, 0));
        QCOMPARE(ZachListFill(Db(), 2, ZachMode::Exams, false).outcome, FillResult::Built);
        m_msgs->clear();
        QCOMPARE(ZachListEnrol(Db(), 2, ZachMode::Exams).outcome, EnrolResult::Enrolled);
        QString asked;
        for (const QString &t : m_msgs->texts())
            if (t.startsWith(QStringLiteral("Переходят по более высокому приоритету: ")))
                asked = t;
        QVERIFY2(asked.startsWith(QStringLiteral("Переходят по более высокому приоритету: 25 человек(a)")), qPrintable(asked));
        QVERIFY2(asked.split('\n').size() <= 12, qPrintable(asked));
        QVERIFY2(asked.contains(QStringLiteral("\n… и еще 17 человек(a).\n")), qPrintable(asked));
        QVERIFY2(asked.endsWith(QStringLiteral("сформируйте списки этих приказов заново.")), qPrintable(asked));
        // Everyone the question and the report do not show is in a report each names, with
        // from where to where.
        const auto reported = [](const QString &text) {
            QFile f(text.section(QStringLiteral("Все они перечислены в отчёте: "), 1).section('\n', 0, 0));
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        const QString report = m_msgs->last();
        QVERIFY2(report.startsWith(QStringLiteral("Процесс зачисления")), qPrintable(report));
        for (const QString &text : {asked, report})
            for (int id = 1; id <= n; ++id)
                QVERIFY2(reported(text).contains(QStringLiteral("Фамилия%1 А. П.: из приказа № 1, Бюджет субъектов РФ → в этот приказ").arg(id)),
                         qPrintable(QStringLiteral("%1 not in the report of: ").arg(id) + text));
        QCOMPARE(marked(2).split(' ').size(), n);
        QCOMPARE(marked(1), QString());
    }

    // A swap declined marks a row in each order. The check of either names every row to
    // delete; followed as said, the lists built anew offer the swap again, and «Да» makes it.
    void declinedSwapOfferedAgain()
    {
        applicant(QStringLiteral("1:90:1.1"));
        applicant(QStringLiteral("2:80:5.1"));
        QVERIFY(plan(1, 1, 1));
        QVERIFY(plan(1, 1, 5));
        for (qint64 o : {1, 2}) {
            QCOMPARE(ZachListFill(Db(), o, ZachMode::Exams, false).outcome, FillResult::Built);
            QCOMPARE(ZachListEnrol(Db(), o, ZachMode::Exams).outcome, EnrolResult::Enrolled);
        }
        QVERIFY(app(1, 1, 5, 0, 0)); // each now prefers the other's place
        QVERIFY(app(2, 1, 1, 0, 0));
        for (qint64 o : {1, 2})
            QCOMPARE(ZachListFill(Db(), o, ZachMode::Exams, false).outcome, FillResult::Built);
        m_msgs->clear();
        m_msgs->answer(MsgAnswer::No); // the swap declined
        ZachListEnrol(Db(), 1, ZachMode::Exams);
        QVERIFY2(m_msgs->texts().join('\n').contains(QStringLiteral("Фамилия2 А. П.: из приказа № 2")), qPrintable(m_msgs->texts().join('\n')));
        QCOMPARE(enrolledRows(), QStringLiteral("1:1:1 2:2:1"));
        // The check's advice, followed: every row it names deleted, the lists built anew.
        m_msgs->clear();
        ZachListCheck(Db(), 1, ZachMode::Exams);
        const QString report = m_msgs->last();
        QVERIFY2(report.contains(QStringLiteral("Перевод сюда отклонен")), qPrintable(report));
        std::set<qint64> orders{1};
        static const QRegularExpression named(QStringLiteral("(в этом приказе|в приказе № (\\d+)) — Фамилия(\\d+) "));
        for (auto m = named.globalMatch(report); m.hasNext();) {
            const auto x = m.next();
            const qint64 order = x.captured(2).isEmpty() ? 1 : x.captured(2).toLongLong();
            orders.insert(order);
            QVERIFY(run("DELETE FROM SpZach WHERE idPrz=? AND idAb=? AND Perevod=1", {order, x.captured(3).toLongLong()}));
        }
        if (orders.size() == 1) // said as it was: "delete the row marked here and build the list anew"
            QVERIFY(run("DELETE FROM SpZach WHERE idPrz=1 AND Perevod=1"));
        for (qint64 o : orders)
            QCOMPARE(ZachListFill(Db(), o, ZachMode::Exams, false).outcome, FillResult::Built);
        m_msgs->clear();
        ZachListEnrol(Db(), 1, ZachMode::Exams);
        QVERIFY2(m_msgs->texts().join('\n').contains(QStringLiteral("Переходят по более высокому приоритету: 2 человек(a)")),
                 qPrintable(m_msgs->texts().join("\n---\n")));
        QCOMPARE(enrolledRows(), QStringLiteral("1:2:1 2:1:1"));
    }

    // What the enrolment does over time: nothing enrolled is undone by a rebuild, lists out of
    // date are built anew first, and the enrolled move up to a place they prefer. Steps as
    // above, and "score <applicant> <points>" (his certificate in discipline 1 changed),
    // "delrow <order> <applicant>" (his row deleted as the order window deletes it).
    void overTime_data() { campaign_data_over_time(); }
    void overTime() { campaign(); }

    void campaign()
    {
        QFETCH(QStringList, people);
        QFETCH(QString, plans);
        QFETCH(QStringList, steps);
        QFETCH(QString, enrolled);
        QFETCH(QString, said);
        for (const QString &p : people)
            applicant(p);
        for (const QString &p : plans.split(' ')) {
            const qint64 order = p.section('.', 0, 0).toLongLong();
            QVERIFY(plan(p.section('.', 1).section(':', 0, 0).toLongLong(), p.section(':', 1).toInt(), specOf(order)));
        }
        for (const QString &step : steps) {
            const QStringList w = step.split(' ');
            if (w[0] == u"fill") {
                QCOMPARE(ZachListFill(Db(), w[1].toLongLong(), ZachMode::Exams).outcome, FillResult::Built);
            } else if (w[0] == u"drop") {
                QVERIFY(run("DELETE FROM PriorSpec WHERE idAb=? AND idSpec=? AND idBudget=?",
                            {w[1].toLongLong(), w[2].section('.', 0, 0).toLongLong(), w[2].section('.', 1).toLongLong()}));
            } else if (w[0] == u"apply") { // "apply <applicant> <direction.kind> <priority>"
                QVERIFY(app(w[1].toLongLong(), w[2].section('.', 1).toLongLong(), w[2].section('.', 0, 0).toLongLong(), 0,
                            w[3].toInt()));
            } else if (w[0] == u"check") {
                m_msgs->clear();
                ZachListCheck(Db(), w[1].toLongLong(), ZachMode::Exams);
            } else if (w[0] == u"test") {
                QVERIFY(test(w[1].toLongLong(), 2, {}, 2026, w.size() > 2 ? w[2].toLongLong() : 1));
            } else if (w[0] == u"score") {
                QVERIFY(run("UPDATE Svid SET zpoint=? WHERE idAb=? AND idPredm=1", {w[2].toInt(), w[1].toLongLong()}));
            } else if (w[0] == u"delrow" && w.size() > 3) { // his row marked as a move declined
                QVERIFY(run("DELETE FROM SpZach WHERE idPrz=? AND idAb=? AND Perevod=1", {w[1].toLongLong(), w[2].toLongLong()}));
            } else if (w[0] == u"delrow") { // as the order window deletes a row
                const QVariantList key{w[1].toLongLong(), w[2].toLongLong()};
                QVERIFY(run("UPDATE Abit SET Zach=0 WHERE ID=?", {w[2].toLongLong()}));
                QVERIFY(run("DELETE FROM SPZACHBALLS WHERE IdSpZach IN (SELECT ID FROM SpZach WHERE idPrz=? AND idAb=?)", key));
                QVERIFY(run("DELETE FROM SpZach WHERE idPrz=? AND idAb=?", key));
            } else if (w[0] == u"mark") { // "mark <order> <applicant> <words>": the row's mark on the lists
                const qint64 order = w[1].toLongLong();
                const YearPlacement p = ReadOrderPlacement(Db(), order, ZachMode::Exams);
                QString mark;
                for (const auto &[id, r] : p.rowsOf(order))
                    if (r->applicant == w[2].toLongLong())
                        mark = ListMark(r->placed, r->why, r->places);
                QCOMPARE(mark, w.mid(3).join(' '));
            } else if (w[0] == u"kinds") {
                int place = 0;
                for (const QString &k : w[1].split(','))
                    QVERIFY(run("UPDATE Budget SET sort=? WHERE ID=?", {++place, k.toLongLong()}));
            } else if (w[0] == u"enrol") {
                const qint64 order = w[1].toLongLong();
                const Window before = window(order);
                QCOMPARE(before.order, ZachListOrder(Db(), order, ZachMode::Exams, ListOrder::Enrolment));
                const auto refusals = ZachListRefusals(Db(), order, ZachMode::Exams);
                m_msgs->clear();
                for (const QString &a : w.mid(2))
                    m_msgs->answer(a == u"yes" ? MsgAnswer::Yes : a == u"no" ? MsgAnswer::No
                                   : a == u"cancel"               ? MsgAnswer::Cancel
                                                                  : MsgAnswer::Ok);
                ZachListEnrol(Db(), order, ZachMode::Exams);
                QCOMPARE(m_msgs->pendingAnswers(), 0);
                // Unless the clerk took rows off, the window
                // greyed exactly the rows the run left beyond the plan: no enrolled row, and
                // every row left out for no reason of its own.
                // Nor when lists were built anew first: the window showed the old ones.
                // No competition holds more enrolled than its places.
                for (const QString &p : plans.split(' ')) {
                    const QVariantList key{p.section('.', 0, 0).toLongLong(), p.section('.', 1).section(':', 0, 0).toLongLong()};
                    QVERIFY2(rows("SELECT COUNT(*) FROM SpZach WHERE idPrz=? AND idBudget=? AND Abzach<>0", key).toInt()
                                 <= p.section(':', 1).toInt(),
                             qPrintable(step + ": over the plan of " + p));
                }
                // Nor when a move was declined: the place went on to the next.
                if (w.contains(QStringLiteral("ok")) || w.last() == u"cancel" || w.contains(QStringLiteral("no"))
                    || m_msgs->texts().join('\n').contains(QStringLiteral("устарели")))
                    continue;
                QSqlQuery q(Db());
                QVERIFY(q.exec(QStringLiteral("SELECT z.ID, z.Abzach, a.Zach FROM SpZach z JOIN Abit a ON a.ID=z.idAb "
                                              "WHERE z.idPrz=%1").arg(order)));
                while (q.next()) {
                    const qint64 id = q.value(0).toLongLong();
                    const bool grey = before.grey.contains(id);
                    if (q.value(1).toInt() != 0)
                        QVERIFY2(!grey, qPrintable(step + ": an enrolled row is grey"));
                    else if (!refusals.count(id) && q.value(2).toInt() == 0)
                        QVERIFY2(grey, qPrintable(step + ": a row left beyond the plan is not grey"));
                }
            }
        }
        QCOMPARE(enrolledRows(), enrolled);
        // said: texts of the last enrolment's messages joined by " | "; one begun by "!" is not said.
        for (const QString &part : said.split(QStringLiteral(" | "), Qt::SkipEmptyParts)) {
            const bool no = part.startsWith('!');
            QVERIFY2(m_msgs->texts().join('\n').contains(no ? part.mid(1) : part) != no,
                     qPrintable(part + "\n---\n" + m_msgs->texts().join("\n---\n")));
        }
        // Nobody is said to wait for a list unless the row says so.
        const QString waits = QStringLiteral("с более высоким приоритетом");
        if (!said.contains(waits))
            QVERIFY2(!m_msgs->texts().join('\n').contains(waits), qPrintable(m_msgs->texts().join("\n---\n")));
    }
};

QTEST_GUILESS_MAIN(TestCampaigns)
#include "tst_campaigns.moc"
