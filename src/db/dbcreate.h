#pragma once

#include "db/dbcheck.h"
#include "db/seed.h"

#include <QString>

// Prepares the working file at path and opens it exclusively as Db(). A missing file is
// made complete (tables, upgrade, seed) beside the path and moved into place only when
// whole; an existing file is verified (its pages too) and upgraded, never seeded. False: the
// user has been told why, and start-up must end. A damaged file is refused naming the newest
// dated copy of it in archiveDir.
bool DbCreate(const QString &path, const QString &archiveDir = QString(), DbOpening when = DbOpening::AtStart);

// Takes away the bits of others from a file of personal data; the group's stay.
void DbTakeOthersBits(const QString &path);

// Makes a complete new working file at path (which must not exist). Used by DbCreate and
// by the "new file" command.
bool DbMakeNew(const QString &path, const std::vector<SeedSet> &seed = ReferenceSeed());

// The reference rows a new file receives, keys from 1 in the listed order.
class QSqlDatabase;
bool DbSeed(QSqlDatabase db, const std::vector<SeedSet> &seed = ReferenceSeed());

// "vuz.db" in the program's folder (see ChooseDbPath).
QString DefaultDbPath();

// Removes what a killed run of ours left beside the working file at dbPath: its unfinished
// new file ("<name>.new-xxxxxxxx") and unfinished copies ("<name>.part-xxxxxxxx"), with
// their journals; and in archiveDir, unfinished dated copies of that file. Nothing else.
// In the temporary folder it removes the folders of AsideFolderTemplate() whose run has ended.
void RemoveDbLeftovers(const QString &dbPath, const QString &archiveDir);
// Removes from folder the files a killed run of ours was making there under any name (a new
// file of «Создать базу данных», a copy), with their journals: only names that carry the
// number of a run that is over. How many such files of runs still going it left.
int RemoveHalfMadeFiles(const QString &folder);

// The newest dated copy of the file at dbPath in archiveDir (as the archive command names
// them) that passes the check; "" when none does. copies: how many dated copies there are.
QString NewestArchiveCopy(const QString &dbPath, const QString &archiveDir, int *copies = nullptr);
// What putting that copy in the file's place costs, as the end of a sentence: the changes made
// since the moment its name carries.
QString ArchiveCopyCost(const QString &copy);

// The name of a file made beside path and moved into place when whole ("new" or "part"): it
// names the run, so that another run's clean-up leaves it alone while this one lives.
QString HalfMadeName(const QString &path, const QString &kind);

// A folder in the temporary folder for work aside (a QTemporaryDir template): it names the
// run, so that the clean-up of a later run can tell a killed run's leftovers.
QString AsideFolderTemplate();
// The choice behind it: an existing "vuz.db" beside the program, else a new one there when
// the folder can be written, else the one in the per-user data folder.
QString ChooseDbPath(const QString &programDir, bool programDirWritable, const QString &dataDir);
