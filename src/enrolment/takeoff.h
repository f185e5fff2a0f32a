#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <vector>

struct DbError;

// An enrolment the office cancels in its order's window: an enrolled row deleted, or
// «Зачислен» unticked in the row's card. Her applications to the order's direction still
// stand, so a build would list her again and an enrolment take her again unnamed. The clerk
// chooses in the same step: her applications to the direction withdrawn with the enrolment,
// or her row kept in the list marked as taken off (SpZach.Perevod), which no enrolment takes
// and no build forgets until the row is deleted (and the list built anew).

inline constexpr qint64 TakenOff = 3; // SpZach.Perevod: the office cancelled the row's enrolment

struct TakenOffRow
{
    qint64 row = 0, applicant = 0, order = 0;
    QString name;  // "Фамилия И. О."
    QStringList kinds; // the kinds of her applications to the order's direction
};

// The enrolled rows among rows (SpZach IDs) with whose they are; ok false when not read.
std::vector<TakenOffRow> EnrolledRows(QSqlDatabase db, const QList<qint64> &rows, bool *ok = nullptr);

// What follows the cancelling, and the three answers: «Да» withdraws the applications with it,
// «Нет» keeps the row marked, «Отмена» does nothing. what: the command's own question.
QString TakeOffQuestion(const QString &what, const std::vector<TakenOffRow> &rows, bool deleting);

enum class TakeOffWay { Withdraw, Keep };

// Inside the caller's transaction: each row's enrolment cancelled, the row kept and marked
// as taken off (Keep) or, with Withdraw, her applications to the order's direction withdrawn
// and the row deleted when deleting (kept marked otherwise); Abit.Zach follows.
bool TakeOff(QSqlDatabase db, const std::vector<TakenOffRow> &rows, TakeOffWay way, bool deleting, DbError *error = nullptr);

// "Фамилия И. О." of the rows among rows marked as taken off: deleting them lets a build list
// them and an enrolment take them again.
QStringList TakenOffNames(QSqlDatabase db, const QList<qint64> &rows);

// The reason a row marked as taken off gives, in the list's words.
QString TakenOffReason();
