/*
 * Opens a SQLite connection of its own on a campaign file and runs statements on it, reading every
 * column of every row. RawOpen registers the program's Russian functions and, for ProgramSettings,
 * takes the exclusive lock and sets the cache size. RawFetch prepares a statement on that handle,
 * binds the values through bind, steps and finalizes it.
 */
#include "rawsql.h"

#include "db/database.h"
#include "db/sqlfunctions.h"

#include <QFileInfo>

#include <sqlite3.h>

#include <cstdio>

sqlite3 *RawOpen(const QString &path, RawConnection how)
{
    sqlite3 *db = nullptr;
    const int flags = how == RawConnection::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        // sqlite3_open_v2 may give back a handle even when it fails, so that handle is closed
        // before null is returned.
        sqlite3_close(db);
        return nullptr;
    }
    RegisterSqlFunctions(db); // the statements compare and sort with the Russian functions
    if (how == RawConnection::ProgramSettings) {
        const QByteArray cache = "PRAGMA cache_size=-" + QByteArray::number(WorkingCacheKiB(QFileInfo(path).size()));
        // The empty exclusive transaction takes the lock at once, and exclusive locking mode keeps
        // it after COMMIT.
        for (const char *pragma : {"PRAGMA locking_mode=EXCLUSIVE", "BEGIN EXCLUSIVE", "COMMIT", cache.constData()})
            sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
    }
    return db;
}

namespace {

// Int and LongLong are bound as 64-bit integers, Double as a real, and anything else as its text.
// Positions count from 1, so params[0] fills ?1. SQLITE_TRANSIENT makes SQLite copy the text
// before the QByteArray goes away.
bool bind(sqlite3_stmt *stmt, const QVariantList &params)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params.at(i);
        int rc = SQLITE_OK;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(stmt, i + 1, v.toDouble());
            break;
        default: {
            const QByteArray text = v.toString().toUtf8();
            rc = sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
        if (rc != SQLITE_OK)
            return false;
    }
    return true;
}

} // namespace

long long RawFetch(sqlite3 *db, const QByteArray &sql, const QVariantList &params, size_t *bytes, RawRead read)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK || !bind(stmt, params)) {
        std::fprintf(stderr, "prepare: %s\n", sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
        return -1;
    }
    long long rows = 0;
    size_t total = 0;
    double sink = 0;
    const int columns = sqlite3_column_count(stmt);
    // Any result other than a row ends the loop, so an error part-way returns the rows counted so
    // far.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            // Values mode adds each text column's byte length, and every other column's numeric
            // value, to sink. Text mode turns each column into text and adds its length to total;
            // NULLs add nothing.
            if (read == RawRead::Values)
                sink += sqlite3_column_type(stmt, c) == SQLITE_TEXT ? double(sqlite3_column_bytes(stmt, c))
                                                                    : sqlite3_column_double(stmt, c);
            else if (sqlite3_column_text(stmt, c))
                total += size_t(sqlite3_column_bytes(stmt, c));
        }
        ++rows;
    }
    sqlite3_finalize(stmt);
    if (bytes)
        *bytes = total;
    return sink >= 0 ? rows : rows; // the values are read, whatever they are
}
