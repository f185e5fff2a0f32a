#include "db/dbcheck.h"

#include "db/database.h"
#include "db/dbcreate.h"
#include "db/dbupgrade.h"
#include "db/indexcheck.h"
#include "db/journalstamp.h"
#include "db/sqlfunctions.h"
#include "db/sqltypes.h"
#include "db/tabledefs.h"
#include "platform/messages.h"
#include "platform/progress.h"
#include "base/appinfo.h"

#include <QDir>
#include <QFile>
#include <QDateTime>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the start waits for while the file's own unfinished write is tried and undone: a while
// on a large file (a compaction's journal is as large as the file).
const QString FinishingText = QStringLiteral("Идет восстановление базы данных после прерванной записи...");

const QString FormatError = QStringLiteral(
    "Возникли непредвиденные ошибки при проверке файла базы данных на соответствие формату. "
    "Продолжение работы с этим файлом невозможно.");

// A connection of the run's own, released on every way out.
class CheckConnection
{
public:
    CheckConnection()
        : m_name(QStringLiteral("abitorium.check.") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {}
    ~CheckConnection() { close(); }
    std::optional<QSqlDatabase> open(const QString &path, bool allowCreate, DbError *error)
    {
        return OpenConnection(m_name, path, allowCreate, error);
    }
    void close()
    {
        if (QSqlDatabase::contains(m_name))
            CloseConnection(m_name);
    }

private:
    QString m_name;
};

bool runCreate(const QString &path)
{
    auto creationFailed = [](const QString &reason) {
        MsgWarning(QStringLiteral("Произошла непредвиденная ошибка при создании файла базы данных: ") + reason
                   + QLatin1Char('.'));
        return false;
    };
    if (QFileInfo::exists(path))
        return creationFailed(QStringLiteral("файл «%1» уже существует").arg(DbShownPath(path)));
    if (const QFileInfo where(path); !where.absoluteDir().exists())
        return creationFailed(QStringLiteral("нет папки «%1»").arg(QDir::toNativeSeparators(where.absolutePath())));

    CheckConnection conn;
    DbError err;
    auto db = conn.open(path, true, &err);
    if (!db)
        return creationFailed(DbReason(err, path));

    // Built whole or not at all.
    bool ok = Exec(*db, QStringLiteral("BEGIN"), {}, &err);
    for (const auto &t : BaseTables()) {
        if (!ok)
            break;
        const QString sql = CreateTableSql(t);
        if (!sql.isEmpty())
            ok = Exec(*db, sql, {}, &err);
        for (const QString &idx : CreateIndexSql(t))
            ok = ok && Exec(*db, idx, {}, &err);
    }
    if (!ok || !Exec(*db, QStringLiteral("COMMIT"), {}, &err)) {
        Exec(*db, QStringLiteral("ROLLBACK"));
        // A full or failing disk is said as it is; only a statement the engine refuses is a
        // matter of the format.
        if (DbFailureIsFileFault(err))
            return creationFailed(DbReason(err, path));
        MsgWarning(FormatError);
        return false;
    }
    return true;
}

struct Version
{
    long long number = 0;
    bool read = false;
};

Version readFileVersion(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT * FROM \"Setting\" ORDER BY rowid LIMIT 1")) || !q.next())
        return {};
    const QSqlRecord r = q.record();
    const int iMajor = r.indexOf(QStringLiteral("appMajor"));
    const int iMinor = r.indexOf(QStringLiteral("appMinor"));
    const int iRev = r.indexOf(QStringLiteral("appRevision"));
    if (iMajor < 0 || iMinor < 0 || iRev < 0)
        return {};
    auto num = [&](int i) { return q.value(i).isNull() ? 0LL : q.value(i).toLongLong(); };
    return {AppVersion{int(num(iMajor)), int(num(iMinor)), int(num(iRev))}.number(), true};
}

// What of the structure keeps a file from being the program's: the message of the check and
// the same said short, after a colon. Empty when the base tables and fields are as defined.
struct StructureFault
{
    QString message;
    QString reason;
    bool isSet() const { return !message.isEmpty(); }
};

