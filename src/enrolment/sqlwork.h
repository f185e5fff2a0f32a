#pragma once

#include "db/database.h"
#include "db/sqlrows.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// The statements of one enrolment command: the first failure is kept, the statements after
// it are skipped, and the command reports it once.
class Work
{
public:
    explicit Work(QSqlDatabase db)
        : m_db(db)
    {}
    QSqlDatabase db() const { return m_db; }
    bool ok() const { return !m_error.isSet(); }
    const DbError &error() const { return m_error; }

    // Runs a forward-only select with bound parameters.
    bool select(QSqlQuery &q, const QString &sql, const QVariantList &params = {});
    bool exec(const QString &sql, const QVariantList &params = {});
    // A long read, each row packed (SqlRows): a year's tables are read faster so than value by
    // value. Skipped after a failure; a read broken off is the work's failure.
    template <class Row>
    void read(const QString &sql, const QVariantList &params, Row &&row)
    {
        if (!ok())
            return;
        SqlRows r(m_db, sql, params);
        while (r.next())
            row(r);
        if (!r.done())
            fail(r.error().isSet() ? r.error() : DbError{-1, QStringLiteral("строки не прочитаны")});
    }
    void fail(DbError e);
    // The unexpected-error message of the system.
    void report() const;

private:
    QSqlDatabase m_db;
    DbError m_error;
};
