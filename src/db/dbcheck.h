#pragma once

#include <QString>

// Whether the file is opened as the program starts or by a command of the running program:
// what the clerk is advised to do once the cause is gone differs (a start made again, the
// file opened again).
enum class DbOpening { AtStart, ByCommand };

// Makes a new file with the base tables (create), or verifies an existing file, its pages
// included, and brings it up to the current structure (open). Shows its own messages; false
// means the file must not be used. No connection is left open either way. A damaged file is
// refused naming the newest dated copy of it in archiveDir, when one is given.
bool DbCheck(const QString &path, bool create, const QString &archiveDir = QString(),
             DbOpening when = DbOpening::AtStart);

// Why the account may not open the file for writing (no rights to it, a read-only file, a
// folder that cannot take its journal), in the words of a reason after a colon; empty when
// nothing of the rights stands in the way.
QString DbAccessRefusal(const QString &path);

// The message for a file that another program (or another start of this one) holds.
QString DbExclusiveAccessText(const QString &path, DbOpening when = DbOpening::AtStart);

// What a database file is, judged without a word to the clerk and without writing into it.
struct DbVerdict
{
    enum Kind { Sound, Missing, Empty, NotDatabase, Damaged, NotOurs, Unreadable };
    Kind kind = Sound;
    QString reason; // NotOurs: what of the structure differs; Unreadable: why it cannot be read
    bool sound() const { return kind == Sound; }
};
// Reads the file's pages and checks its base tables as the open check does. recover: the file
// is a copy aside whose journal SQLite may apply; otherwise it is opened read-only.
DbVerdict DbInspect(const QString &path, bool recover = false);
// The verdict as one sentence about the file `shown`; empty for a sound file.
QString DbVerdictText(const DbVerdict &verdict, const QString &shown);
