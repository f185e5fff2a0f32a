#include "enrolment/listwork.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "platform/messages.h"
#include "platform/progress.h"
#include "platform/status.h"
#include "base/globals.h"
#include "shell/listsource.h"

#include <QDate>
#include <QSqlQuery>

#include <set>

using namespace listwork;

namespace {

// Whatever stopped the enrolment, it was taken back whole: the clerk is told so, and that
// the removals he confirmed in the check (removed applicants) were taken back with it.
void enrolFailed(const DbError &e, int removed = 0)
{
    QString reason = DbReason(Db(), e).trimmed(); // a full disk names the file
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    QString text = EnrolNotDone + QStringLiteral("\nПричина: ") + reason
        + QStringLiteral(".\nНикто из абитуриентов списка не зачислен, отметки о зачислении не изменились.");
    if (removed > 0)
        text += QStringLiteral("\nУдаление из списка ") + QString::number(removed) + People
            + QStringLiteral(", подтвержденное при проверке, отменено: список остался прежним.");
    MsgError(text);
    SetStatusText(EnrolNotDone);
}

QString EnrolledText(int enrolled, int total)
{
    return QStringLiteral("Процесс зачисления данного списка абитуриентов закончен.\nЗачислено абитуриентов: %1.\n"
                          "Всего зачислено абитуриентов: %2.")
        .arg(enrolled)
        .arg(total);
}

// The applicants the check took off the list.
int removedApplicants(const ListState &s)
{
    IdSet removed;
    for (const ListRow &r : s.rows)
        if (r.removed)
            removed.insert(r.idAb);
    return int(removed.size());
}

// One enrolment of an order's list, step by step, in the one transaction of its check: "Нет"
// to any question leaves the list as it was.
class Enrolment
{
public:
    Enrolment(QSqlDatabase db, const OrderKey &key, ZachMode mode, const std::function<void()> &reload, bool askRebuild)
        : m_db(db)
        , m_key(key)
        , m_mode(mode)
        , m_reload(reload)
        , m_c(db, key, mode, true, askRebuild)
        , m_removed(removedApplicants(m_c.s))
        , m_placement(m_c.check.placement())
    {}

    EnrolResult run()
    {
        if (!m_c.w.ok())
            return failed();
        if (m_c.end == CheckEnd::Refused) {
            takeBack();
            SetStatusText(EnrolNotDone);
            m_result.outcome = EnrolResult::Refused;
            return m_result;
        }
        if (m_c.end == CheckEnd::Rebuild)
            return rebuilt();
        if (m_c.end == CheckEnd::Stopped) // the list is empty, or the removals the clerk confirmed left it so
            return nobodyToEnrol(false);
        if (m_removed > 0 && m_reload) {
            m_reload();
            m_shownWithoutRemoved = true;
        }
        if (!waitingAgreed())
            return cancelled();
        choose();
        if (!movesAsked())
            return failed();
        if (m_ofKind.empty())
            return nobodyToEnrol(true);
        if (!confirmed())
            return cancelled();
        SetStatusText(QStringLiteral("Идет процедура зачисления списка абитуриентов, рекомендованных к зачислению..."));
        if (!write())
            return failed();
        report();
        return m_result;
    }

private:
    // The window shows the list as the question finds it, without the rows the check took
    // off; once they come back with a rollback, it shows them again.
    void takeBack()
    {
        m_c.tx.rollback();
        if (m_shownWithoutRemoved && m_reload)
            m_reload();
    }

    EnrolResult failed()
    {
        if (m_c.w.ok())
            m_c.w.fail(m_c.tx.error());
        takeBack();
        enrolFailed(m_c.w.error(), m_removed);
        m_result = EnrolResult();
        return m_result;
    }

    EnrolResult cancelled()
    {
        takeBack();
        SetStatusText(QStringLiteral("Зачисление отменено."));
        m_result.outcome = EnrolResult::Cancelled;
        return m_result;
    }

