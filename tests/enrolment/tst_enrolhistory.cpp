#include "campaignfixture.h"
#include "common/scriptedmessages.h"
#include "enrolment/entrancetests.h"
#include "enrolment/stalelists.h"
#include "enrolment/takeoff.h"
#include "db/enrolloss.h"
#include "db/database.h"
#include "enrolment/yearplacement.h"
#include "enrolment/zachlist.h"
#include "base/globals.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>
#include <map>
#include <random>
#include <set>

using namespace Campaign;

namespace {

// Answers «Отмена» (or «Нет») to the question that begins or ends with a text while on;
// passes the rest on.
class Decline final : public MessageSink
{
public:
    Decline(bool on, const QString &begins, const QString &ends = {})
        : m_on(on)
        , m_begins(begins)
        , m_ends(ends)
        , m_next(CurrentMessageSink())
    {
        SetMessageSink(this);
    }
    ~Decline() override { SetMessageSink(m_next); }
    MsgAnswer show(MsgIcon icon, const QString &text, MsgButtons buttons, MsgAnswer defaultButton) override
    {
        if (m_on && text.startsWith(m_begins) && text.endsWith(m_ends))
            return buttons == MsgButtons::YesNo ? MsgAnswer::No : MsgAnswer::Cancel;
        return m_next->show(icon, text, buttons, defaultButton);
    }

private:
    bool m_on;
    QString m_begins, m_ends;
    MessageSink *m_next;
};

const QString StaleAsked = QStringLiteral("Списки рекомендуемых к зачислению устарели");
const QString EnrolAsked = QStringLiteral("Выполнить зачисление списка абитуриентов, рекомендованных к зачислению?");

} // namespace

// Generated histories of a campaign: four orders with two kinds each, a couple of hundred
// applicants with up to three applications, some without an original; lists built, results
// raised and lowered, a test, applications and originals added, applications withdrawn, lists
// checked, enrolled rows deleted, lists rebuilt and orders enrolled in random order, every
// question answered by its default but some enrolments cancelled at their last question.
// Held to what the enrolment promises over time: nobody loses an enrolment without a question that names
// him; changes made before the first enrolment do not change its result; and a last pass
// over the orders leaves the enrolment stable over the final data, save where the check
// names the enrolled that stand in the way. The judgement of lists out of date carried over a
// build and over a check's removals, and the placement kept over commands committed and
// undone, are the ones made anew.
class TestEnrolHistory : public QObject
{
    Q_OBJECT

    static constexpr qint64 Specs[] = {1, 5, 6, 7}; // order i + 1 enrols Specs[i]
    static constexpr int Orders = 4;
    static constexpr int People = 200;

    std::optional<TestDb> m_db;
    std::optional<ScriptedMessages> m_msgs;

    // (order, applicant, kind) of every enrolled row.
    static std::set<std::tuple<qint64, qint64, qint64>> enrolled()
    {
        std::set<std::tuple<qint64, qint64, qint64>> out;
        QSqlQuery q(Db());
        q.exec(QStringLiteral("SELECT idPrz, idAb, IFNULL(idBudget,0) FROM SpZach WHERE Abzach<>0"));
        while (q.next())
            out.insert({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong()});
        return out;
    }
    static std::set<qint64> enrolledPeople()
    {
        std::set<qint64> out;
        for (const auto &[o, a, k] : enrolled())
            out.insert(a);
        return out;
    }
    static QString text(const std::set<std::tuple<qint64, qint64, qint64>> &rows)
    {
        QStringList out;
        for (const auto &[o, a, k] : rows)
            out << QStringLiteral("%1:%2:%3").arg(o).arg(a).arg(k);
        return out.join(' ');
    }
    static QString nameOf(qint64 id) { return QStringLiteral("Фамилия%1 ").arg(id); }

    void setUp(QRandomGenerator &rnd)
    {
        QVERIFY(run("INSERT INTO Spec (ID, Naim) VALUES (1, 'Биология'), (5, 'Химия'), (6, 'Физика'), (7, 'История')"));
        for (int o = 0; o < Orders; ++o) {
            QVERIFY(order(o + 1, Specs[o]));
            QVERIFY(test(1, 1, {}, 2026, Specs[o]));
            for (qint64 kind : {1, 2})
                QVERIFY(plan(kind, rnd.bounded(3, 12), Specs[o]));
        }
        std::vector<int> scores(People * 2);
        std::iota(scores.begin(), scores.end(), 40);
        std::shuffle(scores.begin(), scores.end(), std::mt19937(rnd.generate()));
        for (qint64 id = 1; id <= People; ++id) {
            // One in twelve out of competition: ranked first whatever his points.
            QVERIFY(abit(id, 4.0, rnd.bounded(12) == 0 ? 1 : 12));
            if (rnd.bounded(10) < 9)
                QVERIFY(doc(id));
            QVERIFY(cert(id, 1, scores[size_t(id)]));
            if (rnd.bounded(10) < 8)
                QVERIFY(cert(id, 4, 1)); // the pass/fail test, should a direction add it
            std::set<std::pair<qint64, qint64>> chosen;
            const int n = rnd.bounded(1, 4);
            while (int(chosen.size()) < n)
                chosen.insert({Specs[rnd.bounded(Orders)], rnd.bounded(1, 3)});
            std::vector<std::pair<qint64, qint64>> apps(chosen.begin(), chosen.end());
            std::shuffle(apps.begin(), apps.end(), std::mt19937(rnd.generate()));
            int priority = 0;
            for (const auto &[spec, kind] : apps)
                QVERIFY(app(id, kind, spec, 0, ++priority));
        }
        m_unused = std::vector<int>(scores.begin() + People + 1, scores.end());
    }
    std::vector<int> m_unused; // scores nobody has: every ranking is strict

