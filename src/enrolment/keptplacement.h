#pragma once

#include "enrolment/yearplacement.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The year's placement is kept with the program while what it reads stays as it was: the
// session's own triggers (never stored in the file) tell of every write to a table and
// column it reads, so that a phone changed or a passport added leaves it standing.

// What the status line and the progress say while the placement is worked out.
inline const QString PlacingText = QStringLiteral("Идет расчет мест по приоритетам...");

// What the placement reads: a write to one of the columns (a row added or removed counts)
// may change it. A table with an applicant column matters only for applicants some list holds.
struct PlacementRead
{
    QString table;
    QStringList columns;
    QString applicant; // the column naming the applicant, "" when every row matters
};
const std::vector<PlacementRead> &PlacementReads();

// The placement kept for the year, mode and what the window shows of an order; nullptr when
// none is kept or its inputs have changed since (the caller works it out anew).
std::shared_ptr<const YearPlacement> KeptYearPlacement(QSqlDatabase db, int year, ZachMode mode, const OrderAsShown &shown = {});

// The same, worked out and kept when it is not kept.
std::shared_ptr<const YearPlacement> YearPlacementKept(QSqlDatabase db, int year, ZachMode mode, const OrderAsShown &shown = {});

// How many times the session's triggers have told of a change of the placement's inputs
// (on any connection), for tests and benchmarks.
quint64 PlacementInputChanges();
