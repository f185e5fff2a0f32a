#include "db/database.h"

#include "db/dbcreate.h"
#include "db/journalstamp.h"
#include "db/dbwrites.h"
#include "db/sqlfunctions.h"
#include "platform/messages.h"
#include "platform/progress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The tables and their columns as one connection last read them, all in one statement: the
// check at start-up asks for every table's columns, some twice, and would otherwise run two
// statements a table. Kept while SQLite's count of the schema's changes stays and the
// connection stays open.
struct SchemaSnapshot
{
    std::optional<QSqlQuery> versionQuery; // prepared once: asked before every answer
    sqlite3 *handle = nullptr;
    QString connection, path;
    qint64 version = -1;
    QStringList tables;
    QHash<QString, std::vector<ColumnInfo>> columns; // by the table's name, ASCII letters folded
};
SchemaSnapshot &snapshot()
{
    static SchemaSnapshot s;
    return s;
}
QMutex &snapshotGuard()
{
    static QMutex m;
    return m;
}

const QString WorkingConnection = QStringLiteral("abitorium.Db");

DbError fromSqlError(const QSqlError &e)
{
    if (!e.isValid())
        return {};
    bool ok = false;
    int n = e.nativeErrorCode().toInt(&ok);
    QString text = e.databaseText().isEmpty() ? e.text() : e.databaseText();
    return {ok ? n : -1, text};
}

// Prepares and runs one query with bound parameters, reporting the engine's error.
bool runQuery(QSqlQuery &q, const QString &sql, const QVariantList &params, DbError *error);

} // namespace

namespace {

// The working file as it was opened: a file moved meanwhile is found again by it; a file found
// damaged takes no more writes, and the damage is said naming the archive copy to put in its
// place.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    bool movedSaid = false;
    bool damaged = false;
    QString archiveFolder;
    std::optional<QString> damageAdvice; // worked out once, when the damage is first said
};
QHash<sqlite3 *, FileIdentity> &openedFiles()
{
    static QHash<sqlite3 *, FileIdentity> files;
    return files;
}