    enum Step {
        Build, Score, Test, Apply, Withdraw, Original, OriginalBack, Points, Check, DeleteEnrolled, Enrol, EnrolCancelled,
        EnrolMovesDeclined, Appeal, Ahead, Cycle, TakeOffKept, Lower, WithdrawMarked, OriginalsAway, Lift, CycleDeclined,
        LastStep = CycleDeclined
    };
    // (order, applicant) whose cancellation by the office stands: never enrolled there again,
    // whatever his applications, kinds and originals do, until the clerk deletes his marked row.
    std::set<std::pair<qint64, qint64>> m_barred;
    // (order, applicant) taken off with his applications to the order's direction: not enrolled
    // there again unless he applies anew.
    std::set<std::pair<qint64, qint64>> m_withdrawn;
    qint64 m_lastOrder = 0;
    qint64 m_tookOff = 0; // the one the step took off itself, as the clerk asked

    bool takenOff(qint64 order, qint64 applicant) const
    {
        return m_barred.count({order, applicant}) || m_withdrawn.count({order, applicant});
    }

    // Nobody the office took off an order is enrolled there again.
    void checkTakenOffStay(const QString &what)
    {
        for (const auto *set : {&m_barred, &m_withdrawn})
            for (const auto &[o, a] : *set)
                QVERIFY2(rows(QStringLiteral("SELECT COUNT(*) FROM SpZach WHERE idPrz=? AND idAb=? AND Abzach<>0"), {o, a}) == u"0",
                         qpr(what + QStringLiteral(": applicant %1 taken off order %2 is enrolled there again").arg(a).arg(o)));
    }

    // A pair whose cancellation stands, chosen by the generator: one made first, as the
    // clerk keeps an enrolled row of the order marked, when none stands.
    std::optional<std::pair<qint64, qint64>> someBarred(QRandomGenerator &rnd, qint64 order)
    {
        if (m_barred.empty()) {
            const QString row = rows(QStringLiteral("SELECT MIN(ID) FROM SpZach WHERE Abzach<>0 AND idPrz=?"), {order});
            if (row == u"-")
                return std::nullopt;
            const std::vector<TakenOffRow> off = EnrolledRows(Db(), {row.toLongLong()});
            DbTransaction t(Db());
            if (off.size() != 1 || !TakeOff(Db(), off, TakeOffWay::Keep, true) || !t.commit())
                return std::nullopt;
            m_barred.insert({order, off[0].applicant});
            m_tookOff = off[0].applicant;
        }
        return *std::next(m_barred.begin(), rnd.bounded(int(m_barred.size())));
    }

    // Two to four enrolled in different competitions each come to prefer the next one's
    // place: a swap or a cycle, the lists built anew to hold them. The orders they enter.
    std::set<qint64> makeCycle(QRandomGenerator &rnd)
    {
        const int k = rnd.bounded(2, 5);
        QSqlQuery q(Db());
        q.exec(QStringLiteral("SELECT z.idAb, z.idPrz, z.idBudget FROM SpZach z WHERE z.Abzach<>0 ORDER BY z.ID"));
        std::vector<std::tuple<qint64, qint64, qint64>> all;
        while (q.next())
            all.push_back({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong()});
        std::shuffle(all.begin(), all.end(), std::mt19937(rnd.generate()));
        std::vector<std::tuple<qint64, qint64, qint64>> ring;
        for (const auto &e : all)
            if (int(ring.size()) < k && std::none_of(ring.begin(), ring.end(), [&](const auto &x) {
                    return std::get<0>(x) == std::get<0>(e) || (std::get<1>(x) == std::get<1>(e) && std::get<2>(x) == std::get<2>(e));
                }))
                ring.push_back(e);
        std::set<qint64> orders;
        if (ring.size() < 2)
            return orders;
        for (size_t i = 0; i < ring.size(); ++i) {
            const auto &[who, o, kind] = ring[i];
            const auto &[next, to, toKind] = ring[(i + 1) % ring.size()];
            run("DELETE FROM PriorSpec WHERE idAb=? AND idSpec=? AND idBudget=?", {who, Specs[to - 1], toKind});
            app(who, toKind, Specs[to - 1], 0, rows(QStringLiteral("SELECT IFNULL(MIN(Sort),1)-1 FROM PriorSpec WHERE idAb=?"), {who}).toInt());
            orders.insert(to);
            m_withdrawn.erase({to, who}); // applied anew: the office's own act
        }
        for (qint64 o : orders)
            ZachListFill(Db(), o, ZachMode::Exams, false);
        return orders;
    }

    static QByteArray qpr(const QString &s) { return s.toUtf8(); }

