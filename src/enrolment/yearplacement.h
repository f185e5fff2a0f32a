#pragma once

#include "enrolment/entrancetests.h"
#include "enrolment/placement.h"
#include "enrolment/ranking.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <map>
#include <unordered_map>
#include <vector>

// The placement of a year as the file holds it: every order of the year with a list, each
// kind of financing in it a competition with the plan of that kind as its places, read in one
// pass of reads. The enrolment of an order, its window's grey marks, the recommended lists
// and the check all come from it.

// What the window shows of an order that may differ from the stored one: the header's plan
// and tests, as they stand before a save.
struct OrderAsShown
{
    qint64 order = 0;
    const std::map<qint64, qint64> *places = nullptr; // kind -> places
    const std::vector<EntranceTest> *tests = nullptr;
};

struct YearPlacement
{
    bool ok = false;
    struct Row
    {
        qint64 order = 0, applicant = 0, budget = 0;
        Placed placed = Placed::Skipped;
        QString why; // a row that takes no place and is not beyond the plan: why, in the list's words
        qint64 places = 0; // the plan of its kind (-1: not a kind of financing)
        bool outranked = false; // enrolled, held within the plan while one ranked above is turned away
        qint64 losesTo = 0;   // enrolled: the row of the applicant turned away who would take its place
        qint64 wouldTake = 0; // turned away: the enrolled row whose place it would take
    };
    std::unordered_map<qint64, Row> rows; // by list row (SpZach ID)

    // The rows of one order with what the placement does with each.
    std::vector<std::pair<qint64, const Row *>> rowsOf(qint64 order) const;
};

// The year's placement (year: the year of the orders' dates).
YearPlacement ReadYearPlacement(QSqlDatabase db, int year, ZachMode mode, const OrderAsShown &shown = {});
// What the placement reads of a year is kept and brought up to date by what is written
// since; the next reading reads it anew (tests compare the two).
void ForgetKeptYears();
// Before a command's transaction: what the command writes is watched from here, so that the
// year it reads inside the transaction is kept past it (read again where it was undone).
void WatchYearPlacement(QSqlDatabase db, int year, ZachMode mode);

// The year's placement read ahead while the program waits for the clerk, so that the first
// order window and check of a session only work it out: one call reads at most `rows` list
// rows with their applicants and points (the first call only begins). True when nothing is
// left to read for the year and mode (kept and watched, or it cannot be read ahead); inside a
// transaction false, to be tried later. Never shows progress.
inline constexpr int YearAheadRows = 3000;
bool YearPlacementAhead(QSqlDatabase db, int year, ZachMode mode, int rows = YearAheadRows);

// An enrolment's marks, committed: the list rows it marked and unmarked and the applicants it
// marked enrolled. The year kept follows them without reading them again, when they are all
// that was written since it was read (and what it read inside the enrolment stands).
void YearPlacementMarked(QSqlDatabase db, int year, ZachMode mode, const std::vector<qint64> &marked,
                         const std::vector<qint64> &unmarked, const std::vector<qint64> &applicants);

// The placement of the order's year; not ok when the order is not stored.
YearPlacement ReadOrderPlacement(QSqlDatabase db, qint64 orderId, ZachMode mode, const OrderAsShown &shown = {});

// What the placement cannot see for an order: applicants it places in this order who prefer
// an application in a direction that has places of that kind in the plan but no order or no
// list yet (and whose tests there they pass). directions: their names; applicants: how many.
struct WaitingLists
{
    bool ok = false;
    QStringList directions;
    int applicants = 0;
    std::vector<qint64> people; // those applicants, by ID
};
// placement: the year's placement it was judged by, for the enrolment that follows.
WaitingLists ReadWaitingLists(QSqlDatabase db, qint64 orderId, ZachMode mode, YearPlacement *placement = nullptr);

// Why the enrolment passes over a row whatever places are left, the first reason first; ""
// for a row that may be enrolled. missing: the test without a result (NoResult).
struct RowFacts
{
    bool noKind = false;
    bool moveDeclined = false; // the clerk declined his move to this row; he stays where he is enrolled
    bool takenOff = false; // the office cancelled his enrolment by this order, and it stands
    bool enrolled = false; // the applicant is enrolled (not by this row)
    bool application = false;
    bool original = false;
    TestsVerdict tests = TestsVerdict::Passed;
    const EntranceTest *missing = nullptr;
};
QString RefusalOf(const RowFacts &f);
QString NoResultReason(const EntranceTest &t);
// A row the clerk declined to move its enrolled applicant to (SpZach.Perevod).
inline constexpr qint64 MoveDeclined = 1;
inline constexpr qint64 MovedAway = 2; // the row's enrolment was cancelled by his move
QString MoveDeclinedReason();
// The row an enrolled applicant moves to, naming the competition he leaves: the enrolment of
// its order makes the move.
QString MoverComesReason(const QString &direction, const QString &kind);
// A row turned away from a competition whose places are held by earlier enrolments, though it
// ranks above one of them: «места заняты зачисленными ранее».
QString HeldEarlierReason();

// Where the placement puts a row's applicant on an application he prefers: "по приоритету 1:
// Химия, Бюджет", said of a row as "проходит …", of an enrolled one as "зачислен(а), переходит
// …"; a direction of several orders named with the order's profile and form of study.
QString OnPriority(int priority, const QString &direction, const QString &kind);
QString PassesOnPriority(int priority, const QString &direction, const QString &kind);

// A row's mark on the recommended lists, by what the placement of the year does with it: the
// order's window shows the same as the reason of a grey row: «зачислен(а)» or «рекомендован(а)»
// within the plan; beyond it «не прошел(ла) по конкурсу», «места заняты зачисленными ранее» when
// it ranks above an enrolled row that holds the place, or «нет мест по виду
// финансирования» where the kind has no places (places: the plan of its kind, below 0 for
// none); a row passed over or placed on another priority says why (why: the placement's words).
QString ListMark(Placed placed, const QString &why, qint64 places);