bool handleMoved(sqlite3 *handle)
{
    int moved = 0;
    return handle && sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

sqlite3 *handleOf(const QSqlDriver *driver)
{
    if (!driver)
        return nullptr;
    const QVariant v = driver->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

DbError movedError(sqlite3 *handle)
{
    return {DbFileMovedError, QString::fromUtf8(sqlite3_db_filename(handle, "main"))};
}

std::atomic<int> fullDiskFailures{0};

// A failure on a file that was moved away is said as that, whatever the statement met.
DbError failureOn(sqlite3 *handle, const QSqlError &e)
{
    if (e.isValid() && handleMoved(handle))
        return movedError(handle);
    const DbError error = fromSqlError(e);
    if (error.number > 0 && (error.number & 0xFF) == SQLITE_FULL)
        ++fullDiskFailures;
    if (DbFailureIsDamage(error))
        if (const auto opened = openedFiles().find(handle); opened != openedFiles().end())
            opened->damaged = true;
    return error;
}

bool handleDamaged(sqlite3 *handle)
{
    const auto opened = openedFiles().constFind(handle);
    return opened != openedFiles().constEnd() && opened->damaged;
}

const DbError DamageError{SQLITE_CORRUPT, QStringLiteral("database disk image is malformed")};

// Refuses every commit on the working connection once its file is gone from its path, or
// found damaged: the one place every write passes, whether in a transaction of ours or alone.
int refuseCommitWhenMoved(void *handle)
{
    auto *h = static_cast<sqlite3 *>(handle);
    return handleMoved(h) || handleDamaged(h) ? 1 : 0;
}

int statementsTellProgress = 0;

// A statement that runs long (a copy of the whole file, its check) tells the progress open, if
// any, that the work goes on.
int stepOfWork(void *)
{
    if (statementsTellProgress > 0)
        ProgressStep();
    return 0;
}

} // namespace

void DbTellProgress(sqlite3 *handle)
{
    if (handle)
        sqlite3_progress_handler(handle, 4000, stepOfWork, nullptr);
}

DbStatementsTellProgress::DbStatementsTellProgress() { ++statementsTellProgress; }
DbStatementsTellProgress::~DbStatementsTellProgress() { --statementsTellProgress; }

void DbKeepTemporaryFilesBeside(const QString &path)
{
    // SQLite cannot say which of its files a full disk refused, and it takes the temporary
    // folder once, at its first use: its temporary files (what a statement undoes, what it
    // sorts, the copy a compaction builds) go beside the file instead, so that a full disk is
    // always the file's, as the message says, and a full temporary folder stops no command.
    // (A folder it may not write is passed over for the temporary one.) No statement runs
    // meanwhile: the program's work is on one thread.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    char *previous = sqlite3_temp_directory;
    sqlite3_temp_directory = sqlite3_mprintf("%s", folder.constData());
    sqlite3_free(previous);
}

namespace {

} // namespace

DbError ErrorOf(const QSqlQuery &q)
{
    sqlite3 *handle = handleOf(q.driver());
    DbError error = failureOn(handle, q.lastError());
    // A commit the hook refused on a damaged file is that damage.
    if (error.isSet() && !DbFailureIsDamage(error) && error.number != DbFileMovedError && handleDamaged(handle))
        error = DamageError;
    return error;
}
DbError ErrorOf(const QSqlDatabase &db) { return failureOn(handleOf(db.driver()), db.lastError()); }

void DbSetArchiveFolder(const QString &folder)
{
    if (const auto opened = openedFiles().find(SqliteHandle(Db())); opened != openedFiles().end())
        opened->archiveFolder = folder;
}

void DbMarkDamaged()
{
    if (const auto opened = openedFiles().find(SqliteHandle(Db())); opened != openedFiles().end())
        opened->damaged = true;
}

bool DbFoundDamaged() { return DbIsOpen() && handleDamaged(SqliteHandle(Db())); }

bool DbFileMoved(const QSqlDatabase &db) { return handleMoved(SqliteHandle(db)); }

int DbFullDiskFailures() { return fullDiskFailures.load(); }

QString DbShownPath(const QString &path)
{
    static const QRegularExpression aside(QStringLiteral("\\.(new|part)-(\\d+-)?[0-9a-f]{8}$"));
    QString shown = path;
    shown.remove(aside);
    return QDir::toNativeSeparators(shown);
}

bool DbFailureIsFileFault(const DbError &e)
{
    if (e.number == DbFileMovedError)
        return true;
    switch (e.number & 0xFF) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return e.number > 0;
    default:
        return false;
    }
}

bool DbFailureIsDamage(const DbError &e)
{
    const int code = e.number & 0xFF;
    return e.number > 0 && (code == SQLITE_CORRUPT || code == SQLITE_NOTADB);
}

namespace {

// For damage met on the working file while it is in use: the archive copy to put in its place.
QString damageAdvice(const QString &file)
{
    if (file.isEmpty() || !DbIsOpen())
        return {};
    sqlite3 *handle = SqliteHandle(Db());
    const auto opened = openedFiles().find(handle);
    if (opened == openedFiles().end() || opened->archiveFolder.isEmpty()
        || QFileInfo(file).absoluteFilePath() != QFileInfo(Db().databaseName()).absoluteFilePath())
        return {};
    opened->damaged = true;
    if (!opened->damageAdvice) {
        const QString folder = QDir::toNativeSeparators(opened->archiveFolder);
        int copies = 0;
        const QString copy = NewestArchiveCopy(file, opened->archiveFolder, &copies);
        opened->damageAdvice =
            !copy.isEmpty()
                ? QStringLiteral("; последняя исправная архивная копия базы данных: «%1» — замените повреждённый файл этой "
                                 "копией и запустите программу заново (%2)")
                      .arg(QDir::toNativeSeparators(copy), ArchiveCopyCost(copy))
            : copies > 0 ? QStringLiteral("; ни одна из архивных копий этой базы данных в папке «%1» не прошла проверку").arg(folder)
                         : QStringLiteral("; в папке «%1» нет архивных копий этой базы данных").arg(folder);
    }
    return *opened->damageAdvice;
}

} // namespace