// mayChange: the file is opened for work, so an old Svid.point is widened on the way; a file
// looked at only is taken as the widening would leave it.
StructureFault structureFault(QSqlDatabase db, bool mayChange)
{
    DbError err;
    auto unreadable = [&] {
        return StructureFault{FormatError
                                  + (DbFailureIsFileFault(err) ? QLatin1Char(' ') + DbReasonSentence(err, db.databaseName())
                                                               : QString()),
                              DbFailureIsFileFault(err) ? DbReason(err, db.databaseName())
                                                        : QStringLiteral("его таблицы не удаётся прочитать")};
    };
    auto tables = TableNames(db, &err);
    if (!tables)
        return unreadable();
    for (const auto &t : BaseTables()) {
        const bool svid = t.name == QLatin1String("Svid");
        if (svid && mayChange && !WidenSvidPoint(db))
            return {FormatError, QStringLiteral("таблицу Svid не удалось привести к формату")};
        if (!tables->contains(t.name)) { // the one exact, case-sensitive name check
            return {QStringLiteral("Обнаружены ошибки в структуре файла базы данных! Отсутствует таблица: ") + t.name
                        + QStringLiteral(". Продолжение работы с этим файлом невозможно."),
                    QStringLiteral("в нём нет таблицы ") + t.name};
        }
        auto cols = TableColumns(db, t.name, &err);
        if (!cols)
            return unreadable();
        for (const auto &f : t.fields) {
            const ColumnInfo *c = FindColumn(*cols, f.name);
            if (!c) {
                return {QStringLiteral("Обнаружены ошибки в структуре файла базы данных! В таблице: ") + t.name
                            + QStringLiteral(" отсутствует поле: ") + f.name
                            + QStringLiteral(". Продолжение работы с этим файлом невозможно."),
                        QStringLiteral("в таблице %1 нет поля %2").arg(t.name, f.name)};
            }
            const FieldProps p = FieldPropsFromDeclared(c->declaredType, c->autoIncrementKey);
            if (p.type != f.type && !(svid && !mayChange && f.name == QLatin1String("point"))) {
                return {QStringLiteral("Тип данных поля ") + f.name + QStringLiteral(" таблицы ") + t.name
                            + QStringLiteral(" не соответствует формату. Продолжение работы невозможно."),
                        QStringLiteral("тип поля %1 таблицы %2 не тот").arg(f.name, t.name)};
            }
            if (p.size != f.size && p.type == f.type) {
                return {QStringLiteral("Размер поля ") + f.name + QStringLiteral(" таблицы ") + t.name
                            + QStringLiteral(" не соответствует формату. Продолжение работы невозможно."),
                        QStringLiteral("размер поля %1 таблицы %2 не тот").arg(f.name, t.name)};
            }
            if (p.attributes != f.attributes && p.type == f.type) {
                return {QStringLiteral("Параметры поля ") + f.name + QStringLiteral(" таблицы ") + t.name
                            + QStringLiteral(" не соответствуют формату. Продолжение работы невозможно."),
                        QStringLiteral("параметры поля %1 таблицы %2 не те").arg(f.name, t.name)};
            }
        }
    }
    return {};
}

// The pages of the file read through once (a quick check), before anything is written into
// it: a damaged table would otherwise read as an empty one.
enum class Pages { Sound, Damaged, Unreadable };
Pages checkPages(QSqlDatabase db, DbError *error)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("PRAGMA quick_check(1)"))) {
        *error = ErrorOf(q);
        return DbFailureIsDamage(*error) ? Pages::Damaged : Pages::Unreadable;
    }
    const bool sound = q.next() && q.value(0).toString() == QLatin1String("ok");
    if (!sound && q.lastError().isValid()) {
        *error = ErrorOf(q);
        if (!DbFailureIsDamage(*error))
            return Pages::Unreadable;
    }
    return sound ? Pages::Sound : Pages::Damaged;
}

// What the clerk does once the cause is gone: the start made again, or the file opened again
// by the command of the running program (it: the file as the sentence has named it).
QString openAgain(DbOpening when, const QString &it = QStringLiteral("её"))
{
    return when == DbOpening::AtStart ? QStringLiteral("запустите программу \"%1\" заново").arg(MainCaption())
                                      : QStringLiteral("откройте %1 снова").arg(it);
}

// A damaged file, or one that is no database at all (a text put in its place), is refused
// naming the file and the archive copy to put in its place.
void damagedFile(const QString &path, const QString &archiveDir, DbOpening when, bool notDatabase = false)
{
    QString text = QStringLiteral("Файл базы данных ") + DbShownPath(path)
                   + (notDatabase ? QStringLiteral(" не является базой данных! Продолжение работы с этим файлом невозможно.")
                                  : QStringLiteral(" повреждён! Продолжение работы с этим файлом невозможно."));
    if (!archiveDir.isEmpty()) {
        int copies = 0;
        const QString copy = NewestArchiveCopy(path, archiveDir, &copies);
        if (!copy.isEmpty())
            text += QStringLiteral(" Последняя архивная копия базы данных: «%1». %2 и %3; %4.")
                        .arg(QDir::toNativeSeparators(copy),
                             notDatabase ? QStringLiteral("Поставьте эту копию на место этого файла")
                                         : QStringLiteral("Замените поврежденный файл этой копией"),
                             openAgain(when, QStringLiteral("базу данных")), ArchiveCopyCost(copy));
        else if (copies > 0)
            text += QStringLiteral(" Ни одна из архивных копий этой базы данных в папке «%1» не прошла проверку: "
                                   "они %2повреждены.")
                        .arg(QDir::toNativeSeparators(archiveDir), notDatabase ? QString() : QStringLiteral("тоже "));
        else
            text += QStringLiteral(" В папке «%1» нет архивных копий этой базы данных.").arg(QDir::toNativeSeparators(archiveDir));
    }
    MsgWarning(text);
}

