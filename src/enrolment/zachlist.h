#pragma once

#include "db/enrolground.h"
#include "enrolment/entrancetests.h"
#include "enrolment/ranking.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <unordered_map>
#include <vector>

struct DbError;

// The recommended list of an enrolment order: building, checking, enrolling and moving rows.
// Each command reads what it needs once, judges in memory and writes in one transaction;
// questions and warnings go through the message seam, progress to the status text.

ZachMode CurrentZachMode(); // from Modes().NoExams

// EducationDocumentKinds (db/enrolground.h): the kinds whose original the check asks for.
// Why the check refuses an applicant who handed in no such original, in its own words:
// "не сдан оригинал документа об образовании".
QString NoOriginalReason();

struct FillResult
{
    enum Outcome { Built, Refused, Failed };
    Outcome outcome = Failed;
    int rows = 0;    // list rows written
    QString leftOut; // whom the build left out and why, "" when nobody
};

// Builds the list of the order anew: after its preconditions pass, the old list's rows not
// enrolled are replaced in one transaction and the enrolled rows stay as they are (points,
// kind and mark); an applicant enrolled on this priority or a better one is left out. The
// order keeps the day of the build. tell: show whom it left out (a caller that says
// more shows leftOut itself).
FillResult ZachListFill(QSqlDatabase db, qint64 orderId, ZachMode mode, bool tell = true);

// Removes the order's list with its points; applicants it enrolled and no other order does
// lose their enrolment mark, once the clerk agreed to a question that names them («Отмена»
// the default: false, error untouched).
bool ZachListClear(QSqlDatabase db, qint64 orderId, DbError *error = nullptr);

struct CheckResult
{
    enum Outcome {
        Reported, // report holds the lines of the five checks
        Stopped,  // an empty list (also silent) or a direction without tests (interactive) ended the check
        Refused,  // silent: the direction has no entrance tests, enrolment is impossible
        Rebuilt,  // the list lacked results of a test and the clerk had it built anew
        Failed    // the database failed; nothing was changed
    };
    Outcome outcome = Failed;
    QString report;
};

// Checks the list. Exam mode first offers to build it anew when it lacks a test's results
// or keeps points that results entered since have changed, before anything is removed; then
// enrolment by another order, each row against the applications of its kind, the original
// document, the entrance tests (exam mode), the applications of a higher priority that wait
// for another order, and the plan. Confirmed removals and the report as the check's one
// transaction; silent leaves the report to the caller and asks whether to keep the rows of
// waiting priorities out of the enrolment. An empty list stops it in either mode. reload
// (the window's rows) runs before the report, and after a new build.
CheckResult ZachListCheck(QSqlDatabase db, qint64 orderId, ZachMode mode, bool silent = false,
                          const std::function<void()> &reload = {});

struct EnrolResult
{
    enum Outcome { Enrolled, Refused, Cancelled, Failed };
    Outcome outcome = Failed;
    int enrolled = 0; // in this run
    int total = 0;    // rows of the order enrolled, this run or before
};

// Checks silently, asks with the check's report, and enrols the list in ranking order
// within the plan of each kind of financing, the kinds in the office's order (ReadKindOrder). "Нет" undoes the check's removals too. reload
// (the window's rows) runs before the question when the check took rows off, again when
// they come back with an undo, and once the marks are stored, before the report of them; a
// failure is reported as an enrolment not done, with nobody enrolled and the check's
// removals undone.
EnrolResult ZachListEnrol(QSqlDatabase db, qint64 orderId, ZachMode mode, const std::function<void()> &reload = {});

// The rows of the order (SpZach IDs) in the order the list shows them, or in the order the
// enrolment takes them. Rows whose applicant is missing are left out.
std::vector<qint64> ZachListOrder(QSqlDatabase db, qint64 orderId, ZachMode mode, ListOrder order = ListOrder::Display);

// Why the enrolment passes over rows of the order that it has not enrolled, whatever places
// are left, by list row ID in its own words (NoOriginalReason() among them); a row it would
// take while its kind of financing has places is not there. ok: false when the file was not read.
std::unordered_map<qint64, QString> ZachListRefusals(QSqlDatabase db, qint64 orderId, ZachMode mode, bool *ok = nullptr);

// Exchanges the order numbers (sort) of the row and of its neighbour in the display order
// (step -1 up, +1 down). Returns the neighbour's ID, 0 when there is none.
qint64 ZachRowMove(QSqlDatabase db, qint64 orderId, qint64 rowId, int step, ZachMode mode);
