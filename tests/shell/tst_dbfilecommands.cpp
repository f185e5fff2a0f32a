#include "common/scriptedmessages.h"
#include "common/smalldisk.h"
#include "common/tempsettings.h"
#include "common/testdb.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "db/dbcheck.h"
#include "db/dbcreate.h"
#include "shell/dbfilecommands.h"
#include "shell/settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QStorageInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

static TempSettings settingsFolder;

namespace {

// Reads one number from another file without disturbing the working connection.
qint64 countIn(const QString &path, const QString &sql)
{
    qint64 n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                n = q.value(0).toLongLong();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return n;
}

// Leaves at path a database that another program was writing when it died: "journal" a
// rollback journal of an unfinished transaction (pages of it already in the file), "wal"
// committed rows still in the write-ahead log. 1,000 committed rows in "t" either way.
bool leaveInterrupted(const QString &path, const QString &how)
{
    const pid_t pid = fork();
    if (pid == 0) {
        sqlite3 *db = nullptr;
        auto run = [&](const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
        bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK;
        if (how == QLatin1String("wal")) {
            ok = ok && run("PRAGMA journal_mode=WAL") && run("PRAGMA wal_autocheckpoint=0")
                 && run("CREATE TABLE t(a, b)") && run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000) "
                                                      "INSERT INTO t SELECT i, randomblob(200) FROM n");
        } else {
            ok = ok && run("CREATE TABLE t(a, b)")
                 && run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<1000) "
                        "INSERT INTO t SELECT i, randomblob(200) FROM n")
                 // A small cache spills the unfinished change into the file itself.
                 && run("PRAGMA cache_size=5") && run("BEGIN") && run("UPDATE t SET b=randomblob(300)")
                 && run("DELETE FROM t WHERE a>100");
        }
        _exit(ok ? 0 : 1); // dies without closing, as a killed program would
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QByteArray hashOf(const QString &path)
{
    QFile f(path);
    QCryptographicHash h(QCryptographicHash::Sha256);
    return f.open(QIODevice::ReadOnly) && h.addData(&f) ? h.result() : QByteArray();
}

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                               | QFileDevice::WriteUser;

// A database of about megabytes rows of 1 KB, with one row of Fac named name.
bool makeSource(const QString &path, int megabytes, const QString &name)
{
    QFile::remove(path);
    if (!DbMakeNew(path))
        return false;
    const QString conn = QStringLiteral("source");
    bool ok = false;
    {
        auto db = OpenConnection(conn, path, false, nullptr);
        ok = db && Exec(*db, QStringLiteral("INSERT INTO Fac (Naim, Sokr) VALUES (?, 'X')"), {name})
             && Exec(*db, QStringLiteral("CREATE TABLE ballast(b)"))
             && Exec(*db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<?) "
                                         "INSERT INTO ballast SELECT randomblob(1000) FROM n"),
                     {megabytes * 1000});
    }
    CloseConnection(conn);
    return ok;
}

} // namespace

class TestDbFileCommands : public QObject
{
    Q_OBJECT

    TestDb *m_db = nullptr;

private slots:
    void init()
    {
        TempSettings::clear();
        m_db = new TestDb;
        QVERIFY(m_db->ok());
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Fac (Naim, Sokr) VALUES (?, ?)"), {QStringLiteral("Физический"), QStringLiteral("ФФ")}));
    }
    void cleanup()
    {
        delete m_db;
        m_db = nullptr;
    }

    void backupIsAConsistentCopy()
    {
        const QString dest = QDir(m_db->dir()).filePath(QStringLiteral("копия.db"));
        QString error;
        QVERIFY2(DbBackupTo(dest, &error), qPrintable(error));
        QCOMPARE(countIn(dest, QStringLiteral("SELECT COUNT(*) FROM Fac WHERE Naim='Физический'")), 1);
        // The working file stays open and in use.
        QCOMPARE(WorkingDbPath(), m_db->path());
        QVERIFY(Exec(Db(), QStringLiteral("DELETE FROM Fac")));
        // A second copy replaces the first.
        QVERIFY(DbBackupTo(dest, &error));
        QCOMPARE(countIn(dest, QStringLiteral("SELECT COUNT(*) FROM Fac")), 0);
        QCOMPARE(QDir(m_db->dir()).entryList({QStringLiteral("*.part-*")}, QDir::Files), QStringList());
    }

