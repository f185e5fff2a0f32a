#include "common/testdb.h"

#include "common/scriptedmessages.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "db/dbcreate.h"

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