    // The list goes anyway: what the check removed is moot.
    EnrolResult rebuilt()
    {
        takeBack();
        SetStatusText(EnrolNotDone);
        m_result.outcome = EnrolResult::Cancelled;
        if (const FillResult built = ZachListFill(m_db, m_key.orderId, m_mode, false); built.outcome == FillResult::Built) {
            if (m_reload)
                m_reload();
            MsgInfo(QStringLiteral("Зачисление не выполнено: список рекомендуемых к зачислению сформирован заново. "
                                   "Проверьте его и проведите зачисление еще раз.")
                    + (built.leftOut.isEmpty() ? QString() : QLatin1Char('\n') + built.leftOut));
            SetStatusText(EnrolNotDone);
        }
        return m_result;
    }

    // Nobody to enrol: nothing is asked; the removals the clerk confirmed stay, as in the check.
    // After a check that reported, the enrolment's own words say that it enrolled nobody.
    EnrolResult nobodyToEnrol(bool reported)
    {
        if (!m_c.tx.commit())
            return failed();
        if (m_removed > 0 && m_reload)
            m_reload();
        m_result.outcome = EnrolResult::Refused;
        if (!reported) {
            SetStatusText(EnrolNotDone);
            return m_result;
        }
        m_result.outcome = EnrolResult::Enrolled;
        m_result.total = totalEnrolled();
        MsgInfo(m_c.report + waitsLine() + QLatin1Char('\n') + EnrolledText(0, m_result.total));
        SetStatusText(Done);
        return m_result;
    }

    int totalEnrolled() const
    {
        return int(std::count_if(m_c.s.rows.begin(), m_c.s.rows.end(), [](const ListRow &r) { return !r.removed && r.abzach; }));
    }

    // Lists the placement cannot see yet: the clerk builds them first unless he insists.
    bool waitingAgreed()
    {
        const QString waiting = WaitingLine(m_c.check.waiting(), m_c.s);
        return waiting.isEmpty()
            || MsgQuestion(waiting + QStringLiteral("\nВсе равно выполнить зачисление по этому списку?"), MsgButtons::OkCancel,
                           MsgAnswer::Cancel)
            == MsgAnswer::Ok;
    }

    // The rows the placement of the year puts in this order take their places: an applicant
    // placed on a priority of his in another order is left for it, whichever is enrolled first.
    // One enrolled elsewhere on a priority he likes less moves up here: that enrolment goes.
    // A place still held by an enrolled applicant whose move is not made waits for it.
    void choose()
    {
        const YearPlacement &placement = m_placement;
        m_leaves.clear();
        for (const auto &[id, r] : placement.rows)
            if (r.placed == Placed::Leaves)
                m_leaves[r.applicant].push_back(id);
        m_ranked = Ranked(m_db, m_c.s, m_mode, ListOrder::Enrolment);
        m_taken.clear();
        m_moving.clear();
        m_waits.clear();
        m_ofKind.clear();
        for (ListRow *r : m_ranked) {
            const auto p = placement.rows.find(r->id);
            if (p != placement.rows.end() && p->second.waits)
                m_waits.push_back(r->idAb);
            if (p == placement.rows.end() || p->second.placed != Placed::Placed)
                continue;
            (m_leaves.count(r->idAb) ? m_moving : m_taken).push_back(r);
            ++m_ofKind[r->budget];
        }
    }

