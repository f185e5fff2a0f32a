#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

struct DbError;

// An enrolment the office cancels in its order's window: an enrolled row deleted, every row
// deleted, or «Зачислен» unticked in the row's card. Her applications to the order's
// direction still stand, so a build would list her again and an enrolment take her again
// unnamed. The clerk chooses in the same step: her applications to the direction withdrawn
// with the enrolment, or the cancellation kept standing (db/enrolloss.h): a fact of her and
// the order, which her row in the list shows and which stands whatever becomes of her rows,
// kinds, applications and originals, until the clerk deletes a row of hers marked so.

struct TakenOffRow
{
    qint64 row = 0, applicant = 0, order = 0;
    QString name;  // "Фамилия И. О."
    std::optional<bool> female;
    QStringList kinds; // the kinds of her applications to the order's direction
    QStringList elsewhere; // her applications to other directions: "Химия («Бюджет»)", by priority
};

// The enrolled rows among rows (SpZach IDs) with whose they are; ok false when not read.
std::vector<TakenOffRow> EnrolledRows(QSqlDatabase db, const QList<qint64> &rows, bool *ok = nullptr);

// What follows the cancelling, where the applicants still stand, and the three answers:
// «Да» withdraws the applications with it, «Нет» keeps the cancellation standing, «Отмена»
// does nothing. what: the command's own question.
QString TakeOffQuestion(const QString &what, const std::vector<TakenOffRow> &rows, bool deleting);

enum class TakeOffWay { Withdraw, Keep };

// Inside the caller's transaction: each row's enrolment cancelled and noted with its day; with
// Keep, or with a row not deleted, the cancellation stands; with Withdraw her applications to
// the order's direction withdrawn and, deleting, the row deleted (kept otherwise); Abit.Zach
// follows.
bool TakeOff(QSqlDatabase db, const std::vector<TakenOffRow> &rows, TakeOffWay way, bool deleting, DbError *error = nullptr);

// "Фамилия И. О." of the applicants of rows (SpZach IDs) whose cancellation by the row's order
// stands: deleting a row of hers lifts it (LiftCancellations).
QStringList TakenOffNames(QSqlDatabase db, const QList<qint64> &rows);

// The reason a row of an applicant whose cancellation stands gives, in the list's words.
QString TakenOffReason();
