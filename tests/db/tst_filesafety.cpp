// The working file is never hidden, changed when refused, or left with our debris.
#include "common/scriptedmessages.h"
#include "db/database.h"
#include "db/dbcheck.h"
#include "db/dbcreate.h"
#include "db/dbupgrade.h"
#include "db/tabledefs.h"
#include "dbfixture.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString ExclusiveStart = QStringLiteral("Для открытия базы данных: ");

QSet<QString> indexNames(const QString &path)
{
    QSet<QString> names;
    const QString conn = QStringLiteral("filesafety.indexes");
    {
        auto db = OpenConnection(conn, path, false, nullptr);
        if (!db)
            return names;
        QSqlQuery q(*db);
        q.exec(QStringLiteral("SELECT name FROM sqlite_schema WHERE type='index'"));
        while (q.next())
            names.insert(q.value(0).toString());
    }
    CloseConnection(conn);
    return names;
}

// Runs the open check as a user who may read but not write what the test made read-only.
// Root may write anything, so it checks from a child process that has given root up.
int checkAsUnprivileged(const QString &path)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        ScriptedMessages msgs;
        const bool passed = DbCheck(path, false);
        const bool toldWhy = msgs.count() == 1 && msgs.texts().first().startsWith(ExclusiveStart);
        _exit(passed ? 1 : (toldWhy ? 0 : 2));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

class TestFileSafety : public QObject
{
    Q_OBJECT

    QString madeFile(QTemporaryDir &dir)
    {
        const QString path = dir.filePath(QStringLiteral("vuz.db"));
        ScriptedMessages msgs;
        if (!DbCreate(path))
            return {};
        DbClose();
        return path;
    }

private slots:
    void cleanup() { DbClose(); }