// One page as a b-tree page of SQLite reads (its header at offset `at`): a kind it knows and
// counts and offsets that fit in the page. Random bytes almost never pass.
bool btreePage(const QByteArray &page, int at)
{
    const auto byte = [&](int i) { return int(uchar(page.at(at + i))); };
    const auto word = [&](int i) { return byte(i) << 8 | byte(i + 1); };
    const int size = int(page.size());
    const int kind = byte(0);
    if (kind != 0x02 && kind != 0x05 && kind != 0x0A && kind != 0x0D)
        return false;
    const int header = at + (kind == 0x02 || kind == 0x05 ? 12 : 8);
    const int freeblock = word(1), cells = word(3), content = word(5) == 0 ? 65536 : word(5);
    if (byte(7) > 60 || header + 2 * cells > size)
        return false;
    if (freeblock != 0 && (freeblock < header || freeblock > size - 4))
        return false;
    return cells == 0 || (content >= header + 2 * cells && content <= size);
}

// A file SQLite does not take for a database that still shows it was one: its header, the first
// page's b-tree below a header that has been overwritten, or, the first page lost whole, later
// pages that are b-tree pages at one page size.
bool wasDatabase(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(101);
    if (head.startsWith(QByteArrayView("SQLite format 3\0", 16)))
        return true;
    if (head.size() < 101 || f.size() < 512)
        return false;
    const char pageType = head.at(100);
    if (pageType == 0x02 || pageType == 0x05 || pageType == 0x0A || pageType == 0x0D)
        return true;
    for (qint64 size = 65536; size >= 512; size /= 2) {
        const qint64 pages = f.size() / size;
        if (f.size() % size != 0 || pages < 2)
            continue;
        // Overflow and free pages are no b-tree pages: a quarter of the pages read is enough.
        const qint64 read = std::min<qint64>(pages - 1, 32);
        int btree = 0;
        for (qint64 i = 1; i <= read; ++i) {
            if (!f.seek(i * size))
                return false;
            btree += btreePage(f.read(size), 0) ? 1 : 0;
        }
        if (btree > 0 && btree * 4 >= read)
            return true;
    }
    return false;
}

// Files SQLite would apply to the database at its first read: a journal with a live header
// (a zeroed one is a finished transaction's) and a write-ahead log.
QStringList leftoversBeside(const QString &path)
{
    QStringList found;
    const QString journal = path + QStringLiteral("-journal");
    QFile j(journal);
    char first = 0;
    // One that cannot be read is counted: SQLite could not tell whether it is live either.
    if (QFileInfo(journal).isFile()
        && (j.open(QIODevice::ReadOnly) ? j.getChar(&first) && first != 0 : QFileInfo(journal).size() > 0))
        found << journal;
    if (QFileInfo(path + QStringLiteral("-wal")).isFile())
        found << path + QStringLiteral("-wal");
    return found;
}

// Another process holds a lock on the file: its journal is that process's live one. (Only
// asked when a leftover lies beside, so no lock of this process is lost by the closing.)
bool lockedByAnother(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const bool held = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return held;
}

QString verdictReason(const DbVerdict &v)
{
    switch (v.kind) {
    case DbVerdict::Sound: return {};
    case DbVerdict::Missing: return QStringLiteral("файла нет");
    case DbVerdict::Empty: return QStringLiteral("файл пуст");
    case DbVerdict::NotDatabase: return QStringLiteral("файл не читается как база данных");
    case DbVerdict::Damaged: return QStringLiteral("страницы файла не прошли проверку");
    case DbVerdict::NotOurs:
    case DbVerdict::Unreadable: return v.reason;
    }
    return {};
}

QString quotedNames(const QStringList &paths)
{
    QStringList quoted;
    for (const QString &p : paths)
        quoted << QStringLiteral("«%1»").arg(QDir::toNativeSeparators(p));
    return quoted.join(QStringLiteral(" и "));
}

// The file change counter of a page-1 image (SQLite's header, offset 24).
quint32 changeCounter(const QByteArray &page1)
{
    if (page1.size() < 28)
        return 0;
    const auto byte = [&](int i) { return quint32(uchar(page1.at(i))); };
    return byte(24) << 24 | byte(25) << 16 | byte(26) << 8 | byte(27);
}

// The page-1 image a rollback journal holds; nullopt when it holds none or is no journal
// SQLite would apply.
std::optional<QByteArray> journalPage1(const QString &journal)
{
    QFile j(journal);
    if (!j.open(QIODevice::ReadOnly))
        return std::nullopt;
    static const QByteArray magic = QByteArray::fromHex("d9d505f920a163d7");
    const auto word = [](const QByteArray &b, int i) {
        return quint32(uchar(b.at(i))) << 24 | quint32(uchar(b.at(i + 1))) << 16 | quint32(uchar(b.at(i + 2))) << 8
               | quint32(uchar(b.at(i + 3)));
    };
    // A journal written in parts (a cache that spilled) has a header before each part.
    qint64 header = 0;
    qint64 sector = 0, record = 0;
    for (;;) {
        if (!j.seek(header))
            return std::nullopt;
        const QByteArray head = j.read(28);
        if (head.size() < 28 || !head.startsWith(magic))
            return std::nullopt;
        if (header == 0) {
            sector = word(head, 20);
            const qint64 pageSize = word(head, 24);
            if (sector < 512 || sector > 65536 || pageSize < 512 || pageSize > 65536)
                return std::nullopt;
            record = 4 + pageSize + 4;
        }
        qint64 records = word(head, 8);
        const bool toTheEnd = records == 0 || records == 0xFFFFFFFF;
        if (toTheEnd)
            records = (j.size() - header - sector) / record;
        for (qint64 r = 0; r < records; ++r) {
            if (!j.seek(header + sector + r * record))
                return std::nullopt;
            const QByteArray pgno = j.read(4);
            if (pgno.size() < 4)
                return std::nullopt;
            if (word(pgno, 0) == 1)
                return j.read(record - 8);
        }
        if (toTheEnd)
            return std::nullopt;
        const qint64 end = header + sector + records * record;
        header = (end + sector - 1) / sector * sector;
    }
}

