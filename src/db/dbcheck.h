#pragma once

#include <QString>

// Makes a new file with the base tables (create), or verifies an existing file, its pages
// included, and brings it up to the current structure (open). Shows its own messages; false
// means the file must not be used. No connection is left open either way. A damaged file is
// refused naming the newest dated copy of it in archiveDir, when one is given.
bool DbCheck(const QString &path, bool create, const QString &archiveDir = QString());

// Why the account may not open the file for writing (no rights to it, a read-only file, a
// folder that cannot take its journal), in the words of a reason after a colon; empty when
// nothing of the rights stands in the way.
QString DbAccessRefusal(const QString &path);
