#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <cstddef>

struct sqlite3;

// The references of the benchmarks: the same statements run through SQLite's own interface
// on a connection of their own, so that the program's overhead is what the ratio shows.

enum class RawConnection {
    ReadOnly,        // a plain read-only connection
    ProgramSettings, // read-write, set up as DbOpenWorking sets up the working connection
};

// Opens path with the Russian collation and functions registered; null (said on stderr) on failure.
sqlite3 *RawOpen(const QString &path, RawConnection how);

// How each column of each row is read: as text (what a list shows), or as its stored value.
enum class RawRead { Text, Values };

// Runs sql with params bound by position and reads every column of every row; the count of
// rows, -1 (said on stderr) when the statement is refused. bytes gets the text read.
long long RawFetch(sqlite3 *db, const QByteArray &sql, const QVariantList &params = {}, size_t *bytes = nullptr,
                   RawRead read = RawRead::Text);
