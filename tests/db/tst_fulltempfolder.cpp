// A full temporary folder is not the working file's disk: SQLite's temporary files (what a
// statement undoes, what it sorts, the copy a compaction builds) lie beside the working file,
// so that a full temporary folder stops no command, and a full disk is always the one the
// file lies on, as the message says. SQLite takes the temporary folder once, at its first
// use: this program fills its own before anything opens a database.
#include "common/scriptedmessages.h"
#include "common/smalldisk.h"
#include "db/database.h"
#include "db/dbcreate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

class TestFullTemporaryFolder : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work; // on the machine's disk: made before the temporary folder changes
    std::optional<SmallDisk> m_temp;
    QString path() const { return m_work.filePath(QStringLiteral("vuz.db")); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        m_temp.emplace(64);
        if (!m_temp->ok())
            QSKIP("a small temporary folder of its own needs root (mount)");
        qputenv("TMPDIR", QFile::encodeName(QFileInfo(m_temp->filePath(QStringLiteral("x"))).absolutePath()));
        qunsetenv("SQLITE_TMPDIR");
        QVERIFY(m_temp->fill());
        ScriptedMessages msgs;
        QVERIFY(DbCreate(path()));
        QVERIFY(Exec(Db(), QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<20000) "
                                          "INSERT INTO Abit (RegN, Fam, Name, Prim) "
                                          "SELECT i, 'Иванов', 'Иван', hex(randomblob(60)) FROM n")));
        QCOMPARE(msgs.texts(), QStringList());
    }
    void cleanupTestCase() { DbClose(); }

    // With a small cache, as a large campaign has for what it sorts or rebuilds, the
    // engine writes into its temporary files; each command goes on.
    void commandsGoOn_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("a compaction") << "VACUUM";
        QTest::newRow("a sort") << "SELECT Fam, Prim FROM Abit ORDER BY Prim || RegN";
    }
    void commandsGoOn()
    {
        QFETCH(QString, sql);
        QVERIFY(Exec(Db(), QStringLiteral("PRAGMA cache_size=20")));
        QSqlQuery q(Db());
        QVERIFY2(q.exec(sql), qPrintable(DbReason(Db(), ErrorOf(q))));
        int rows = 0;
        while (q.next())
            ++rows;
        QVERIFY2(!q.lastError().isValid(), qPrintable(DbReason(Db(), ErrorOf(q))));
        QVERIFY(rows == 0 || rows == 20000);
        // Nothing of them is left beside the file.
        QStringList left = QDir(m_work.path()).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(QStringLiteral("vuz.db"));
        left.removeAll(QStringLiteral("vuz.db-journal"));
        QCOMPARE(left, QStringList());
    }
};

QTEST_GUILESS_MAIN(TestFullTemporaryFolder)
#include "tst_fulltempfolder.moc"
