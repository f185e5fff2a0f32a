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

#include <cmath>

using namespace listwork;

std::vector<qint64> ZachListOrder(QSqlDatabase db, qint64 orderId, ZachMode mode, ListOrder order)
{
    std::vector<qint64> ids;
    const auto key = ReadOrderKey(db, orderId);
    if (!key)
        return ids;
    Work w(db);
    ListState s;
    if (!LoadList(w, *key, PartsFor(mode, Basic), &s))
        return ids;
    for (const ListRow *r : Ranked(db, s, mode, order))
        ids.push_back(r->id);
    return ids;
}

namespace {

// Why the ranking tells two rows of the list apart, in the status line's words; "" when it
// cannot and only the clerk's move orders them.
QString RankTellsApart(QSqlDatabase db, const ListState &s, const ListRow &a, const ListRow &b, ZachMode mode)
{
    if (a.budget != b.budget)
        return QStringLiteral("у строк разные виды финансирования");
    if (a.abzach != b.abzach)
        return QStringLiteral("одна из строк уже зачислена");
    if (mode == ZachMode::AverageScore) {
        const Applicant &x = s.applicants.at(a.idAb), &y = s.applicants.at(b.idAb);
        if (x.srBall != y.srBall)
            return QStringLiteral("у абитуриентов разные средние баллы аттестата");
        if (x.dReg != y.dReg)
            return QStringLiteral("у абитуриентов разные даты регистрации");
        return {};
    }
    if (a.sort != b.sort)
        return QStringLiteral("у абитуриентов разные основания зачисления");
    if (std::llround(a.itogo) != std::llround(b.itogo))
        return QStringLiteral("у абитуриентов разные суммы баллов");
    auto keyOf = [&](const ListRow &r, qint64 predm, bool passFail) {
        if (const auto p = s.points.find(r.id); p != s.points.end())
            for (const PointsRow &x : p->second)
                if (x.predm == predm)
                    return TestRankKey(passFail, x.hasZp, x.zp);
        return qint64(0);
    };
    for (const auto &[predm, passFail] : TestColumns(db, s))
        if (keyOf(a, predm, passFail) != keyOf(b, predm, passFail))
            return QStringLiteral("у абитуриентов разные баллы по вступительным испытаниям");
    return {};
}

} // namespace

qint64 ZachRowMove(QSqlDatabase db, qint64 orderId, qint64 rowId, int step, ZachMode mode)
{
    Hand().ParentId = orderId;
    const auto key = ReadOrderKey(db, orderId);
    if (!key || (step != -1 && step != 1))
        return 0;
    Work w(db);
    ListState s;
    if (!LoadList(w, *key, PartsFor(mode, Basic), &s)) {
        w.report();
        return 0;
    }
    const std::vector<ListRow *> shown = Ranked(db, s, mode, ListOrder::Display);
    const auto at = std::find_if(shown.begin(), shown.end(), [&](const ListRow *r) { return r->id == rowId; });
    if (at == shown.end())
        return 0;
    const qint64 i = at - shown.begin(), j = i + step;
    if (j < 0 || j >= qint64(shown.size()))
        return 0;
    const ListRow &mine = **at, &next = *shown[size_t(j)];
    // The place of a row is its ground's rank (exam mode): handing it to the neighbour would
    // change who is enrolled, not the order of equals. Only rows the ranking cannot tell
    // apart change places.
    if (const QString why = RankTellsApart(db, s, mine, next, mode); !why.isEmpty()) {
        SetStatusText(QStringLiteral("Строка не перемещена: ") + why
                      + QStringLiteral(". Переставить можно только строки, которые рейтинг не различает."));
        return 0;
    }
    const qint64 other = next.id;
    // Equal places: the rows' own IDs order them, and the two rows exchange them with their
    // points; otherwise the places are exchanged. Together or not at all.
    DbTransaction tx(db);
    if (mine.sort == next.sort) {
        QSqlQuery q(db);
        qint64 spare = 0;
        if (w.select(q, QStringLiteral("SELECT MAX(ID) + 1 FROM SpZach")) && q.next())
            spare = q.value(0).toLongLong();
        w.exec(QStringLiteral("UPDATE SpZach SET ID=? WHERE ID=?"), {spare, rowId});
        w.exec(QStringLiteral("UPDATE SpZach SET ID=? WHERE ID=?"), {rowId, other});
        w.exec(QStringLiteral("UPDATE SpZach SET ID=? WHERE ID=?"), {other, spare});
        w.exec(QStringLiteral("UPDATE SPZACHBALLS SET IdSpZach = CASE IdSpZach WHEN ? THEN ? ELSE ? END WHERE IdSpZach IN (?,?)"),
               {rowId, other, rowId, rowId, other});
    } else {
        w.exec(QStringLiteral("UPDATE SpZach SET sort=? WHERE ID=?"), {next.sort, rowId});
        w.exec(QStringLiteral("UPDATE SpZach SET sort=? WHERE ID=?"), {mine.sort, other});
    }
    if (w.ok() && !tx.commit())
        w.fail(tx.error());
    if (!w.ok()) {
        w.report();
        return 0;
    }
    return other;
}