    // Every move the enrolment of an order named, from where to where, is what the file holds
    // after it: he is enrolled where he went and no longer where he left.
    void checkMovesSaid(qint64 enrolledOrder, const QString &what)
    {
        const QStringList texts = m_msgs->texts();
        if (texts.isEmpty() || !texts.last().startsWith(QStringLiteral("Процесс зачисления")))
            return;
        static const QRegularExpression move(QStringLiteral(
            "Фамилия(\\d+) И\\.: из (?:этого приказа|приказа № (\\d+)), ([^→\\n]+) → в (?:этот приказ|приказ № (\\d+)), ([^\\n]+)"));
        const auto kindOf = [](const QString &name) {
            return rows(QStringLiteral("SELECT ID FROM Budget WHERE Naim=?"), {name.trimmed()});
        };
        for (const QString &t : texts)
            for (auto m = move.globalMatch(t); m.hasNext();) {
                const auto x = m.next();
                const qint64 who = x.captured(1).toLongLong();
                const qint64 from = x.captured(2).isEmpty() ? enrolledOrder : x.captured(2).toLongLong();
                const qint64 to = x.captured(4).isEmpty() ? enrolledOrder : x.captured(4).toLongLong();
                QVERIFY2(rows(QStringLiteral("SELECT COUNT(*) FROM SpZach WHERE idPrz=? AND idAb=? AND idBudget=? AND Abzach<>0"),
                              {to, who, kindOf(x.captured(5))}) == u"1",
                         qpr(what + QStringLiteral(": said to move into %1, not there: ").arg(to) + x.captured(0)));
                QVERIFY2(rows(QStringLiteral("SELECT COUNT(*) FROM SpZach WHERE idPrz=? AND idAb=? AND idBudget=? AND Abzach<>0"),
                              {from, who, kindOf(x.captured(3))}) == u"0",
                         qpr(what + QStringLiteral(": said to leave %1, still there: ").arg(from) + x.captured(0)));
            }
    }

    // Each order's lists out of date as "order:applicants:why".
    static QString judged()
    {
        QStringList out;
        for (qint64 o = 1; o <= Orders; ++o) {
            const StaleLists s = ReadStaleLists(Db(), o, ZachMode::Exams);
            QStringList lists;
            for (const StaleList &l : s.lists)
                lists << QStringLiteral("%1:%2:%3").arg(l.order).arg(l.applicants).arg(l.why.join(','));
            out << (s.ok ? QString() : QStringLiteral("not read ")) + lists.join(' ');
        }
        return out.join(QStringLiteral(" | "));
    }

    // The placement of every order as "row:placed:outranked:why".
    static QString placements()
    {
        QStringList out;
        for (qint64 o = 1; o <= Orders; ++o) {
            const YearPlacement p = ReadOrderPlacement(Db(), o, ZachMode::Exams);
            out << (p.ok ? QString() : QStringLiteral("not read"));
            for (const auto &[id, r] : p.rowsOf(o))
                out << QStringLiteral("%1:%2:%3:%4").arg(id).arg(int(r->placed)).arg(r->outranked).arg(r->why);
        }
        return out.join(QLatin1Char(' '));
    }