QString DbReason(const DbError &e, const QString &file)
{
    const QString f = file.isEmpty() ? QString() : QStringLiteral("«%1»").arg(DbShownPath(file));
    auto about = [&](const char *plain, const char *named) {
        return f.isEmpty() ? QString::fromUtf8(plain) : QString::fromUtf8(named).arg(f);
    };
    if (e.number == DbFileMovedError)
        return QStringLiteral("рабочий файл базы данных «%1» перемещён или удалён во время работы программы, изменения "
                              "в него не записываются; верните файл на место и запустите программу заново")
            .arg(DbShownPath(e.description));
    if (DbFailureIsFileFault(e)) {
        switch (e.number & 0xFF) {
        case SQLITE_FULL: return about("на диске не хватает места", "на диске не хватает места для файла %1");
        case SQLITE_IOERR: return about("ошибка ввода-вывода на диске", "ошибка ввода-вывода на диске при работе с файлом %1");
        case SQLITE_NOMEM: return QStringLiteral("не хватает памяти");
        case SQLITE_READONLY: return about("файл доступен только для чтения", "файл %1 доступен только для чтения");
        case SQLITE_PERM: return about("нет прав на доступ к файлу", "нет прав на доступ к файлу %1");
        case SQLITE_CANTOPEN: return about("файл не удаётся открыть", "файл %1 не удаётся открыть");
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return about("файл повреждён", "файл %1 повреждён") + damageAdvice(file);
        default: return about("файл занят другой программой", "файл %1 занят другой программой");
        }
    }
    // Any other failure of the engine keeps its code: it is the one thing to pass on to whoever
    // looks into it. Our own failures (negative) have no code a clerk could pass on.
    QString text = e.description;
    if (text.isEmpty())
        text = e.number > 0 ? QString::fromUtf8(sqlite3_errstr(e.number)) : QStringLiteral("причина неизвестна");
    return e.number > 0 ? QString::number(e.number) + QLatin1Char(' ') + text : text;
}

QString DbReason(const QSqlDatabase &db, const DbError &e) { return DbReason(e, db.databaseName()); }

QString DbUnexpectedError(const QSqlDatabase &db, const DbError &e)
{
    // A known cause (a moved file, a full disk) is nothing unexpected: it is said as it is.
    QString text = (DbFailureIsFileFault(e) ? QStringLiteral("Действие не выполнено: ")
                                            : QStringLiteral("Произошла непредвиденная ошибка: "))
                   + DbReason(db, e);
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

QString DbReasonSentence(const DbError &e, const QString &file)
{
    QString text = DbReason(e, file);
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    if (!text.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text;
}

bool DbFailureIsFatal(const QSqlDatabase &db, const DbError &e)
{
    if (e.number == DbFileMovedError)
        return true;
    switch (e.number & 0xFF) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_NOMEM:
    case SQLITE_CORRUPT:
    case SQLITE_READONLY:
        return true;
    default: break;
    }
    // SQLite undoes a whole transaction it cannot go on with (a spill that fails): the
    // connection is back in autocommit then, and every later statement would commit alone.
    return !DbInTransaction(db);
}

bool DbInTransaction(const QSqlDatabase &db)
{
    sqlite3 *handle = SqliteHandle(db);
    return handle && !sqlite3_get_autocommit(handle);
}

sqlite3 *SqliteHandle(const QSqlDatabase &db)
{
    return db.isValid() ? handleOf(db.driver()) : nullptr;
}

std::optional<QSqlDatabase> OpenConnection(const QString &name, const QString &path, bool allowCreate,
                                           DbError *error)
{
    if (!allowCreate && !QFileInfo(path).isFile()) {
        if (error)
            *error = {SQLITE_CANTOPEN, QStringLiteral("unable to open database file")};
        return std::nullopt;
    }
    if (QSqlDatabase::contains(name))
        CloseConnection(name);
    DbStampJournals();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    // No busy wait: a file held by another program is refused at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (!db.open()) {
        if (error)
            *error = ErrorOf(db);
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        return std::nullopt;
    }
    RegisterSqlFunctions(SqliteHandle(db));
    DbTellProgress(SqliteHandle(db));
    return db;
}

