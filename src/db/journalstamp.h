#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Every rollback journal this program's SQLite begins carries, in the unused rest of its first
// header, the header of its database file (its first 100 bytes) as the file stood on disk when
// the journal was begun. A write that does not change page 1 leaves no image of it in its
// journal (every write of a run after its first, in the exclusive mode); by the stamp such a
// journal is still told from one of another history: it is the file's own last write only while
// the file's header is exactly the stamped one. Installed once, as SQLite's default file layer,
// before the first connection is opened.
void DbStampJournals();

// The file header a journal was stamped with; nullopt when it carries none (written by another
// program, or by a run before the stamps).
std::optional<QByteArray> JournalStampedHeader(const QString &journal);
