#pragma once

#include "db/database.h"
#include "db/tabledefs.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlQuery>
#include <QString>

#include <functional>

// Builds database files by hand for the checks: the base tables as defined, each passed
// through a mutator first, so a test can make exactly the damage it needs.
namespace fixture {

using Mutator = std::function<void(TableSpec &)>;

// Writes the base tables (after mutation) into a new file at path; false on failure.
bool makeBaseFile(const QString &path, const Mutator &mutate = {});

// Runs statements on a file through a connection of its own.
bool execOn(const QString &path, const QStringList &statements);

// Reads one value through a connection of its own.
QVariant valueOn(const QString &path, const QString &sql);

QByteArray fileHash(const QString &path);

// The columns of a table, in file order.
QStringList columnsOn(const QString &path, const QString &table);

} // namespace fixture