void CloseConnection(const QString &name)
{
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        const QMutexLocker lock(&snapshotGuard());
        if (snapshot().connection == name)
            snapshot() = SchemaSnapshot();
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

bool TakeExclusive(QSqlDatabase &db, DbError *error)
{
    // SQLite opens a file it may not write read-only without a word, and a folder it may not
    // write leaves it no journal: a header write that is rolled back proves both, and the
    // rollback (not a commit) leaves even an empty file exactly as it was.
    sqlite3 *handle = SqliteHandle(db);
    if (handle && sqlite3_db_readonly(handle, "main") == 1) {
        if (error)
            *error = {SQLITE_READONLY, QString::fromUtf8(sqlite3_errstr(SQLITE_READONLY))};
        return false;
    }
    QSqlQuery q(db);
    auto run = [&](const QString &sql) {
        if (q.exec(sql))
            return true;
        if (error)
            *error = ErrorOf(q);
        q.exec(QStringLiteral("ROLLBACK"));
        return false;
    };
    // The probe runs before the exclusive mode, which would keep its journal file for the
    // whole run; the exclusive lock then outlives the empty transaction that takes it.
    if (!run(QStringLiteral("BEGIN IMMEDIATE")) || !run(QStringLiteral("PRAGMA user_version")))
        return false;
    const qint64 version = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    return run(QStringLiteral("PRAGMA user_version=%1").arg(version)) && run(QStringLiteral("ROLLBACK"))
           && run(QStringLiteral("PRAGMA locking_mode=EXCLUSIVE")) && run(QStringLiteral("BEGIN EXCLUSIVE"))
           && run(QStringLiteral("ROLLBACK"));
}

QSqlDatabase Db() { return QSqlDatabase::database(WorkingConnection, false); }

bool DbIsOpen() { return QSqlDatabase::contains(WorkingConnection) && Db().isOpen(); }

namespace {
std::atomic<int> openings{0};
}

int DbOpenings() { return openings.load(); }

void DbClose()
{
    ++openings;
    DbWatchWrites(nullptr);
    if (QSqlDatabase::contains(WorkingConnection))
        openedFiles().remove(SqliteHandle(Db()));
    if (QSqlDatabase::contains(WorkingConnection))
        CloseConnection(WorkingConnection);
}

bool DbOpenWorking(const QString &path, DbError *error)
{
    DbClose();
    DbKeepTemporaryFilesBeside(path);
    auto db = OpenConnection(WorkingConnection, path, false, error);
    if (!db)
        return false;
    // Each opening moves the file's change counter, which the exclusive mode moves once a run
    // only, and gives the file's header a mark of this run's own: a journal left by an earlier
    // state of the file, or by a copy of it worked on elsewhere, is then told from its last
    // write's by the header it was begun under.
    if (QSqlQuery stamp(*db); stamp.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        const qint64 mark = 1 + qint64(QRandomGenerator::global()->bounded(0x7ffffffe));
        if (!stamp.exec(QStringLiteral("PRAGMA user_version=%1").arg(mark)) || !stamp.exec(QStringLiteral("COMMIT")))
            stamp.exec(QStringLiteral("ROLLBACK"));
    }
    if (!TakeExclusive(*db, error)) {
        DbClose();
        return false;
    }
    QSqlQuery q(*db);
    q.exec(QStringLiteral("PRAGMA cache_size=-%1").arg(WorkingCacheKiB(QFileInfo(path).size())));
    // The exclusive mode keeps the journal between writes: cut back to a megabyte at each
    // commit, so that a compaction or a large command leaves no journal as large as the file
    // beside it for the rest of the run, while an everyday save writes into room the journal
    // has rather than growing the file anew (and syncing its size) every time.
    q.exec(QStringLiteral("PRAGMA journal_size_limit=%1").arg(KeptJournalBytes));
    if (sqlite3 *handle = SqliteHandle(*db)) {
        sqlite3_commit_hook(handle, refuseCommitWhenMoved, handle);
        if (struct stat st; ::stat(QFile::encodeName(path).constData(), &st) == 0)
        {
            FileIdentity opened;
            opened.device = st.st_dev;
            opened.inode = st.st_ino;
            openedFiles().insert(handle, opened);
        }
        DbWatchWrites(handle);
    }
    return true;
}

qint64 WorkingCacheKiB(qint64 fileBytes)
{
    // The whole file fits, so that the lists of a large campaign are read from disk once;
    // never less than 32 MB, never more than an eighth of the memory or 1 GB.
    constexpr qint64 MiB = 1024 * 1024;
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    const qint64 memory = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 8192 * MiB;
    const qint64 ceiling = std::max<qint64>(32 * MiB, std::min<qint64>(1024 * MiB, memory / 8));
    const qint64 wanted = fileBytes + fileBytes / 8 + 8 * MiB;
    return std::clamp<qint64>(wanted, 32 * MiB, ceiling) / 1024;
}

namespace {

bool runQuery(QSqlQuery &q, const QString &sql, const QVariantList &params, DbError *error)
{
    bool ok = q.prepare(sql);
    if (ok) {
        for (const QVariant &p : params)
            q.addBindValue(p);
        ok = q.exec();
    }
    if (!ok && error)
        *error = ErrorOf(q);
    return ok;
}

} // namespace

namespace {

// Where the file open on the connection now lies, as the process's open files say (a move
// within its disk keeps the file open, at its new name); empty when it was deleted.
QString currentPlace(sqlite3 *handle)
{
    const auto opened = openedFiles().constFind(handle);
    if (opened == openedFiles().constEnd())
        return {};
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
        struct stat st;
        const QString link = fds.filePath(fd);
        if (::stat(QFile::encodeName(link).constData(), &st) != 0 || st.st_dev != opened->device || st.st_ino != opened->inode)
            continue;
        if (st.st_nlink == 0)
            return {};
        const QString target = QFileInfo(link).symLinkTarget();
        struct stat there;
        if (!target.isEmpty() && ::stat(QFile::encodeName(target).constData(), &there) == 0 && there.st_ino == st.st_ino
            && there.st_dev == st.st_dev)
            return target;
    }
    return {};
}

// The file moved after the commit hook looked holds the committed rows at its new place: the
// command's work is done and said so, with that place (once), and no further write is taken.
// Deleted, it took them with it: said at once, never reported as saved.
bool movedAfterCommit(const QSqlDatabase &db, DbError *error)
{
    sqlite3 *handle = SqliteHandle(db);
    if (!handle || !sqlite3_get_autocommit(handle) || !handleMoved(handle))
        return false;
    if (const QString place = currentPlace(handle); !place.isEmpty()) {
        if (FileIdentity &opened = openedFiles()[handle]; !opened.movedSaid) {
            opened.movedSaid = true;
            MsgWarning(QStringLiteral("Изменения записаны в файл базы данных, но во время записи он был перемещён: теперь он "
                                      "находится в «%1», а не в «%2». Дальнейшие изменения в него не записываются; верните "
                                      "файл на место и запустите программу заново.")
                           .arg(QDir::toNativeSeparators(place), DbShownPath(QString::fromUtf8(sqlite3_db_filename(handle, "main")))));
        }
        return false;
    }
    if (error)
        *error = movedError(handle);
    return true;
}

} // namespace

