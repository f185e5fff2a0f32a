#pragma once

#include "db/database.h"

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

    // Runs a forward-only select with bound parameters.
    bool select(QSqlQuery &q, const QString &sql, const QVariantList &params = {});
    bool exec(const QString &sql, const QVariantList &params = {});
    void fail(DbError e);
    // The unexpected-error message of the system.
    void report() const;

private:
    QSqlDatabase m_db;
    DbError m_error;
};

// A whole set of IDs reaches SQL as one bound JSON array, read back by InJson.
template <typename C>
QString IdJson(const C &ids)
{
    QString s = QStringLiteral("[");
    for (qint64 id : ids) {
        if (s.size() > 1)
            s += QLatin1Char(',');
        s += QString::number(id);
    }
    return s + QLatin1Char(']');
}

inline const QString InJson = QStringLiteral("(SELECT value FROM json_each(?))");
