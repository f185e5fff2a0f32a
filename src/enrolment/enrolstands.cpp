/*
 * Finds the enrolled order rows that a header change or a deletion would undo, and words the
 * refusal or the question shown for them. Each finder builds a WHERE condition on the enrolment
 * rows, aliased sz, and passes it with its bound values to ReadEnrolments. EnrolmentsMovedByHeader
 * first compares the stored order key with the new one and reads rows only when they differ. Both
 * texts join a fixed message with the EnrolmentLines of the rows found.
 */
#include "enrolment/enrolstands.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "enrolment/zachlist.h"

#include <QSqlQuery>
#include <QStringList>

bool HeaderMovesEnrolments(const OrderKey &from, const OrderKey &to)
{
    // Only these five fields are compared; orderId is not, so the keys of two different orders
    // with equal fields move nothing.
    return from.spec != to.spec || from.step != to.step || from.fo != to.fo || from.prof != to.prof || from.year != to.year;
}

std::vector<StandingEnrolment> OrderEnrolments(QSqlDatabase db, qint64 orderId, bool *ok)
{
    return ReadEnrolments(db, QStringLiteral("sz.idPrz = ?"), {orderId}, ok);
}

std::vector<StandingEnrolment> EnrolmentsMovedByHeader(QSqlDatabase db, qint64 orderId, const OrderKey &to, bool *ok)
{
    // ok is set before the key is read. An order that ReadOrderKey cannot give (not stored, id 0
    // or below, or a failing query) yields no rows with ok still true; only the read inside
    // OrderEnrolments can set it false.
    if (ok)
        *ok = true;
    const std::optional<OrderKey> from = ReadOrderKey(db, orderId);
    if (!from || !HeaderMovesEnrolments(*from, to))
        return {};
    return OrderEnrolments(db, orderId, ok);
}

// There are three conditions, each bound to the same id array in placeholder order: the applicant
// has one of the given applications; some given application matches the row by ApplicationOfRow;
// and no application outside the given ones matches it. Example: ids {10}, with applications 10
// and 11 both matching the row's key and kind, fails the NOT EXISTS, so the row stands.
std::vector<StandingEnrolment> EnrolmentsOnApplications(QSqlDatabase db, const QList<qint64> &ids, bool *ok)
{
    // A twin application (the same key and kind) left behind still holds the enrolment.
    return ReadEnrolments(db,
                        QStringLiteral("sz.idAb IN (SELECT idAb FROM PriorSpec WHERE ID") + InIdArray()
                            + QStringLiteral(") AND EXISTS (SELECT 1 FROM PriorSpec ps WHERE ") + ApplicationOfRow(QStringLiteral("ps"))
                            + QStringLiteral(" AND ps.ID") + InIdArray()
                            + QStringLiteral(") AND NOT EXISTS (SELECT 1 FROM PriorSpec ps WHERE ")
                            + ApplicationOfRow(QStringLiteral("ps")) + QStringLiteral(" AND ps.ID NOT") + InIdArray()
                            + QLatin1Char(')'),
                        {IdArray(ids), IdArray(ids), IdArray(ids)}, ok);
}

// When the education kinds cannot be read, ok is set false and nothing is returned. The bound
// values follow the placeholders in order: ids for the first IN, kinds inside the EXISTS copy of
// original, ids for its d.ID, then kinds and ids again for the NOT EXISTS copy.
std::vector<StandingEnrolment> EnrolmentsOnDocuments(QSqlDatabase db, const QList<qint64> &ids, bool *ok)
{
    bool kindsRead = false;
    const QList<qint64> kinds = EducationDocumentKinds(db, &kindsRead);
    if (!kindsRead) {
        if (ok)
            *ok = false;
        return {};
    }
    // original matches a held original of this row's applicant whose document kind is among the
    // education kinds. The unary plus on d.idDoc keeps SQLite from using an index on that column
    // for this test.
    const QString original = QStringLiteral("SELECT 1 FROM SdDoc d WHERE d.idAb = sz.idAb AND ") + HeldOriginal(QStringLiteral("d"))
                             + QStringLiteral(" AND +d.idDoc") + InIdArray();
    return ReadEnrolments(db,
                        QStringLiteral("sz.idAb IN (SELECT idAb FROM SdDoc WHERE ID") + InIdArray()
                            + QStringLiteral(") AND EXISTS (") + original + QStringLiteral(" AND d.ID") + InIdArray()
                            + QStringLiteral(") AND NOT EXISTS (") + original + QStringLiteral(" AND d.ID NOT") + InIdArray()
                            + QLatin1Char(')'),
                        {IdArray(ids), IdArray(kinds), IdArray(ids), IdArray(kinds), IdArray(ids)}, ok);
}

std::vector<StandingEnrolment> EnrolmentsOnApplicants(QSqlDatabase db, const QList<qint64> &ids, bool *ok)
{
    // Every enrolled row of any given applicant, whatever its order.
    return ReadEnrolments(db, QStringLiteral("sz.idAb") + InIdArray(), {IdArray(ids)}, ok);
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
    // When nothing stands on the deletion, the question is asked unchanged.
    if (enrolments.empty())
        return what;
    return what + QStringLiteral("\n\nНа удаляемом держится зачисление:\n") + EnrolmentLines(enrolments)
        + QStringLiteral("\nПри удалении зачисление будет отменено, а строка удалена из списка приказа.");
}

