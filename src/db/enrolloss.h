#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <utility>
#include <vector>

struct DbError;

// The enrolments an order lost after it was made (OtmZach), each on its day: moved to another
// order or kind of financing by a priority the applicant prefers, or cancelled by the office.
// A cancellation the office chose to keep standing is a fact of the applicant and the order,
// not of a list row: while it stands no build, check, enrolment or move enrols her by that
// order, whatever her applications, kinds or originals do meanwhile; the commit's guard
// refuses an enrolment written onto one. Only the clerk lifts it.

// Inside the caller's transaction, before the rows lose their mark or go: one entry for each
// enrolled row among rows (SpZach IDs), dated today; barred: the cancellation stands.
bool NoteEnrolmentsCancelled(QSqlDatabase db, const QList<qint64> &rows, bool barred, DbError *error = nullptr);

// The same for moves: each enrolled row (first) left for the row its applicant takes (second).
bool NoteEnrolmentsMoved(QSqlDatabase db, const std::vector<std::pair<qint64, qint64>> &leftFor, DbError *error = nullptr);

// The SQL condition that the office's cancellation of the applicant by the order stands, the
// two columns named as the statement has them.
QString CancellationStands(const QString &applicant, const QString &order);

// Lifts the cancellations that stand of the rows' applicants by the rows' orders (SpZach IDs,
// read before the rows go).
bool LiftCancellations(QSqlDatabase db, const QList<qint64> &rows, DbError *error = nullptr);