    // Each move by name, from where: "Фамилия И. О.: из приказа № 2, Оплата стоимости обучения"
    // ("в этом приказе" for a move within it). Declined, the moves are kept on the rows: the
    // applicants stay where they are enrolled, and the places here go on to the next.
    bool movesAsked()
    {
        while (!m_moving.empty()) {
            std::vector<qint64> left;
            for (const ListRow *r : m_moving)
                left.insert(left.end(), m_leaves[r->idAb].begin(), m_leaves[r->idAb].end());
            std::unordered_map<qint64, QString> from;
            QSqlQuery q(m_db);
            if (m_c.w.select(q, QStringLiteral("SELECT z.ID, p.prikaz, b.Naim, z.idPrz FROM SpZach z JOIN PrZach p ON p.ID = z.idPrz "
                                               "LEFT JOIN Budget b ON b.ID = z.idBudget WHERE z.ID") + InIdArray(),
                             {IdArray(left)}))
                while (q.next())
                    from[q.value(0).toLongLong()] = (q.value(3).toLongLong() == m_key.orderId
                                                         ? QStringLiteral("в этом приказе с вида финансирования ")
                                                         : QStringLiteral("из приказа № ") + q.value(1).toString().trimmed()
                                                             + QStringLiteral(", "))
                        + q.value(2).toString().trimmed();
            QStringList moves;
            for (const ListRow *r : m_moving)
                for (qint64 row : m_leaves[r->idAb])
                    moves << Named(m_c.s.applicants, {r->idAb}) + QStringLiteral(": ") + from[row];
            if (!m_c.w.ok())
                return false;
            if (MsgQuestion(QStringLiteral("Переходят в этот приказ по более высокому приоритету, их прежнее зачисление будет "
                                           "отменено:\n")
                                + moves.join(QLatin1Char('\n'))
                                + QStringLiteral("\nПеревести их? «Нет»: они останутся зачислены там, где зачислены сейчас, "
                                                 "а места здесь займут следующие по рейтингу."),
                            MsgButtons::YesNo, MsgAnswer::Yes)
                == MsgAnswer::Yes)
                return true;
            std::vector<qint64> declined;
            for (ListRow *r : m_moving) {
                declined.push_back(r->id);
                r->perevod = MoveDeclined;
            }
            m_c.w.exec(QStringLiteral("UPDATE SpZach SET Perevod=? WHERE ID") + InIdArray(), {MoveDeclined, IdArray(declined)});
            if (!m_c.w.ok())
                return false;
            m_placement = ReadYearPlacement(m_db, m_key.year, m_mode);
            if (!m_placement.ok) {
                m_c.w.fail({-1, QStringLiteral("распределение мест не прочитано")});
                return false;
            }
            choose();
        }
        return true;
    }

    bool confirmed()
    {
        QStringList kinds;
        for (const auto &[kind, n] : m_ofKind)
            kinds << QLatin1Char('"') + m_c.s.budgetNames[kind] + QStringLiteral("\" — ") + QString::number(n);
        return MsgQuestion(m_c.report + waitsLine() + QStringLiteral("\nБудут зачислены: ") + kinds.join(QStringLiteral(", "))
                               + QStringLiteral(".\nВыполнить зачисление списка абитуриентов, рекомендованных к зачислению?"),
                           MsgButtons::YesNo, MsgAnswer::Yes)
            == MsgAnswer::Yes;
    }

    // Those whose place is still held by an enrolled applicant moving to another order.
    QString waitsLine() const
    {
        if (m_waits.empty())
            return {};
        return QStringLiteral("\nНе будут зачислены, пока места заняты зачисленными, которые переходят в другие приказы: ")
            + Counted(m_c.s, m_waits) + QLatin1Char('.');
    }

    // The marks, and the enrolments the moves cancel, committed together.
    bool write()
    {
        ListState &s = m_c.s;
        std::vector<qint64> cancelled;
        for (ListRow *r : m_ranked) {
            if (std::find(m_taken.begin(), m_taken.end(), r) == m_taken.end()
                && std::find(m_moving.begin(), m_moving.end(), r) == m_moving.end())
                continue;
            r->abzach = true;
            s.applicants.at(r->idAb).zach = true;
            m_rows.push_back(r->id);
            m_applicants.push_back(r->idAb);
        }
        for (const ListRow *r : m_moving)
            cancelled.insert(cancelled.end(), m_leaves[r->idAb].begin(), m_leaves[r->idAb].end());
        for (ListRow &r : s.rows) // a move within this order
            if (std::find(cancelled.begin(), cancelled.end(), r.id) != cancelled.end())
                r.abzach = false;
        Work &w = m_c.w;
        w.exec(QStringLiteral("UPDATE SpZach SET Abzach=0, Perevod=? WHERE ID") + InIdArray(), {MovedAway, IdArray(cancelled)});
        w.exec(QStringLiteral("UPDATE SpZach SET Abzach=1 WHERE ID") + InIdArray(), {IdArray(m_rows)});
        w.exec(QStringLiteral("UPDATE Abit SET Zach=1 WHERE IFNULL(Zach,0)=0 AND ID") + InIdArray(), {IdArray(m_applicants)});
        if (!w.ok() || !m_c.tx.commit())
            return false;
        YearPlacementMarked(m_db, m_key.year, m_mode, m_rows, cancelled, m_applicants);
        m_result.outcome = EnrolResult::Enrolled;
        m_result.enrolled = int(m_rows.size());
        m_result.total = totalEnrolled();
        // The rows show the marks before the report of them.
        if (m_reload)
            m_reload();
        return true;
    }

