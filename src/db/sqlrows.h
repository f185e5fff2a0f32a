#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// A forward-only read for the printouts that read whole tables: the driver holds one row at a
// time, and the columns are taken as plain numbers and texts.
class SqlRows
{
public:
    SqlRows(QSqlDatabase db, const char *sql, const QVariantList &params = {});
    SqlRows(const SqlRows &) = delete;
    SqlRows &operator=(const SqlRows &) = delete;

    bool ok() const { return m_ok; } // prepared, and no step has failed
    bool next();

    bool isNull(int col) const;
    qint64 integer(int col) const; // Null reads 0
    double real(int col) const;    // Null reads 0
    QString text(int col) const;   // Null reads ""

private:
    QSqlQuery m_query;
    bool m_ok = false;
};