    // One step; a deletion of an enrolled row is the office's own act, asked for in its window.
    void step(QRandomGenerator &rnd, Step s)
    {
        const qint64 id = rnd.bounded(1, People + 1);
        const qint64 order = rnd.bounded(1, Orders + 1);
        m_lastOrder = order;
        switch (s) {
        case Build: {
            judged(); // judged before, carried over the build
            ZachListFill(Db(), order, ZachMode::Exams, false);
            const QString carried = judged();
            ForgetStaleLists();
            QCOMPARE(carried, judged());
            break;
        }
        case Score: {
            const size_t at = size_t(rnd.bounded(int(m_unused.size())));
            QSqlQuery q(Db());
            q.prepare(QStringLiteral("SELECT zpoint FROM Svid WHERE idAb=? AND idPredm=1"));
            q.addBindValue(id);
            QVERIFY(q.exec() && q.next());
            const int old = q.value(0).toInt();
            QVERIFY(run("UPDATE Svid SET zpoint=? WHERE idAb=? AND idPredm=1", {m_unused[at], id}));
            m_unused[at] = old;
            break;
        }
        case Test:
            if (rows(QStringLiteral("SELECT COUNT(*) FROM SpPr WHERE idPredm=4 AND idSpec=?"), {Specs[order - 1]}) == u"0")
                QVERIFY(test(4, 2, {}, 2026, Specs[order - 1]));
            break;
        case Apply:
            m_withdrawn.erase({order, id}); // applied anew: the office's own act
            if (rows(QStringLiteral("SELECT COUNT(*) FROM PriorSpec WHERE idAb=? AND idSpec=?"), {id, Specs[order - 1]}) == u"0")
                QVERIFY(app(id, rnd.bounded(1, 3), Specs[order - 1], 0,
                            rows(QStringLiteral("SELECT IFNULL(MAX(Sort),0)+1 FROM PriorSpec WHERE idAb=?"), {id}).toInt()));
            break;
        case Withdraw: // an application no enrolment stands on (the office cannot delete one that does)
            QVERIFY(run("DELETE FROM PriorSpec WHERE ID=(SELECT MIN(p.ID) FROM PriorSpec p WHERE p.idAb=? AND NOT EXISTS "
                        "(SELECT 1 FROM SpZach z JOIN PrZach o ON o.ID=z.idPrz WHERE z.Abzach<>0 AND z.idAb=p.idAb "
                        "AND o.idSpec=p.idSpec AND o.idFO=p.idFO AND o.idStep=p.idStep AND IFNULL(o.idProf,0)=IFNULL(p.idProf,0) "
                        "AND z.idBudget=p.idBudget))",
                        {id}));
            break;
        case Original:
            if (rows(QStringLiteral("SELECT COUNT(*) FROM SdDoc WHERE idAb=?"), {id}) == u"0")
                QVERIFY(doc(id));
            break;
        case OriginalBack: // taken back by one not enrolled: an enrolment stands whatever comes after
            QVERIFY(run("UPDATE SdDoc SET Copy=1 WHERE idAb=? AND idAb NOT IN (SELECT ID FROM Abit WHERE Zach<>0)", {id}));
            break;
        case Points: // a point of a list corrected by hand in the list itself
            QVERIFY(run("UPDATE SPZACHBALLS SET zp=zp+1 WHERE ID=(SELECT MIN(b.ID) FROM SPZACHBALLS b JOIN SpZach z "
                        "ON z.ID=b.IdSpZach WHERE z.idPrz=? AND IFNULL(z.Abzach,0)=0)",
                        {order}));
            break;
        case Check: {
            // Half the time the clerk keeps the lists out of date, and the check takes rows off them.
            const Decline decline(rnd.bounded(2) == 0, StaleAsked);
            ZachListCheck(Db(), order, ZachMode::Exams, false);
            const QString carried = judged();
            ForgetStaleLists();
            QCOMPARE(carried, judged());
            break;
        }
        case DeleteEnrolled: // deleted in the order window, the applications withdrawn with it
        case TakeOffKept: {  // «Зачислен» unticked in the row's card, or deleted keeping the applications
            const QString row = rows(QStringLiteral("SELECT MIN(ID) FROM SpZach WHERE Abzach<>0 AND idPrz=?"), {order});
            if (row == u"-")
                break;
            const std::vector<TakenOffRow> off = EnrolledRows(Db(), {row.toLongLong()});
            QCOMPARE(off.size(), size_t(1));
            QVERIFY(TakeOffQuestion(QString(), off, s == DeleteEnrolled).contains(nameOf(off[0].applicant)));
            DbTransaction t(Db());
            const bool deleting = rnd.bounded(2) == 0;
            const bool withdraw = s == DeleteEnrolled;
            QVERIFY(TakeOff(Db(), off, withdraw ? TakeOffWay::Withdraw : TakeOffWay::Keep, deleting));
            QVERIFY(t.commit());
            // A row kept in the list shows the cancellation, which stands.
            (withdraw && deleting ? m_withdrawn : m_barred).insert({order, off[0].applicant});
            break;
        }
        case Cycle:
            makeCycle(rnd);
            break;
        case CycleDeclined: { // a swap or a cycle, its moves declined at once
            const std::set<qint64> orders = makeCycle(rnd);
            if (orders.empty())
                break;
            const Decline decline(true, QStringLiteral("Переходят по более высокому приоритету: "));
            ZachListEnrol(Db(), *orders.begin(), ZachMode::Exams);
            m_lastOrder = *orders.begin();
            break;
        }
        case WithdrawMarked: { // an application of the kind of a marked row withdrawn, the list built anew
            const auto barred = someBarred(rnd, order);
            if (!barred)
                break;
            const auto [o, a] = *barred;
            QVERIFY(run("DELETE FROM PriorSpec WHERE ID=(SELECT MIN(p.ID) FROM PriorSpec p WHERE p.idAb=? AND p.idSpec=? AND "
                        "p.idBudget IN (SELECT idBudget FROM SpZach WHERE idPrz=? AND idAb=?))",
                        {a, Specs[o - 1], o, a}));
            ZachListFill(Db(), o, ZachMode::Exams, false);
            m_lastOrder = o;
            break;
        }
        case OriginalsAway: { // the check takes off those without an original, a marked row among them
            const auto barred = someBarred(rnd, order);
            if (!barred)
                break;
            const auto [o, a] = *barred;
            QVERIFY(run("UPDATE SdDoc SET Copy=1 WHERE idAb=?", {a}));
            ZachListCheck(Db(), o, ZachMode::Exams, false);
            QVERIFY(run("UPDATE SdDoc SET Copy=0 WHERE idAb=?", {a}));
            m_lastOrder = o;
            break;
        }
        case Lift: { // the clerk deletes a marked row: the cancellation is lifted
            const auto barred = someBarred(rnd, order);
            if (!barred)
                break;
            const auto [o, a] = *barred;
            QList<qint64> ids;
            QSqlQuery q(Db());
            q.prepare(QStringLiteral("SELECT ID FROM SpZach WHERE idPrz=? AND idAb=? AND IFNULL(Abzach,0)=0"));
            q.addBindValue(o);
            q.addBindValue(a);
            QVERIFY(q.exec());
            while (q.next())
                ids << q.value(0).toLongLong();
            if (ids.isEmpty())
                break;
            DbTransaction t(Db());
            QVERIFY(LiftCancellations(Db(), {ids.first()}));
            QVERIFY(run("DELETE FROM SPZACHBALLS WHERE IdSpZach=?", {ids.first()}));
            QVERIFY(run("DELETE FROM SpZach WHERE ID=?", {ids.first()}));
            QVERIFY(t.commit());
            m_barred.erase({o, a});
            break;
        }
        case Lower: { // an appeal lowers an enrolled applicant's result
            const QString who = rows(QStringLiteral("SELECT z.idAb FROM SpZach z WHERE z.idPrz=? AND z.Abzach<>0 ORDER BY z.ID LIMIT 1"),
                                     {order});
            if (who == u"")
                break;
            // To the lowest result nobody has that still passes: every ranking stays strict.
            QSqlQuery q(Db());
            q.prepare(QStringLiteral("SELECT zpoint FROM Svid WHERE idAb=? AND idPredm=1"));
            q.addBindValue(who.toLongLong());
            QVERIFY(q.exec() && q.next());
            const int old = q.value(0).toInt();
            auto low = m_unused.end();
            for (auto u = m_unused.begin(); u != m_unused.end(); ++u)
                if (*u >= 56 && *u < old && (low == m_unused.end() || *u < *low))
                    low = u;
            if (low == m_unused.end())
                break;
            QVERIFY(run("UPDATE Svid SET zpoint=? WHERE idAb=? AND idPredm=1", {*low, who.toLongLong()}));
            *low = old;
            break;
        }
        case Enrol:
            ZachListEnrol(Db(), order, ZachMode::Exams);
            break;
        case EnrolCancelled: { // at its last question: the check's removals, read by the placement, undone
            const Decline decline(true, QString(), EnrolAsked);
            ZachListEnrol(Db(), order, ZachMode::Exams);
            break;
        }
        case EnrolMovesDeclined: { // the clerk keeps the movers where they are enrolled
            const Decline decline(true, QStringLiteral("Переходят по более высокому приоритету: "));
            ZachListEnrol(Db(), order, ZachMode::Exams);
            break;
        }
        case Appeal: { // the best result of all given, after the enrolment, to one not enrolled
            const QString who = rows(QStringLiteral("SELECT z.idAb FROM SpZach z JOIN Abit a ON a.ID=z.idAb WHERE z.idPrz=? "
                                                    "AND IFNULL(a.Zach,0)=0 ORDER BY z.ID LIMIT 1"),
                                     {order});
            if (who != u"")
                QVERIFY(run("UPDATE Svid SET zpoint=(SELECT MAX(zpoint) FROM Svid WHERE idPredm=1)+1 WHERE idAb=? AND idPredm=1",
                            {who.toLongLong()}));
            break;
        }
        case Ahead: {
            // The year judged and its placement read ahead a few applicants and rows at a
            // time, with writes and builds between the slices; finished here half the time,
            // else by the next reading.
            if (rnd.bounded(2) == 0)
                ForgetStaleLists();
            if (rnd.bounded(2) == 0)
                ForgetKeptYears();
            const int year = ReadOrderKey(Db(), 1)->year;
            const int slice = rnd.bounded(5, 60), rows = rnd.bounded(5, 90);
            // Half the time many applicants' results raised at once, more than a slice judges
            // again: their judgement waits over a few slices, with builds between.
            if (rnd.bounded(2) == 0)
                QVERIFY(run("UPDATE Svid SET zpoint = zpoint + 1000 WHERE idPredm = 1 AND idAb % 4 = ?", {rnd.bounded(4)}));
            const bool finish = rnd.bounded(2) == 0;
            const auto ahead = [&] {
                const bool judgedAhead = StaleListsAhead(Db(), year, ZachMode::Exams, slice);
                return YearPlacementAhead(Db(), year, ZachMode::Exams, rows) && judgedAhead;
            };
            for (int n = 0; n < 12; ++n) {
                if (ahead() && finish)
                    break;
                const Step between = Step(rnd.bounded(int(Check) + 1));
                if (between == Check || between == Build)
                    ZachListFill(Db(), rnd.bounded(1, Orders + 1), ZachMode::Exams, false);
                else
                    step(rnd, between);
            }
            if (finish) {
                while (!ahead()) {
                }
                const QString aheadJudged = judged(), aheadPlaced = placements();
                ForgetStaleLists();
                ForgetKeptYears();
                QCOMPARE(aheadJudged, judged());
                QCOMPARE(aheadPlaced, placements());
            }
            break;
        }
        }
    }

