#pragma once

#include <QString>

// Makes a new file with the base tables (create), or verifies an existing file and brings
// it up to the current structure (open). Shows its own messages; false means the file must
// not be used. No connection is left open either way.
bool DbCheck(const QString &path, bool create);
