#pragma once

#include "enrolment/yearplacement.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

// The year's placement is kept with the program while what it reads stays as it was: the
// session's own triggers (never stored in the file) tell of every write to a table and
// column it reads, so that a phone changed or a passport added leaves it standing.

// What the status line and the progress say while the placement is worked out.
inline const QString PlacingText = QStringLiteral("Идет расчет мест по приоритетам...");

// What a write to the placement's inputs touched: everything, an applicant, a list row, or
// the points of a list row.
enum class PlacementKey { All, Applicant, Row, RowPoints };

// What the placement reads: a write to one of the columns (a row added or removed counts)
// may change it. A table with an applicant column matters only for applicants some list holds.
struct PlacementRead
{
    QString table;
    QStringList columns;
    QString applicant; // the column naming the applicant, "" when every row matters
    std::vector<std::pair<PlacementKey, QString>> keys; // what a write touched: by the row's column
};
const std::vector<PlacementRead> &PlacementReads();

// The writes to the placement's inputs seen since a watch began (by the session's triggers,
// on every connection that has them); commits of other programs are not among them.
struct PlacementWrites
{
    bool all = false;
    std::unordered_set<qint64> applicants, rows, points;
    size_t size() const { return applicants.size() + rows.size() + points.size(); }
};
// A watch of the connection's writes, or nullptr when they cannot be watched on it (inside a
// transaction, only when its triggers were made before).
std::shared_ptr<PlacementWrites> WatchPlacementWrites(QSqlDatabase db);
// Whether the connection's writes are still watched: its triggers are all there.
bool PlacementWritesWatched(QSqlDatabase db);
// Commits by other connections, which no trigger of the session sees; nullopt when unread.
std::optional<qint64> OtherCommits(QSqlDatabase db);

// The same for what the judgement of the year's lists reads (any applicant's, not only of
// those listed: a build would take others).
const std::vector<PlacementRead> &JudgementReads();
std::shared_ptr<PlacementWrites> WatchJudgementWrites(QSqlDatabase db);
bool JudgementWritesWatched(QSqlDatabase db);

// The placement kept for the year, mode and what the window shows of an order; nullptr when
// none is kept or its inputs have changed since (the caller works it out anew).
std::shared_ptr<const YearPlacement> KeptYearPlacement(QSqlDatabase db, int year, ZachMode mode, const OrderAsShown &shown = {});

// The same, worked out and kept when it is not kept.
std::shared_ptr<const YearPlacement> YearPlacementKept(QSqlDatabase db, int year, ZachMode mode, const OrderAsShown &shown = {});

// How many times the session's triggers have told of a change of the placement's inputs
// (on any connection), for tests and benchmarks.
quint64 PlacementInputChanges();
