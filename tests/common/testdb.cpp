#include "common/testdb.h"

#include "common/scriptedmessages.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "db/dbcreate.h"

#include <QFile>

TestDb::TestDb()
{
    m_path = m_dir.filePath(QStringLiteral("vuz.db"));
    ScriptedMessages quiet;
    m_ok = DbCreate(m_path) && quiet.count() == 0;
    if (!m_ok)
        qWarning("TestDb: %s", qPrintable(quiet.texts().join(QLatin1Char('\n'))));
}

TestDb::~TestDb()
{
    DbClose();
}

bool TestDb::damage(const QString &table)
{
    DbClose();
    return DamageTablePage(m_path, table) && DbOpenWorking(m_path, nullptr);
}

bool DamageTablePage(const QString &path, const QString &table)
{
    qint64 root = 0, pageSize = 0;
    const QString conn = QStringLiteral("abitorium.test.damage");
    {
        auto db = OpenConnection(conn, path, false, nullptr);
        if (db) {
            root = FieldVal(*db, QStringLiteral("SELECT rootpage FROM sqlite_schema WHERE name = ?"),
                            QStringLiteral("rootpage"), {table})
                       .toLongLong();
            pageSize = FieldVal(*db, QStringLiteral("PRAGMA page_size"), QStringLiteral("page_size")).toLongLong();
        }
    }
    CloseConnection(conn);
    QFile f(path);
    if (root < 1 || pageSize < 512 || !f.open(QIODevice::ReadWrite) || !f.seek((root - 1) * pageSize))
        return false;
    return f.write(QByteArray(int(pageSize), '\x5a')) == pageSize;
}

namespace TestSql {

bool run(const QString &sql, const QVariantList &params)
{
    DbError e;
    const bool ok = Exec(Db(), sql, params, &e);
    if (!ok)
        qWarning("%s: %s", qPrintable(sql), qPrintable(e.description));
    return ok;
}

qint64 count(const QString &sql, const QVariantList &params)
{
    bool ok = false;
    const qint64 n = RowCount(sql, params, &ok);
    if (!ok)
        qWarning("count failed: %s", qPrintable(sql));
    return n;
}

} // namespace TestSql