// How a rollback journal stands to the file. By its image of page 1: the file's last unfinished
// write moves the counter one step at most; the working connection moves it at every open as
// well as at its first save, so saves made since a journal was left put the file two steps
// or more ahead: the journal is then of another state of the file, and cannot be its last write.
// A journal without that image left page 1 as it was: it is the file's last write only while
// the file's header is exactly the one the journal was stamped with when it was begun. One
// with neither cannot be shown to be this file's (Unknown) and is never applied.
enum class JournalFit { Fits, AnotherState, Unknown };
JournalFit journalFit(const QString &path, const QString &journal)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return JournalFit::Unknown;
    const QByteArray head = f.read(100);
    const bool whole = head.size() == 100 && head.startsWith(QByteArrayView("SQLite format 3\0", 16));
    if (const std::optional<QByteArray> page1 = journalPage1(journal)) {
        if (!whole)
            return JournalFit::Fits; // a header the write had not finished: the trial tells
        const quint32 before = changeCounter(*page1), now = changeCounter(head);
        return now == before || now == before + 1 ? JournalFit::Fits : JournalFit::AnotherState;
    }
    if (const std::optional<QByteArray> stamped = JournalStampedHeader(journal))
        return whole && head == *stamped ? JournalFit::Fits : JournalFit::AnotherState;
    return JournalFit::Unknown;
}

// Why a journal that is not shown to be the file's last write is not applied, as far as it
// can be told: a page 1 of another database (another page size or another schema page) is
// another file's; one begun under another header may be of an earlier state of the file, of a
// copy of it or of another file, which a header alone does not tell; one that shows neither
// cannot be tied to the file at all.
QString journalMismatch(const QString &path, const QString &journal, JournalFit fit)
{
    if (fit == JournalFit::Unknown)
        return QStringLiteral("по нему нельзя установить, что он остался от последней записи в этот файл, а журнал, "
                              "применённый не к своему файлу, испортил бы сохранённые в нём данные");
    QFile f(path);
    const std::optional<QByteArray> page1 = journalPage1(journal);
    if (page1 && f.open(QIODevice::ReadOnly)) {
        const QByteArray own = f.read(page1->size());
        const bool sameSize = own.size() >= 100 && own.mid(16, 2) == page1->mid(16, 2);
        if (!sameSize || own.mid(100) != page1->mid(100))
            return QStringLiteral("он оставлен записью в другой файл базы данных, и с ним файл оказался бы повреждён");
    }
    return QStringLiteral("он начат не при нынешнем состоянии этого файла (а при более раннем, при состоянии его копии или "
                          "в другом файле), и с ним пропали бы или оказались бы испорчены сохранённые в файле данные");
}