bool DbCommitLostToAMove(const QSqlDatabase &db, DbError *error) { return movedAfterCommit(db, error); }

QString DbMovedTo(const QSqlDatabase &db)
{
    sqlite3 *handle = SqliteHandle(db);
    return handle && handleMoved(handle) ? currentPlace(handle) : QString();
}

bool Exec(QSqlDatabase db, const QString &sql, const QVariantList &params, DbError *error)
{
    QSqlQuery q(db);
    sqlite3 *handle = SqliteHandle(db);
    const qint64 changes = handle ? sqlite3_total_changes64(handle) : 0;
    if (!runQuery(q, sql, params, error))
        return false;
    return !(handle && sqlite3_total_changes64(handle) != changes && movedAfterCommit(db, error));
}

namespace {

// The outermost transactions of each connection: which is open, whether anything inside it was
// rolled back, and the last one committed whole.
struct OuterTransactions
{
    quint64 open = 0, committed = 0;
    bool partlyUndone = false;
};
QHash<QString, OuterTransactions> &outerTransactions()
{
    static QHash<QString, OuterTransactions> of;
    return of;
}
quint64 nextTransaction()
{
    static quint64 counter = 0;
    return ++counter;
}

} // namespace

quint64 DbOuterTransaction(const QSqlDatabase &db)
{
    const auto t = outerTransactions().constFind(db.connectionName());
    return t == outerTransactions().constEnd() || !DbInTransaction(db) ? 0 : t->open;
}

