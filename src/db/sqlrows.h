#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

struct sqlite3_stmt;

// A forward-only read straight from SQLite for the printouts that read whole tables: the
// columns come as plain numbers and texts, not as a QVariant row per step.
class SqlRows
{
public:
    SqlRows(QSqlDatabase db, const char *sql, const QVariantList &params = {});
    ~SqlRows();
    SqlRows(const SqlRows &) = delete;
    SqlRows &operator=(const SqlRows &) = delete;

    bool ok() const { return m_ok; } // prepared, and no step has failed
    bool next();

    bool isNull(int col) const;
    qint64 integer(int col) const; // Null reads 0
    double real(int col) const;    // Null reads 0
    QString text(int col) const;   // Null reads ""

private:
    sqlite3_stmt *m_stmt = nullptr;
    bool m_ok = false;
};
