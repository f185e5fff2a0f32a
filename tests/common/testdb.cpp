#include "common/testdb.h"

#include "common/scriptedmessages.h"
#include "db/database.h"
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
