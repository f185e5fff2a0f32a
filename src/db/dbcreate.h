#pragma once

#include "db/seed.h"

#include <QString>

// Prepares the working file at path and opens it exclusively as Db(). A missing file is
// made complete (tables, upgrade, seed) beside the path and moved into place only when
// whole; an existing file is verified and upgraded, never seeded. False: the user has been
// told why, and start-up must end.
bool DbCreate(const QString &path);

// Makes a complete new working file at path (which must not exist). Used by DbCreate and
// by the "new file" command.
bool DbMakeNew(const QString &path, const std::vector<SeedSet> &seed = ReferenceSeed());

// The reference rows a new file receives, keys from 1 in the listed order.
class QSqlDatabase;
bool DbSeed(QSqlDatabase db, const std::vector<SeedSet> &seed = ReferenceSeed());

// "vuz.db" in the program's folder, or in the per-user data folder when the program's
// folder cannot be written to.
QString DefaultDbPath();
