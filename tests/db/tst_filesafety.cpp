// The working file is never hidden, changed when refused, or left with our debris.
#include "common/scriptedmessages.h"
#include "common/smalldisk.h"
#include "db/database.h"
#include "db/dbcheck.h"
#include "db/dbcreate.h"
#include "db/dbupgrade.h"
#include "db/tabledefs.h"
#include "dbfixture.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <sqlite3.h>

#include <functional>
#include <optional>

#include <grp.h>
#include <poll.h>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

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

// A file system layer that moves the database file away at the first write into it once armed,
// as a clerk's file manager would while the program is stopped there: past the commit's own
// look at the file, before any page of it is written.
struct MoveAtFirstWrite
{
    static inline QByteArray from, to;
    static inline bool armed = false;
    static inline sqlite3_vfs vfs{};
    static inline sqlite3_vfs *real = nullptr;
    static inline const sqlite3_io_methods *realMethods = nullptr;
    static inline sqlite3_io_methods methods{};

    static int write(sqlite3_file *f, const void *data, int amount, sqlite3_int64 offset)
    {
        if (armed) {
            armed = false;
            ::rename(from.constData(), to.constData());
        }
        return realMethods->xWrite(f, data, amount, offset);
    }
    static int open(sqlite3_vfs *, const char *name, sqlite3_file *f, int flags, int *outFlags)
    {
        const int rc = real->xOpen(real, name, f, flags, outFlags);
        if (rc == SQLITE_OK && (flags & SQLITE_OPEN_MAIN_DB) && f->pMethods) {
            realMethods = f->pMethods;
            methods = *f->pMethods;
            methods.xWrite = write;
            f->pMethods = &methods;
        }
        return rc;
    }
    // Made the default for what opens next; put back on leaving.
    MoveAtFirstWrite()
    {
        real = sqlite3_vfs_find(nullptr);
        vfs = *real;
        vfs.zName = "movesatfirstwrite";
        vfs.xOpen = open;
        sqlite3_vfs_register(&vfs, 1);
    }
    ~MoveAtFirstWrite()
    {
        sqlite3_vfs_unregister(&vfs);
        sqlite3_vfs_register(real, 1);
    }
};

// Runs the open check as another account (uid and gid 65534), which may do only what the
// test's modes allow: root may write anything. The messages come back through a pipe; "passed"
// when the check let the file be used.
QString checkAsUnprivileged(const QString &path)
{
    int fds[2];
    if (pipe(fds) != 0)
        return QStringLiteral("no pipe");
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        ScriptedMessages msgs;
        const bool passed = DbCheck(path, false);
        const QByteArray said = (passed ? QStringLiteral("passed") : msgs.texts().join(QLatin1Char('|'))).toUtf8();
        if (::write(fds[1], said.constData(), size_t(said.size())) != said.size())
            _exit(4);
        _exit(0);
    }
    ::close(fds[1]);
    QByteArray said;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        said.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("child failed");
    return QString::fromUtf8(said);
}

