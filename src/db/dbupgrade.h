#pragma once

#include "db/database.h"

#include <QSqlDatabase>

enum class UpgradeResult {
    Done,     // every step ran: the version stamp follows
    StopHere, // usable, but the rest waits for the next open (rows of a new table failed)
    Failed,   // explained to the user; the file must not be used
};

// Sets Svid.point to a floating-point column, rebuilding the table when it has another type.
bool WidenSvidPoint(QSqlDatabase db);

// Adds the later tables, the appended fields with their one-time fills and the 4-byte
// applicant key of PADEG, each only where the file lacks it. Shows its own messages.
UpgradeResult UpgradeStructure(QSqlDatabase db);
// Makes the link indexes the file lacks, all in one transaction; false when they could not be made.
bool CreateLinkIndexes(QSqlDatabase db, DbError *error = nullptr);

// Records the program's version in the first row of Setting; failures are ignored.
void WriteVersionStamp(QSqlDatabase db);

// Changes the declared type of one column by rebuilding its table in place; keys, rows,
// the autoincrement counter and the table's indexes are kept. Runs in a transaction; the
// engine's reason in error when it fails.
bool RebuildTableWithColumnType(QSqlDatabase db, const QString &table, const QString &column,
                                const QString &newType, DbError *error = nullptr);
