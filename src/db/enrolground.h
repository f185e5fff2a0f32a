#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <vector>

struct DbError;
struct DbWrites;

// What an enrolment stands on, kept by every write: an enrolled row of an order stands on its
// applicant, on his application of the order's direction, qualification, form of study and
// profile in the row's kind of financing, and on an original education document the office
// holds (neither a copy nor handed back). Every outermost transaction on the working file
// passes GuardEnrolmentGround before it commits.

struct StandingEnrolment
{
    qint64 row = 0, order = 0, idAb = 0, budget = 0;
    QString orderName; // "приказ № 2 (Информатика, Очная)"
    QString applicant; // "Иванов И. И. (00003)"
    QString lost;      // what it no longer stands on, when the guard found it so
};

// The kinds of document whose original an enrolment asks for: those named "аттестат" or
// "диплом". ok: false when they were not read.
QList<qint64> EducationDocumentKinds(QSqlDatabase db, bool *ok = nullptr);
bool IsEducationDocumentName(const QString &name);

// The condition on a document row (by its alias) that the office holds its original.
QString HeldOriginal(const QString &alias);

// The condition that an application (by its alias) is the one the enrolled row sz of the
// order pz stands on. Only the applicant's index can find it: the other columns are
// compared as values, so no plan walks every application of a qualification or a form.
QString ApplicationOfRow(const QString &alias);

// The enrolled rows, named, that `where` keeps (sz the row, pz its order, a the applicant),
// ordered by order and name. ok: false when they were not read.
std::vector<StandingEnrolment> ReadEnrolments(QSqlDatabase db, const QString &where, const QVariantList &params,
                                              bool *ok = nullptr);

// The enrolments as lines of a message: "Иванов И. И. (00003) — приказ № 2 (…)" and what it
// lost when known (unless `withLost` is off), the first `named`, then "… и еще N" with
// every line in a report the message names (LinesOrReport); heading: the report's first line.
QString EnrolmentLines(const std::vector<StandingEnrolment> &enrolments, qsizetype named = 5, const QString &heading = {},
                       bool withLost = true);

// Cancels the enrolments inside the caller's transaction: their rows leave the order's list
// with their points, and an applicant stays marked enrolled only while another row enrols
// him.
bool CancelEnrolments(QSqlDatabase db, const std::vector<StandingEnrolment> &enrolments, DbError *error = nullptr);

// While one lives, the enrolments given were agreed to go by the clerk's answer to the
// command's own question: the guard cancels them without asking again.
class AgreedEnrolmentLosses
{
public:
    explicit AgreedEnrolmentLosses(const std::vector<StandingEnrolment> &enrolments);
    ~AgreedEnrolmentLosses();
    AgreedEnrolmentLosses(const AgreedEnrolmentLosses &) = delete;
    AgreedEnrolmentLosses &operator=(const AgreedEnrolmentLosses &) = delete;

private:
    QList<qint64> m_rows;
};

// The enrolled rows the writes leave standing on nothing, each with what it lost.
std::vector<StandingEnrolment> EnrolmentsLosingGround(QSqlDatabase db, const DbWrites &writes, bool *ok = nullptr);

// Before the commit: an enrolment the command itself wrote onto nothing is refused, naming
// what it lacks; enrolments the writes took the ground from are named in one question («Нет»
// the default: nothing is written; «Да»: they are cancelled in the same transaction); the
// marks of the applicants written are brought in line with their enrolled rows. false: the
// transaction is to be rolled back, error DbDeclined when the clerk refused or was refused.
bool GuardEnrolmentGround(QSqlDatabase db, const DbWrites &writes, DbError *error);
