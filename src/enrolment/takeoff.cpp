/*
 * Serves cancelling enrolments from an order's window. EnrolledRows reads the enrolled ones among
 * given SpZach rows, with each person's short name and sex, the kinds of her applications to the
 * order's direction, and her applications to other directions. TakeOffQuestion turns those rows
 * into the clerk's three-answer question. TakeOff carries out the chosen way on the same rows, and
 * TakenOffNames lists applicants whose cancellation still stands. Throughout, an application
 * belongs to the order's direction when spec, step, form and profile all agree, a missing profile
 * taken as 0.
 */
#include "enrolment/takeoff.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "db/enrolloss.h"
#include "enrolment/personlines.h"
#include "platform/textreport.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <map>

// Only rows with Abzach set come back, sorted by surname, name and row ID. ok is false when either
// query fails. If the second one fails, the rows keep empty elsewhere lists.
std::vector<TakenOffRow> EnrolledRows(QSqlDatabase db, const QList<qint64> &rows, bool *ok)
{
    std::vector<TakenOffRow> out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The kinds are joined with the 0x1f character and split on it below. Applications whose
    // budget has no name add nothing, and empty parts are skipped.
    bool read = q.prepare(QStringLiteral(
                    "SELECT z.ID, z.idAb, z.idPrz, a.Fam, a.Name, a.Otch, a.pol, "
                    "(SELECT group_concat(b.Naim, '\x1f') FROM PriorSpec s LEFT JOIN Budget b ON b.ID = s.idBudget "
                    " WHERE s.idAb = z.idAb AND s.idSpec = o.idSpec AND s.idStep = o.idStep AND s.idFO = o.idFO "
                    " AND IFNULL(s.idProf,0) = IFNULL(o.idProf,0)) "
                    "FROM SpZach z JOIN PrZach o ON o.ID = z.idPrz LEFT JOIN Abit a ON a.ID = z.idAb "
                    "WHERE z.Abzach <> 0 AND z.ID")
                    + InIdArray() + QStringLiteral(" ORDER BY a.Fam, a.Name, z.ID"));
    if (read) {
        q.addBindValue(IdArray(rows));
        read = q.exec();
    }
    // Lets the second query, which returns rows by ID, find each row's entry in out.
    std::map<qint64, size_t> at; // row -> its place in out
    while (read && q.next()) {
        const PersonName person{q.value(3).toString().trimmed(), q.value(4).toString().trimmed(), q.value(5).toString().trimmed()};
        QStringList kinds = q.value(7).toString().split(QChar(0x1f), Qt::SkipEmptyParts);
        for (QString &k : kinds)
            k = QStringLiteral("«") + k.trimmed() + QStringLiteral("»");
        at[q.value(0).toLongLong()] = out.size();
        out.push_back({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                       ShortName(&person, q.value(1).toLongLong()), IsFemale(person, q.value(6)), kinds, {}});
    }
    // Where each still stands: his applications to other directions, a direction once with its kinds.
    if (read && !out.empty()) {
        // Her applications to any other direction, in row order, then by Sort with a null Sort
        // last, then by PriorSpec ID. This way elsewhere follows her priorities.
        read = q.prepare(QStringLiteral(
                   "SELECT z.ID, sp.Naim, pr.Naim, b.Naim FROM SpZach z JOIN PrZach o ON o.ID = z.idPrz "
                   "JOIN PriorSpec s ON s.idAb = z.idAb LEFT JOIN Spec sp ON sp.ID = s.idSpec "
                   "LEFT JOIN Profile pr ON pr.ID = s.idProf LEFT JOIN Budget b ON b.ID = s.idBudget WHERE z.ID")
                   + InIdArray()
                   + QStringLiteral(" AND NOT (s.idSpec = o.idSpec AND s.idStep = o.idStep AND s.idFO = o.idFO "
                                    "AND IFNULL(s.idProf,0) = IFNULL(o.idProf,0)) ORDER BY z.ID, IFNULL(s.Sort, 2147483647), s.ID"));
        if (read) {
            q.addBindValue(IdArray(rows));
            read = q.exec();
        }
        std::map<qint64, std::vector<std::pair<QString, QStringList>>> directions; // row -> direction, kinds
        while (read && q.next()) {
            QString direction = q.value(1).toString().trimmed();
            // The profile is part of the direction's text, so one speciality with two profiles
            // gives two entries.
            if (const QString profile = q.value(2).toString().trimmed(); !profile.isEmpty())
                direction += QStringLiteral(", профиль «") + profile + QStringLiteral("»");
            auto &list = directions[q.value(0).toLongLong()];
            // The first application of a direction fixes its place in the list, and later kinds of
            // the same direction join that entry once each.
            auto d = std::find_if(list.begin(), list.end(), [&](const auto &x) { return x.first == direction; });
            if (d == list.end())
                d = list.insert(list.end(), {direction, {}});
            const QString kind = QStringLiteral("«") + q.value(3).toString().trimmed() + QStringLiteral("»");
            if (!d->second.contains(kind))
                d->second << kind;
        }
        // Each entry reads "Direction («kind», «kind»)", e.g. "Химия («Бюджет», «Платное»)".
        for (const auto &[row, list] : directions)
            for (const auto &[direction, kinds] : list)
                out[at.at(row)].elsewhere << direction + QStringLiteral(" (") + kinds.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (ok)
        *ok = read;
    return out;
}

QString TakeOffQuestion(const QString &what, const std::vector<TakenOffRow> &rows, bool deleting)
{
    // With nobody to cancel, the command's own question is asked unchanged.
    if (rows.empty())
        return what;
    const bool one = rows.size() == 1;
    // Sex is used only for a single person; several people always get the plural forms.
    const std::optional<bool> female = one ? rows.front().female : std::nullopt;
    // Said of one person in her sex, of several in the plural.
    const auto of = [&](const QString &his, const QString &hers, const QString &either, const QString &theirs) {
        return one ? OfSex(female, his, hers, either) : theirs;
    };
    const QString whose = of(QStringLiteral("его"), QStringLiteral("ее"), QStringLiteral("его (ее)"), QStringLiteral("их"));
    QStringList lines;
    bool elsewhere = false;
    for (const TakenOffRow &r : rows) {
        // One line per person: her kinds on this direction and her applications elsewhere, each
        // "нет" when empty.
        QString line = r.name + QStringLiteral(" — заявления на это направление: ")
            + (r.kinds.isEmpty() ? QStringLiteral("нет") : r.kinds.join(QStringLiteral(", ")))
            + QStringLiteral("; на другие направления: ")
            + (r.elsewhere.isEmpty() ? QStringLiteral("нет") : r.elsewhere.join(QStringLiteral(", ")));
        lines << line + QLatin1Char('.');
        // The sentence saying that other directions' orders may still enrol them is added only
        // when at least one person has such applications.
        elsewhere = elsewhere || !r.elsewhere.isEmpty();
    }
    const QString head = of(QStringLiteral("Зачислен"), QStringLiteral("Зачислена"), QStringLiteral("Зачислен(а)"),
                            QStringLiteral("Зачислены"))
        + QStringLiteral(" по этому приказу и ") + (one ? QStringLiteral("потеряет") : QStringLiteral("потеряют"))
        + QStringLiteral(" зачисление") + (one ? QString() : QStringLiteral(" (") + QString::number(rows.size()) + PeopleWord + QLatin1Char(')'))
        + QLatin1Char(':');
    const QString row = one ? QStringLiteral("строку") : QStringLiteral("строки");
    // The text follows the answers: «Да» withdraws the applications, and also deletes the row(s)
    // when deleting. «Нет» keeps the row(s) marked with TakenOffReason. «Отмена» changes nothing.
    // whose is capitalised where it starts a sentence.
    return what + QLatin1Char('\n') + head + QLatin1Char('\n')
        + LinesOrReport(lines, 5, QStringLiteral("Отмена зачисления"), head)
        + QLatin1Char('\n') + whose.left(1).toUpper() + whose.mid(1)
        + QStringLiteral(" заявления на это направление остаются в силе: следующее формирование списка снова включило бы ")
        + whose + QStringLiteral(", а зачисление снова зачислило бы.\n«Да» — отозвать ") + whose
        + QStringLiteral(" заявления на это направление вместе с зачислением")
        + (deleting ? QStringLiteral(" и удалить ") + row : QString())
        + (elsewhere ? QStringLiteral("; заявления на другие направления остаются, и по ним ") + whose
                           + QStringLiteral(" может зачислить приказ того направления")
                     : QString())
        + QStringLiteral(".\n«Нет» — заявления оставить, а ") + row
        + (deleting ? QStringLiteral(" не удалять, а оставить в списке") : QStringLiteral(" оставить в списке"))
        + QStringLiteral(" с отметкой «") + TakenOffReason() + QStringLiteral("»: по этому приказу ") + whose
        + QStringLiteral(" больше не зачислят, пока ") + row + QStringLiteral(" с этой отметкой не удалят.\n«Отмена» — ничего не менять.");
}

bool TakeOff(QSqlDatabase db, const std::vector<TakenOffRow> &rows, TakeOffWay way, bool deleting, DbError *error)
{
    // No rows means no statements at all, and success.
    if (rows.empty())
        return true;
    QList<qint64> ids;
    for (const TakenOffRow &r : rows)
        ids << r.row;
    const QString in = InIdArray();
    const QVariant idArray = IdArray(ids);
    const bool withdrawn = way == TakeOffWay::Withdraw;
    // A row kept in the list shows the cancellation, which stands until the clerk deletes it.
    bool ok = NoteEnrolmentsCancelled(db, ids, !(withdrawn && deleting), error)
        && Exec(db, QStringLiteral("UPDATE SpZach SET Abzach=0, Perevod=NULL WHERE ID") + in, {idArray}, error);
    if (ok && withdrawn) {
        // Removes, for each row's applicant, all his PriorSpec applications to that row's order
        // direction, of every kind.
        ok = Exec(db, QStringLiteral("DELETE FROM PriorSpec WHERE ID IN (SELECT s.ID FROM PriorSpec s JOIN SpZach z ON z.idAb = s.idAb "
                                     "JOIN PrZach o ON o.ID = z.idPrz WHERE z.ID") + in
                          + QStringLiteral(" AND s.idSpec = o.idSpec AND s.idStep = o.idStep AND s.idFO = o.idFO "
                                           "AND IFNULL(s.idProf,0) = IFNULL(o.idProf,0))"),
                  {idArray}, error);
        // Only Withdraw deletes. The rows' SPZACHBALLS entries go with them, and Keep always
        // leaves the rows in the list.
        if (ok && deleting)
            ok = Exec(db, QStringLiteral("DELETE FROM SPZACHBALLS WHERE IdSpZach") + in, {idArray}, error)
                && Exec(db, QStringLiteral("DELETE FROM SpZach WHERE ID") + in, {idArray}, error);
    }
    QList<qint64> applicants;
    for (const TakenOffRow &r : rows)
        applicants << r.applicant;
    // This runs after Abzach was cleared, so the rows just cancelled no longer count. Zach is
    // cleared only for applicants left with no enrolled row anywhere.
    return ok
        && Exec(db, QStringLiteral("UPDATE Abit SET Zach=0 WHERE Zach<>0 AND NOT EXISTS "
                                   "(SELECT 1 FROM SpZach z WHERE z.idAb = Abit.ID AND z.Abzach<>0) AND ID") + InIdArray(),
                {IdArray(applicants)}, error);
}

// The one wording for a row whose cancellation stands; TakeOffQuestion quotes it in the «Нет»
// answer.
QString TakenOffReason() { return QStringLiteral("зачисление отменено приемной комиссией"); }

// Reads rows that are not enrolled (Abzach 0 or null) whose applicant's cancellation by the row's
// order stands. DISTINCT gives one name per applicant even with several rows. A failed prepare
// returns an empty list, the same as nobody.
QStringList TakenOffNames(QSqlDatabase db, const QList<qint64> &rows)
{
    QStringList out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT DISTINCT z.idAb, a.Fam, a.Name, a.Otch FROM SpZach z LEFT JOIN Abit a ON a.ID = z.idAb "
                                  "WHERE IFNULL(z.Abzach,0) = 0 AND ")
                   + CancellationStands(QStringLiteral("z.idAb"), QStringLiteral("z.idPrz")) + QStringLiteral(" AND z.ID")
                   + InIdArray() + QStringLiteral(" ORDER BY a.Fam, a.Name")))
        return out;
    q.addBindValue(IdArray(rows));
    if (q.exec())
        while (q.next()) {
            const PersonName person{q.value(1).toString().trimmed(), q.value(2).toString().trimmed(), q.value(3).toString().trimmed()};
            out << ShortName(&person, q.value(0).toLongLong());
        }
    return out;
}
