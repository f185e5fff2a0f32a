#pragma once

#include "db/dbchanges.h"
#include "enrolment/ranking.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

// Lists out of date: what a list holds besides its enrolled rows differs from what a build
// would write now (a result, a test, an application, a benefit or an original changed since,
// or an enrolment that kept an applicant out of it is gone). Compared, not dated: most changes
// come on the day of the build. The placement reads the lists, so the check and the
// enrolment of an order name those that can change its placement: the lists of the year
// joined to it through their applicants.
struct StaleList
{
    qint64 order = 0;
    QString number, direction; // the direction with its profile and form where the year has several orders of it
    int applicants = 0;
    QStringList why;
    std::vector<qint64> people; // the applicants, by ID
    QStringList names;          // the first few of them by name
};

struct StaleLists
{
    bool ok = false;
    std::vector<StaleList> lists;
};

// What the progress says while the year's lists are judged.
inline const QString StaleListsText = QStringLiteral("Идет проверка, не устарели ли списки рекомендуемых к зачислению...");

StaleLists ReadStaleLists(QSqlDatabase db, qint64 orderId, ZachMode mode);

// The check's removals, committed: the year's judgement kept since before (the stamp before
// its transaction) follows them instead of being made anew, when nothing else was written.
// Only rows whose applicants' marks stayed as they were may be passed.
void StaleListsRowsRemoved(QSqlDatabase db, const DbChangeStamp &before, const std::vector<qint64> &rows);

// A list built anew, committed: its rows besides the enrolled ones as written (points per
// test of the order, in the tests' order). The judgement kept since before follows it when
// nothing else was written.
struct BuiltRow
{
    qint64 id = 0, idAb = 0, budget = 0, sort = 0;
    double total = 0;
    std::vector<QVariant> zp;
};
void StaleListsListBuilt(QSqlDatabase db, const DbChangeStamp &before, qint64 orderId, ZachMode mode,
                         const std::vector<BuiltRow> &rows);

// The year's judgement worked out ahead while the program waits for the clerk, so that the
// first check of a session only brings it up to date: one call judges at most `applicants`
// applicants (the first call only begins). True when nothing is left to do for the year and
// mode: kept and watched, or it cannot be worked out ahead (inside a transaction: false, to
// be tried later). Never shows progress. A slice stays below the count from which where its
// applicants stand is read with everyone's: tens of milliseconds at 200,000 applicants.
inline constexpr int AheadSlice = 1500;
inline constexpr int AheadFinishSlice = 50000;
bool StaleListsAhead(QSqlDatabase db, int year, ZachMode mode, int applicants = AheadSlice);

// The next reading judges the lists anew (tests compare it with the judgement carried over).
void ForgetStaleLists();

// The question of the check and of the enrolment, "" when every list is current.
QString StaleQuestion(const StaleLists &stale);

// The line an order's window shows above its rows and a printed list under its date, "" when
// nothing is out of date: which list, with whom, and what builds it anew: this list (F6), or
// the lists of other orders (the check, F7, offers to build them). listed: the applicants of
// the printed list, which names other lists only when they share applicants (its own marks may
// change); nullptr in the window.
QString StaleLine(const StaleLists &stale, qint64 orderId, const std::vector<qint64> *listed = nullptr);
