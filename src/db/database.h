#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <vector>

struct sqlite3;

// An engine error as the messages show it: a number and a description.
struct DbError
{
    int number = 0;
    QString description;
    bool isSet() const { return number != 0 || !description.isEmpty(); }
};

// Every failure on a working file that was moved or deleted while open is this one: SQLite
// would go on writing into the file no longer at its path. The description holds the path.
constexpr int DbFileMovedError = -2;
// A command the clerk declined, or that was refused, before its commit: nothing was written,
// and its message has been shown.
constexpr int DbDeclinedError = -3;
inline bool DbDeclined(const DbError &e) { return e.number == DbDeclinedError; }

DbError ErrorOf(const QSqlQuery &q);
DbError ErrorOf(const QSqlDatabase &db);
// The file open on the connection is no longer the one at its path (moved, renamed or deleted).
bool DbFileMoved(const QSqlDatabase &db);
// Where the working file moved while open now lies (its work committed there); empty when it
// is in place or was deleted.
QString DbMovedTo(const QSqlDatabase &db);
// After a commit: the file was deleted under it, so the committed work went with it (error
// says so). A file moved meanwhile holds the work at its new place: said once, false.
bool DbCommitLostToAMove(const QSqlDatabase &db, DbError *error);
// The archive folder of the working file just opened: damage met in it while in use is said
// naming the newest sound copy there.
void DbSetArchiveFolder(const QString &folder);
// The working file is damaged (found so by a check, or met by a statement): it takes no more
// writes, and every refusal names the archive copy.
void DbMarkDamaged();
bool DbFoundDamaged();
// How many failures of the run met a full disk, as ErrorOf saw them: work of many steps, each
// with its own message, tells by it that the disk was the cause whichever step met it.
int DbFullDiskFailures();

// The engine's failure as every message says it: the common ones (a full disk, a file that is
// read-only, cannot be opened, is damaged or is held by another program, a failing disk, no
// memory) in one Russian phrase each, naming the file when one is given; any other by its code
// and the engine's own text. Small first letter, no full stop: it follows a colon.
QString DbReason(const DbError &e, const QString &file = QString());
// The same for a failure on a connection, naming its file.
QString DbReason(const QSqlDatabase &db, const DbError &e);
// The same as a sentence of its own, for after a full stop.
QString DbReasonSentence(const DbError &e, const QString &file = QString());
// "Произошла непредвиденная ошибка: " and the reason of a failure on the connection; for a
// known cause of the file or the disk "Действие не выполнено: " and the reason.
QString DbUnexpectedError(const QSqlDatabase &db, const DbError &e);
// The failure is the file's or the disk's (one of the common ones), not the statement's.
bool DbFailureIsFileFault(const DbError &e);
// The file is damaged, or is no database at all.
bool DbFailureIsDamage(const DbError &e);
// The file as messages name it: one being made or copied aside bears the name it is to take.
QString DbShownPath(const QString &path);
// The failure leaves the file unwritable for the rest of the command (a full disk, a failing
// disk, no memory) or has already undone the open transaction.
bool DbFailureIsFatal(const QSqlDatabase &db, const DbError &e);
// A transaction is open on the connection.
bool DbInTransaction(const QSqlDatabase &db);

// The one working connection of the run, opened exclusively by DbCreate.
QSqlDatabase Db();
bool DbIsOpen();
void DbClose();

// Opens a connection of its own on path with the system's SQL functions registered and no
// busy wait. The file must exist unless allowCreate is set (SQLite would make it silently).
std::optional<QSqlDatabase> OpenConnection(const QString &connectionName, const QString &path,
                                           bool allowCreate, DbError *error);
void CloseConnection(const QString &connectionName);

// Takes the file exclusively for as long as the connection lives: another connection
// can neither read nor write it until then. Fails when the file or its folder cannot be
// written, so a file that could only be read is refused at once, not at its first save.
bool TakeExclusive(QSqlDatabase &db, DbError *error);

// Opens the working connection exclusively on path; the caller has checked the file.
bool DbOpenWorking(const QString &path, DbError *error);
// Counts the closings and openings of the working connection: what was learnt of the file's
// statements holds only while it stays the same.
int DbOpenings();
// The page cache of the working connection, in KiB, for a file of that size.
qint64 WorkingCacheKiB(qint64 fileBytes);
// The room the working connection's journal keeps between writes; a larger one is cut back.
constexpr qint64 KeptJournalBytes = 1 << 20;
// SQLite's temporary files go into the folder of the file at path (the file made, checked or
// opened as the working one), so that a full disk is the one the file lies on.
void DbKeepTemporaryFilesBeside(const QString &path);
// Long statements on the connection tell the progress open (platform/progress.h) that the
// work goes on, while a DbStatementsTellProgress lives.
void DbTellProgress(sqlite3 *handle);
// For work on the file as a whole (a copy, its check): the progress is told from inside each
// statement. Only where no window reads the file meanwhile, since the progress shown paints
// what waits to be drawn, and no statement may run on a connection from inside another.
class DbStatementsTellProgress
{
public:
    DbStatementsTellProgress();
    ~DbStatementsTellProgress();
    DbStatementsTellProgress(const DbStatementsTellProgress &) = delete;
    DbStatementsTellProgress &operator=(const DbStatementsTellProgress &) = delete;
};

sqlite3 *SqliteHandle(const QSqlDatabase &db);

// Runs one statement with bound parameters.
bool Exec(QSqlDatabase db, const QString &sql, const QVariantList &params = {}, DbError *error = nullptr);

// The outermost DbTransaction open on the connection, by its number in the run (never 0);
// 0 when none is open, or the transaction open was begun otherwise. What is read inside it
// holds past it once it is committed whole.
quint64 DbOuterTransaction(const QSqlDatabase &db);
// That outermost transaction was committed with nothing inside it rolled back.
bool DbCommittedWhole(const QSqlDatabase &db, quint64 number);

// A transaction that nests: a savepoint, rolled back unless committed before it ends.
class DbTransaction
{
public:
    explicit DbTransaction(QSqlDatabase db = Db());
    ~DbTransaction();
    DbTransaction(const DbTransaction &) = delete;
    DbTransaction &operator=(const DbTransaction &) = delete;

    bool isActive() const { return m_active; }
    bool commit();
    void rollback();
    // Why the start or the commit failed, as the statement reported it.
    const DbError &error() const { return m_error; }

private:
    QSqlDatabase m_db;
    QString m_name;
    bool m_active = false;
    quint64 m_outer = 0; // this one's number when it is the outermost
    DbError m_error;
};

// The file's structure as SQLite reports it.
struct ColumnInfo
{
    QString name;
    QString declaredType;
    bool autoIncrementKey = false;
};

std::optional<QStringList> TableNames(QSqlDatabase db, DbError *error = nullptr);
// nullopt when the table cannot be read; an empty list when it has no columns (missing).
std::optional<std::vector<ColumnInfo>> TableColumns(QSqlDatabase db, const QString &table,
                                                    DbError *error = nullptr);
std::optional<QString> FindTable(const QStringList &tables, const QString &name); // ignores case
const ColumnInfo *FindColumn(const std::vector<ColumnInfo> &columns, const QString &name); // ignores case