bool DbCommittedWhole(const QSqlDatabase &db, quint64 number)
{
    const auto t = outerTransactions().constFind(db.connectionName());
    return number != 0 && t != outerTransactions().constEnd() && t->committed == number;
}

DbTransaction::DbTransaction(QSqlDatabase db)
    : m_db(db)
{
    static std::atomic<int> counter{0};
    m_name = QStringLiteral("tx%1").arg(++counter);
    const bool outer = !DbInTransaction(m_db);
    if (!m_db.isOpen())
        m_error = {-1, QStringLiteral("файл данных не открыт")};
    else if (DbFileMoved(m_db))
        m_error = movedError(SqliteHandle(m_db));
    else if (handleDamaged(SqliteHandle(m_db)))
        m_error = DamageError;
    else
        m_active = Exec(m_db, QStringLiteral("SAVEPOINT ") + m_name, {}, &m_error);
    if (m_active && outer) {
        m_outer = nextTransaction();
        OuterTransactions &t = outerTransactions()[m_db.connectionName()];
        t.open = m_outer;
        t.partlyUndone = false;
        DbWritesBegin(m_db);
    }
}

DbTransaction::~DbTransaction()
{
    if (m_active)
        rollback();
}

bool DbTransaction::commit()
{
    if (!m_active)
        return false;
    // What the enrolments stand on is kept by every command that writes, before it commits.
    if (m_outer && !DbGuardWrites(m_db, &m_error)) {
        rollback();
        return false;
    }
    if (!Exec(m_db, QStringLiteral("RELEASE ") + m_name, {}, &m_error)) {
        rollback();
        return false;
    }
    m_active = false;
    if (m_outer) {
        OuterTransactions &t = outerTransactions()[m_db.connectionName()];
        // A commit SQLite did not make (the transaction undone under it by a failure) leaves
        // one open or none at all; neither is a commit of what was read.
        if (t.open == m_outer && !t.partlyUndone && !DbInTransaction(m_db))
            t.committed = m_outer;
        t.open = 0;
        DbWritesEnd(m_db, true);
    }
    return !movedAfterCommit(m_db, &m_error);
}

void DbTransaction::rollback()
{
    if (!m_active)
        return;
    // The outermost one ends the transaction itself: a RELEASE after ROLLBACK TO would commit
    // nothing yet write the file's change counter.
    if (!m_outer || !Exec(m_db, QStringLiteral("ROLLBACK"))) {
        Exec(m_db, QStringLiteral("ROLLBACK TO ") + m_name);
        Exec(m_db, QStringLiteral("RELEASE ") + m_name);
    }
    m_active = false;
    OuterTransactions &t = outerTransactions()[m_db.connectionName()];
    t.partlyUndone = true;
    if (m_outer) {
        t.open = 0;
        DbWritesEnd(m_db, false);
    }
}