    // No competition holds more enrolled than its places, and every enrolled row stands on an
    // application of its applicant of the order's direction, form, qualification, profile and kind.
    void checkEnrolledStand(const QString &what)
    {
        QCOMPARE(rows(QStringLiteral(
                     "SELECT z.idPrz||'.'||z.idBudget FROM SpZach z JOIN PrZach o ON o.ID=z.idPrz WHERE z.Abzach<>0 "
                     "GROUP BY z.idPrz, z.idBudget HAVING COUNT(*) > (SELECT IFNULL(SUM(c.cmest),0) FROM Colm c WHERE "
                     "c.idSpec=o.idSpec AND c.idFO=o.idFO AND c.idStep=o.idStep AND IFNULL(c.idProf,0)=IFNULL(o.idProf,0) "
                     "AND c.idBudget=z.idBudget)")),
                 QString());
        const QString onNothing = rows(QStringLiteral(
            "SELECT z.ID FROM SpZach z JOIN PrZach o ON o.ID=z.idPrz WHERE z.Abzach<>0 AND NOT EXISTS (SELECT 1 FROM "
            "PriorSpec p WHERE p.idAb=z.idAb AND p.idSpec=o.idSpec AND p.idFO=o.idFO AND p.idStep=o.idStep "
            "AND IFNULL(p.idProf,0)=IFNULL(o.idProf,0) AND p.idBudget=z.idBudget)"));
        QVERIFY2(onNothing.isEmpty(), qPrintable(what + QStringLiteral(": enrolled rows on no application: ") + onNothing));
    }

