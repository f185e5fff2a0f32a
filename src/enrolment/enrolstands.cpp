#include "enrolment/enrolstands.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "enrolment/sqlwork.h"
#include "enrolment/zachlist.h"
#include "lists/rowdelete.h"

#include <QSqlQuery>
#include <QStringList>

namespace {

// The enrolled rows with what names them; `where` narrows them (sz the row, pz its order),
// from the applicants of the rows in hand: the enrolled rows alone have an index.
const QString EnrolledRows = QStringLiteral(
    "SELECT sz.ID, sz.idPrz, sz.idAb, IFNULL(sz.idBudget,0), pz.prikaz, s.Naim, f.Naim, p.Naim, "
    "a.Fam, a.Name, a.Otch, a.RegN FROM SpZach sz JOIN PrZach pz ON pz.ID = sz.idPrz JOIN Abit a ON a.ID = sz.idAb "
    "LEFT JOIN Spec s ON s.ID = pz.idSpec LEFT JOIN FO f ON f.ID = pz.idFO LEFT JOIN Profile p ON p.ID = pz.idProf "
    "WHERE sz.Abzach<>0 AND ");

// The application an enrolled row stands on: the applicant's, of the order's key and the
// row's kind.
QString applicationOf(const QString &ps)
{
    return QStringLiteral("%1.idAb = sz.idAb AND %1.idSpec = pz.idSpec AND %1.idStep = pz.idStep AND %1.idFO = pz.idFO "
                          "AND IFNULL(%1.idProf,0) = IFNULL(pz.idProf,0) AND IFNULL(%1.idBudget,0) = IFNULL(sz.idBudget,0)")
        .arg(ps);
}

std::vector<StandingEnrolment> readEnrolled(QSqlDatabase db, const QString &where, const QVariantList &params, bool *ok)
{
    std::vector<StandingEnrolment> out;
    Work w(db);
    QSqlQuery q(db);
    if (w.select(q, EnrolledRows + where + QStringLiteral(" ORDER BY pz.prikaz, a.Fam, a.Name, sz.ID"), params)) {
        while (q.next()) {
            StandingEnrolment e;
            e.row = q.value(0).toLongLong();
            e.order = q.value(1).toLongLong();
            e.idAb = q.value(2).toLongLong();
            e.budget = q.value(3).toLongLong();
            QStringList what;
            for (int c : {5, 7, 6})
                if (!q.value(c).toString().trimmed().isEmpty())
                    what << q.value(c).toString().trimmed();
            e.orderName = QStringLiteral("приказ № ") + q.value(4).toString().trimmed()
                          + (what.isEmpty() ? QString() : QStringLiteral(" (") + what.join(QStringLiteral(", ")) + QLatin1Char(')'));
            e.applicant = ApplicantRowName(q.value(8).toString(), q.value(9).toString(), q.value(10).toString(),
                                           q.value(11).toString());
            out.push_back(std::move(e));
        }
    }
    if (ok)
        *ok = w.ok();
    return out;
}

} // namespace

bool HeaderMovesEnrolments(const OrderKey &from, const OrderKey &to)
{
    return from.spec != to.spec || from.step != to.step || from.fo != to.fo || from.prof != to.prof || from.year != to.year;
}

std::vector<StandingEnrolment> OrderEnrolments(QSqlDatabase db, qint64 orderId, bool *ok)
{
    return readEnrolled(db, QStringLiteral("sz.idPrz = ?"), {orderId}, ok);
}

std::vector<StandingEnrolment> EnrolmentsMovedByHeader(QSqlDatabase db, qint64 orderId, const OrderKey &to, bool *ok)
{
    if (ok)
        *ok = true;
    const std::optional<OrderKey> from = ReadOrderKey(db, orderId);
    if (!from || !HeaderMovesEnrolments(*from, to))
        return {};
    return OrderEnrolments(db, orderId, ok);
}

std::vector<StandingEnrolment> EnrolmentsOnApplications(QSqlDatabase db, const QList<qint64> &ids, bool *ok)
{
    // A twin application (the same key and kind) left behind still holds the enrolment.
    return readEnrolled(db,
                        QStringLiteral("sz.idAb IN (SELECT idAb FROM PriorSpec WHERE ID") + InIdArray()
                            + QStringLiteral(") AND EXISTS (SELECT 1 FROM PriorSpec ps WHERE ") + applicationOf(QStringLiteral("ps"))
                            + QStringLiteral(" AND ps.ID") + InIdArray()
                            + QStringLiteral(") AND NOT EXISTS (SELECT 1 FROM PriorSpec ps WHERE ")
                            + applicationOf(QStringLiteral("ps")) + QStringLiteral(" AND ps.ID NOT") + InIdArray()
                            + QLatin1Char(')'),
                        {IdArray(ids), IdArray(ids), IdArray(ids)}, ok);
}