namespace {

QString foldedName(const QString &name)
{
    QString out = name;
    for (QChar &c : out)
        if (c.unicode() < 0x80)
            c = c.toLower();
    return out;
}

// Only an INTEGER PRIMARY KEY column can carry AUTOINCREMENT in SQLite.
void markAutoIncrement(std::vector<ColumnInfo> &cols, const std::vector<int> &pk, bool hasAutoIncrement)
{
    const auto keys = std::count_if(pk.begin(), pk.end(), [](int k) { return k > 0; });
    for (size_t i = 0; i < cols.size(); ++i)
        cols[i].autoIncrementKey = hasAutoIncrement && keys == 1 && pk[i] == 1
                                   && cols[i].declaredType.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
}

const SchemaSnapshot *schemaOf(QSqlDatabase db)
{
    sqlite3 *handle = SqliteHandle(db);
    if (!handle)
        return nullptr;
    SchemaSnapshot &s = snapshot();
    const bool same = s.handle == handle && s.connection == db.connectionName() && s.path == db.databaseName();
    if (!same) {
        s = SchemaSnapshot();
        s.versionQuery.emplace(db);
        if (!s.versionQuery->prepare(QStringLiteral("PRAGMA schema_version"))) {
            s = SchemaSnapshot();
            return nullptr;
        }
    }
    QSqlQuery &v = *s.versionQuery;
    if (!v.exec() || !v.next()) {
        s = SchemaSnapshot();
        return nullptr;
    }
    const qint64 version = v.value(0).toLongLong();
    v.finish();
    if (same && s.version == version)
        return &s;
    s.tables.clear();
    s.columns.clear();
    s.version = -1;
    QSqlQuery q(db);
    // A table's word AUTOINCREMENT looked for once a table, in any case of its letters.
    if (!q.exec(QStringLiteral("WITH m AS MATERIALIZED (SELECT rowid AS r, name, "
                               "sql GLOB '*[Aa][Uu][Tt][Oo][Ii][Nn][Cc][Rr][Ee][Mm][Ee][Nn][Tt]*' AS ai "
                               "FROM sqlite_schema WHERE type='table') "
                               "SELECT m.name, m.ai, p.name, p.type, p.pk FROM m JOIN pragma_table_info(m.name) AS p "
                               "ORDER BY m.r, p.cid"))) {
        s = SchemaSnapshot();
        return nullptr; // a table the pragma cannot read: asked one by one
    }
    // The rows come table by table; of two names that differ in case only, the first is kept.
    QString current;
    std::vector<ColumnInfo> *cols = nullptr;
    std::vector<int> keys;
    bool autoIncrement = false, skip = false;
    auto finish = [&] {
        if (cols)
            markAutoIncrement(*cols, keys, autoIncrement);
    };
    while (q.next()) {
        const QString table = q.value(0).toString();
        if (table != current) {
            finish();
            current = table;
            const QString folded = foldedName(table);
            skip = s.columns.contains(folded);
            cols = skip ? nullptr : &s.columns[folded];
            if (!skip)
                s.tables << table;
            keys.clear();
            autoIncrement = q.value(1).toLongLong() != 0;
        }
        if (skip)
            continue;
        cols->push_back({q.value(2).toString(), q.value(3).toString(), false});
        keys.push_back(q.value(4).toInt());
    }
    finish();
    if (q.lastError().isValid()) {
        s = SchemaSnapshot();
        return nullptr;
    }
    s.handle = handle;
    s.version = version;
    s.connection = db.connectionName();
    s.path = db.databaseName();
    return &s;
}

} // namespace

std::optional<QStringList> TableNames(QSqlDatabase db, DbError *error)
{
    {
        const QMutexLocker lock(&snapshotGuard());
        if (const SchemaSnapshot *s = schemaOf(db))
            return s->tables;
    }
    QSqlQuery q(db);
    if (!runQuery(q, QStringLiteral("SELECT name FROM sqlite_schema WHERE type='table'"), {}, error))
        return std::nullopt;
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    return names;
}

std::optional<std::vector<ColumnInfo>> TableColumns(QSqlDatabase db, const QString &table, DbError *error)
{
    {
        const QMutexLocker lock(&snapshotGuard());
        if (const SchemaSnapshot *s = schemaOf(db))
            return s->columns.value(foldedName(table));
    }
    QSqlQuery q(db);
    if (!runQuery(q, QStringLiteral("SELECT sql FROM sqlite_schema WHERE type='table' AND name=? COLLATE NOCASE"), {table}, error))
        return std::nullopt;
    const bool hasAutoIncrement = q.next() && q.value(0).toString().contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    q.finish();

    if (!runQuery(q, QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"), {table}, error))
        return std::nullopt;
    std::vector<ColumnInfo> cols;
    std::vector<int> pk;
    while (q.next()) {
        cols.push_back({q.value(0).toString(), q.value(1).toString(), false});
        pk.push_back(q.value(2).toInt());
    }
    markAutoIncrement(cols, pk, hasAutoIncrement);
    return cols;
}

std::optional<QString> FindTable(const QStringList &tables, const QString &name)
{
    for (const QString &t : tables)
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return t;
    return std::nullopt;
}

const ColumnInfo *FindColumn(const std::vector<ColumnInfo> &columns, const QString &name)
{
    for (const auto &c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}