    // Nobody enrolled before the step and not after it unless a message of the step named him.
    void checkNobodyLost(const std::set<qint64> &before, const QString &what)
    {
        const std::set<qint64> after = enrolledPeople();
        const QString said = m_msgs->texts().join('\n');
        for (qint64 a : before)
            if (!after.count(a))
                QVERIFY2(said.contains(nameOf(a)), qPrintable(what + QStringLiteral(": applicant %1 lost his enrolment unnamed").arg(a)));
    }

    void enrolAll(QRandomGenerator &rnd)
    {
        std::vector<qint64> seq{1, 2, 3, 4};
        std::shuffle(seq.begin(), seq.end(), std::mt19937(rnd.generate()));
        for (qint64 o : seq) {
            const std::set<qint64> before = enrolledPeople();
            m_msgs->clear();
            ZachListEnrol(Db(), o, ZachMode::Exams);
            checkNobodyLost(before, QStringLiteral("enrolment of %1").arg(o));
        }
    }

    // Stable over the final data: nobody eligible (an original, the tests passed) prefers a
    // competition with a free place or one holding an applicant of fewer points, unless the
    // check named that applicant.
    void checkNamed(const QString &named, const QString &claims, const QString &history, bool everyone = true)
    {
        std::map<qint64, int> score;
        std::set<qint64> passFail;
        QSqlQuery q(Db());
        q.exec(QStringLiteral("SELECT idAb, idPredm, zpoint FROM Svid"));
        while (q.next())
            if (q.value(1).toLongLong() == 1)
                score[q.value(0).toLongLong()] = q.value(2).toInt();
            else if (q.value(2).toInt() != 0)
                passFail.insert(q.value(0).toLongLong());
        // The place of each one's benefit: out of competition before the competition.
        std::map<qint64, qint64> priority;
        q.exec(QStringLiteral("SELECT a.ID, g.sort * 100 + v.sort FROM Abit a JOIN Priv v ON v.ID = a.idPriv "
                              "JOIN ZachGr g ON g.ID = v.idZachGr"));
        while (q.next())
            priority[q.value(0).toLongLong()] = q.value(1).toLongLong();
        // Ranked as the placement ranks now: the benefit first, then the points the results give.
        const auto ranksAbove = [&](qint64 x, qint64 y) {
            return priority[x] != priority[y] ? priority[x] < priority[y] : score[x] > score[y];
        };
        std::set<qint64> withOriginal;
        q.exec(QStringLiteral("SELECT DISTINCT idAb FROM SdDoc WHERE IFNULL(Copy,0)=0"));
        while (q.next())
            withOriginal.insert(q.value(0).toLongLong());
        std::set<qint64> withTest4;
        q.exec(QStringLiteral("SELECT idSpec FROM SpPr WHERE idPredm=4"));
        while (q.next())
            withTest4.insert(q.value(0).toLongLong());
        std::map<std::pair<qint64, qint64>, qint64> places;
        q.exec(QStringLiteral("SELECT idSpec, idBudget, SUM(cmest) FROM Colm GROUP BY 1, 2"));
        while (q.next())
            places[{q.value(0).toLongLong(), q.value(1).toLongLong()}] = q.value(2).toLongLong();
        std::map<qint64, std::vector<std::pair<qint64, qint64>>> prefs; // in his order
        q.exec(QStringLiteral("SELECT idAb, idSpec, idBudget FROM PriorSpec ORDER BY idAb, Sort"));
        while (q.next())
            prefs[q.value(0).toLongLong()].push_back({q.value(1).toLongLong(), q.value(2).toLongLong()});
        std::map<std::pair<qint64, qint64>, std::vector<qint64>> holds;
        std::map<qint64, std::pair<qint64, qint64>> at;
        for (const auto &[o, a, k] : enrolled()) {
            holds[{Specs[o - 1], k}].push_back(a);
            QVERIFY2(!at.count(a), qPrintable(history + QStringLiteral(": applicant %1 enrolled twice").arg(a)));
            at[a] = {Specs[o - 1], k};
        }
        std::set<std::tuple<qint64, qint64, qint64>> declined; // (order, applicant, kind) of a move declined
        q.exec(QStringLiteral("SELECT idPrz, idAb, idBudget FROM SpZach WHERE Perevod=1 AND IFNULL(Abzach,0)=0"));
        while (q.next())
            declined.insert({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong()});
        std::map<std::pair<qint64, qint64>, std::set<qint64>> claimants; // eligible, prefer it to where they are
        for (const auto &[a, list] : prefs) {
            const bool enrolledHere = at.count(a);
            const auto mine = enrolledHere ? std::find(list.begin(), list.end(), at[a]) : list.end();
            if (enrolledHere && mine == list.end())
                continue; // his enrolled application withdrawn: it stands where it is
            for (auto c = list.begin(); c != mine; ++c) {
                const qint64 orderOf = qint64(std::find(std::begin(Specs), std::end(Specs), c->first) - std::begin(Specs)) + 1;
                if (takenOff(orderOf, a) || declined.count({orderOf, a, c->second}))
                    continue; // taken off that order by the office, or a move there declined: no claim
                if (score[a] < 55 || !withOriginal.count(a) || (withTest4.count(c->first) && !passFail.count(a)))
                    continue;
                const std::vector<qint64> &h = holds[*c];
                const QString where = history + QStringLiteral(": applicant %1 (%2 points) kept out of %3.%4")
                                                    .arg(a).arg(score[a]).arg(c->first).arg(c->second);
                if (everyone)
                    QVERIFY2(qint64(h.size()) >= places[*c], qPrintable(where + QStringLiteral(" with a free place")));
                claimants[*c].insert(a);
            }
        }
        // Of those who want a competition, the enrolled there and the eligible who prefer it,
        // the best ranked up to its places: an enrolled one below them is named, and so is
        // one of them without a place; nobody else is named as either.
        for (const auto &[c, want] : claimants) {
            if (!everyone)
                break; // in the middle of a history only what is named is held to be true
            std::vector<qint64> all(want.begin(), want.end()), holders = holds[c];
            all.insert(all.end(), holders.begin(), holders.end());
            std::sort(all.begin(), all.end(), ranksAbove);
            std::sort(holders.begin(), holders.end(), ranksAbove);
            for (size_t k = 0; k < all.size(); ++k) {
                const auto held = std::find(holders.begin(), holders.end(), all[k]);
                const QString who = history + QStringLiteral(": applicant %1 (%2 points) in %3.%4")
                                                  .arg(all[k]).arg(score[all[k]]).arg(c.first).arg(c.second);
                if (qint64(k) < places[c] && held == holders.end())
                    QVERIFY2(claims.contains(nameOf(all[k])) || claims.contains(QStringLiteral(" и еще ")),
                             qPrintable(who + QStringLiteral(" outranks an enrolled one, not named")));
                if (qint64(k) >= places[c] && held != holders.end() && held - holders.begin() < places[c])
                    QVERIFY2(named.contains(nameOf(all[k])) || named.contains(QStringLiteral(" и еще ")),
                             qPrintable(who + QStringLiteral(" would lose the place, not named")));
            }
        }
        // Each pair named is true apart: the one without a place prefers the competition the
        // enrolled one holds, and ranks above him now, as the placement compares them (the
        // benefit, then the points their results give at this moment, not a build's).
        const auto pairTrue = [&](qint64 without, qint64 enrolledOne, const QString &line) {
            const auto e = at.find(enrolledOne);
            QVERIFY2(e != at.end() && claimants[e->second].count(without) && ranksAbove(without, enrolledOne),
                     qPrintable(history + QStringLiteral(": said of %1 and %2 untrue: ").arg(without).arg(enrolledOne) + line));
        };
        static const QRegularExpression claimed(QStringLiteral("Фамилия(\\d+) И\\. — место занимает Фамилия(\\d+) И\\."));
        for (auto m = claimed.globalMatch(claims); m.hasNext();) {
            const auto x = m.next();
            pairTrue(x.captured(1).toLongLong(), x.captured(2).toLongLong(), claims);
        }
        static const QRegularExpression below(
            QStringLiteral("Фамилия(\\d+) И\\. — [^,]*по рейтингу ниже абитуриента, не получившего места: Фамилия(\\d+) И\\."));
        for (auto m = below.globalMatch(named); m.hasNext();) {
            const auto x = m.next();
            pairTrue(x.captured(2).toLongLong(), x.captured(1).toLongLong(), named);
        }
    }

private slots:
    void init()
    {
        QVERIFY(m_db.emplace().ok());
        QVERIFY(run("PRAGMA synchronous=OFF")); // a history commits often: no waiting on the disk
        m_msgs.emplace();
        m_barred.clear();
        m_withdrawn.clear();
        Hand() = HandOver{};
    }
    void cleanup()
    {
        m_msgs.reset();
        m_db.reset();
    }

