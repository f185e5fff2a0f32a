/*
 * Builds and reads database files apart from the working connection. Each helper opens a
 * short-lived connection of its own to the file at path, does its work, and closes it when its
 * Conn goes out of scope.
 */
#include "dbfixture.h"

#include "db/sqltypes.h"

#include <QUuid>

namespace fixture {

namespace {

struct Conn
{
    // A fresh UUID in the name keeps each Conn distinct, so several can be open at once.
    QString name = QStringLiteral("fixture.") + QUuid::createUuid().toString();
    std::optional<QSqlDatabase> db;
    explicit Conn(const QString &path, bool create) { db = OpenConnection(name, path, create, nullptr); }
    ~Conn()
    {
        // The handle is dropped before CloseConnection removes the named connection.
        db.reset();
        CloseConnection(name);
    }
};

} // namespace

bool makeBaseFile(const QString &path, const Mutator &mutate)
{
    Conn c(path, true);
    if (!c.db)
        return false;
    // Each spec is a copy, so the mutator changes only what this file gets. Creation stops at the
    // first failed table, leaving the file partly built.
    for (TableSpec t : BaseTables()) {
        if (mutate)
            mutate(t);
        if (t.name.isEmpty())
            continue; // the mutator dropped the table
        if (!Exec(*c.db, CreateTableSql(t)))
            return false;
    }
    return true;
}

bool execOn(const QString &path, const QStringList &statements)
{
    Conn c(path, false);
    if (!c.db)
        return false;
    for (const QString &s : statements)
        if (!Exec(*c.db, s)) {
            qWarning("fixture statement failed: %s", qPrintable(s));
            return false;
        }
    return true;
}

QVariant valueOn(const QString &path, const QString &sql)
{
    Conn c(path, false);
    if (!c.db)
        return {};
    QSqlQuery q(*c.db);
    // A failed query and an empty result both give an invalid QVariant.
    if (!q.exec(sql) || !q.next())
        return {};
    return q.value(0);
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A file that cannot be opened gives an empty array rather than a hash.
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList columnsOn(const QString &path, const QString &table)
{
    Conn c(path, false);
    QStringList out;
    if (!c.db)
        return out;
    auto cols = TableColumns(*c.db, table);
    if (cols)
        for (const auto &col : *cols)
            out << col.name;
    return out;
}

} // namespace fixture