    void backupRefusesTheWorkingFile()
    {
        QString error;
        QVERIFY(!DbBackupTo(m_db->path(), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!DbBackupTo(QStringLiteral("/nonexistent-folder/x.db"), &error));
        QVERIFY(DbIsOpen());
    }

    void compact()
    {
        QString error;
        QVERIFY2(DbCompact(&error), qPrintable(error));
        QCOMPARE(FieldVal(QStringLiteral("SELECT Naim FROM Fac WHERE Sokr='ФФ'"), QStringLiteral("Naim")).toString(),
                 QStringLiteral("Физический"));
    }

    void archive()
    {
        QCOMPARE(ArchiveCopyName(QStringLiteral("/x/vuz.db"), QDateTime(QDate(2024, 7, 1), QTime(9, 5, 3))),
                 QStringLiteral("vuz 2024-07-01 09-05-03.db"));
        QCOMPARE(ArchiveCopyName(QStringLiteral("/x/base"), QDateTime(QDate(2024, 7, 1), QTime(9, 5, 3))),
                 QStringLiteral("base 2024-07-01 09-05-03"));
        const QString folder = QDir(m_db->dir()).filePath(QStringLiteral("Архив"));
        QString error;
        const QString first = DbArchiveCopy(folder, &error);
        const QString second = DbArchiveCopy(folder, &error);
        QVERIFY2(!first.isEmpty() && !second.isEmpty(), qPrintable(error));
        QVERIFY(first != second); // never overwrites an earlier copy
        QCOMPARE(countIn(second, QStringLiteral("SELECT COUNT(*) FROM Fac WHERE Naim='Физический'")), 1);
        // Personal data: the folder and the copies are the owner's only, as is the working file.
        QCOMPARE(QFileInfo(first).permissions(), OwnerOnly);
        QCOMPARE(QFileInfo(folder).permissions(), OwnerOnly | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        QCOMPARE(QFileInfo(m_db->path()).permissions(), OwnerOnly);
    }

    void switchToAnotherFile()
    {
        const QString other = QDir(m_db->dir()).filePath(QStringLiteral("другая.db"));
        QVERIFY(DbMakeNew(other));
        QVERIFY(DbSwitchTo(other));
        QCOMPARE(WorkingDbPath(), other);
        QCOMPARE(GetSetting(QStringLiteral("User"), QStringLiteral("dbRaspis")), other);
        QCOMPARE(RowCount(QStringLiteral("SELECT * FROM Fac WHERE Naim='Физический'")), 0);
    }

    void switchToABadFileKeepsTheWorkingOne()
    {
        const QString bad = QDir(m_db->dir()).filePath(QStringLiteral("не база.db"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("это не база данных");
        f.close();
        ScriptedMessages messages;
        QVERIFY(!DbSwitchTo(bad));
        QVERIFY(messages.count() >= 1); // the check said why
        QCOMPARE(WorkingDbPath(), m_db->path());
        QCOMPARE(RowCount(QStringLiteral("SELECT * FROM Fac WHERE Naim='Физический'")), 1);
        QCOMPARE(GetSetting(QStringLiteral("User"), QStringLiteral("dbRaspis")), QString());
        QVERIFY(!DbSwitchTo(QDir(m_db->dir()).filePath(QStringLiteral("нет такого.db"))));
        QVERIFY(!QFile::exists(QDir(m_db->dir()).filePath(QStringLiteral("нет такого.db"))));
    }

    // The copy to restore is looked for on the first removable disk, or in "Архив".
    void restoreStartFolder()
    {
        QCOMPARE(RestoreStartFolder({}, QStringLiteral("/opt/abitorium/Архив")), QStringLiteral("/opt/abitorium/Архив"));
        QCOMPARE(RestoreStartFolder({QStringLiteral("/media/priem/FLASH"), QStringLiteral("/media/priem/DISK")},
                                    QStringLiteral("/opt/abitorium/Архив")),
                 QStringLiteral("/media/priem/FLASH"));
    }

    void restore()
    {
        const QString copy = QDir(m_db->dir()).filePath(QStringLiteral("диск.db"));
        QString error;
        QVERIFY(DbBackupTo(copy, &error));
        QVERIFY(Exec(Db(), QStringLiteral("DELETE FROM Fac")));
        const QString archive = QDir(m_db->dir()).filePath(QStringLiteral("Архив"));
        // The file put in place takes the working file's mode, not the copy's, without bits
        // for others, as at start-up; the group's stay.
        QVERIFY(QFile::setPermissions(copy, OwnerOnly | QFileDevice::WriteGroup | QFileDevice::ReadOther));
        QVERIFY(QFile::setPermissions(m_db->path(), OwnerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther));
        QVERIFY2(DbRestoreFrom(copy, archive, &error), qPrintable(error));
        QCOMPARE(QFileInfo(m_db->path()).permissions(), OwnerOnly | QFileDevice::ReadGroup);
        QCOMPARE(WorkingDbPath(), m_db->path());
        QCOMPARE(RowCount(QStringLiteral("SELECT * FROM Fac WHERE Naim='Физический'")), 1);
        // The file it replaced was kept in the archive.
        const QStringList kept = QDir(archive).entryList(QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(countIn(QDir(archive).filePath(kept.first()), QStringLiteral("SELECT COUNT(*) FROM Fac")), 0);
    }

    void restoreReadsWhatWasCommitted_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("hot journal") << "journal";
        QTest::newRow("write-ahead log") << "wal";
    }
    void restoreReadsWhatWasCommitted()
    {
        QFETCH(QString, how);
        QTemporaryDir elsewhere;
        const QString source = elsewhere.filePath(QStringLiteral("копия.db"));
        QString error;
        QVERIFY(DbBackupTo(source, &error));
        QVERIFY(leaveInterrupted(source, how));
        QVERIFY(QFile::exists(source + (how == QLatin1String("wal") ? QStringLiteral("-wal") : QStringLiteral("-journal"))));
        QByteArray before;
        {
            QFile f(source);
            QVERIFY(f.open(QIODevice::ReadOnly));
            before = f.readAll();
        }

        ScriptedMessages messages;
        QVERIFY2(DbRestoreFrom(source, QDir(m_db->dir()).filePath(QStringLiteral("Архив")), &error), qPrintable(error));
        QCOMPARE(RowCount(QStringLiteral("SELECT * FROM t")), 1000);
        QCOMPARE(RowCount(QStringLiteral("SELECT * FROM t WHERE length(b)=200")), 1000);
        QCOMPARE(RowCount(QStringLiteral("SELECT * FROM Fac WHERE Naim='Физический'")), 1);
        // The chosen file was read, not repaired in place.
        QFile f(source);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.readAll() == before);
        // Nothing of the copy is left beside the working file.
        const QStringList beside = QDir(m_db->dir()).entryList({QStringLiteral("vuz.db*")}, QDir::Files);
        QVERIFY2(beside.size() <= 2, qPrintable(beside.join(QLatin1Char(' '))));
    }

    // The working path a link: the file it leads to takes the copy, and the link stays one.
    void restoreThroughALink()
    {
        const QString copy = QDir(m_db->dir()).filePath(QStringLiteral("диск.db"));
        QString error;
        QVERIFY(DbBackupTo(copy, &error));
        QVERIFY(Exec(Db(), QStringLiteral("DELETE FROM Fac")));
        const QString real = m_db->path();
        const QString link = QDir(m_db->dir()).filePath(QStringLiteral("ссылка.db"));
        QVERIFY(QFile::link(real, link));
        {
            ScriptedMessages quiet;
            QVERIFY(DbCreate(link));
        }
        QCOMPARE(WorkingDbPath(), link);
        ScriptedMessages messages;
        QVERIFY2(DbRestoreFrom(copy, QDir(m_db->dir()).filePath(QStringLiteral("Архив")), &error), qPrintable(error));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), real);
        QCOMPARE(WorkingDbPath(), link);
        QCOMPARE(RowCount(QStringLiteral("SELECT * FROM Fac WHERE Naim='Физический'")), 1);
        // Later writes reach the one file both names lead to.
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Fac (Naim, Sokr) VALUES ('Позже', 'П')")));
        DbClose();
        QCOMPARE(countIn(real, QStringLiteral("SELECT COUNT(*) FROM Fac WHERE Naim IN ('Физический', 'Позже')")), 2);
        QCOMPARE(messages.count(), 0);
    }

    // A chosen file that is no database of the program is said to be so, once, naming it and
    // why; the working file stays as it was and no archive copy is made.
    void restoreFromWhatIsNotOurDatabase_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said"); // %1 the chosen file
        QTest::newRow("empty file") << "empty" << "Файл «%1» пуст: он не является базой данных.";
        QTest::newRow("text file") << "text" << "Файл «%1» не является базой данных.";
        QTest::newRow("another program's database")
            << "other" << "Файл «%1» не является базой данных программы \"Абиториум\": в нём нет таблицы Fac.";
        QTest::newRow("a table missing")
            << "no Spec" << "Файл «%1» не является базой данных программы \"Абиториум\": в нём нет таблицы Spec.";
        QTest::newRow("a sound copy with another file's journal beside")
            << "strange journal"
            << "Рядом с файлом «%1» лежит журнал незавершённой записи «%1-journal», который к нему не подходит: с ним файл "
               "оказался бы повреждён. Уберите журнал из папки копии или выберите другую копию.";
    }
    void restoreFromWhatIsNotOurDatabase()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        const QString chosen = QDir(m_db->dir()).filePath(QStringLiteral("выбранный.db"));
        if (kind == QLatin1String("strange journal")) {
            QString error;
            QVERIFY(DbBackupTo(chosen, &error));
            const QString other = QDir(m_db->dir()).filePath(QStringLiteral("другая.db"));
            QVERIFY(leaveInterrupted(other, QStringLiteral("journal")));
            QVERIFY(QFile::copy(other + QStringLiteral("-journal"), chosen + QStringLiteral("-journal")));
        } else if (kind == QLatin1String("other") || kind == QLatin1String("no Spec")) {
            QString error;
            if (kind == QLatin1String("no Spec")) {
                QVERIFY(DbBackupTo(chosen, &error));
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("drop"));
                db.setDatabaseName(chosen);
                QVERIFY(db.open());
                QVERIFY(QSqlQuery(db).exec(QStringLiteral("DROP TABLE Spec")));
                db.close();
            } else {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("drop"));
                db.setDatabaseName(chosen);
                QVERIFY(db.open());
                QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE clients(name TEXT)")));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("drop"));
        } else {
            QFile f(chosen);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == QLatin1String("text"))
                f.write(QStringLiteral("Список абитуриентов на 1 июля.\nИванов Иван Иванович\n").repeated(200).toUtf8());
        }
        const QString archive = QDir(m_db->dir()).filePath(QStringLiteral("Архив"));
        const QByteArray working = [&] {
            QFile f(m_db->path());
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        ScriptedMessages messages;
        QString error;
        QVERIFY(!DbRestoreFrom(chosen, archive, &error));
        QCOMPARE(error, said.arg(chosen));
        QCOMPARE(messages.count(), 0);
        QCOMPARE(QDir(archive).entryList(QDir::Files), QStringList());
        QCOMPARE(WorkingDbPath(), m_db->path());
        QCOMPARE(RowCount(QStringLiteral("SELECT * FROM Fac WHERE Naim='Физический'")), 1);
        QCOMPARE(DbInspect(m_db->path() + QStringLiteral(".nothing")).kind, DbVerdict::Missing);
    }

    // A stored working file that is missing is never replaced by a new one unasked: the clerk
    // is told and makes a new one there, chooses another, or ends the start.
    void missingWorkingFileAtStart_data()
    {
        QTest::addColumn<bool>("link");       // the stored path a link to the missing file
        QTest::addColumn<int>("answer");      // MsgAnswer
        QTest::addColumn<QString>("opened"); // "", "new" (at the path or where the link leads), "chosen"
        QTest::newRow("moved file, end the start") << false << int(MsgAnswer::Cancel) << "";
        QTest::newRow("dangling link, end the start") << true << int(MsgAnswer::Cancel) << "";
        QTest::newRow("moved file, new one there") << false << int(MsgAnswer::Yes) << "new";
        QTest::newRow("dangling link, new one where it leads") << true << int(MsgAnswer::Yes) << "new";
        QTest::newRow("moved file, another chosen") << false << int(MsgAnswer::No) << "chosen";
    }
    void missingWorkingFileAtStart()
    {
        QFETCH(bool, link);
        QFETCH(int, answer);
        QFETCH(QString, opened);
        DbClose();
        const QDir dir(m_db->dir());
        QVERIFY(dir.mkpath(QStringLiteral("share")));
        const QString gone = dir.filePath(QStringLiteral("share/vuz.db")); // on a share not mounted
        const QString stored = link ? dir.filePath(QStringLiteral("ссылка.db")) : gone;
        if (link)
            QVERIFY(QFile::link(gone, stored));
        SaveSetting(QStringLiteral("User"), QStringLiteral("dbRaspis"), stored);
        ScriptedMessages messages;
        messages.answer(MsgAnswer(answer));
        int asked = 0;
        const bool ok = OpenWorkingAtStart([&] {
            ++asked;
            return m_db->path();
        });
        QCOMPARE(ok, !opened.isEmpty());
        QVERIFY(messages.count() >= 1);
        QCOMPARE(messages.shown().first().buttons, MsgButtons::YesNoCancel);
        QVERIFY2(messages.shown().first().text.startsWith(QStringLiteral("Файл базы данных «%1» не найден").arg(stored)),
                 qPrintable(messages.shown().first().text));
        QCOMPARE(QFileInfo(stored).isSymLink(), link);
        QCOMPARE(asked, opened == QLatin1String("chosen") ? 1 : 0);
        if (opened.isEmpty()) {
            QVERIFY(!DbIsOpen());
            QVERIFY(!QFileInfo::exists(gone));
            QCOMPARE(GetSetting(QStringLiteral("User"), QStringLiteral("dbRaspis")), stored);
        } else if (opened == QLatin1String("new")) {
            QCOMPARE(WorkingDbPath(), stored);
            QVERIFY(QFileInfo(gone).isFile() && !QFileInfo(gone).isSymLink());
            QCOMPARE(RowCount(QStringLiteral("SELECT * FROM Fac WHERE Naim='Физический'")), 0);
            QCOMPARE(GetSetting(QStringLiteral("User"), QStringLiteral("dbRaspis")), stored);
        } else {
            QCOMPARE(WorkingDbPath(), m_db->path());
            QCOMPARE(RowCount(QStringLiteral("SELECT * FROM Fac WHERE Naim='Физический'")), 1);
            QCOMPARE(GetSetting(QStringLiteral("User"), QStringLiteral("dbRaspis")), m_db->path());
            QVERIFY(!QFileInfo::exists(gone));
        }
        DbClose();
    }

    // A file chosen in place of the missing one that is no database of ours is refused with
    // its reason and left exactly as it was; the question comes again, and the start ends
    // only when the clerk says so.
    void wrongFileChosenAtStartAsksAgain()
    {
        DbClose();
        const QDir dir(m_db->dir());
        const QString gone = dir.filePath(QStringLiteral("нет/vuz.db"));
        const QString text = dir.filePath(QStringLiteral("записка.txt"));
        {
            QFile f(text);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QVERIFY(f.write(QByteArray(4096, 'x')) == 4096);
        }
        QVERIFY(::chmod(QFile::encodeName(text).constData(), 0644) == 0);
        const QByteArray before = [&] {
            QFile f(text);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        SaveSetting(QStringLiteral("User"), QStringLiteral("dbRaspis"), gone);
        ScriptedMessages messages;
        messages.answer(MsgAnswer::No);
        messages.answer(MsgAnswer::Cancel);
        int asked = 0;
        QVERIFY(!OpenWorkingAtStart([&] {
            ++asked;
            return text;
        }));
        QCOMPARE(asked, 1);
        QCOMPARE(messages.count(), 3);
        QVERIFY(messages.shown().at(0).text.startsWith(QStringLiteral("Файл базы данных «%1» не найден").arg(gone)));
        QVERIFY2(messages.shown().at(1).text.startsWith(
                     QStringLiteral("Файл базы данных %1 не является базой данных! Продолжение работы с этим файлом невозможно.")
                         .arg(text)),
                 qPrintable(messages.shown().at(1).text));
        QCOMPARE(messages.shown().at(2).text, messages.shown().at(0).text);
        QVERIFY(!DbIsOpen());
        QCOMPARE(GetSetting(QStringLiteral("User"), QStringLiteral("dbRaspis")), gone);
        QFile f(text);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(text).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), 0644);
    }

    // A stored file whose folder has gone (a share or a stick not mounted): the folder is
    // what is said to be missing, at the question and when a new file is asked for there.
    void workingFileInAMissingFolder()
    {
        DbClose();
        const QString folder = QDir(m_db->dir()).filePath(QStringLiteral("флешка"));
        const QString gone = QDir(folder).filePath(QStringLiteral("vuz.db"));
        SaveSetting(QStringLiteral("User"), QStringLiteral("dbRaspis"), gone);
        ScriptedMessages messages;
        messages.answer(MsgAnswer::Yes);
        messages.answer(MsgAnswer::Cancel);
        QVERIFY(!OpenWorkingAtStart([] { return QString(); }));
        QCOMPARE(messages.count(), 3);
        QVERIFY2(messages.shown().at(0).text.startsWith(
                     QStringLiteral("Файл базы данных «%1» не найден: нет папки «%2».").arg(gone, folder)),
                 qPrintable(messages.shown().at(0).text));
        QCOMPARE(messages.shown().at(1).text,
                 QStringLiteral("Произошла непредвиденная ошибка при создании файла базы данных: нет папки «%1».").arg(folder));
        QCOMPARE(messages.shown().at(2).text, messages.shown().at(0).text);
        QVERIFY(!QFileInfo::exists(folder));
    }

    // Making the working file at a link that leads nowhere makes it where the link leads.
    void newFileAtALinkKeepsTheLink()
    {
        DbClose();
        const QString target = QDir(m_db->dir()).filePath(QStringLiteral("новая.db"));
        const QString link = QDir(m_db->dir()).filePath(QStringLiteral("ссылка.db"));
        QVERIFY(QFile::link(target, link));
        ScriptedMessages quiet;
        QVERIFY(DbCreate(link));
        QVERIFY(QFileInfo(link).isSymLink());
        QVERIFY(QFileInfo(target).isFile() && !QFileInfo(target).isSymLink());
        QCOMPARE(WorkingDbPath(), link);
        DbClose();
    }

    // Killed half-way through: the working file is as before or as after, and the next
    // start-up's clean-up removes the copy left beside it; the temporary folder is not used.
    void restoreKilledHalfWay()
    {
        QTemporaryDir temp;
        const QByteArray oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        const QString source = QDir(m_db->dir()).filePath(QStringLiteral("большая.db"));
        QVERIFY(makeSource(source, 40, QStringLiteral("Из копии")));
        const QString working = m_db->path();
        const QString archive = QDir(m_db->dir()).filePath(QStringLiteral("Архив"));
        DbClose();
        const pid_t pid = fork();
        if (pid == 0) {
            QString error;
            ScriptedMessages messages;
            _exit(DbCreate(working) && DbRestoreFrom(source, archive, &error) ? 0 : 1);
        }
        // Killed as soon as its copy beside the working file has begun.
        const QString prefix = QStringLiteral("vuz.db.part-%1-").arg(pid);
        bool begun = false;
        for (int i = 0; i < 20000 && !begun; ++i) {
            for (const QString &f : QDir(m_db->dir()).entryList(QDir::Files))
                begun = begun || (f.startsWith(prefix) && QFileInfo(QDir(m_db->dir()).filePath(f)).size() > 0);
            if (!begun)
                usleep(500);
        }
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        QVERIFY(begun);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());

        ScriptedMessages messages;
        QVERIFY(DbCreate(working));
        RemoveDbLeftovers(working, archive);
        const qint64 before = RowCount(QStringLiteral("SELECT * FROM Fac WHERE Naim='Физический'"));
        const qint64 after = RowCount(QStringLiteral("SELECT * FROM Fac WHERE Naim='Из копии'"));
        QVERIFY2(before + after == 1, "neither the file before nor the file after");
        QCOMPARE(QDir(temp.path()).entryList({QStringLiteral("abitorium-*")}, QDir::Dirs), QStringList());
        QCOMPARE(QDir(m_db->dir()).entryList({QStringLiteral("vuz.db.*")}, QDir::Files), QStringList());
        qputenv("TMPDIR", oldTemp);
    }

    // Compacting and the archive copy on a full disk say so in Russian, in a sentence of its
    // own that names the file (the window puts it after its own sentence).
    void fullDiskIsSaidInWords()
    {
        SmallDisk disk(1536);
        if (!disk.ok())
            QSKIP("a small disk of its own needs root (mount)");
        const QString working = disk.filePath(QStringLiteral("vuz.db"));
        const QString archive = disk.filePath(QStringLiteral("Архив"));
        QVERIFY(QDir().mkpath(archive));
        {
            ScriptedMessages made;
            QVERIFY(DbCreate(working));
        }
        QVERIFY(disk.fill());
        QString error;
        QVERIFY(!DbCompact(&error));
        QVERIFY2(error.startsWith(QStringLiteral("На диске «"))
                     && error.contains(QStringLiteral(" не хватает места для сжатия файла «%1»").arg(working)),
                 qPrintable(error));
        error.clear();
        QVERIFY(DbArchiveCopy(archive, &error).isEmpty());
        const QRegularExpression copy(QStringLiteral("^На диске не хватает места для файла «%1/vuz \\d{4}-\\d\\d-\\d\\d "
                                                     "\\d\\d-\\d\\d-\\d\\d\\.db»\\.$")
                                          .arg(QRegularExpression::escape(archive)));
        QVERIFY2(copy.match(error).hasMatch(), qPrintable(error));
        disk.empty();
        DbClose();
    }

    // A temporary folder of 1 MB, full, and a copy three times its size: the copy is read where
    // it lies, or, with a journal of an unfinished write beside it, applied to a copy of it made
    // beside the working file; nothing goes through the temporary folder.
    void restoreWithASmallTemporaryFolder_data()
    {
        QTest::addColumn<bool>("journal");
        QTest::newRow("a copy alone") << false;
        QTest::newRow("a copy with a journal beside it") << true;
    }
    void restoreWithASmallTemporaryFolder()
    {
        QFETCH(bool, journal);
        SmallDisk temp(1024);
        if (!temp.ok())
            QSKIP("a small disk of its own needs root (mount)");
        QVERIFY(temp.fill());
        const QString source = QDir(m_db->dir()).filePath(QStringLiteral("копия.db"));
        QVERIFY(makeSource(source, 3, QStringLiteral("Из копии")));
        if (journal) {
            // Another program died in the middle of a write to the copy: its pages are partly in
            // the file, and the journal beside it undoes them.
            const pid_t pid = fork();
            if (pid == 0) {
                sqlite3 *db = nullptr;
                auto run = [&](const char *sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
                const bool ok = sqlite3_open(QFile::encodeName(source).constData(), &db) == SQLITE_OK
                                && run("PRAGMA cache_size=5") && run("BEGIN") && run("DELETE FROM Fac")
                                && run("UPDATE ballast SET b=randomblob(1000)");
                _exit(ok ? 0 : 1);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            QVERIFY(QFileInfo(source + QStringLiteral("-journal")).size() > 0);
        }
        const QByteArray sourceBefore = hashOf(source);
        const QByteArray oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(QFileInfo(temp.filePath(QStringLiteral("x"))).absolutePath()));
        const auto putBack = qScopeGuard([&] { qputenv("TMPDIR", oldTemp); });
        QString error;
        ScriptedMessages messages;
        QVERIFY2(DbRestoreFrom(source, QDir(m_db->dir()).filePath(QStringLiteral("Архив")), &error), qPrintable(error));
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(RowCount(QStringLiteral("SELECT * FROM Fac WHERE Naim='Из копии'")), 1);
        QCOMPARE(RowCount(QStringLiteral("SELECT * FROM Fac WHERE Naim='Физический'")), 0);
        // The chosen copy is as it was, and nothing of the work is left beside the working file.
        QCOMPARE(hashOf(source), sourceBefore);
        QCOMPARE(QDir(m_db->dir()).entryList({QStringLiteral("vuz.db.*")}, QDir::Files), QStringList());
        temp.empty();
    }

    // The room figures tell the clerk truly: 1.8 MB needed and 1.6 MB free never both read
    // "2 МБ"; tenths below 10 MB, the need rounded up and the free room down.
    void roomFiguresTellTruly_data()
    {
        QTest::addColumn<qint64>("kib");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("shown");
        QTest::newRow("1.8 MB needed") << qint64(1843) << true << "1,8";
        QTest::newRow("1.6 MB free") << qint64(1639) << false << "1,6";
        QTest::newRow("a little over 1.8 MB needed") << qint64(1844) << true << "1,9";
        QTest::newRow("a little under 1.9 MB free") << qint64(1945) << false << "1,8";
        QTest::newRow("a little needed") << qint64(10) << true << "0,1";
        QTest::newRow("a little free") << qint64(10) << false << "0,0";
        QTest::newRow("12.3 MB needed") << qint64(12595) << true << "13";
        QTest::newRow("12.7 MB free") << qint64(13005) << false << "12";
    }
    void roomFiguresTellTruly()
    {
        QFETCH(qint64, kib);
        QFETCH(bool, up);
        QFETCH(QString, shown);
        QCOMPARE(MegabytesShown(kib * 1024, up), shown);
    }

    // A disk short of room for the restore, or for the compaction: the message names the disk,
    // how much the work needs and how much is free, and nothing is changed.
    void shortOfRoomSaysHowMuch()
    {
        SmallDisk disk(2048);
        if (!disk.ok())
            QSKIP("a small disk of its own needs root (mount)");
        const QString working = disk.filePath(QStringLiteral("vuz.db"));
        {
            ScriptedMessages made;
            QVERIFY(DbCreate(working));
        }
        QVERIFY(Exec(Db(), QStringLiteral("CREATE TABLE ballast(b)")));
        QVERIFY(Exec(Db(), QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<900) "
                                          "INSERT INTO ballast SELECT randomblob(1000) FROM n")));
        const QString source = QDir(m_db->dir()).filePath(QStringLiteral("большая.db"));
        QVERIFY(makeSource(source, 2, QStringLiteral("Из копии")));
        const QString root = QStorageInfo(disk.filePath(QString())).rootPath();
        const QRegularExpression said(QStringLiteral("^На диске «%1» не хватает места (.+): нужно около ([\\d,]+) МБ, а свободно "
                                                     "([\\d,]+) МБ\\. Освободите место на этом диске и повторите команду\\.$")
                                          .arg(QRegularExpression::escape(root)));
        QString error;
        QVERIFY(!DbCompact(&error));
        QRegularExpressionMatch m = said.match(error);
        QVERIFY2(m.hasMatch(), qPrintable(error));
        QCOMPARE(m.captured(1), QStringLiteral("для сжатия файла «%1» (рядом с ним строится его новая копия)").arg(working));
        const QLocale ru(QLocale::Russian);
        QVERIFY(ru.toDouble(m.captured(2)) > ru.toDouble(m.captured(3)));
        QVERIFY(ru.toDouble(m.captured(2)) >= 2.0 * double(QFileInfo(working).size()) / (1 << 20));
        error.clear();
        ScriptedMessages messages;
        QVERIFY(!DbRestoreFrom(source, disk.filePath(QStringLiteral("Архив")), &error));
        m = said.match(error);
        QVERIFY2(m.hasMatch(), qPrintable(error));
        QCOMPARE(m.captured(1), QStringLiteral("для восстановления базы данных в папке «%1»").arg(QFileInfo(working).absolutePath()));
        QVERIFY(ru.toDouble(m.captured(2)) > ru.toDouble(m.captured(3)));
        QVERIFY(DbIsOpen());
        QCOMPARE(RowCount(QStringLiteral("SELECT * FROM ballast")), 900);
        QCOMPARE(QDir(disk.filePath(QString())).entryList({QStringLiteral("vuz.db.*")}, QDir::Files), QStringList());
        DbClose();
    }

    // «Создать базу данных» killed half-way leaves its half-made file beside the new file's name,
    // wherever the clerk chose it: the next start removes it, and only what runs that are over
    // left there.
    void killedCreationIsSweptAtTheNextStart()
    {
        QTemporaryDir elsewhere;
        const QString made = elsewhere.filePath(QStringLiteral("new.db"));
        const pid_t pid = fork();
        if (pid == 0) {
            // Killed at the first commit into the half-made file.
            sqlite3_auto_extension(reinterpret_cast<void (*)()>(+[](sqlite3 *db, char **, const void *) {
                sqlite3_commit_hook(db, [](void *) { return ::raise(SIGKILL); }, nullptr);
                return SQLITE_OK;
            }));
            ScriptedMessages quiet;
            _exit(DbMakeNewRemembered(made) ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        QVERIFY(WIFSIGNALED(status));
        QVERIFY(!QFileInfo::exists(made));
        QVERIFY(!QDir(elsewhere.path()).entryList({QStringLiteral("new.db.new-%1-*").arg(pid)}, QDir::Files).isEmpty());
        // The next start reads the settings the killed run left.
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("abitorium"), QStringLiteral("abitorium")).sync();
        QCOMPARE(GetSetting(QStringLiteral("User"), QStringLiteral("dbMaking")), QDir(elsewhere.path()).absolutePath());
        // A file this run is making stays, as does one named so by hand.
        const QString ours = elsewhere.filePath(QStringLiteral("other.db.new-%1-0123abcd").arg(QCoreApplication::applicationPid()));
        const QString byHand = elsewhere.filePath(QStringLiteral("new.db.new-копия"));
        for (const QString &f : {ours, byHand}) {
            QFile file(f);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        RemoveHalfMadeLeftovers();
        QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("new.db.new-копия"), QFileInfo(ours).fileName()}));
        QFile::remove(ours);
        RemoveHalfMadeLeftovers();
        QCOMPARE(GetSetting(QStringLiteral("User"), QStringLiteral("dbMaking")), QString());
        // A creation that ends leaves nothing to look for.
        ScriptedMessages quiet;
        QVERIFY(DbMakeNewRemembered(elsewhere.filePath(QStringLiteral("ещё.db"))));
        QCOMPARE(GetSetting(QStringLiteral("User"), QStringLiteral("dbMaking")), QString());
    }

    // A disk too full for the new file: the working file stays as it was, and open.
    void restoreOnAFullDisk()
    {
        SmallDisk disk(1536);
        if (!disk.ok())
            QSKIP("a small disk of its own needs root (mount)");
        const QString source = QDir(m_db->dir()).filePath(QStringLiteral("большая.db"));
        QVERIFY(makeSource(source, 2, QStringLiteral("Из копии")));
        const QString working = disk.filePath(QStringLiteral("vuz.db"));
        {
            ScriptedMessages made;
            QVERIFY(DbCreate(working));
        }
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Fac (Naim, Sokr) VALUES ('На диске', 'Д')")));
        QString error;
        ScriptedMessages messages;
        QVERIFY(!DbRestoreFrom(source, QDir(m_db->dir()).filePath(QStringLiteral("Архив")), &error));
        QVERIFY2(!error.isEmpty(), "no reason given");
        QVERIFY(DbIsOpen());
        QCOMPARE(WorkingDbPath(), working);
        QCOMPARE(RowCount(QStringLiteral("SELECT * FROM Fac WHERE Naim='На диске'")), 1);
        QCOMPARE(RowCount(QStringLiteral("SELECT * FROM Fac WHERE Naim='Из копии'")), 0);
        QCOMPARE(QDir(disk.filePath(QString())).entryList({QStringLiteral("vuz.db.*")}, QDir::Files), QStringList());
        DbClose();
    }

    void restoreFromABadFilePutsTheWorkingOneBack()
    {
        const QString bad = QDir(m_db->dir()).filePath(QStringLiteral("испорчена.db"));
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
        f.close();
        ScriptedMessages messages;
        QString error;
        QVERIFY(!DbRestoreFrom(bad, QDir(m_db->dir()).filePath(QStringLiteral("Архив")), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(DbIsOpen());
        QCOMPARE(WorkingDbPath(), m_db->path());
        QCOMPARE(RowCount(QStringLiteral("SELECT * FROM Fac WHERE Naim='Физический'")), 1);
        QVERIFY(!DbRestoreFrom(m_db->path(), QDir(m_db->dir()).filePath(QStringLiteral("Архив")), &error));
    }

    // A damaged copy is refused naming the copy the clerk chose, and a refused copy leaves
    // no archive copy behind: the working file was never replaced.
    void restoreFromADamagedCopy_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("header zeroed") << "header";
        QTest::newRow("a page of a table") << "page";
    }
    void restoreFromADamagedCopy()
    {
        QFETCH(QString, damage);
        const QString copy = QDir(m_db->dir()).filePath(QStringLiteral("копия.db"));
        QVERIFY(makeSource(copy, 1, QStringLiteral("Из копии")));
        if (damage == QLatin1String("page")) {
            QVERIFY(DamageTablePage(copy, QStringLiteral("ballast")));
        } else {
            QFile f(copy);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QCOMPARE(f.write(QByteArray(100, '\0')), qint64(100));
        }
        const QString archive = QDir(m_db->dir()).filePath(QStringLiteral("Архив"));
        ScriptedMessages messages;
        for (int attempt = 0; attempt < 2; ++attempt) {
            QString error;
            QVERIFY(!DbRestoreFrom(copy, archive, &error));
            QVERIFY2(error.contains(QStringLiteral("айл «%1» повреждён").arg(copy)), qPrintable(error));
            QVERIFY2(!error.contains(QStringLiteral("source.db")), qPrintable(error));
        }
        QCOMPARE(messages.count(), 0);
        QCOMPARE(QDir(archive).entryList(QDir::Files), QStringList());
        QCOMPARE(WorkingDbPath(), m_db->path());
        QCOMPARE(RowCount(QStringLiteral("SELECT * FROM Fac WHERE Naim='Физический'")), 1);
    }
};

QTEST_GUILESS_MAIN(TestDbFileCommands)
#include "tst_dbfilecommands.moc"