std::vector<StandingEnrolment> EnrolmentsOnDocuments(QSqlDatabase db, const QList<qint64> &ids, bool *ok)
{
    bool kindsRead = false;
    const QList<qint64> kinds = EducationDocumentKinds(db, &kindsRead);
    if (!kindsRead) {
        if (ok)
            *ok = false;
        return {};
    }
    const QString original = QStringLiteral("SELECT 1 FROM SdDoc d WHERE d.idAb = sz.idAb AND IFNULL(d.Copy,0)=0 AND d.idDoc")
                             + InIdArray();
    return readEnrolled(db,
                        QStringLiteral("sz.idAb IN (SELECT idAb FROM SdDoc WHERE ID") + InIdArray()
                            + QStringLiteral(") AND EXISTS (") + original + QStringLiteral(" AND d.ID") + InIdArray()
                            + QStringLiteral(") AND NOT EXISTS (") + original + QStringLiteral(" AND d.ID NOT") + InIdArray()
                            + QLatin1Char(')'),
                        {IdArray(ids), IdArray(kinds), IdArray(ids), IdArray(kinds), IdArray(ids)}, ok);
}

std::vector<StandingEnrolment> EnrolmentsOnApplicants(QSqlDatabase db, const QList<qint64> &ids, bool *ok)
{
    return readEnrolled(db, QStringLiteral("sz.idAb") + InIdArray(), {IdArray(ids)}, ok);
}

QString EnrolmentLines(const std::vector<StandingEnrolment> &enrolments)
{
    constexpr size_t Named = 5;
    QStringList lines;
    for (size_t i = 0; i < enrolments.size() && i < Named; ++i)
        lines << enrolments[i].applicant + QStringLiteral(" — ") + enrolments[i].orderName;
    if (enrolments.size() > Named)
        lines << QStringLiteral("… всего зачислений: ") + QString::number(enrolments.size());
    return lines.join(QLatin1Char('\n'));
}

QString HeaderMovesText(const std::vector<StandingEnrolment> &enrolments)
{
    return QStringLiteral("Невозможно сохранить документ зачисления: по нему зачислены абитуриенты, а изменение направления "
                          "подготовки, профиля, квалификации, формы обучения или года зачислило бы их на то, на что они "
                          "не были зачислены:\n")
        + EnrolmentLines(enrolments)
        + QStringLiteral("\nЧтобы изменить эти данные, сначала удалите зачисленных из списка приказа.");
}

QString CancelEnrolmentsQuestion(const QString &what, const std::vector<StandingEnrolment> &enrolments)
{
    if (enrolments.empty())
        return what;
    return what + QStringLiteral("\n\nНа удаляемом держится зачисление:\n") + EnrolmentLines(enrolments)
        + QStringLiteral("\nПри удалении зачисление будет отменено, а строка удалена из списка приказа.");
}

bool CancelEnrolments(QSqlDatabase db, const std::vector<StandingEnrolment> &enrolments, DbError *error)
{
    if (enrolments.empty())
        return true;
    QList<qint64> rows;
    for (const StandingEnrolment &e : enrolments)
        rows << e.row;
    return Exec(db, QStringLiteral("DELETE FROM SPZACHBALLS WHERE IdSpZach") + InIdArray(), {IdArray(rows)}, error)
        && Exec(db, QStringLiteral("DELETE FROM SpZach WHERE ID") + InIdArray(), {IdArray(rows)}, error)
        && AbitZachSync(db, error);
}

QString StaleListNote(const StaleLists &stale, qint64 orderId)
{
    QStringList own, others;
    for (const StaleList &l : stale.lists) {
        if (l.order == orderId)
            own << QStringLiteral("Список устарел с его формирования: ") + l.why.join(QStringLiteral(", "))
                       + QStringLiteral(" (") + QString::number(l.applicants) + QStringLiteral(" человек(а)).");
        else
            others << QStringLiteral("приказ № ") + l.number
                          + (l.direction.isEmpty() ? QString() : QStringLiteral(" (") + l.direction + QLatin1Char(')'));
    }
    if (!others.isEmpty())
        own << QStringLiteral("Устарели списки, от которых зависят места в этом: ") + others.join(QStringLiteral(", "))
                   + QLatin1Char('.');
    return own.join(QLatin1Char(' '));
}