    // Many applicants' results raised, judged again a few at a time while the clerk is idle,
    // and a list built before all were: the build's carry passes over none of those waiting.
    void aheadLeavesNoWriteBehind()
    {
        QRandomGenerator rnd(3);
        setUp(rnd);
        for (qint64 o = 1; o <= Orders; ++o)
            QCOMPARE(ZachListFill(Db(), o, ZachMode::Exams, false).outcome, FillResult::Built);
        const int year = ReadOrderKey(Db(), 1)->year;
        judged();
        QVERIFY(run("UPDATE Svid SET zpoint = zpoint + 1000 WHERE idPredm = 1 AND idAb % 2 = 0"));
        QVERIFY(!StaleListsAhead(Db(), year, ZachMode::Exams, 10));
        ZachListFill(Db(), 1, ZachMode::Exams, false);
        while (!StaleListsAhead(Db(), year, ZachMode::Exams, 10)) {
        }
        const QString kept = judged();
        ForgetStaleLists();
        QCOMPARE(kept, judged());
    }

    void histories_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("changesFirst");
        for (quint32 seed = 1; seed <= 12; ++seed) {
            QTest::newRow(qPrintable(QStringLiteral("changes first, seed %1").arg(seed))) << seed << true;
            QTest::newRow(qPrintable(QStringLiteral("interleaved, seed %1").arg(seed))) << seed << false;
        }
    }
    void histories()
    {
        QFETCH(quint32, seed);
        QFETCH(bool, changesFirst);
        QRandomGenerator rnd(seed);
        setUp(rnd);
        // Interleaved, one list is first built in the history: its build is carried into the
        // judgement kept.
        const qint64 unbuilt = changesFirst ? 0 : rnd.bounded(1, Orders + 1);
        for (qint64 o = 1; o <= Orders; ++o)
            if (o != unbuilt)
                QCOMPARE(ZachListFill(Db(), o, ZachMode::Exams, false).outcome, FillResult::Built);
        const QString history = QStringLiteral("seed %1").arg(seed);
        const int steps = 50;
        for (int i = 0; i < steps; ++i) {
            const Step s = changesFirst ? Step(rnd.bounded(int(DeleteEnrolled))) : Step(rnd.bounded(int(LastStep) + 1));
            std::set<qint64> before = enrolledPeople();
            m_msgs->clear();
            m_tookOff = 0;
            step(rnd, s);
            const QString what = history + QStringLiteral(", step %1 (%2)").arg(i).arg(int(s));
            before.erase(m_tookOff);
            if (s != DeleteEnrolled && s != TakeOffKept)
                checkNobodyLost(before, what);
            checkEnrolledStand(what);
            checkTakenOffStay(what);
            if (s == Enrol)
                checkMovesSaid(m_lastOrder, what);
            // What a check names of people is true of them when computed apart.
            if (s == Check || s == OriginalsAway) {
                QString named, claims;
                for (const QString &text : m_msgs->texts())
                    for (const QString &line : text.split('\n'))
                        if (line.startsWith(QStringLiteral("Зачисление остается в силе")))
                            named += line + '\n';
                        else if (line.startsWith(QStringLiteral("Выше зачисленных по рейтингу")))
                            claims += line + '\n';
                checkNamed(named, claims, history + QStringLiteral(", step %1").arg(i), false);
            }
            // What the placement reads, and the judgement of the lists, brought up to date over
            // the steps' writes (the last few steps' together), are as when read anew.
            const QString kept = placements();
            const QString keptJudgement = judged();
            if (i % 3 == 2) {
                ForgetKeptYears();
                QCOMPARE(kept, placements());
                ForgetStaleLists();
                QCOMPARE(keptJudgement, judged());
            }
        }
        if (unbuilt != 0 && rows(QStringLiteral("SELECT COUNT(*) FROM PrZach WHERE ID=? AND dSpis IS NULL"), {unbuilt}) == u"1")
            ZachListFill(Db(), unbuilt, ZachMode::Exams, false); // the enrolments that end the history meet every list
        enrolAll(rnd);
        if (changesFirst) {
            // The same final data with every list built after the last change, enrolled afresh.
            const auto got = enrolled();
            QVERIFY(run("DELETE FROM SPZACHBALLS"));
            QVERIFY(run("DELETE FROM SpZach"));
            QVERIFY(run("UPDATE Abit SET Zach=0"));
            QVERIFY(run("UPDATE PrZach SET dSpis=NULL"));
            for (qint64 o = 1; o <= Orders; ++o)
                ZachListFill(Db(), o, ZachMode::Exams, false);
            for (qint64 o = 1; o <= Orders; ++o)
                ZachListEnrol(Db(), o, ZachMode::Exams);
            QCOMPARE(text(got), text(enrolled()));
            return;
        }
        // A last pass: each order enrolled again, until nothing changes.
        QString named, claims;
        for (int pass = 0; pass < 4; ++pass) {
            const auto was = enrolled();
            bool rebuilt = false; // an enrolment cancelled for a list built anew changes no mark
            named.clear();
            claims.clear();
            for (qint64 o = 1; o <= Orders; ++o) {
                const std::set<qint64> before = enrolledPeople();
                m_msgs->clear();
                ZachListEnrol(Db(), o, ZachMode::Exams);
                checkNobodyLost(before, history + QStringLiteral(", last pass"));
                for (const QString &t : m_msgs->texts())
                    rebuilt = rebuilt || t.startsWith(QStringLiteral("Зачисление не выполнено: список рекомендуемых к зачислению сформирован заново"));
                for (const QString &t : m_msgs->texts())
                    for (const QString &line : t.split('\n'))
                        if (line.startsWith(QStringLiteral("Зачисление остается в силе")))
                            named += line + '\n';
                        else if (line.startsWith(QStringLiteral("Выше зачисленных по рейтингу")))
                            claims += line + '\n';
            }
            if (enrolled() == was && !rebuilt) {
                // Every order enrolled with nothing left to do: no enrolled applicant still
                // waits to move, as two would wait on each other for ever.
                for (qint64 o = 1; o <= Orders; ++o)
                    for (const auto &[id, r] : ReadOrderPlacement(Db(), o, ZachMode::Exams).rowsOf(o))
                        QVERIFY2(r->placed != Placed::Leaves,
                                 qPrintable(history + QStringLiteral(": applicant %1 still waits to move from order %2").arg(r->applicant).arg(o)));
                break;
            }
        }
        checkNamed(named, claims, history);
    }
};

QTEST_GUILESS_MAIN(TestEnrolHistory)
#include "tst_enrolhistory.moc"
