#pragma once

#include "db/database.h"

#include <QSqlDatabase>
#include <QStringList>

#include <optional>

// Every index of the file compared with its table: the entries as they lie in the index's
// pages (read from the file, not through the index's own lookups) against the rows' keys
// (plain columns read from the table's pages, expressions and conditions computed by SQLite),
// each side summed into one digest, and the entries' order checked as they lie; the two
// sides are read at once. A page check reads every page but compares no index with its table, and an
// entry damaged in a leaf hides its row from every statement that finds rows through it.
// The names of the indexes that do not match their table (in the file's order); nullopt
// when the file could not be read for it (error set). Needs the file held: nobody writes it.
std::optional<QStringList> DamagedIndexes(QSqlDatabase db, DbError *error);

// Builds the indexes anew from their tables' rows, in one transaction; false (error set)
// when that failed and the file is as it was.
bool RebuildIndexes(QSqlDatabase db, const QStringList &indexes, DbError *error);
