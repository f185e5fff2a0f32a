/*
 * Writes the OtmZach log of enrolments lost from SpZach rows and reads or lifts the bar it keeps.
 * Entries copy applicant, order and financing from rows still marked enrolled, dated today, so
 * they must be written before those rows change; an entry with Zapret set stands until
 * LiftCancellations clears it.
 */
#include "db/enrolloss.h"

#include "db/database.h"
#include "db/dbaccess.h"

#include <QDate>

bool NoteEnrolmentsCancelled(QSqlDatabase db, const QList<qint64> &rows, bool barred, DbError *error)
{
    if (rows.isEmpty())
        return true;
    // Rows no longer marked enrolled are skipped, so an empty or already cancelled selection
    // writes nothing.
    return Exec(db, QStringLiteral("INSERT INTO OtmZach (idAb, idPrz, idBudget, dOtm, Zapret) SELECT idAb, idPrz, idBudget, ?, ? "
                                   "FROM SpZach WHERE Abzach<>0 AND ID") + InIdArray() + QStringLiteral(" ORDER BY ID"),
                {DbDateValue(QDate::currentDate()), DbBoolValue(barred), IdArray(rows)}, error);
}

bool NoteEnrolmentsMoved(QSqlDatabase db, const std::vector<std::pair<qint64, qint64>> &leftFor, DbError *error)
{
    const QVariant today = DbDateValue(QDate::currentDate());
    // Each pair joins the left row f with the taken row t; if f is no longer enrolled, nothing is
    // inserted for that pair.
    for (const auto &[from, to] : leftFor)
        if (!Exec(db, QStringLiteral("INSERT INTO OtmZach (idAb, idPrz, idBudget, dOtm, idPrzTo, idBudgetTo, Zapret) "
                                     "SELECT f.idAb, f.idPrz, f.idBudget, ?, t.idPrz, t.idBudget, 0 FROM SpZach f, SpZach t "
                                     "WHERE f.ID=? AND t.ID=? AND f.Abzach<>0"),
                  {today, from, to}, error))
            return false;
    return true;
}

QString CancellationStands(const QString &applicant, const QString &order)
{
    // Both arguments are pasted into the SQL as written, so they must be column expressions of the
    // enclosing statement.
    return QStringLiteral("EXISTS (SELECT 1 FROM OtmZach oz WHERE oz.idAb = %1 AND oz.idPrz = %2 AND oz.Zapret<>0)")
        .arg(applicant, order);
}

bool LiftCancellations(QSqlDatabase db, const QList<qint64> &rows, DbError *error)
{
    if (rows.isEmpty())
        return true;
    // Entries match a row by applicant and order only, so every standing entry of that pair is
    // lifted, whatever its financing.
    return Exec(db, QStringLiteral("UPDATE OtmZach SET Zapret=0 WHERE Zapret<>0 AND EXISTS (SELECT 1 FROM SpZach z WHERE "
                                   "z.idAb = OtmZach.idAb AND z.idPrz = OtmZach.idPrz AND z.ID") + InIdArray() + QLatin1Char(')'),
                {IdArray(rows)}, error);
}