// Runs statements on path in another process and kills it before it commits, as an import
// killed during its commit: "journal" leaves a hot rollback journal (a small cache has already
// spilled pages of the change into the file), "wal" leaves the rows committed in WAL mode still
// in the log; "commit" commits them; "finished" commits them in the exclusive mode the program
// works in, which keeps the journal with its header zeroed. False when the process did not get
// that far.
bool leaveUnfinished(const QString &path, const QString &how, const QStringList &statements)
{
    const pid_t pid = fork();
    if (pid == 0) {
        sqlite3 *db = nullptr;
        auto run = [&](const QString &sql) {
            return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        };
        bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK;
        if (how == QLatin1String("wal"))
            ok = ok && run(QStringLiteral("PRAGMA journal_mode=WAL")) && run(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
        else if (how == QLatin1String("journal"))
            ok = ok && run(QStringLiteral("PRAGMA cache_size=5")) && run(QStringLiteral("BEGIN"));
        else if (how == QLatin1String("finished"))
            ok = ok && run(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE"));
        for (const QString &sql : statements)
            ok = ok && run(sql);
        _exit(ok ? 0 : 1); // dies without closing or committing
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file's own unfinished write, as a save killed during its commit leaves it: the journal
// holds the pages as they were, and none of the change has reached the file yet.
bool leaveOwnJournal(const QString &path, const QStringList &statements)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray before = f.readAll();
    f.close();
    if (!leaveUnfinished(path, QStringLiteral("journal"), statements))
        return false;
    QFile back(path);
    return back.open(QIODevice::WriteOnly | QIODevice::Truncate) && back.write(before) == before.size();
}

// Another file's unfinished change beside path, as its journal: "другая.db" of path's folder
// left a journal of a change to rows it had committed before.
bool putAnotherFilesJournal(const QString &path)
{
    const QString other = QFileInfo(path).dir().filePath(QStringLiteral("другая.db"));
    return leaveUnfinished(other, QStringLiteral("commit"),
                           {QStringLiteral("CREATE TABLE t(a, b)"),
                            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<3000) "
                                           "INSERT INTO t SELECT i, randomblob(300) FROM n")})
           && leaveUnfinished(other, QStringLiteral("journal"), {QStringLiteral("UPDATE t SET b=randomblob(400)")})
           && QFile::copy(other + QStringLiteral("-journal"), path + QStringLiteral("-journal"));
}

// Starts of the program on path in several processes at once, as a clerk's double clicks
// give: each prepares the file as start-up does and, when it runs, holds it a while. What
// each said, one line each: "ran:" or "refused:" and its messages.
QStringList raceStarts(const QString &path, int starts)
{
    int go[2], back[2];
    if (pipe(go) != 0 || pipe(back) != 0)
        return {};
    QList<pid_t> children;
    for (int i = 0; i < starts; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            ::close(go[1]);
            char c;
            if (::read(go[0], &c, 1) != 0)
                _exit(5);
            ScriptedMessages msgs;
            const bool ok = DbCreate(path);
            if (ok) {
                RemoveDbLeftovers(path, QString());
                QThread::msleep(300); // it runs; the others meet it
            }
            DbClose();
            const QByteArray said = ((ok ? QStringLiteral("ran:") : QStringLiteral("refused:"))
                                     + msgs.texts().join(QLatin1Char('|')) + QLatin1Char('\n'))
                                        .toUtf8();
            if (::write(back[1], said.constData(), size_t(said.size())) != said.size())
                _exit(4);
            _exit(0);
        }
        children << pid;
    }
    ::close(go[0]);
    ::close(go[1]); // all start at once
    ::close(back[1]);
    QByteArray all;
    char buf[4096];
    for (ssize_t n; (n = ::read(back[0], buf, sizeof buf)) > 0;)
        all.append(buf, n);
    ::close(back[0]);
    for (pid_t pid : std::as_const(children))
        waitpid(pid, nullptr, 0);
    return QString::fromUtf8(all).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Starts of the program on path in several processes at once whose boxes stay on the screen:
// each start's first word (its first message, or "ran:" when it runs) comes back while every
// box is still up, so that a start that waits for another's box to close never gets its word
// in. The first words, one line each, as many as came within the while given (a start left
// waiting behind another's box is missing); then every box is closed.
QStringList raceStartsWithBoxesUp(const QString &path, int starts, int waitMs)
{
    int go[2], back[2], boxes[2];
    if (pipe(go) != 0 || pipe(back) != 0 || pipe(boxes) != 0)
        return {};
    QList<pid_t> children;
    for (int i = 0; i < starts; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            ::close(go[1]);
            ::close(boxes[1]);
            char c;
            if (::read(go[0], &c, 1) != 0)
                _exit(5);
            bool told = false;
            auto tell = [&](const QString &word) {
                if (told)
                    return;
                told = true;
                const QByteArray line = (word + QLatin1Char('\n')).toUtf8();
                if (::write(back[1], line.constData(), size_t(line.size())) != line.size())
                    _exit(4);
            };
            struct BoxesUp final : MessageSink
            {
                std::function<void(const QString &)> shown;
                MsgAnswer show(MsgIcon, const QString &text, MsgButtons, MsgAnswer defaultButton) override
                {
                    shown(text);
                    return defaultButton;
                }
            } sink;
            sink.shown = [&](const QString &text) {
                const bool first = !told;
                tell(QStringLiteral("said:") + text);
                if (first) // the box stays up until the test closes them all
                    while (::read(boxes[0], &c, 1) > 0) {}
            };
            SetMessageSink(&sink);
            if (DbCreate(path) && !told) { // it runs, the file held, until the boxes close
                tell(QStringLiteral("ran:"));
                while (::read(boxes[0], &c, 1) > 0) {}
            }
            DbClose();
            SetMessageSink(nullptr);
            _exit(0);
        }
        children << pid;
    }
    ::close(go[0]);
    ::close(boxes[0]);
    ::close(back[1]);
    ::close(go[1]); // all start at once
    QByteArray all;
    QElapsedTimer waited;
    waited.start();
    while (all.count('\n') < starts && waited.elapsed() < waitMs) {
        pollfd fd{back[0], POLLIN, 0};
        if (::poll(&fd, 1, int(std::max<qint64>(1, waitMs - waited.elapsed()))) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = ::read(back[0], buf, sizeof buf);
        if (n <= 0)
            break;
        all.append(buf, n);
    }
    ::close(boxes[1]); // every box closed
    ::close(back[0]);
    for (pid_t pid : std::as_const(children))
        waitpid(pid, nullptr, 0);
    return QString::fromUtf8(all).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Another program at work on the file: its lock held and its transaction's journal live
// beside it until the returned process is killed.
pid_t holdInAWrite(const QString &path)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(ready[0]);
        sqlite3 *db = nullptr;
        bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK;
        for (const char *step : {"PRAGMA locking_mode=EXCLUSIVE", "BEGIN", "UPDATE Abit SET Fam = Fam || 'а'"})
            ok = ok && sqlite3_exec(db, step, nullptr, nullptr, nullptr) == SQLITE_OK;
        const char c = ok ? '1' : '0';
        if (::write(ready[1], &c, 1) != 1)
            _exit(4);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    const bool ok = ::read(ready[0], &c, 1) == 1 && c == '1';
    ::close(ready[0]);
    if (!ok) {
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

// A run of ours killed in the middle of a later write (its journal holds no image of page 1,
// as every journal after a run's first write, in the exclusive mode): first a save committed,
// then a change whose pages spilled into the file before the kill. byProgram: the program's
// own connection (its journal stamped); otherwise a plain SQLite of another program.
bool killedInALaterWrite(const QString &path, bool byProgram)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const QStringList steps{QStringLiteral("UPDATE Abit SET Prim = 'сохранено'"), QStringLiteral("PRAGMA cache_size=5"),
                                QStringLiteral("BEGIN"), QStringLiteral("UPDATE Abit SET Fam = 'Убитый'")};
        bool ok = true;
        if (byProgram) {
            ScriptedMessages quiet;
            ok = DbCreate(path);
            for (const QString &step : steps)
                ok = ok && Exec(Db(), step);
        } else {
            sqlite3 *db = nullptr;
            ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, "unix") == SQLITE_OK
                 && sqlite3_exec(db, "PRAGMA locking_mode=EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
            for (const QString &step : steps)
                ok = ok && sqlite3_exec(db, step.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        _exit(ok ? 0 : 1); // dies without closing or committing
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QString applicantsSql(int from, int to, const QString &surname)
{
    return QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i+1 FROM n WHERE i<%2) "
                          "INSERT INTO Abit (RegN, Fam, Name, Prim) SELECT i, '%3', 'Иван', hex(randomblob(60)) FROM n")
        .arg(from).arg(to).arg(surname);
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

    // A file the account may not write is refused for the reason it is, not taken for one
    // held by another program.
    void unwritableFileOrFolderIsRefused_data()
    {
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<bool>("fileOurs");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QString>("reason"); // %1 the file, %2 the folder
        QTest::newRow("read-only file") << 0444 << true << 0777 << "файл «%1» доступен только для чтения";
        QTest::newRow("another account's file") << 0644 << false << 0777 << "нет прав на запись в файл «%1»";
        QTest::newRow("another account's closed file") << 0600 << false << 0777 << "нет прав на доступ к файлу «%1»";
        QTest::newRow("folder that cannot be written") << 0666 << true << 0555 << "нет прав на запись в папку «%2»";
    }
    void unwritableFileOrFolderIsRefused()
    {
        QFETCH(int, fileMode);
        QFETCH(bool, fileOurs);
        QFETCH(int, folderMode);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = madeFile(dir);
        QVERIFY(!path.isEmpty());
        const QByteArray before = fixture::fileHash(path);
        QVERIFY(chown(QFile::encodeName(path).constData(), fileOurs ? 65534 : 0, fileOurs ? 65534 : 0) == 0);
        QVERIFY(chmod(QFile::encodeName(path).constData(), mode_t(fileMode)) == 0);
        QVERIFY(chmod(QFile::encodeName(dir.path()).constData(), mode_t(folderMode)) == 0);
        const QString said = checkAsUnprivileged(path);
        chmod(QFile::encodeName(dir.path()).constData(), 0700);
        QCOMPARE(said, QStringLiteral("Базу данных ") + path + QStringLiteral(" не удалось открыть: ")
                           + QString(reason).replace(QStringLiteral("%1"), path).replace(QStringLiteral("%2"), dir.path())
                           + QLatin1Char('.'));
        QCOMPARE(fixture::fileHash(path), before);
    }

    // Clerks of one office who share the file through a group, each from an account of his
    // own, all open it after any of them has started the program.
    void aGroupSharesTheFile()
    {
        QTemporaryDir dir;
        const QString path = madeFile(dir);
        QVERIFY(!path.isEmpty());
        QVERIFY(chown(QFile::encodeName(path).constData(), 0, 65534) == 0);
        QVERIFY(chmod(QFile::encodeName(path).constData(), 0660) == 0);
        QVERIFY(chown(QFile::encodeName(dir.path()).constData(), 0, 65534) == 0);
        QVERIFY(chmod(QFile::encodeName(dir.path()).constData(), 0770) == 0);
        {
            ScriptedMessages msgs;
            QVERIFY(DbCreate(path)); // the first clerk's start
            DbClose();
            QCOMPARE(msgs.count(), 0);
        }
        QCOMPARE(checkAsUnprivileged(path), QStringLiteral("passed"));
    }

    void refusedFilesAreLeftAsTheyWere_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("empty") << "empty";
        QTest::newRow("missing table") << "missing table";
        QTest::newRow("wrong size") << "wrong size";
        QTest::newRow("text") << "text";
    }
    void refusedFilesAreLeftAsTheyWere()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vuz.db"));
        if (kind == QLatin1String("empty") || kind == QLatin1String("text")) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (kind == QLatin1String("text"))
                QVERIFY(f.write(QByteArray(4096, 'x')) == 4096);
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
        // Tried at start-up with bits for others: refused, it keeps them.
        QVERIFY(chmod(QFile::encodeName(path).constData(), 0644) == 0);
        QVERIFY(!DbCreate(path));
        QCOMPARE(fixture::fileHash(path), before);
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), 0644);
    }

    // An import killed during its commit leaves its journal; the next start puts the file back
    // as it was before the import, and says nothing.
    void ownHotJournalIsRolledBack()
    {
        QTemporaryDir dir;
        const QString path = madeFile(dir);
        QVERIFY(!path.isEmpty());
        QVERIFY(fixture::execOn(path, {applicantsSql(1, 3000, QStringLiteral("Иванов"))}));
        const QByteArray before = fixture::fileHash(path);
        QVERIFY(leaveUnfinished(path, QStringLiteral("journal"),
                                {QStringLiteral("UPDATE Abit SET Fam='Убитый'"), applicantsSql(5001, 7000, QStringLiteral("Новый"))}));
        QVERIFY(QFileInfo(path + QStringLiteral("-journal")).size() > 0);
        QVERIFY(fixture::fileHash(path) != before); // pages of the change reached the file
        ScriptedMessages msgs;
        QVERIFY(DbCheck(path, false, dir.filePath(QStringLiteral("Архив"))));
        QCOMPARE(msgs.texts(), QStringList());
        QCOMPARE(fixture::valueOn(path, QStringLiteral("SELECT COUNT(*) FROM Abit WHERE Fam='Иванов'")).toInt(), 3000);
        QCOMPARE(fixture::valueOn(path, QStringLiteral("SELECT COUNT(*) FROM Abit")).toInt(), 3000);
        QCOMPARE(fixture::valueOn(path, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("vuz.db-*")}, QDir::Files), QStringList());
    }

    // A journal or a log beside the file that is not the file's own would ruin it: it is tried
    // on a copy first, kept aside under a dated name the message gives, and the file opens
    // exactly as it is.
    void strangeLeftoverIsKeptAside_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("old journal under an archive copy") << "archive copy";
        QTest::newRow("another file's journal") << "journal";
        QTest::newRow("another file's journal with its page 1") << "journal, page 1";
        QTest::newRow("another file's log") << "wal";
    }
    void strangeLeftoverIsKeptAside()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = madeFile(dir);
        QVERIFY(!path.isEmpty());
        QVERIFY(fixture::execOn(path, {applicantsSql(1, 3000, QStringLiteral("Иванов"))}));
        const QString suffix = kind == QLatin1String("wal") ? QStringLiteral("-wal") : QStringLiteral("-journal");
        const QString leftover = path + suffix;
        if (kind == QLatin1String("archive copy")) {
            // The copy the damage message named, made before later work; then an import killed
            // during its commit; then the clerk puts the copy in place of the file.
            const QString copy = dir.filePath(QStringLiteral("vuz 2026-06-01 10-00-00.db"));
            QVERIFY(fixture::execOn(path, {QStringLiteral("VACUUM INTO '%1'").arg(copy)}));
            QVERIFY(fixture::execOn(path, {applicantsSql(3001, 6000, QStringLiteral("Петров")),
                                           QStringLiteral("DELETE FROM Abit WHERE ID % 3 = 0")}));
            QVERIFY(leaveUnfinished(path, QStringLiteral("journal"),
                                    {QStringLiteral("UPDATE Abit SET Fam='Убитый'"), applicantsSql(7001, 9000, QStringLiteral("Новый"))}));
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::copy(copy, path));
        } else {
            const QString other = dir.filePath(QStringLiteral("другая.db"));
            QVERIFY(leaveUnfinished(other, kind == QLatin1String("wal") ? kind : QStringLiteral("commit"),
                                    {QStringLiteral("CREATE TABLE t(a, b)"),
                                     QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<3000) "
                                                    "INSERT INTO t SELECT i, randomblob(300) FROM n")}));
            if (kind.startsWith(QLatin1String("journal"))) { // its unfinished change to a file it had made before
                QStringList change{QStringLiteral("UPDATE t SET b=randomblob(400)")};
                if (kind != QLatin1String("journal")) // a table made too: page 1 goes into the journal
                    change.prepend(QStringLiteral("CREATE TABLE u(x)"));
                QVERIFY(leaveUnfinished(other, QStringLiteral("journal"), change));
            }
            QVERIFY(QFile::copy(other + suffix, leftover));
        }
        QVERIFY(QFileInfo(leftover).size() > 0);
        const QByteArray before = fixture::fileHash(path);
        const QByteArray leftoverBefore = fixture::fileHash(leftover);

        ScriptedMessages msgs;
        const QDateTime start = QDateTime::currentDateTime();
        QVERIFY(DbCheck(path, false, dir.filePath(QStringLiteral("Архив"))));
        QCOMPARE(fixture::fileHash(path), before);
        QVERIFY(!QFileInfo::exists(leftover));
        const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("vuz.db") + suffix + QStringLiteral(".*")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        const QString keptPath = dir.filePath(kept.first());
        QCOMPARE(fixture::fileHash(keptPath), leftoverBefore);
        // Kept aside, it holds the data as the file does: others lose their bits.
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(keptPath).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07), 0);
        const QDateTime stamp = QDateTime::fromString(kept.first().mid(QStringLiteral("vuz.db").size() + suffix.size() + 1),
                                                      QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
        QVERIFY2(stamp.isValid() && stamp.secsTo(start) <= 1 && start.secsTo(stamp) <= 60, qPrintable(kept.first()));
        QCOMPARE(msgs.count(), 1);
        QCOMPARE(msgs.shown().first().icon, MsgIcon::Warning);
        QVERIFY2(msgs.last().startsWith(QStringLiteral("Рядом с файлом базы данных «%1» найден журнал незавершённой записи «%2», "
                                                       "который не подходит к этому файлу")
                                            .arg(path, leftover)),
                 qPrintable(msgs.last()));
        QVERIFY2(msgs.last().endsWith(QStringLiteral("Файл базы данных оставлен без изменений, а журнал сохранён под именем «%1».")
                                          .arg(keptPath)),
                 qPrintable(msgs.last()));
        // Another file's journal is not said to be of an earlier write of this one.
        if (kind == QLatin1String("journal, page 1"))
            QVERIFY2(msgs.last().contains(QStringLiteral("который не подходит к этому файлу: он оставлен записью в другой файл "
                                                         "базы данных")),
                     qPrintable(msgs.last()));
        if (kind.startsWith(QLatin1String("journal")))
            QVERIFY2(!msgs.last().contains(QStringLiteral("он остался от более ранней записи"))
                         && (msgs.last().contains(QStringLiteral("другой файл")) || msgs.last().contains(QStringLiteral("в другом файле"))
                             || msgs.last().contains(QStringLiteral("с ним файл оказался бы повреждён"))),
                     qPrintable(msgs.last()));
        // The file is worked with as it is; the next start has nothing to say.
        QCOMPARE(fixture::valueOn(path, QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        msgs.clear();
        QVERIFY(DbCreate(path));
        DbClose();
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(fixture::fileHash(keptPath), leftoverBefore);
    }

    // A journal of the file's own earlier state: a save killed during its commit, the file then
    // moved away without it, three saves made there, and the file put back beside the old
    // journal. Applying it would take the three saves away: it is kept aside with the warning.
    void journalOfAnEarlierStateIsKeptAside()
    {
        QTemporaryDir dir;
        const QString path = madeFile(dir);
        QVERIFY(!path.isEmpty());
        QVERIFY(fixture::execOn(path, {applicantsSql(1, 3000, QStringLiteral("Иванов"))}));
        QVERIFY(leaveOwnJournal(path, {QStringLiteral("UPDATE Abit SET Fam='Убитый'"),
                                       applicantsSql(5001, 7000, QStringLiteral("Новый"))}));
        const QString journal = path + QStringLiteral("-journal");
        QVERIFY(QFileInfo(journal).size() > 0);
        const QByteArray journalBefore = fixture::fileHash(journal);

        QTemporaryDir elsewhere;
        const QString moved = elsewhere.filePath(QStringLiteral("vuz.db"));
        QVERIFY(QFile::rename(path, moved));
        {
            ScriptedMessages msgs;
            QVERIFY(DbCreate(moved));
            for (int save = 1; save <= 3; ++save)
                QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Abit (RegN, Fam, Name) VALUES (?, 'Сохранённый', 'Пётр')"),
                             {10000 + save}));
            DbClose();
            QCOMPARE(msgs.count(), 0);
        }
        QVERIFY(QFile::rename(moved, path));

        ScriptedMessages msgs;
        QVERIFY(DbCreate(path));
        DbClose();
        QCOMPARE(msgs.count(), 1);
        QVERIFY2(msgs.last().contains(QStringLiteral("который не подходит к этому файлу: он начат не при нынешнем состоянии этого "
                                                     "файла (а при более раннем")),
                 qPrintable(msgs.last()));
        QVERIFY(!QFileInfo::exists(journal));
        const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("vuz.db-journal.*")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(fixture::fileHash(dir.filePath(kept.first())), journalBefore);
        QCOMPARE(fixture::valueOn(path, QStringLiteral("SELECT COUNT(*) FROM Abit WHERE Fam='Сохранённый'")).toInt(), 3);
        QCOMPARE(fixture::valueOn(path, QStringLiteral("SELECT COUNT(*) FROM Abit")).toInt(), 3003);
    }

    // A journal of another history: a run killed in a later write, the file then copied away
    // without its journal, two saves made there, and the file copied back beside the old
    // journal; applying it would take the saves away, so it is kept aside. The run's own such
    // journal (the file not moved) is still applied; one that carries no mark of its file (a
    // plain SQLite of another program) cannot be shown to be the file's and is kept aside.
    void journalOfAnotherHistoryIsKeptAside_data()
    {
        QTest::addColumn<bool>("byProgram");
        QTest::addColumn<bool>("copiedAway");
        QTest::addColumn<QString>("reason"); // empty: applied without a word
        QTest::newRow("the run's own") << true << false << "";
        QTest::newRow("copied away and back") << true << true << "он начат не при нынешнем состоянии этого файла";
        QTest::newRow("no mark of its file") << false << false << "по нему нельзя установить, что он остался от последней записи";
    }
    void journalOfAnotherHistoryIsKeptAside()
    {
        QFETCH(bool, byProgram);
        QFETCH(bool, copiedAway);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = madeFile(dir);
        QVERIFY(!path.isEmpty());
        QVERIFY(fixture::execOn(path, {applicantsSql(1, 3000, QStringLiteral("Иванов"))}));
        QVERIFY(killedInALaterWrite(path, byProgram));
        const QString journal = path + QStringLiteral("-journal");
        QFile head(journal);
        QVERIFY(head.open(QIODevice::ReadOnly) && head.read(1) != QByteArray(1, '\0')); // live
        head.close();
        const QByteArray journalBefore = fixture::fileHash(journal);
        int saved = 0;
        if (copiedAway) {
            QTemporaryDir elsewhere;
            const QString moved = elsewhere.filePath(QStringLiteral("vuz.db"));
            QVERIFY(QFile::copy(path, moved));
            {
                ScriptedMessages msgs;
                QVERIFY(DbCreate(moved));
                for (saved = 1; saved <= 2; ++saved)
                    QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Abit (RegN, Fam, Name) VALUES (?, 'Сохранённый', 'Пётр')"),
                                 {10000 + saved}));
                --saved;
                DbClose();
                QCOMPARE(msgs.count(), 0);
            }
            QVERIFY(QFile::remove(path));
            QVERIFY(QFile::copy(moved, path));
        }
        ScriptedMessages msgs;
        QVERIFY(DbCreate(path));
        DbClose();
        if (reason.isEmpty()) {
            QCOMPARE(msgs.texts(), QStringList());
            QCOMPARE(fixture::valueOn(path, QStringLiteral("SELECT count(*) FROM Abit WHERE Fam = 'Иванов'")).toInt(), 3000);
            QVERIFY(!QFileInfo::exists(journal) || QFileInfo(journal).size() == 0);
            return;
        }
        QCOMPARE(msgs.count(), 1);
        QVERIFY2(msgs.last().contains(QStringLiteral("который не подходит к этому файлу: ") + reason), qPrintable(msgs.last()));
        QVERIFY(!QFileInfo::exists(journal));
        const QStringList kept = QDir(dir.path()).entryList({QStringLiteral("vuz.db-journal.*")}, QDir::Files);
        QCOMPARE(kept.size(), 1);
        QCOMPARE(fixture::fileHash(dir.filePath(kept.first())), journalBefore);
        QCOMPARE(fixture::valueOn(path, QStringLiteral("SELECT count(*) FROM Abit WHERE Fam = 'Сохранённый'")).toInt(), saved);
    }

    // A journal of the file's own last write is applied whichever start finds it, also after
    // the program's own opening moved the counter.
    void ownJournalAfterAnOpeningIsRolledBack()
    {
        QTemporaryDir dir;
        const QString path = madeFile(dir);
        QVERIFY(!path.isEmpty());
        {
            ScriptedMessages msgs;
            QVERIFY(DbCreate(path));
            QVERIFY(Exec(Db(), applicantsSql(1, 3000, QStringLiteral("Иванов"))));
            DbClose();
        }
        QVERIFY(leaveUnfinished(path, QStringLiteral("journal"),
                                {QStringLiteral("UPDATE Abit SET Fam='Убитый'"), applicantsSql(5001, 7000, QStringLiteral("Новый"))}));
        ScriptedMessages msgs;
        QVERIFY(DbCreate(path));
        DbClose();
        QCOMPARE(msgs.texts(), QStringList());
        QCOMPARE(fixture::valueOn(path, QStringLiteral("SELECT COUNT(*) FROM Abit WHERE Fam='Иванов'")).toInt(), 3000);
        QCOMPARE(fixture::valueOn(path, QStringLiteral("SELECT COUNT(*) FROM Abit")).toInt(), 3000);
    }

    // What stands in the way of the file's own journal is said as it is, and nothing of the
    // file or the journal is touched: a read-only file (its journal would otherwise be judged
    // on a copy that could not be written and set aside), a folder the account cannot write,
    // a journal of another account that cannot be read, and one the account may read but not
    // write (SQLite takes that for a file held by another program). So too for a journal a run
    // killed between its writes leaves (its header zeroed: nothing to apply), which SQLite would
    // write its next journal into, failing with a bare input-output error (and removing it, so
    // that the next start opens).
    void ownJournalInTheWayOfRights_data()
    {
        QTest::addColumn<bool>("finished");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<bool>("journalOurs");
        QTest::addColumn<int>("journalMode");
        QTest::addColumn<QString>("reason"); // %1 the file, %2 the folder, %3 the journal
        QTest::newRow("read-only file") << false << 0400 << 0777 << true << 0600 << "файл «%1» доступен только для чтения";
        QTest::newRow("folder that cannot be written") << false << 0600 << 0555 << true << 0600
                                                       << "нет прав на запись в папку «%2»";
        QTest::newRow("another account's journal") << false << 0600 << 0777 << false << 0600
                                                   << "нет прав на чтение журнала «%3»";
        QTest::newRow("read-only journal") << false << 0600 << 0777 << true << 0400 << "журнал «%3» доступен только для чтения";
        QTest::newRow("another account's readable journal") << false << 0600 << 0777 << false << 0644
                                                            << "нет прав на запись в журнал «%3»";
        QTest::newRow("finished, read-only journal") << true << 0600 << 0777 << true << 0400
                                                     << "журнал «%3» доступен только для чтения";
        QTest::newRow("finished, another account's readable journal") << true << 0600 << 0777 << false << 0644
                                                                      << "нет прав на запись в журнал «%3»";
        QTest::newRow("finished, read-only journal, folder that cannot be written")
            << true << 0600 << 0555 << true << 0400 << "нет прав на запись в папку «%2»";
        // A shared folder open to all with the sticky bit: the journal of another account may
        // be written there, but not removed.
        const char *notRemovable = "журнал «%3» оставлен другой учётной записью («root»), а удалять чужие файлы из папки "
                                   "«%2» нельзя; попросите владельца журнала или администратора убрать его";
        QTest::newRow("finished, another account's journal in a shared folder") << true << 0600 << 01777 << false << 0666
                                                                                << notRemovable;
        QTest::newRow("another account's journal in a shared folder") << false << 0600 << 01777 << false << 0666
                                                                       << notRemovable;
    }
    void ownJournalInTheWayOfRights()
    {
        QFETCH(bool, finished);
        QFETCH(int, fileMode);
        QFETCH(int, folderMode);
        QFETCH(bool, journalOurs);
        QFETCH(int, journalMode);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = madeFile(dir);
        QVERIFY(!path.isEmpty());
        QVERIFY(fixture::execOn(path, {applicantsSql(1, 3000, QStringLiteral("Иванов"))}));
        QVERIFY(leaveUnfinished(path, finished ? QStringLiteral("finished") : QStringLiteral("journal"),
                                {QStringLiteral("UPDATE Abit SET Fam='Убитый'"), applicantsSql(5001, 7000, QStringLiteral("Новый"))}));
        const QString journal = path + QStringLiteral("-journal");
        QFile head(journal);
        QVERIFY(head.open(QIODevice::ReadOnly));
        QCOMPARE(head.read(28) == QByteArray(28, '\0'), finished);
        head.close();
        const QByteArray before = fixture::fileHash(path);
        const QByteArray journalBefore = fixture::fileHash(journal);
        QVERIFY(chown(QFile::encodeName(path).constData(), 65534, 65534) == 0);
        QVERIFY(chmod(QFile::encodeName(path).constData(), mode_t(fileMode)) == 0);
        QVERIFY(chown(QFile::encodeName(journal).constData(), journalOurs ? 65534 : 0, journalOurs ? 65534 : 0) == 0);
        QVERIFY(chmod(QFile::encodeName(journal).constData(), mode_t(journalMode)) == 0);
        QVERIFY(chmod(QFile::encodeName(dir.path()).constData(), mode_t(folderMode)) == 0);
        for (int start = 1; start <= 2; ++start) { // at every start alike
            const QString said = checkAsUnprivileged(path);
            QCOMPARE(said, QStringLiteral("Базу данных ") + path + QStringLiteral(" не удалось открыть: ")
                               + QString(reason).replace(QStringLiteral("%1"), path).replace(QStringLiteral("%2"), dir.path())
                                     .replace(QStringLiteral("%3"), journal)
                               + QLatin1Char('.'));
        }
        chmod(QFile::encodeName(dir.path()).constData(), 0700);
        QCOMPARE(fixture::fileHash(path), before);
        QCOMPARE(fixture::fileHash(journal), journalBefore);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{QStringLiteral("vuz.db"), QStringLiteral("vuz.db-journal")}));
    }

    // No journal as large as the file stays beside it once a compaction (or any large write) is
    // committed: the working connection keeps its journal for the run, cut back at each commit
    // to the room an everyday save needs, and removes it when the file is closed.
    void noLargeJournalStaysAfterACommit()
    {
        QTemporaryDir dir;
        const QString path = madeFile(dir);
        QVERIFY(!path.isEmpty());
        ScriptedMessages msgs;
        QVERIFY(DbCreate(path));
        QVERIFY(Exec(Db(), applicantsSql(1, 20000, QStringLiteral("Иванов"))));
        QVERIFY(Exec(Db(), QStringLiteral("UPDATE Abit SET Prim = hex(randomblob(200))")));
        QVERIFY(Exec(Db(), QStringLiteral("DELETE FROM Abit WHERE ID % 2 = 0")));
        const QString journal = path + QStringLiteral("-journal");
        QVERIFY(QFileInfo(path).size() > 4 * KeptJournalBytes);
        const auto small = [&journal] {
            return !QFileInfo::exists(journal) || QFileInfo(journal).size() <= KeptJournalBytes;
        };
        QVERIFY(Exec(Db(), QStringLiteral("VACUUM")));
        QVERIFY(DbIsOpen());
        QVERIFY2(small(), qPrintable(QString::number(QFileInfo(journal).size())));
        QVERIFY(Exec(Db(), QStringLiteral("UPDATE Abit SET Prim = Prim || 'x'")));
        QVERIFY2(small(), qPrintable(QString::number(QFileInfo(journal).size())));
        QCOMPARE(msgs.texts(), QStringList());
        DbClose();
        QVERIFY(!QFileInfo::exists(journal));
    }

    // The file's own unfinished write (a compaction killed on a large campaign leaves a journal
    // as large as the file) with a temporary folder too small for the copy it is tried on: it
    // is tried beside the file and applied, and nothing of the trial is left there. Where no
    // folder has the room, the message says how much is needed and where.
    void ownJournalWithASmallTemporaryFolder_data()
    {
        QTest::addColumn<bool>("roomBeside");
        QTest::newRow("room beside the file") << true;
        QTest::newRow("no room anywhere") << false;
    }
    void ownJournalWithASmallTemporaryFolder()
    {
        QFETCH(bool, roomBeside);
        SmallDisk temp(64);
        if (!temp.ok())
            QSKIP("a small disk of its own needs root (mount)");
        QTemporaryDir big;
        std::optional<SmallDisk> small;
        if (!roomBeside) {
            small.emplace(8192);
            QVERIFY(small->ok());
        }
        const QString path = roomBeside ? big.filePath(QStringLiteral("vuz.db")) : small->filePath(QStringLiteral("vuz.db"));
        {
            ScriptedMessages quiet;
            QVERIFY(DbCreate(path));
            QVERIFY(Exec(Db(), applicantsSql(1, 3000, QStringLiteral("Иванов"))));
            DbClose();
        }
        QVERIFY(leaveUnfinished(path, QStringLiteral("journal"),
                                {QStringLiteral("UPDATE Abit SET Fam='Убитый'"), applicantsSql(5001, 7000, QStringLiteral("Новый"))}));
        const QString journal = path + QStringLiteral("-journal");
        QVERIFY(QFileInfo(journal).size() > 64 * 1024);
        const QString folder = QFileInfo(path).absolutePath();
        if (roomBeside) { // the trial copy of a start killed during its trial
            QFile stale(path + QStringLiteral(".part-4999999-0a1b2c3d"));
            QVERIFY(stale.open(QIODevice::WriteOnly) && stale.write(QByteArray(4096, 'x')) == 4096);
        }
        const QByteArray tempDir = QFile::encodeName(QFileInfo(temp.filePath(QStringLiteral("x"))).absolutePath());
        const QByteArray oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tempDir);
        const auto restore = qScopeGuard([&] {
            if (oldTemp.isEmpty())
                qunsetenv("TMPDIR");
            else
                qputenv("TMPDIR", oldTemp);
        });
        // The disk of the file keeps less room than a copy of the file and its journal takes.
        if (!roomBeside) {
            QFile pad(small->filePath(QStringLiteral("pad")));
            QVERIFY(pad.open(QIODevice::WriteOnly));
            const qint64 keep = QFileInfo(path).size() + QFileInfo(journal).size() / 2;
            QStorageInfo disk(folder);
            QVERIFY(pad.write(QByteArray(int(std::max<qint64>(0, disk.bytesAvailable() - keep)), '\0')) >= 0);
        }
        const QByteArray before = fixture::fileHash(path);
        const QByteArray journalBefore = fixture::fileHash(journal);
        for (int start = 1; start <= (roomBeside ? 1 : 2); ++start) {
            ScriptedMessages msgs;
            if (roomBeside) {
                QVERIFY(DbCheck(path, false));
                QCOMPARE(msgs.texts(), QStringList());
                QCOMPARE(fixture::valueOn(path, QStringLiteral("SELECT COUNT(*) FROM Abit WHERE Fam='Иванов'")).toInt(), 3000);
                QCOMPARE(fixture::valueOn(path, QStringLiteral("SELECT COUNT(*) FROM Abit")).toInt(), 3000);
                QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("vuz.db")});
            } else {
                QVERIFY(!DbCheck(path, false));
                QCOMPARE(msgs.count(), 1);
                const QRegularExpression said(
                    QStringLiteral("^Рядом с файлом базы данных «%1» найден журнал незавершённой записи «%2», но проверить, "
                                   "подходит ли он к этому файлу, не удалось: для копии нужно около \\d+ МБ, а столько места "
                                   "нет ни во временной папке «%3», ни в папке файла «%4»\\. Файл не открыт и оставлен без "
                                   "изменений; запустите программу \"Абиториум\" заново, когда причина будет устранена\\.$")
                        .arg(QRegularExpression::escape(path), QRegularExpression::escape(journal),
                             QRegularExpression::escape(QString::fromLocal8Bit(tempDir)), QRegularExpression::escape(folder)));
                QVERIFY2(said.match(msgs.last()).hasMatch(), qPrintable(msgs.last()));
                QCOMPARE(fixture::fileHash(path), before);
                QCOMPARE(fixture::fileHash(journal), journalBefore);
                QCOMPARE(QDir(folder).entryList({QStringLiteral("vuz.db*")}, QDir::Files),
                         (QStringList{QStringLiteral("vuz.db"), QStringLiteral("vuz.db-journal")}));
            }
        }
    }

    // Starts racing over a journal that does not fit: exactly one keeps it aside and runs;
    // the others are told the file is held, never a cause that is not there.
    void startsRacingOverAStrangeJournal()
    {
        QTemporaryDir dir;
        const QString path = madeFile(dir);
        QVERIFY(!path.isEmpty());
        QVERIFY(putAnotherFilesJournal(path));
        const QString other = dir.filePath(QStringLiteral("другая.db"));
        constexpr int Starts = 6;
        const QStringList said = raceStarts(path, Starts);
        QCOMPARE(said.size(), Starts);
        int keptAside = 0;
        for (const QString &one : said) {
            keptAside += one.contains(QStringLiteral("не подходит к этому файлу")) ? 1 : 0;
            QVERIFY2(!one.contains(QStringLiteral("нет места")) && !one.contains(QStringLiteral("нет прав"))
                         && !one.contains(QStringLiteral("не удалось")),
                     qPrintable(one));
            QVERIFY2(one.startsWith(QStringLiteral("ran:")) || one.contains(QStringLiteral("требуется монопольный доступ")),
                     qPrintable(one));
        }
        QCOMPARE(keptAside, 1);
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("vuz.db-journal.*")}, QDir::Files).size(), 1);
        QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal"))
                || QFileInfo(path + QStringLiteral("-journal")).size() == 0
                || QFile(path + QStringLiteral("-journal")).open(QIODevice::ReadOnly) == false
                || fixture::fileHash(path + QStringLiteral("-journal")) != fixture::fileHash(other + QStringLiteral("-journal")));
    }

    // Twenty starts at once (a clerk's impatient double clicks, a desktop restoring a session)
    // while another program writes the file, or over a journal that fits no file: each is told
    // at once why it does not open the file, none waits unseen while another start's box is up.
    void twentyStartsAreEachToldAtOnce_data()
    {
        QTest::addColumn<bool>("anotherWriting");
        QTest::newRow("another program writing") << true;
        QTest::newRow("a journal that fits no file") << false;
    }
    void twentyStartsAreEachToldAtOnce()
    {
        QFETCH(bool, anotherWriting);
        QTemporaryDir dir;
        const QString path = madeFile(dir);
        QVERIFY(!path.isEmpty());
        QVERIFY(fixture::execOn(path, {applicantsSql(1, 3000, QStringLiteral("Иванов"))}));
        pid_t writer = -1;
        if (anotherWriting) {
            writer = holdInAWrite(path);
            QVERIFY(writer > 0);
        } else {
            QVERIFY(putAnotherFilesJournal(path));
        }
        const auto stopWriter = qScopeGuard([&] {
            if (writer > 0) {
                ::kill(writer, SIGKILL);
                waitpid(writer, nullptr, 0);
            }
        });
        constexpr int Starts = 20;
        // Only what hangs is caught by the while: each start's word is due at once.
        const QStringList said = raceStartsWithBoxesUp(path, Starts, 60000);
        QCOMPARE(said.size(), Starts);
        // One start keeps the journal aside and says so (it may then find the file taken by
        // another start, which runs); every other is told the file is taken.
        int keptAside = 0, ran = 0;
        for (const QString &one : said) {
            const bool kept = one.contains(QStringLiteral("не подходит к этому файлу")), runs = one == QLatin1String("ran:");
            keptAside += kept ? 1 : 0;
            ran += runs ? 1 : 0;
            QVERIFY2(one.contains(QStringLiteral("требуется монопольный доступ")) || (!anotherWriting && (kept || runs)),
                     qPrintable(one));
        }
        QCOMPARE(keptAside, anotherWriting ? 0 : 1);
        QVERIFY2(ran <= (anotherWriting ? 0 : 1), qPrintable(said.join(QLatin1Char('\n'))));
    }

    // The file deleted while a save commits, after the commit hook has looked: the save is
    // refused with the moved file's reason at once, never reported as saved.
    void fileDeletedDuringACommit_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("a transaction") << true;
        QTest::newRow("a statement alone") << false;
    }
    void fileDeletedDuringACommit()
    {
        QFETCH(bool, inTransaction);
        QTemporaryDir dir;
        const QString path = madeFile(dir);
        QVERIFY(!path.isEmpty());
        ScriptedMessages msgs;
        QVERIFY(DbCreate(path));
        struct Deleter
        {
            QByteArray file;
            QByteArray when;
        } deleter{QFile::encodeName(path), inTransaction ? "RELEASE" : "INSERT"};
        // At the end of the statement that commits: past the commit hook.
        sqlite3_trace_v2(
            SqliteHandle(Db()), SQLITE_TRACE_PROFILE,
            [](unsigned, void *ctx, void *stmt, void *) {
                auto *d = static_cast<Deleter *>(ctx);
                if (QByteArray(sqlite3_sql(static_cast<sqlite3_stmt *>(stmt))).startsWith(d->when))
                    ::unlink(d->file.constData());
                return 0;
            },
            &deleter);
        const QString insert = QStringLiteral("INSERT INTO Fac (Naim) VALUES ('Исторический')");
        DbError error;
        if (inTransaction) {
            DbTransaction tx;
            QVERIFY(Exec(Db(), insert));
            QVERIFY(!tx.commit());
            error = tx.error();
        } else {
            QVERIFY(!Exec(Db(), insert, {}, &error));
        }
        sqlite3_trace_v2(SqliteHandle(Db()), 0, nullptr, nullptr);
        QCOMPARE(error.number, DbFileMovedError);
        QCOMPARE(error.description, path);
        DbClose();
    }

    // The file moved at the first write of a commit, past the commit's own look at it: the
    // commit is whole in the file at its new place, so the work is said to be done, naming that
    // place (once); every later write is refused.
    void fileMovedAtACommitsFirstWrite_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("a transaction") << true;
        QTest::newRow("a statement alone") << false;
    }
    void fileMovedAtACommitsFirstWrite()
    {
        QFETCH(bool, inTransaction);
        QTemporaryDir dir;
        const QString path = madeFile(dir);
        QVERIFY(!path.isEmpty());
        const QString moved = dir.filePath(QStringLiteral("на флешке.db"));
        ScriptedMessages msgs;
        {
            const MoveAtFirstWrite mover;
            MoveAtFirstWrite::from = QFile::encodeName(path);
            MoveAtFirstWrite::to = QFile::encodeName(moved);
            QVERIFY(DbCreate(path));
            QCOMPARE(msgs.texts(), QStringList());
            MoveAtFirstWrite::armed = true;
            const QString insert = QStringLiteral("INSERT INTO Fac (Naim) VALUES ('Исторический')");
            if (inTransaction) {
                DbTransaction tx;
                QVERIFY(Exec(Db(), insert));
                QVERIFY2(tx.commit(), qPrintable(DbReason(tx.error())));
            } else {
                DbError error;
                QVERIFY2(Exec(Db(), insert, {}, &error), qPrintable(DbReason(error)));
            }
            QVERIFY(!MoveAtFirstWrite::armed);
            QVERIFY(!QFileInfo::exists(path));
            QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Изменения записаны в файл базы данных, но во время записи он "
                                                              "был перемещён: теперь он находится в «%1», а не в «%2». "
                                                              "Дальнейшие изменения в него не записываются; верните файл на "
                                                              "место и запустите программу заново.")
                                                   .arg(moved, path)});
            // From then on nothing is taken, and the move is not said again.
            DbTransaction later;
            QVERIFY(!later.isActive());
            QCOMPARE(later.error().number, DbFileMovedError);
            DbError refused;
            QVERIFY(!Exec(Db(), QStringLiteral("INSERT INTO Fac (Naim) VALUES ('Второй')"), {}, &refused));
            QCOMPARE(refused.number, DbFileMovedError);
            QCOMPARE(msgs.count(), 1);
            DbClose();
        }
        QCOMPARE(fixture::valueOn(moved, QStringLiteral("SELECT count(*) FROM Fac WHERE Naim='Исторический'")).toInt(), 1);
        QCOMPARE(fixture::valueOn(moved, QStringLiteral("SELECT count(*) FROM Fac WHERE Naim='Второй'")).toInt(), 0);
    }

    // First starts racing where there is no file yet: one makes it and runs, the others are
    // told it is held; none loses its half-made file to another's clean-up.
    void firstStartsRacing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("vuz.db"));
        const QStringList said = raceStarts(path, 6);
        QCOMPARE(said.size(), 6);
        for (const QString &one : said)
            QVERIFY2(one == QLatin1String("ran:") || one.contains(QStringLiteral("требуется монопольный доступ")),
                     qPrintable(one));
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
        for (const char *name : {"ix_PriorSpec_idAb", "ix_SdDoc_idAb", "ix_Exam_idVedom", "ix_SpZach_idPrz", "ix_PADEG_idab", "ix_SpZach_enrolled",
                                 "ix_Abit_marked", "ix_Abit_RegNOrder"})
            QVERIFY2(made.contains(QString::fromLatin1(name)), name);
        QVERIFY(made.size() >= int(LinkIndexes().size()));

        // An older file without them gets them at its next start; a later start changes nothing.
        QVERIFY(fixture::execOn(path, {"DROP INDEX ix_PriorSpec_idAb", "DROP INDEX ix_SdDoc_idAb", "DROP INDEX ix_SpZach_enrolled"}));
        ScriptedMessages msgs;
        QVERIFY(DbCheck(path, false));
        QVERIFY(indexNames(path).contains(QStringLiteral("ix_PriorSpec_idAb")));
        QVERIFY(indexNames(path).contains(QStringLiteral("ix_SpZach_enrolled")));
        const QByteArray before = fixture::fileHash(path);
        QVERIFY(DbCheck(path, false));
        QCOMPARE(fixture::fileHash(path), before);
        QCOMPARE(msgs.count(), 0);
    }

    // A working file copied in by hand with bits for others loses them once it is opened at
    // start-up; the group's stay. A file the program makes is its owner's alone.
    void othersLoseTheirBitsAtStart_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("after");
        QTest::newRow("0644") << 0644 << 0640;
        QTest::newRow("0666") << 0666 << 0660;
        QTest::newRow("0664") << 0664 << 0660;
        QTest::newRow("0640") << 0640 << 0640;
        QTest::newRow("0660") << 0660 << 0660;
        QTest::newRow("0600") << 0600 << 0600;
        QTest::newRow("a new file") << -1 << 0600;
    }
    void othersLoseTheirBitsAtStart()
    {
        QFETCH(int, mode);
        QFETCH(int, after);
        QTemporaryDir dir;
        const mode_t umaskBefore = ::umask(0);
        const QString path = madeFile(dir);
        ::umask(umaskBefore);
        QVERIFY(!path.isEmpty());
        if (mode >= 0)
            QVERIFY(chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
        ScriptedMessages msgs;
        QVERIFY(DbCreate(path));
        DbClose();
        struct stat st;
        QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
        QCOMPARE(int(st.st_mode & 07777), after);
        QCOMPARE(msgs.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestFileSafety)
#include "tst_filesafety.moc"