    void report()
    {
        QString text = EnrolledText(m_result.enrolled, m_result.total);
        // A move within this order (paid to budget) is said as such.
        std::vector<qint64> fromOthers, within;
        for (const ListRow *r : m_moving) {
            const std::vector<qint64> &left = m_leaves[r->idAb];
            const bool here = std::any_of(left.begin(), left.end(), [&](qint64 row) {
                const auto p = m_placement.rows.find(row);
                return p != m_placement.rows.end() && p->second.order == m_key.orderId;
            });
            (here ? within : fromOthers).push_back(r->idAb);
        }
        if (!fromOthers.empty())
            text += QStringLiteral("\nИз них переведены из других приказов по более высокому приоритету: ")
                + Counted(m_c.s, fromOthers) + QLatin1Char('.');
        if (!within.empty())
            text += QStringLiteral("\nИз них переведены на другой вид финансирования этого приказа по более высокому приоритету: ")
                + Counted(m_c.s, within) + QLatin1Char('.');
        // Nobody is left out without being told why when the list lacks a result.
        if (m_mode == ZachMode::Exams) {
            const ListState &s = m_c.s;
            const std::vector<EntranceTest> &tests = m_c.check.tests();
            const PointsOfApplicants pointsOf = PointsOf(s, m_mode);
            std::vector<qint64> noResult;
            for (const ListRow *r : m_ranked) {
                const EntranceTest *missing = nullptr;
                if (!r->abzach && !s.applicants.at(r->idAb).zach
                    && Verdict(s, r->idAb, tests, pointsOf, &missing) == TestsVerdict::NoResult
                    && Refusal(s, *r, m_mode, tests, pointsOf) == NoResultReason(*missing)
                    && std::find(noResult.begin(), noResult.end(), r->idAb) == noResult.end())
                    noResult.push_back(r->idAb);
            }
            if (!noResult.empty())
                text += QStringLiteral("\nНе зачислены, так как в списке нет результата вступительного испытания: ")
                    + Counted(s, noResult) + QStringLiteral(". Сформируйте список заново.");
        }
        MsgInfo(text);
        SetStatusText(Done);
    }

    QSqlDatabase m_db;
    OrderKey m_key;
    ZachMode m_mode;
    std::function<void()> m_reload;
    CheckedList m_c;
    const int m_removed;
    bool m_shownWithoutRemoved = false;
    EnrolResult m_result;
    std::unordered_map<qint64, std::vector<qint64>> m_leaves; // applicant -> the enrolled rows he leaves
    YearPlacement m_placement; // as the check left the list, and after moves declined
    std::vector<ListRow *> m_ranked, m_taken, m_moving;
    std::vector<qint64> m_waits; // applicants whose place waits for a move
    std::map<qint64, int> m_ofKind; // kind -> rows to enrol
    std::vector<qint64> m_rows, m_applicants; // marked enrolled
};

} // namespace

EnrolResult ZachListEnrol(QSqlDatabase db, qint64 orderId, ZachMode mode, const std::function<void()> &reload)
{
    Hand().ParentId = orderId;
    SetStatusText(QStringLiteral("Идет процедура проверки списка абитуриентов, рекомендованных к зачислению..."));
    OrderKey key;
    if (!LoadKey(orderId, db, &key)) {
        SetStatusText(EnrolNotDone);
        return {};
    }
    const Stale stale = OfferStaleLists(db, key, mode, reload);
    return Enrolment(db, key, mode, reload, stale == Stale::None).run();
}
