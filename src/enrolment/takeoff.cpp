#include "enrolment/takeoff.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "enrolment/personlines.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

std::vector<TakenOffRow> EnrolledRows(QSqlDatabase db, const QList<qint64> &rows, bool *ok)
{
    std::vector<TakenOffRow> out;
    QSqlQuery q(db);
    bool read = q.prepare(QStringLiteral(
                    "SELECT z.ID, z.idAb, z.idPrz, a.Fam, a.Name, a.Otch, "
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
    while (read && q.next()) {
        const PersonName person{q.value(3).toString().trimmed(), q.value(4).toString().trimmed(), q.value(5).toString().trimmed()};
        QStringList kinds = q.value(6).toString().split(QChar(0x1f), Qt::SkipEmptyParts);
        for (QString &k : kinds)
            k = QLatin1Char('"') + k.trimmed() + QLatin1Char('"');
        out.push_back({q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(),
                       ShortName(&person, q.value(1).toLongLong()), kinds});
    }
    if (ok)
        *ok = read;
    return out;
}

QString TakeOffQuestion(const QString &what, const std::vector<TakenOffRow> &rows, bool deleting)
{
    if (rows.empty())
        return what;
    constexpr size_t Named = 5;
    QStringList names;
    for (size_t i = 0; i < rows.size() && i < Named; ++i)
        names << rows[i].name
                + (rows[i].kinds.isEmpty() ? QString() : QStringLiteral(" (заявления: ") + rows[i].kinds.join(QStringLiteral(", ")) + QLatin1Char(')'));
    if (rows.size() > Named)
        names << QStringLiteral("… всего ") + QString::number(rows.size()) + PeopleWord;
    return what + QStringLiteral("\nЗачислены по этому приказу и потеряют зачисление: ") + names.join(QStringLiteral(", "))
        + QStringLiteral(".\nИх заявления на это направление остаются в силе: следующее формирование списка снова "
                         "включило бы их, а зачисление снова зачислило бы.\n"
                         "«Да» — отозвать их заявления на это направление вместе с зачислением")
        + (deleting ? QStringLiteral(" и удалить строки") : QString())
        + QStringLiteral(".\n«Нет» — заявления оставить, а ")
        + (deleting ? QStringLiteral("строки не удалять, а оставить в списке") : QStringLiteral("строки оставить в списке"))
        + QStringLiteral(" с отметкой «") + TakenOffReason()
        + QStringLiteral("»: по этому приказу их больше не зачислят, пока строку не удалят.\n«Отмена» — ничего не менять.");
}

bool TakeOff(QSqlDatabase db, const std::vector<TakenOffRow> &rows, TakeOffWay way, bool deleting, DbError *error)
{
    if (rows.empty())
        return true;
    QList<qint64> ids;
    for (const TakenOffRow &r : rows)
        ids << r.row;
    const QString in = InIdArray();
    const QVariant idArray = IdArray(ids);
    bool ok = Exec(db, QStringLiteral("UPDATE SpZach SET Abzach=0, Perevod=? WHERE ID") + in, {TakenOff, idArray}, error);
    if (ok && way == TakeOffWay::Withdraw) {
        ok = Exec(db, QStringLiteral("DELETE FROM PriorSpec WHERE ID IN (SELECT s.ID FROM PriorSpec s JOIN SpZach z ON z.idAb = s.idAb "
                                     "JOIN PrZach o ON o.ID = z.idPrz WHERE z.ID") + in
                          + QStringLiteral(" AND s.idSpec = o.idSpec AND s.idStep = o.idStep AND s.idFO = o.idFO "
                                           "AND IFNULL(s.idProf,0) = IFNULL(o.idProf,0))"),
                  {idArray}, error);
        if (ok && deleting)
            ok = Exec(db, QStringLiteral("DELETE FROM SPZACHBALLS WHERE IdSpZach") + in, {idArray}, error)
                && Exec(db, QStringLiteral("DELETE FROM SpZach WHERE ID") + in, {idArray}, error);
    }
    QList<qint64> applicants;
    for (const TakenOffRow &r : rows)
        applicants << r.applicant;
    return ok
        && Exec(db, QStringLiteral("UPDATE Abit SET Zach=0 WHERE Zach<>0 AND NOT EXISTS "
                                   "(SELECT 1 FROM SpZach z WHERE z.idAb = Abit.ID AND z.Abzach<>0) AND ID") + InIdArray(),
                {IdArray(applicants)}, error);
}

QString TakenOffReason() { return QStringLiteral("зачисление отменено приемной комиссией"); }

QStringList TakenOffNames(QSqlDatabase db, const QList<qint64> &rows)
{
    QStringList out;
    QSqlQuery q(db);
    if (!q.prepare(QStringLiteral("SELECT DISTINCT z.idAb, a.Fam, a.Name, a.Otch FROM SpZach z LEFT JOIN Abit a ON a.ID = z.idAb "
                                  "WHERE IFNULL(z.Abzach,0) = 0 AND z.Perevod = ? AND z.ID")
                   + InIdArray() + QStringLiteral(" ORDER BY a.Fam, a.Name")))
        return out;
    q.addBindValue(TakenOff);
    q.addBindValue(IdArray(rows));
    if (q.exec())
        while (q.next()) {
            const PersonName person{q.value(1).toString().trimmed(), q.value(2).toString().trimmed(), q.value(3).toString().trimmed()};
            out << ShortName(&person, q.value(0).toLongLong());
        }
    return out;
}
