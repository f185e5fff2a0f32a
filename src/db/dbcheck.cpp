#include "db/dbcheck.h"

#include "db/database.h"
#include "db/dbcreate.h"
#include "db/dbupgrade.h"
#include "db/sqltypes.h"
#include "db/tabledefs.h"
#include "platform/messages.h"
#include "base/appinfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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

enum class CheckResult { Ok, Failed };

CheckResult checkBaseTables(QSqlDatabase db)
{
    DbError err;
    // A file that cannot be read for its disk is said to be so after the message.
    auto unreadable = [&] {
        MsgWarning(FormatError
                   + (DbFailureIsFileFault(err) ? QLatin1Char(' ') + DbReasonSentence(err, db.databaseName()) : QString()));
        return CheckResult::Failed;
    };
    auto tables = TableNames(db, &err);
    if (!tables)
        return unreadable();
    for (const auto &t : BaseTables()) {
        if (t.name == QLatin1String("Svid") && !WidenSvidPoint(db)) {
            MsgWarning(FormatError);
            return CheckResult::Failed;
        }
        if (!tables->contains(t.name)) { // the one exact, case-sensitive name check
            MsgWarning(QStringLiteral("Обнаружены ошибки в структуре файла базы данных! Отсутствует таблица: ")
                       + t.name + QStringLiteral(". Продолжение работы с этим файлом невозможно."));
            return CheckResult::Failed;
        }
        auto cols = TableColumns(db, t.name, &err);
        if (!cols)
            return unreadable();
        for (const auto &f : t.fields) {
            const ColumnInfo *c = FindColumn(*cols, f.name);
            if (!c) {
                MsgWarning(QStringLiteral("Обнаружены ошибки в структуре файла базы данных! В таблице: ") + t.name
                           + QStringLiteral(" отсутствует поле: ") + f.name
                           + QStringLiteral(". Продолжение работы с этим файлом невозможно."));
                return CheckResult::Failed;
            }
            const FieldProps p = FieldPropsFromDeclared(c->declaredType, c->autoIncrementKey);
            if (p.type != f.type) {
                MsgWarning(QStringLiteral("Тип данных поля ") + f.name + QStringLiteral(" таблицы ") + t.name
                           + QStringLiteral(" не соответствует формату. Продолжение работы невозможно."));
                return CheckResult::Failed;
            }
            if (p.size != f.size) {
                MsgWarning(QStringLiteral("Размер поля ") + f.name + QStringLiteral(" таблицы ") + t.name
                           + QStringLiteral(" не соответствует формату. Продолжение работы невозможно."));
                return CheckResult::Failed;
            }
            if (p.attributes != f.attributes) {
                MsgWarning(QStringLiteral("Параметры поля ") + f.name + QStringLiteral(" таблицы ") + t.name
                           + QStringLiteral(" не соответствуют формату. Продолжение работы невозможно."));
                return CheckResult::Failed;
            }
        }
    }
    return CheckResult::Ok;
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

void damagedFile(const QString &path, const QString &archiveDir)
{
    QString text = QStringLiteral("Файл базы данных ") + DbShownPath(path)
                   + QStringLiteral(" повреждён! Продолжение работы с этим файлом невозможно.");
    if (!archiveDir.isEmpty()) {
        const QString copy = NewestArchiveCopy(path, archiveDir);
        if (copy.isEmpty())
            text += QStringLiteral(" В папке «%1» нет архивных копий этой базы данных.").arg(QDir::toNativeSeparators(archiveDir));
        else
            text += QStringLiteral(" Последняя архивная копия базы данных: «%1». Замените поврежденный файл этой "
                                   "копией и запустите программу \"%2\" заново.")
                        .arg(QDir::toNativeSeparators(copy), MainCaption());
    }
    MsgWarning(text);
}

// A file SQLite does not take for a database that still shows it was one: its header, or the
// first page's b-tree below a header that has been overwritten.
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
    return pageType == 0x02 || pageType == 0x05 || pageType == 0x0A || pageType == 0x0D;
}

bool runOpen(const QString &path, const QString &archiveDir)
{
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.exists() || !fi.isFile()) {
        MsgWarning(QStringLiteral("Файл базы данных ") + path + QStringLiteral(" не найден!"));
        return false;
    }
    // SQLite reads an empty file as an empty database; a working file never is one.
    if (fi.size() == 0) {
        damagedFile(path, archiveDir);
        return false;
    }

    CheckConnection conn;
    DbError err;
    auto db = conn.open(path, false, &err);
    if (!db || !TakeExclusive(*db, &err)) {
        // A file that is no database at all is not a matter of exclusive access.
        if (err.number == SQLITE_NOTADB && !wasDatabase(path)) {
            MsgWarning(FormatError);
            return false;
        }
        if (DbFailureIsDamage(err)) {
            damagedFile(path, archiveDir);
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
        MsgWarning(QStringLiteral("Для открытия базы данных: ") + path
                   + QStringLiteral(" требуется монопольный доступ. Закройте все программы, использующие эту "
                                    "базу данных, после чего запустите программу \"")
                   + MainCaption() + QStringLiteral("\" заново."));
        return false;
    }

    switch (checkPages(*db, &err)) {
    case Pages::Sound: break;
    case Pages::Damaged:
        damagedFile(path, archiveDir);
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

    if (checkBaseTables(*db) != CheckResult::Ok)
        return false;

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

bool DbCheck(const QString &path, bool create, const QString &archiveDir)
{
    return create ? runCreate(path) : runOpen(path, archiveDir);
}