// Holds off other starts of the program while this one settles what lies beside the file:
// exactly one looks, keeps aside and opens; another that comes meanwhile is told at once that
// the file is taken, never left waiting unseen. (flock: it leaves SQLite's own locks on the
// file alone and takes a file that can only be read.)
class SettleLock
{
public:
    explicit SettleLock(const QString &path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        if (m_fd < 0)
            return;
        int rc;
        while ((rc = ::flock(m_fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
        m_heldByAnother = rc != 0 && errno == EWOULDBLOCK;
    }
    ~SettleLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SettleLock(const SettleLock &) = delete;
    SettleLock &operator=(const SettleLock &) = delete;
    bool heldByAnother() const { return m_heldByAnother; }

private:
    int m_fd;
    bool m_heldByAnother = false;
};

bool refuseForRights(const QString &path, const QString &refusal)
{
    MsgWarning(QStringLiteral("Базу данных ") + path + QStringLiteral(" не удалось открыть: ") + refusal + QStringLiteral("."));
    return false;
}

// SQLite opens a journal it applies for writing, and takes one it may only read for a file
// another program holds: what the rights keep from it is said instead.
QString leftoverWriteRefusal(const QStringList &found)
{
    for (const QString &f : found) {
        const QByteArray name = QFile::encodeName(f);
        // In a folder open to all with the sticky bit (a shared /tmp-like folder) only the
        // journal's owner may remove it: SQLite would write into it, fail to remove it and leave
        // it live. Named with its owner, it stays as it is.
        const QString folder = QFileInfo(f).absolutePath();
        struct stat journalStat, folderStat;
        if (::geteuid() != 0 && ::stat(name.constData(), &journalStat) == 0
            && ::stat(QFile::encodeName(folder).constData(), &folderStat) == 0 && (folderStat.st_mode & S_ISVTX)
            && journalStat.st_uid != ::geteuid() && folderStat.st_uid != ::geteuid()) {
            const passwd *owner = ::getpwuid(journalStat.st_uid);
            const QString whose = owner ? QString::fromLocal8Bit(owner->pw_name) : QString::number(journalStat.st_uid);
            return QStringLiteral("журнал «%1» оставлен другой учётной записью («%2»), а удалять чужие файлы из папки «%3» "
                                  "нельзя; попросите владельца журнала или администратора убрать его")
                .arg(QDir::toNativeSeparators(f), whose, QDir::toNativeSeparators(folder));
        }
        if (::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) == 0)
            continue;
        struct stat st;
        const bool ours = ::stat(name.constData(), &st) == 0 && st.st_uid == ::geteuid();
        return ours ? QStringLiteral("журнал «%1» доступен только для чтения").arg(QDir::toNativeSeparators(f))
                    : QStringLiteral("нет прав на запись в журнал «%1»").arg(QDir::toNativeSeparators(f));
    }
    return {};
}

// A journal a finished write left (its header zeroed, as a run killed in its exclusive mode
// leaves it, or empty): SQLite applies nothing from it, but writes its next journal into it and
// removes it, and fails at that with a bare input-output error where the rights forbid it. What
// the rights keep from it is said as for a live journal. False: the file must not be opened now.
bool finishedJournalMayBeWritten(const QString &path)
{
    const QString journal = path + QStringLiteral("-journal");
    if (!QFileInfo(journal).isFile() || lockedByAnother(path))
        return true;
    const QString journalRefusal = leftoverWriteRefusal({journal});
    if (journalRefusal.isEmpty())
        return true;
    const QString refusal = DbAccessRefusal(path);
    return refuseForRights(path, refusal.isEmpty() ? journalRefusal : refusal);
}

// The file and what lies beside it copied for the trial of a journal, and removed again.
class TrialCopy
{
public:
    TrialCopy(const QString &path, const QStringList &found)
        : m_path(path)
        , m_found(found)
    {
        m_bytes = QFileInfo(path).size() + (1 << 20);
        for (const QString &f : found)
            m_bytes += QFileInfo(f).size();
    }
    ~TrialCopy() { dropBeside(); }
    TrialCopy(const TrialCopy &) = delete;
    TrialCopy &operator=(const TrialCopy &) = delete;

    // In the temporary folder, so that nothing is written beside the file.
    bool inTemporaryFolder()
    {
        if (!hasRoom(QDir::tempPath()))
            return false;
        m_aside.emplace(AsideFolderTemplate());
        return m_aside->isValid() && copyTo(m_aside->filePath(QStringLiteral("check.db")));
    }
    // Beside the file, under a name the clean-up of a later start knows as a killed run's.
    bool besideTheFile()
    {
        if (!hasRoom(QFileInfo(m_path).absolutePath()))
            return false;
        m_beside = HalfMadeName(m_path, QStringLiteral("part"));
        if (copyTo(m_beside))
            return true;
        dropBeside();
        return false;
    }
    QString copy() const { return m_copy; }
    qint64 bytes() const { return m_bytes; }

private:
    bool hasRoom(const QString &folder) const
    {
        const QStorageInfo where(folder);
        return !where.isValid() || where.bytesAvailable() < 0 || where.bytesAvailable() > m_bytes;
    }
    bool copyTo(const QString &copy)
    {
        bool copied = QFile::copy(m_path, copy);
        for (const QString &f : m_found)
            copied = copied && QFile::copy(f, copy + f.mid(m_path.size()));
        if (!copied)
            return false;
        // The copy is written by the trial whatever the file's own mode.
        for (const QString &f : QStringList{QString()} + m_found)
            QFile::setPermissions(copy + f.mid(m_path.size()), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        m_copy = copy;
        return true;
    }
    void dropBeside()
    {
        if (m_beside.isEmpty())
            return;
        for (const QString &ext : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(m_beside + ext);
        m_beside.clear();
    }

    QString m_path;
    QStringList m_found;
    qint64 m_bytes = 0;
    std::optional<QTemporaryDir> m_aside;
    QString m_beside;
    QString m_copy;
};

// A journal or log left beside the file is applied by SQLite at the first read, whoever left
// it: it is first applied to a copy aside, and only a result that passes the check may reach
// the file. Otherwise it is kept under a dated name and the file stays as it is. False: the
// file must not be opened now (the clerk has been told).
bool settleLeftovers(const QString &path, DbOpening when)
{
    const QStringList found = leftoversBeside(path);
    if (found.isEmpty())
        return finishedJournalMayBeWritten(path);
    if (lockedByAnother(path) || lockedByAnother(path + QStringLiteral("-shm")))
        return true;
    const bool one = found.size() == 1;
    const QString what = (one ? QStringLiteral("Рядом с файлом базы данных «%1» найден журнал незавершённой записи %2")
                              : QStringLiteral("Рядом с файлом базы данных «%1» найдены журналы незавершённой записи %2"))
                             .arg(QDir::toNativeSeparators(path), quotedNames(found));
    // What stands in the way is said before anything is tried: a journal of another account
    // cannot be read, and the file's own needs the file and its folder written to be applied.
    for (const QString &f : found)
        if (::access(QFile::encodeName(f).constData(), R_OK) != 0)
            return refuseForRights(path, QStringLiteral("нет прав на чтение журнала «%1»").arg(QDir::toNativeSeparators(f)));
    if (const QString refusal = DbAccessRefusal(path); !refusal.isEmpty())
        return refuseForRights(path, refusal);

    const QString journal = path + QStringLiteral("-journal");
    // A log (no journal) holds writes that were committed: it is tried, as the file's own.
    const bool hasJournal = found.contains(journal);
    const JournalFit fit = hasJournal ? journalFit(path, journal) : JournalFit::Unknown;
    const bool ownJournal = fit == JournalFit::Fits && one;
    DbVerdict verdict;
    if (!hasJournal || fit == JournalFit::Fits) {
        // A journal whose counter fits the file is most likely its own last write (a compaction
        // of a large campaign leaves one as large as the file): tried beside the file when the
        // temporary folder has no room for the copy, never applied untried, since a journal of
        // another file can show the same counter.
        std::optional<WorkProgress> trying(std::in_place, FinishingText);
        const DbStatementsTellProgress told;
        // A trial of a start killed meanwhile would take the room: no run holds the file now.
        RemoveDbLeftovers(path, QString());
        TrialCopy trial(path, found);
        if (!trial.inTemporaryFolder() && !(ownJournal && trial.besideTheFile())) {
            trying.reset();
            const QStorageInfo temp(QDir::tempPath());
            const bool room = !temp.isValid() || temp.bytesAvailable() < 0 || temp.bytesAvailable() > trial.bytes();
            const QString folder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
            const QString tempFolder = QDir::toNativeSeparators(QDir::tempPath());
            const QString cause =
                room ? QStringLiteral("не удалось скопировать его во временную папку «%1»").arg(tempFolder)
                : ownJournal
                    ? QStringLiteral("для копии нужно около %1 МБ, а столько места нет ни во временной папке «%2», ни в "
                                     "папке файла «%3»")
                          .arg(QString::number((trial.bytes() + (1 << 20) - 1) >> 20), tempFolder, folder)
                    : QStringLiteral("нет места для копии во временной папке «%1»").arg(tempFolder);
            MsgWarning(what + QStringLiteral(", но проверить, подходит ли он к этому файлу, не удалось: %1. Файл не открыт и "
                                             "оставлен без изменений; %2, когда причина будет устранена.")
                                  .arg(cause, openAgain(when, QStringLiteral("его"))));
            return false;
        }
        verdict = DbInspect(trial.copy(), true);
        trying.reset();
        if (verdict.sound()) {
            // The file's own: SQLite applies it at the open that follows, if it may write it.
            if (const QString refusal = leftoverWriteRefusal(found); !refusal.isEmpty())
                return refuseForRights(path, refusal);
            return true;
        }
        // A trial that could not run says nothing of the journal.
        if (verdict.kind == DbVerdict::Unreadable)
            return refuseForRights(path, verdict.reason);
    }

    // Said from the journal as it lies, before it is moved aside.
    const QString why = !hasJournal || fit == JournalFit::Fits
                            ? QStringLiteral("с ним файл оказался бы повреждён (%1)").arg(verdictReason(verdict))
                            : journalMismatch(path, journal, fit);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    QStringList kept;
    for (const QString &f : found) {
        QString to = f + QLatin1Char('.') + stamp;
        for (int n = 2; QFileInfo::exists(to); ++n)
            to = f + QLatin1Char('.') + stamp + QLatin1Char('-') + QString::number(n);
        if (!QFile::rename(f, to)) {
            const QString folder = QFileInfo(path).absolutePath();
            const QString cause = ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0
                                      ? QStringLiteral("нет прав на запись в папку «%1»").arg(QDir::toNativeSeparators(folder))
                                      : QStringLiteral("переименовать его не удалось");
            MsgWarning(what + QStringLiteral(", который не подходит к этому файлу, а отложить его не удалось: %1. Файл не "
                                             "открыт и оставлен без изменений.")
                                  .arg(cause));
            return false;
        }
        // Kept aside, it holds the file's data as the file does: others lose their bits.
        DbTakeOthersBits(to);
        kept << to;
    }
    MsgWarning(what + (one ? QStringLiteral(", который не подходит к этому файлу: %1. "
                                            "Файл базы данных оставлен без изменений, а журнал сохранён под именем %2.")
                           : QStringLiteral(", которые не подходят к этому файлу: %1. "
                                            "Файл базы данных оставлен без изменений, а журналы сохранены под именами %2."))
                          .arg(why, quotedNames(kept)));
    return true;
}

// Every index compared with its table; one at odds with rows the page check found sound is an
// index damaged, not data: it is built anew from the rows, with a word, and the file opens
// with nothing lost. False: the file must not be opened (the clerk has been told).
bool mendIndexes(QSqlDatabase db, const QString &path, const QString &archiveDir, DbOpening when)
{
    DbError err;
    std::optional<QStringList> damaged = DamagedIndexes(db, &err);
    if (damaged && !damaged->isEmpty()) {
        const QStringList mended = *damaged;
        if (!RebuildIndexes(db, mended, &err)) {
            if (DbFailureIsDamage(err)) {
                damagedFile(path, archiveDir, when);
            } else {
                MsgWarning(QStringLiteral("В файле базы данных %1 повреждены служебные указатели (индексы) %2, а построить их "
                                          "заново не удалось: %3. Файл не открыт; %4, когда причина будет устранена.")
                               .arg(DbShownPath(path), mended.join(QStringLiteral(", ")), DbReason(err, path),
                                    openAgain(when, QStringLiteral("его"))));
            }
            return false;
        }
        damaged = DamagedIndexes(db, &err);
        if (damaged && damaged->isEmpty()) {
            MsgInfo(mended.size() == 1
                        ? QStringLiteral("В файле базы данных %1 был повреждён служебный указатель (индекс %2), по которому "
                                         "программа находит строки таблицы; сами строки целы. Указатель построен заново по "
                                         "строкам таблицы, данные не потеряны.")
                              .arg(DbShownPath(path), mended.constFirst())
                        : QStringLiteral("В файле базы данных %1 были повреждены служебные указатели (индексы %2), по "
                                         "которым программа находит строки таблиц; сами строки целы. Указатели построены "
                                         "заново по строкам таблиц, данные не потеряны.")
                              .arg(DbShownPath(path), mended.join(QStringLiteral(", "))));
            return true;
        }
    }
    if (!damaged) {
        if (DbFailureIsDamage(err))
            damagedFile(path, archiveDir, when);
        else
            MsgWarning(QStringLiteral("Базу данных ") + path + QStringLiteral(" не удалось открыть: ") + DbReason(err)
                       + QStringLiteral("."));
        return false;
    }
    // Built anew from the rows and still at odds with them: the rows themselves are damaged.
    if (!damaged->isEmpty()) {
        damagedFile(path, archiveDir, when);
        return false;
    }
    return true;
}

bool runOpen(const QString &path, const QString &archiveDir, DbOpening when)
{
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists() || !fi.isFile()) {
        MsgWarning(QStringLiteral("Файл базы данных ") + path + QStringLiteral(" не найден!"));
        return false;
    }
    // SQLite reads an empty file as an empty database; a working file never is one.
    if (fi.size() == 0) {
        damagedFile(path, archiveDir, when);
        return false;
    }
    // Held until the file is ours or refused, and never while a box waits for the clerk: what
    // the settling says is shown once the lock is let go. Another start that finds the same
    // leftovers meanwhile is told at once that the file is taken.
    std::optional<SettleLock> settling;
    std::optional<HeldMessages> said;
    if (!leftoversBeside(path).isEmpty()) {
        settling.emplace(path);
        if (settling->heldByAnother()) {
            MsgWarning(DbExclusiveAccessText(path, when));
            return false;
        }
        said.emplace();
    }
    const auto letGo = [&] {
        settling.reset();
        if (said) {
            said->replay();
            said.reset();
        }
    };
    if (!settleLeftovers(path, when)) {
        letGo();
        return false;
    }

    CheckConnection conn;
    DbError err;
    std::optional<QSqlDatabase> db;
    bool taken = false;
    {
        // The file's own unfinished write, found fit, is undone here by SQLite.
        std::optional<WorkProgress> undoing;
        if (!leftoversBeside(path).isEmpty() && !lockedByAnother(path))
            undoing.emplace(FinishingText);
        db = conn.open(path, false, &err);
        // A log that was the file's own is written into it and goes, as the program keeps none.
        if (db && QFileInfo(path + QStringLiteral("-wal")).isFile())
            Exec(*db, QStringLiteral("PRAGMA journal_mode=DELETE"));
        taken = db && TakeExclusive(*db, &err);
    }
    letGo();
    if (!taken) {
        // A file that is no database at all is not a matter of exclusive access.
        if (err.number == SQLITE_NOTADB && !wasDatabase(path)) {
            damagedFile(path, archiveDir, when, true);
            return false;
        }
        if (DbFailureIsDamage(err)) {
            damagedFile(path, archiveDir, when);
            return false;
        }
        // Only a file held by another program or closed to our writing is a matter of
        // access; anything else (a full or failing disk) is said as it is.
        switch (err.number & 0xFF) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            break;
        default:
            MsgWarning(QStringLiteral("Базу данных ") + path + QStringLiteral(" не удалось открыть: ")
                       + DbReason(err) + QStringLiteral("."));
            return false;
        }
        const QString refusal = DbAccessRefusal(path);
        if (!refusal.isEmpty()) {
            MsgWarning(QStringLiteral("Базу данных ") + path + QStringLiteral(" не удалось открыть: ") + refusal
                       + QStringLiteral("."));
            return false;
        }
        MsgWarning(DbExclusiveAccessText(path, when));
        return false;
    }

    // The page check reads every page once: held, the index check reads the tables from memory.
    Exec(*db, QStringLiteral("PRAGMA cache_size=-%1").arg(WorkingCacheKiB(QFileInfo(path).size())));
    switch (checkPages(*db, &err)) {
    case Pages::Sound:
        if (!mendIndexes(*db, path, archiveDir, when))
            return false;
        break;
    case Pages::Damaged:
        damagedFile(path, archiveDir, when);
        return false;
    case Pages::Unreadable:
        MsgWarning(QStringLiteral("Базу данных ") + path + QStringLiteral(" не удалось открыть: ") + DbReason(err)
                   + QStringLiteral("."));
        return false;
    }

    const Version v = readFileVersion(*db);
    const bool fileNewer = v.read && v.number > ProgramVersion.number();
    if (fileNewer)
        MsgInfo(QStringLiteral("Версия базы данных новее, чем версия программы. Для работы с этой базой "
                               "рекомендуется обновить программу."));

    if (const StructureFault fault = structureFault(*db, true); fault.isSet()) {
        MsgWarning(fault.message);
        return false;
    }

    switch (UpgradeStructure(*db)) {
    case UpgradeResult::Failed: return false;
    case UpgradeResult::StopHere: return true;
    case UpgradeResult::Done: break;
    }
    if (!fileNewer)
        WriteVersionStamp(*db);
    return true;
}

} // namespace

QString DbExclusiveAccessText(const QString &path, DbOpening when)
{
    return QStringLiteral("Для открытия базы данных: ") + path
           + QStringLiteral(" требуется монопольный доступ. Закройте все программы, использующие эту "
                            "базу данных, после чего ")
           + openAgain(when) + QLatin1Char('.');
}

QString DbAccessRefusal(const QString &path)
{
    const QByteArray file = QFile::encodeName(path);
    const QString folderPath = QFileInfo(path).absolutePath();
    const QByteArray folder = QFile::encodeName(folderPath);
    // The account that runs the program is the one asked about, as SQLite is.
    auto may = [](const QByteArray &p, int mode) { return ::faccessat(AT_FDCWD, p.constData(), mode, AT_EACCESS) == 0; };
    struct stat st;
    const bool ours = ::stat(file.constData(), &st) == 0 && st.st_uid == ::geteuid();
    if (!may(file, R_OK))
        return QStringLiteral("нет прав на доступ к файлу «%1»").arg(DbShownPath(path));
    if (!may(file, W_OK))
        return ours ? QStringLiteral("файл «%1» доступен только для чтения").arg(DbShownPath(path))
                    : QStringLiteral("нет прав на запись в файл «%1»").arg(DbShownPath(path));
    // SQLite keeps its journal beside the file.
    if (!may(folder, W_OK | X_OK))
        return QStringLiteral("нет прав на запись в папку «%1»").arg(QDir::toNativeSeparators(folderPath));
    return {};
}

bool DbCheck(const QString &path, bool create, const QString &archiveDir, DbOpening when)
{
    DbKeepTemporaryFilesBeside(path);
    return create ? runCreate(path) : runOpen(path, archiveDir, when);
}

DbVerdict DbInspect(const QString &path, bool recover)
{
    const QFileInfo fi(path);
    if (!fi.isFile())
        return {DbVerdict::Missing, {}};
    // SQLite reads an empty file as an empty database.
    if (fi.size() == 0)
        return {DbVerdict::Empty, {}};
    const QString name = QStringLiteral("abitorium.inspect.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    DbVerdict verdict;
    {
        DbStampJournals();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(recover ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=0")
                                     : QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
        DbError err;
        Pages pages = Pages::Unreadable;
        if (!db.open()) {
            err = ErrorOf(db);
        } else {
            RegisterSqlFunctions(SqliteHandle(db));
            DbTellProgress(SqliteHandle(db));
            pages = checkPages(db, &err);
            // A journal tried on a copy that leaves an index at odds with its rows does not fit
            // the file; a copy looked at only has its indexes built anew when it is opened.
            if (pages == Pages::Sound && recover) {
                const std::optional<QStringList> damaged = DamagedIndexes(db, &err);
                if (!damaged)
                    pages = DbFailureIsDamage(err) ? Pages::Damaged : Pages::Unreadable;
                else if (!damaged->isEmpty())
                    pages = Pages::Damaged;
            }
        }
        if (pages == Pages::Damaged || DbFailureIsDamage(err)) {
            verdict = {wasDatabase(path) ? DbVerdict::Damaged : DbVerdict::NotDatabase, {}};
        } else if (pages == Pages::Unreadable) {
            verdict = {DbVerdict::Unreadable, DbReason(err, path)};
        } else if (const StructureFault fault = structureFault(db, false); fault.isSet()) {
            verdict = {DbVerdict::NotOurs, fault.reason};
        }
    }
    CloseConnection(name);
    return verdict;
}

QString DbVerdictText(const DbVerdict &verdict, const QString &shown)
{
    const QString file = QDir::toNativeSeparators(shown);
    switch (verdict.kind) {
    case DbVerdict::Sound: return {};
    case DbVerdict::Missing: return QStringLiteral("Файл «%1» не найден.").arg(file);
    case DbVerdict::Empty: return QStringLiteral("Файл «%1» пуст: он не является базой данных.").arg(file);
    case DbVerdict::NotDatabase: return QStringLiteral("Файл «%1» не является базой данных.").arg(file);
    case DbVerdict::Damaged: return QStringLiteral("Файл «%1» повреждён.").arg(file);
    case DbVerdict::NotOurs:
        return QStringLiteral("Файл «%1» не является базой данных программы \"%2\": %3.").arg(file, MainCaption(), verdict.reason);
    case DbVerdict::Unreadable: return QStringLiteral("Файл «%1» не удалось прочитать: %2.").arg(file, verdict.reason);
    }
    return {};
}
