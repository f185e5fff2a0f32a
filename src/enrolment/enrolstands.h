#pragma once

#include "db/enrolground.h"
#include "enrolment/entrancetests.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <vector>

struct DbError;

// What an enrolment stands on. An enrolled row of an order enrols its applicant on the
// order's direction, qualification, form of study, profile and year, in the row's kind of
// financing: it stands on his application of that key and kind, and on the original of an
// education document (EducationDocumentKinds) that the check asked for. Whatever takes one of
// these away takes the enrolment with it, with a question that names it, or not at all.

// Whether an order saved with the header `to` in place of `from` would enrol its enrolled
// rows on something else: a change of its direction, qualification, form of study, profile
// or year. The number, the day within the year and the note enrol nobody.
bool HeaderMovesEnrolments(const OrderKey &from, const OrderKey &to);

// The enrolled rows of the stored order that saving its header as `to` would move: all of
// them when HeaderMovesEnrolments, else none. ok: false when they were not read.
std::vector<StandingEnrolment> EnrolmentsMovedByHeader(QSqlDatabase db, qint64 orderId, const OrderKey &to, bool *ok = nullptr);

// The enrolled rows of the order, named. ok: false when they were not read.
std::vector<StandingEnrolment> OrderEnrolments(QSqlDatabase db, qint64 orderId, bool *ok = nullptr);

// The enrolled rows that could not stand once the rows given were deleted: those whose
// application of their order's key and kind is among the applications (PriorSpec IDs) and
// has no twin left; those whose applicant hands in an original education document only
// among the documents (SdDoc IDs); those of the applicants (Abit IDs).
std::vector<StandingEnrolment> EnrolmentsOnApplications(QSqlDatabase db, const QList<qint64> &ids, bool *ok = nullptr);
std::vector<StandingEnrolment> EnrolmentsOnDocuments(QSqlDatabase db, const QList<qint64> &ids, bool *ok = nullptr);
std::vector<StandingEnrolment> EnrolmentsOnApplicants(QSqlDatabase db, const QList<qint64> &ids, bool *ok = nullptr);

// The refusal of a header save that would move the order's enrolments.
QString HeaderMovesText(const std::vector<StandingEnrolment> &enrolments);

// The question before a deletion that takes enrolments with it (the default is «Нет»);
// what: "Удалить выделенную строку …" as it was asked without them, ending in '?'.
QString CancelEnrolmentsQuestion(const QString &what, const std::vector<StandingEnrolment> &enrolments);