    void readOnlyConnectionIsRefused()
    {
        QTemporaryDir dir;
        const QString path = madeFile(dir);
        QVERIFY(!path.isEmpty());
        const QString conn = QStringLiteral("filesafety.ro");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), conn);
            db.setDatabaseName(path);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            QVERIFY(db.open());
            DbError err;
            QVERIFY(!TakeExclusive(db, &err));
            QVERIFY(err.isSet());
        }
        CloseConnection(conn);
    }

    void unwritableFileOrFolderIsRefused_data()
    {
        QTest::addColumn<bool>("fileReadOnly");
        QTest::addColumn<bool>("folderReadOnly");
        QTest::newRow("file") << true << false;
        QTest::newRow("folder") << false << true;
    }
    void unwritableFileOrFolderIsRefused()
    {
        QFETCH(bool, fileReadOnly);
        QFETCH(bool, folderReadOnly);
        QTemporaryDir dir;
        const QString path = madeFile(dir);
        QVERIFY(!path.isEmpty());
        const QByteArray before = fixture::fileHash(path);
        QVERIFY(chmod(QFile::encodeName(path).constData(), fileReadOnly ? 0444 : 0666) == 0);
        QVERIFY(chmod(QFile::encodeName(dir.path()).constData(), folderReadOnly ? 0555 : 0777) == 0);
        const int result = checkAsUnprivileged(path);
        chmod(QFile::encodeName(dir.path()).constData(), 0700);
        QCOMPARE(result, 0); // refused, with the exclusive-access message
        QCOMPARE(fixture::fileHash(path), before);
    }

    void refusedFilesAreLeftAsTheyWere_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty") << "empty";
        QTest::newRow("missing table") << "missing table";
        QTest::newRow("wrong size") << "wrong size";
    }
    void refusedFilesAreLeftAsTheyWere()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vuz.db"));
        if (kind == QLatin1String("empty")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(fixture::makeBaseFile(path, [&](TableSpec &t) {
                if (kind == QLatin1String("missing table") && t.name == QLatin1String("Spec"))
                    t.name = QStringLiteral("spec");
                if (kind == QLatin1String("wrong size") && t.name == QLatin1String("Fac"))
                    t.fields[1].size = 60;
            }));
        }
        const QByteArray before = fixture::fileHash(path);
        const qint64 size = QFileInfo(path).size();
        ScriptedMessages msgs;
        QVERIFY(!DbCheck(path, false));
        QCOMPARE(msgs.count(), 1);
        QCOMPARE(QFileInfo(path).size(), size);
        QCOMPARE(fixture::fileHash(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("vuz.db")});
    }

    void workingFileChoice_data()
    {
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<bool>("folderWritable");
        QTest::addColumn<bool>("besideProgram");
        QTest::newRow("file there, folder read-only") << true << false << true;
        QTest::newRow("file there, folder writable") << true << true << true;
        QTest::newRow("no file, folder writable") << false << true << true;
        QTest::newRow("no file, folder read-only") << false << false << false;
    }
    void workingFileChoice()
    {
        QFETCH(bool, fileThere);
        QFETCH(bool, folderWritable);
        QFETCH(bool, besideProgram);
        QTemporaryDir program, data;
        if (fileThere) {
            QFile f(program.filePath(QStringLiteral("vuz.db")));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        const QString chosen = ChooseDbPath(program.path(), folderWritable, data.path());
        QCOMPARE(chosen, (besideProgram ? program : data).filePath(QStringLiteral("vuz.db")));
    }

    void ourLeftoversAndNothingElseAreRemoved()
    {
        QTemporaryDir dir;
        const QString archive = dir.filePath(QStringLiteral("Архив"));
        QVERIFY(QDir().mkpath(archive));
        const QStringList ours{
            "vuz.db.new-1a2b3c4d", "vuz.db.new-1a2b3c4d-journal", "vuz.db.part-deadbeef", "vuz.db.part-deadbeef-journal",
            "Архив/vuz 2026-06-01 10-00-00.db.part-0123abcd",
        };
        const QStringList theirs{
            "vuz.db", "vuz.db-journal", "vuz.db.new-notours", "other.db.part-12345678", "заметки.txt", "vuz.db.part-1234",
            "Архив/vuz 2026-06-01 10-00-00.db", "Архив/other 2026-06-01 10-00-00.db.part-0123abcd",
            "Архив/vuz копия.db.part-0123abcd",
        };
        for (const QString &name : ours + theirs) {
            QFile f(dir.filePath(name));
            QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(name));
        }
        RemoveDbLeftovers(dir.filePath(QStringLiteral("vuz.db")), archive);
        for (const QString &name : ours)
            QVERIFY2(!QFileInfo::exists(dir.filePath(name)), qPrintable(name));
        for (const QString &name : theirs)
            QVERIFY2(QFileInfo::exists(dir.filePath(name)), qPrintable(name));
    }

    void linkIndexesAreMadeOnceAndKept()
    {
        QTemporaryDir dir;
        const QString path = madeFile(dir);
        QVERIFY(!path.isEmpty());
        const QSet<QString> made = indexNames(path);
        for (const char *name : {"ix_PriorSpec_idAb", "ix_SdDoc_idAb", "ix_Exam_idVedom", "ix_SpZach_idPrz", "ix_PADEG_idab"})
            QVERIFY2(made.contains(QString::fromLatin1(name)), name);
        QVERIFY(made.size() >= int(LinkIndexes().size()));

        // An older file without them gets them at its next start; a later start changes nothing.
        QVERIFY(fixture::execOn(path, {"DROP INDEX ix_PriorSpec_idAb", "DROP INDEX ix_SdDoc_idAb"}));
        ScriptedMessages msgs;
        QVERIFY(DbCheck(path, false));
        QVERIFY(indexNames(path).contains(QStringLiteral("ix_PriorSpec_idAb")));
        const QByteArray before = fixture::fileHash(path);
        QVERIFY(DbCheck(path, false));
        QCOMPARE(fixture::fileHash(path), before);
        QCOMPARE(msgs.count(), 0);
    }

    // A working file copied in by hand with bits for others is kept as a new one is, readable
    // by the owner only, once it is opened at start-up.
    void othersLoseTheirBitsAtStart_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0644") << 0644;
        QTest::newRow("0666") << 0666;
        QTest::newRow("0640") << 0640;
        QTest::newRow("0600") << 0600;
    }
    void othersLoseTheirBitsAtStart()
    {
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = madeFile(dir);
        QVERIFY(!path.isEmpty());
        QVERIFY(chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
        ScriptedMessages msgs;
        QVERIFY(DbCreate(path));
        DbClose();
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), 0600);
        QCOMPARE(msgs.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestFileSafety)
#include "tst_filesafety.moc"
