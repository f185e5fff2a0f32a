#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// The file menu's work on the working database file. Each returns false (or an empty
// path) with the reason in error, in the system's words, when it has not done its work.

// The path of the open working file; empty when none is open.
QString WorkingDbPath();

// A consistent copy of the working file at dest, made with SQLite's online backup and
// moved into place only when whole. The working file itself is refused as dest.
bool DbBackupTo(const QString &dest, QString *error);

// Rebuilds the working file without its free space (VACUUM).
bool DbCompact(QString *error);

// "<name> yyyy-MM-dd HH-mm-ss.<suffix>": the dated name of an archive copy.
QString ArchiveCopyName(const QString &dbPath, const QDateTime &when);
// A dated copy of the working file in folder; the copy's path, or empty.
QString DbArchiveCopy(const QString &folder, QString *error);

// Makes path the working file (verified and upgraded as at start-up) and remembers it as
// "dbRaspis". When it cannot be opened, the previous working file is opened again.
bool DbSwitchTo(const QString &path);

// Puts a copy of source in place of the working file, after a dated copy of the working
// file has been made in archiveFolder; when the copy cannot be opened, the working file
// is put back from that archive copy.
bool DbRestoreFrom(const QString &source, const QString &archiveFolder, QString *error);

// Opens the working file at start-up and remembers it as "dbRaspis". Only on the first start,
// with the default path, is a missing file made unasked; a stored file that is missing is
// said to be so, and the clerk makes a new one in its place, chooses another (chooseFile:
// an existing file, empty when none is chosen) or ends the start. False: start-up must end.
bool OpenWorkingAtStart(const std::function<QString()> &chooseFile);

// «Создать базу данных»: makes a new file at path (DbMakeNew) with its folder remembered while
// it is made, so that the start after a run killed meanwhile finds what it left there.
bool DbMakeNewRemembered(const QString &path);
// At the start, with the working file held: removes what killed runs left half-made beside the
// working file and in the folders where a new file was being made.
void RemoveHalfMadeLeftovers();

// Mounted removable disks (their root folders).
QStringList RemovableMounts();
// Where the choice of a copy to restore starts: the first removable disk, or the archive
// folder when none is mounted.
QString RestoreStartFolder(const QStringList &removable, const QString &archiveFolder);

// A size in megabytes as the room messages show it: tenths below 10 MB, whole ones above;
// up: rounded up (what a work needs), else down (what is free).
QString MegabytesShown(qint64 bytes, bool up);
