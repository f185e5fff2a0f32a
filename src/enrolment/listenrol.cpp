#include "enrolment/listwork.h"

#include "enrolment/enrolmoves.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "db/enrolloss.h"
#include "platform/messages.h"
#include "platform/progress.h"
#include "platform/status.h"
#include "platform/textreport.h"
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
        if (m_ofKind.empty() && m_plan.moves.empty())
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
        // The rows as the answers left them: taken off by the check, or moves declined.
        if ((m_removed > 0 || m_declined) && m_reload)
            m_reload();
        m_result.outcome = EnrolResult::Refused;
        if (!reported) {
            SetStatusText(EnrolNotDone);
            return m_result;
        }
        m_result.outcome = EnrolResult::Enrolled;
        m_result.total = totalEnrolled();
        MsgInfo(m_c.report + QLatin1Char('\n') + EnrolledText(0, m_result.total));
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
    // A seat still held by an enrolled applicant who moves is freed by making his move too,
    // with the moves that his depends on (MovesOfEnrolment).
    void choose()
    {
        m_plan = MovesOfEnrolment(m_placement, m_key.orderId);
        m_ranked = Ranked(m_db, m_c.s, m_mode, ListOrder::Enrolment);
        const IdSet taken(m_plan.rows.begin(), m_plan.rows.end());
        m_taken.clear();
        m_ofKind.clear();
        for (ListRow *r : m_ranked)
            if (taken.count(r->id)) {
                m_taken.push_back(r);
                ++m_ofKind[r->budget];
            }
    }

    // The rows of the moves with whose they are, the order and the kind, to name them.
    struct RowOf
    {
        qint64 order = 0;
        QString number, kind;
        PersonName person;
    };
    bool readMoveRows()
    {
        std::vector<qint64> ids;
        for (const EnrolMove &m : m_plan.moves) {
            ids.push_back(m.to);
            ids.insert(ids.end(), m.leaves.begin(), m.leaves.end());
        }
        QSqlQuery q(m_db);
        if (m_c.w.select(q, QStringLiteral("SELECT z.ID, z.idPrz, p.prikaz, b.Naim, a.Fam, a.Name, a.Otch FROM SpZach z "
                                           "JOIN PrZach p ON p.ID = z.idPrz JOIN Abit a ON a.ID = z.idAb "
                                           "LEFT JOIN Budget b ON b.ID = z.idBudget WHERE z.ID") + InIdArray(),
                         {IdArray(ids)}))
            while (q.next())
                m_rowsOf[q.value(0).toLongLong()] = {q.value(1).toLongLong(), q.value(2).toString().trimmed(),
                                                     q.value(3).toString().trimmed(),
                                                     {q.value(4).toString().trimmed(), q.value(5).toString().trimmed(),
                                                      q.value(6).toString().trimmed()}};
        return m_c.w.ok();
    }

    // "из приказа № 3, Бюджет" (into: "в приказ № 3, Бюджет"); this order as "этот приказ".
    QString placeOf(qint64 row, bool into) const
    {
        const auto r = m_rowsOf.find(row);
        if (r == m_rowsOf.end())
            return QString();
        const bool here = r->second.order == m_key.orderId;
        return (into ? (here ? QStringLiteral("в этот приказ") : QStringLiteral("в приказ № ") + r->second.number)
                     : (here ? QStringLiteral("из этого приказа") : QStringLiteral("из приказа № ") + r->second.number))
            + QStringLiteral(", ") + r->second.kind;
    }

    QString freedName(qint64 row) const
    {
        const auto r = m_rowsOf.find(row);
        return r == m_rowsOf.end() ? QString() : QStringLiteral("приказ № ") + r->second.number + QStringLiteral(", ") + r->second.kind;
    }

    // "Фамилия И. О.: из приказа № 3, Бюджет → в приказ № 5, Оплата" for each move.
    QStringList moveLines(const std::vector<const EnrolMove *> &moves) const
    {
        QStringList lines;
        for (const EnrolMove *m : moves) {
            const auto to = m_rowsOf.find(m->to);
            QStringList from;
            for (qint64 row : m->leaves)
                from << placeOf(row, false);
            lines << ShortName(to == m_rowsOf.end() ? nullptr : &to->second.person, m->applicant) + QStringLiteral(": ")
                    + from.join(QStringLiteral(" и ")) + QStringLiteral(" → ") + placeOf(m->to, true);
        }
        return lines;
    }

    // At most so many lines of people in one message, a box as tall as the screen at most:
    // the rest are named in a report the message names (its title names the order).
    static constexpr qsizetype LinesShown = 8;
    QString shortened(const QStringList &lines, const QString &title, const QString &heading, qsizetype shown = LinesShown)
    {
        return LinesOrReport(lines, shown, title + QStringLiteral(" по приказу № ") + orderNumber(),
                             QStringLiteral("Приказ № ") + orderNumber() + QStringLiteral(". ") + heading);
    }
    QString orderNumber()
    {
        if (m_number.isEmpty()) {
            QSqlQuery q(m_db);
            if (m_c.w.select(q, QStringLiteral("SELECT prikaz FROM PrZach WHERE ID=?"), {m_key.orderId}) && q.next())
                m_number = q.value(0).toString().trimmed();
        }
        return m_number;
    }

    // Every move the enrolment makes, by name, from where to where, in one question: made
    // together or not at all. Declined, the moves are kept on the rows they would take: the
    // applicants stay where they are enrolled, and the places go on to the next.
    bool movesAsked()
    {
        while (!m_plan.moves.empty()) {
            if (!readMoveRows())
                return false;
            std::vector<const EnrolMove *> all;
            for (const EnrolMove &m : m_plan.moves)
                all.push_back(&m);
            if (MsgQuestion(MovesQuestionHead + QString::number(all.size()) + PeopleWord
                                + QStringLiteral("; их прежнее зачисление будет отменено, и все переводы будут сделаны вместе:\n")
                                + shortened(moveLines(all), QStringLiteral("Переводы"),
                                            QStringLiteral("Переходят по более высокому приоритету (откуда → куда):"))
                                + QStringLiteral("\nПеревести их? «Нет»: они останутся зачислены там, где зачислены сейчас, "
                                                 "а места здесь займут следующие по рейтингу. Отклоненные переводы можно "
                                                 "предложить снова только вместе: удалите у каждого строку с отметкой "
                                                 "«перевод отклонен» в приказе, куда он переходит (он назван после «→»), "
                                                 "и сформируйте списки этих приказов заново."),
                            MsgButtons::YesNo, MsgAnswer::Yes)
                == MsgAnswer::Yes)
                return true;
            std::vector<qint64> declined;
            for (const EnrolMove &m : m_plan.moves)
                declined.push_back(m.to);
            for (ListRow &r : m_c.s.rows)
                if (std::find(declined.begin(), declined.end(), r.id) != declined.end())
                    r.perevod = MoveDeclined;
            m_c.w.exec(QStringLiteral("UPDATE SpZach SET Perevod=? WHERE ID") + InIdArray(), {MoveDeclined, IdArray(declined)});
            m_declined = true;
            if (!m_c.w.ok())
                return false;
            m_placement = ReadYearPlacement(m_db, m_key.year, m_mode);
            if (!m_placement.ok) {
                m_c.w.fail({-1, QStringLiteral("распределение мест не прочитано")});
                return false;
            }
            // What the check said of the places is said again of the placement the answer left.
            m_c.report = m_c.check.reportFor(m_placement);
            choose();
        }
        return true;
    }

    // The question names whom the enrolment enrols, each with the kind (and, one who comes
    // from another order, from where), and those it moves into other orders to free places.
    bool confirmed()
    {
        if (!readMoveRows())
            return false;
        QStringList kinds;
        for (const auto &[kind, n] : m_ofKind)
            kinds << QLatin1Char('"') + m_c.s.budgetNames[kind] + QStringLiteral("\" — ") + QString::number(n);
        std::unordered_map<qint64, const EnrolMove *> moveTo;
        for (const EnrolMove &m : m_plan.moves)
            moveTo[m.to] = &m;
        QStringList lines;
        for (const ListRow *r : m_taken) {
            const auto a = m_c.s.applicants.find(r->idAb);
            QString line = ShortName(a == m_c.s.applicants.end() ? nullptr : &a->second.person, r->idAb) + QStringLiteral(" — ")
                + m_c.s.budgetNames[r->budget];
            if (const auto m = moveTo.find(r->id); m != moveTo.end() && !m->second->leaves.empty()) {
                const auto from = m_rowsOf.find(m->second->leaves.front());
                line += from == m_rowsOf.end() || from->second.order == m_key.orderId
                    ? QStringLiteral(" (переходит с другого вида финансирования)")
                    : QStringLiteral(" (переходит из приказа № ") + from->second.number + QLatin1Char(')');
            }
            lines << line;
        }
        std::vector<const EnrolMove *> elsewhere;
        for (const EnrolMove &m : m_plan.moves)
            if (!m_rowsOf.count(m.to) || m_rowsOf.at(m.to).order != m_key.orderId)
                elsewhere.push_back(&m);
        QString text = m_c.report + QStringLiteral("\nБудут зачислены: ") + kinds.join(QStringLiteral(", ")) + QLatin1Char('.');
        // Fewer lines than a question of moves alone: the check's report stands above them.
        constexpr qsizetype Shown = 5;
        if (!lines.isEmpty())
            text += QLatin1Char('\n') + shortened(lines, QStringLiteral("Зачисление"), QStringLiteral("Будут зачислены:"), Shown);
        if (!elsewhere.empty())
            text += QStringLiteral("\nБудут переведены в другие приказы, чтобы освободить места: ") + QString::number(elsewhere.size())
                + PeopleWord + QStringLiteral(":\n")
                + shortened(moveLines(elsewhere), QStringLiteral("Переводы в другие приказы"),
                            QStringLiteral("Будут переведены в другие приказы, чтобы освободить места:"), Shown);
        return MsgQuestion(text + QStringLiteral("\nВыполнить зачисление списка абитуриентов, рекомендованных к зачислению?"),
                           MsgButtons::YesNo, MsgAnswer::Yes)
            == MsgAnswer::Yes;
    }

    // The marks, and the enrolments the moves cancel, committed together.
    bool write()
    {
        ListState &s = m_c.s;
        std::vector<qint64> cancelled;
        IdSet marked;
        for (ListRow *r : m_taken) {
            r->abzach = true;
            s.applicants.at(r->idAb).zach = true;
            m_rows.push_back(r->id);
            m_applicants.push_back(r->idAb);
            marked.insert(r->id);
        }
        for (const EnrolMove &m : m_plan.moves) {
            cancelled.insert(cancelled.end(), m.leaves.begin(), m.leaves.end());
            if (!marked.count(m.to)) { // a move into another order
                m_rows.push_back(m.to);
                m_applicants.push_back(m.applicant);
            }
        }
        for (ListRow &r : s.rows) // a move within this order
            if (std::find(cancelled.begin(), cancelled.end(), r.id) != cancelled.end())
                r.abzach = false;
        Work &w = m_c.w;
        // Each order a mover leaves keeps the day and where he went: its printout names him.
        std::vector<std::pair<qint64, qint64>> leftFor;
        for (const EnrolMove &m : m_plan.moves)
            for (qint64 row : m.leaves)
                leftFor.push_back({row, m.to});
        DbError noted;
        if (!NoteEnrolmentsMoved(m_db, leftFor, &noted))
            w.fail(noted);
        w.exec(QStringLiteral("UPDATE SpZach SET Abzach=0, Perevod=? WHERE ID") + InIdArray(), {MovedAway, IdArray(cancelled)});
        w.exec(QStringLiteral("UPDATE SpZach SET Abzach=1 WHERE ID") + InIdArray(), {IdArray(m_rows)});
        w.exec(QStringLiteral("UPDATE Abit SET Zach=1 WHERE IFNULL(Zach,0)=0 AND ID") + InIdArray(), {IdArray(m_applicants)});
        if (!w.ok() || !m_c.tx.commit())
            return false;
        YearPlacementMarked(m_db, m_key.year, m_mode, m_rows, cancelled, m_applicants);
        m_result.outcome = EnrolResult::Enrolled;
        m_result.enrolled = int(marked.size());
        m_result.total = totalEnrolled();
        // The rows show the marks before the report of them.
        if (m_reload)
            m_reload();
        return true;
    }

    void report()
    {
        QString text = EnrolledText(m_result.enrolled, m_result.total);
        // A move within this order (paid to budget) is said as such; so are the moves made in
        // other orders to free the places here, and the places the moves left free elsewhere.
        std::vector<const EnrolMove *> fromOthers, within, elsewhere;
        std::map<std::pair<qint64, QString>, int> freed; // (order, "приказ № N, kind") -> places
        for (const EnrolMove &m : m_plan.moves) {
            const bool here = m_rowsOf.count(m.to) && m_rowsOf.at(m.to).order == m_key.orderId;
            if (!here)
                elsewhere.push_back(&m);
            else if (std::any_of(m.leaves.begin(), m.leaves.end(),
                                 [&](qint64 row) { return m_rowsOf.count(row) && m_rowsOf.at(row).order == m_key.orderId; }))
                within.push_back(&m);
            else
                fromOthers.push_back(&m);
            for (qint64 row : m.leaves)
                if (const auto r = m_rowsOf.find(row); r != m_rowsOf.end() && r->second.order != m_key.orderId)
                    ++freed[{r->second.order, freedName(row)}];
            if (const auto r = m_rowsOf.find(m.to); r != m_rowsOf.end() && r->second.order != m_key.orderId)
                --freed[{r->second.order, freedName(m.to)}];
        }
        // Each mover by name, with where he left: the rest in a report the message names.
        const auto said = [&](const QString &head, const std::vector<const EnrolMove *> &moves, const QString &title) {
            if (!moves.empty())
                text += QLatin1Char('\n') + head + QString::number(moves.size()) + PeopleWord + QStringLiteral(":\n")
                    + shortened(moveLines(moves), title, head + QString::number(moves.size()) + PeopleWord + QLatin1Char(':'));
        };
        said(QStringLiteral("Из них переведены из других приказов по более высокому приоритету: "), fromOthers,
             QStringLiteral("Переведены из других приказов"));
        said(QStringLiteral("Из них переведены на другой вид финансирования этого приказа по более высокому приоритету: "), within,
             QStringLiteral("Переведены на другой вид финансирования"));
        said(QStringLiteral("Переведены в другие приказы по более высокому приоритету, чтобы освободить места: "), elsewhere,
             QStringLiteral("Переведены в другие приказы"));
        QStringList free;
        for (const auto &[where, n] : freed)
            if (n > 0)
                free << where.second + QStringLiteral(" — ") + QString::number(n);
        if (!free.isEmpty())
            text += QStringLiteral("\nПереходы освободили места в других приказах (их займет зачисление по тем приказам): ")
                + free.join(QStringLiteral("; ")) + QLatin1Char('.');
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
    YearPlacement m_placement; // as the check left the list, and after moves declined
    EnrolMoves m_plan;          // what the enrolment takes of it
    QString m_number;           // the order's number, read when first needed
    bool m_declined = false;    // moves declined: their rows marked
    std::unordered_map<qint64, RowOf> m_rowsOf; // the moves' rows
    std::vector<ListRow *> m_ranked, m_taken;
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
