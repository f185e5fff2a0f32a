#include "shell/dbfilecommands.h"

#include "db/database.h"
#include "db/dbcheck.h"
#include "db/dbcreate.h"
#include "shell/appfolders.h"
#include "shell/settings.h"
#include "platform/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSqlQuery>
#include <QStorageInfo>
#include <QScopeGuard>


#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

bool samePath(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.exists() ? fa.canonicalFilePath() : fa.absoluteFilePath();
    const QString cb = fb.exists() ? fb.canonicalFilePath() : fb.absoluteFilePath();
    return ca == cb;
}

QString partName(const QString &path) { return HalfMadeName(path, QStringLiteral("part")); }

// Moves from over to, replacing to in one step; what replaces a file takes its mode.
bool replaceFile(const QString &from, const QString &to, QString *error)
{
    struct stat old;
    if (::stat(QFile::encodeName(to).constData(), &old) == 0)
        ::chmod(QFile::encodeName(from).constData(), old.st_mode & 07777);
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).constData()),
                            std::filesystem::path(QFile::encodeName(to).constData()), ec);
    if (ec) {
        setError(error, QStringLiteral("Не удалось записать файл «%1».").arg(QDir::toNativeSeparators(to)));
        QFile::remove(from);
        return false;
    }
    return true;
}

bool copyWhole(const QString &from, const QString &to, QString *error)
{
    const QString part = partName(to);
    QFile source(from);
    if (!source.copy(part)) {
        setError(error, QStringLiteral("Не удалось скопировать файл «%1».").arg(QDir::toNativeSeparators(from)));
        QFile::remove(part);
        return false;
    }
    return replaceFile(part, to, error);
}

// Copies the database of a connection into a new file at `to` with VACUUM INTO, so what lands
// there is what a connection reads, not the bytes on disk, and in rollback-journal mode.
// A failure to read names shownSource: the file the clerk chose, not the copy read aside.
bool backupFile(QSqlDatabase source, const QString &to, QString *error, const QString &shownSource = QString())
{
    // The copy holds personal data: made readable by the owner only before anything is in it.
    const int fd = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
    DbError e;
    if (Exec(source, QStringLiteral("VACUUM INTO ?"), {to}, &e))
        return true;
    // A damaged file is the one read; anything else the disk of the copy.
    setError(error, DbReasonSentence(e, DbFailureIsDamage(e) ? (shownSource.isEmpty() ? source.databaseName() : shownSource) : to));
    QFile::remove(to);
    QFile::remove(to + QStringLiteral("-journal"));
    return false;
}


// The disk a folder lies on, or will lie on once made.
QStorageInfo diskOf(const QString &folder)
{
    QFileInfo at(folder);
    while (!at.exists() && !at.isRoot() && at.absolutePath() != at.absoluteFilePath())
        at = QFileInfo(at.absolutePath());
    return QStorageInfo(at.absoluteFilePath());
}

// The free room on the disk of folder; -1 when the disk does not say.
qint64 freeRoom(const QString &folder)
{
    const QStorageInfo disk = diskOf(folder);
    return disk.isValid() ? disk.bytesAvailable() : -1;
}

bool sameDisk(const QString &a, const QString &b)
{
    const QStorageInfo da = diskOf(a), db = diskOf(b);
    return da.isValid() && db.isValid() && da.rootPath() == db.rootPath() && da.device() == db.device();
}

// A disk short of room named by where it is mounted, with what the work needs and what is free:
// a clerk with more room than the file's size learns why it is not enough.
QString shortOfRoom(const QString &folder, const QString &forWhat, qint64 needed)
{
    const QStorageInfo disk = diskOf(folder);
    const QString root = QDir::toNativeSeparators(disk.isValid() ? disk.rootPath() : folder);
    return QStringLiteral("На диске «%1» не хватает места %2: нужно около %3 МБ, а свободно %4 МБ. Освободите место на "
                          "этом диске и повторите команду.")
        .arg(root, forWhat, MegabytesShown(needed, true), MegabytesShown(std::max<qint64>(0, freeRoom(folder)), false));
}

// A journal or log that SQLite would apply to the file at its first read.
bool hasLeftovers(const QString &path)
{
    QFile journal(path + QStringLiteral("-journal"));
    char first = 0;
    return (journal.open(QIODevice::ReadOnly) && journal.getChar(&first) && first != 0)
           || QFileInfo(path + QStringLiteral("-wal")).isFile();
}

const QStringList LeftoverExtensions{QStringLiteral("-journal"), QStringLiteral("-wal")};

void removeWithLeftovers(const QString &path)
{
    for (const QString &ext : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(path + ext);
}

// Copies the file and what lies beside it to `to` (a name the start's clean-up knows).
bool copyWithLeftovers(const QString &from, const QString &to, QString *error)
{
    for (const QString &ext : QStringList{QString()} + LeftoverExtensions) {
        if (!QFileInfo::exists(from + ext))
            continue;
        if (!QFile::copy(from + ext, to + ext)) {
            setError(error, QStringLiteral("Не удалось скопировать файл «%1».").arg(QDir::toNativeSeparators(from + ext)));
            removeWithLeftovers(to);
            return false;
        }
        QFile::setPermissions(to + ext, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    return true;
}

// Reads a database file that another program may have left mid-transaction into a new file at
// `to`. A file with nothing beside it is read where it lies, opened read-only; one with a journal
// or log is copied beside `to` first (the disk that takes the copy anyway, never the temporary
// folder), SQLite recovers the copy as it would the original. The chosen file is never changed.
bool readWholeDatabase(const QString &from, const QString &to, QString *error)
{
    const bool leftovers = hasLeftovers(from);
    QString read = from;
    const auto dropCopies = qScopeGuard([&] {
        if (read != from)
            removeWithLeftovers(read);
    });
    if (leftovers) {
        read = partName(to);
        if (!copyWithLeftovers(from, read, error))
            return false;
    }
    // The chosen file as SQLite reads it, its journal applied: said about that file, once.
    const DbVerdict verdict = DbInspect(read, leftovers);
    if (!verdict.sound()) {
        // A sound file that a journal beside it would spoil: the journal is what is named.
        QStringList beside;
        for (const QString &ext : LeftoverExtensions)
            if (QFileInfo::exists(from + ext))
                beside << QDir::toNativeSeparators(from + ext);
        const QString alone = partName(to);
        const bool aloneSound = leftovers && QFile::copy(from, alone) && DbInspect(alone, true).sound();
        removeWithLeftovers(alone);
        if (aloneSound) {
            setError(error, QStringLiteral("Рядом с файлом «%1» лежит журнал незавершённой записи «%2», который к нему не "
                                           "подходит: с ним файл оказался бы повреждён. Уберите журнал из папки копии или "
                                           "выберите другую копию.")
                                .arg(QDir::toNativeSeparators(from), beside.join(QStringLiteral("», «"))));
            return false;
        }
        setError(error, DbVerdictText(verdict, from));
        return false;
    }
    const QString name = QStringLiteral("abitorium-restore-%1").arg(quintptr(&read));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(read);
        if (!leftovers)
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=0"));
        DbError e;
        if (!db.open())
            e = ErrorOf(db);
        else
            ok = true;
        if (!ok)
            setError(error, QStringLiteral("Выбранный файл не удалось прочитать как базу данных (%1).")
                                .arg(DbReason(e, from)));
        else
            ok = backupFile(db, to, error, from);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

QString WorkingDbPath() { return DbIsOpen() ? Db().databaseName() : QString(); }

bool DbBackupTo(const QString &dest, QString *error)
{
    if (!DbIsOpen()) {
        setError(error, QStringLiteral("База данных не открыта."));
        return false;
    }
    if (samePath(dest, WorkingDbPath())) {
        setError(error, QStringLiteral("Копию нельзя записать поверх открытой базы данных."));
        return false;
    }
    const QString part = partName(dest);
    return backupFile(Db(), part, error) && replaceFile(part, dest, error);
}

bool DbCompact(QString *error)
{
    if (!DbIsOpen()) {
        setError(error, QStringLiteral("База данных не открыта."));
        return false;
    }
    // The engine compacts a file moved or deleted meanwhile as if it were in place, and the
    // rebuild lands in a file that is no longer at its path: said at once, as a save says it.
    const QString path = WorkingDbPath();
    // The engine builds the new file beside the old one and journals the old pages it
    // overwrites: about twice what the file holds.
    qint64 used = QFileInfo(path).size();
    if (QSqlQuery q(Db()); q.exec(QStringLiteral("SELECT (page_count - freelist_count) * page_size FROM "
                                                 "pragma_page_count, pragma_freelist_count, pragma_page_size"))
                           && q.next())
        used = q.value(0).toLongLong();
    const qint64 needed = 2 * used + (1 << 20);
    const QString folder = QFileInfo(path).absolutePath();
    const QString forWhat = QStringLiteral("для сжатия файла «%1» (рядом с ним строится его новая копия)")
                                .arg(QDir::toNativeSeparators(path));
    if (const qint64 free = freeRoom(folder); free >= 0 && free < needed && !DbFileMoved(Db())) {
        setError(error, shortOfRoom(folder, forWhat, needed));
        return false;
    }
    DbError e;
    // A file moved once the compaction had committed holds it at its new place (said then).
    if (DbFileMoved(Db()) || !Exec(Db(), QStringLiteral("VACUUM"), {}, &e) || DbCommitLostToAMove(Db(), &e)) {
        if (!e.isSet())
            e = {DbFileMovedError, path};
        setError(error, (e.number & 0xFF) == SQLITE_FULL && e.number > 0 ? shortOfRoom(folder, forWhat, needed)
                                                                         : DbReasonSentence(e, path));
        return false;
    }
    return true;
}

QString ArchiveCopyName(const QString &dbPath, const QDateTime &when)
{
    const QFileInfo info(dbPath);
    QString name = info.completeBaseName() + QLatin1Char(' ') + when.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    if (!info.suffix().isEmpty())
        name += QLatin1Char('.') + info.suffix();
    return name;
}

QString DbArchiveCopy(const QString &folder, QString *error)
{
    if (!DbIsOpen()) {
        setError(error, QStringLiteral("База данных не открыта."));
        return {};
    }
    const bool made = !QFileInfo::exists(folder);
    if (!QDir().mkpath(folder)) {
        setError(error, QStringLiteral("Не удалось создать папку «%1».").arg(QDir::toNativeSeparators(folder)));
        return {};
    }
    if (made)
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDateTime when = QDateTime::currentDateTime();
    QString path = QDir(folder).filePath(ArchiveCopyName(WorkingDbPath(), when));
    // Two copies within one second get names a second apart.
    while (QFileInfo::exists(path)) {
        when = when.addSecs(1);
        path = QDir(folder).filePath(ArchiveCopyName(WorkingDbPath(), when));
    }
    return DbBackupTo(path, error) ? path : QString();
}

bool DbSwitchTo(const QString &path)
{
    const QString previous = WorkingDbPath();
    if (!QFileInfo(path).isFile())
        return false;
    if (DbCreate(path, ArchiveDir(), DbOpening::ByCommand)) {
        SaveSetting(QStringLiteral("User"), QStringLiteral("dbRaspis"), QFileInfo(path).absoluteFilePath());
        return true;
    }
    if (!previous.isEmpty())
        DbCreate(previous, ArchiveDir(), DbOpening::ByCommand);
    return false;
}

bool DbRestoreFrom(const QString &source, const QString &archiveFolder, QString *error)
{
    const QString working = WorkingDbPath();
    if (working.isEmpty()) {
        setError(error, QStringLiteral("База данных не открыта."));
        return false;
    }
    if (!QFileInfo(source).isFile()) {
        setError(error, QStringLiteral("Файл «%1» не найден.").arg(QDir::toNativeSeparators(source)));
        return false;
    }
    if (samePath(source, working)) {
        setError(error, QStringLiteral("Выбран файл открытой базы данных."));
        return false;
    }
    // A working path that is a link keeps being one: the file it leads to takes the copy.
    const QString target = QFileInfo(working).canonicalFilePath();
    if (target.isEmpty()) {
        setError(error, QStringLiteral("Не удалось найти файл, на который указывает ссылка «%1».")
                            .arg(QDir::toNativeSeparators(working)));
        return false;
    }
    // The copy is read and checked as a working file beside the working file; only a copy
    // that passes takes its place, so a refused one changes nothing, the archive included.
    const QString part = partName(target);
    auto dropPart = [&] { removeWithLeftovers(part); };
    // The room it takes is asked first: the copy read beside the working file (twice when a
    // journal beside the copy is applied to a copy of it first) and the archive copy.
    const QString folder = QFileInfo(target).absolutePath();
    qint64 beside = QFileInfo(source).size() + (1 << 20);
    if (hasLeftovers(source))
        for (const QString &ext : QStringList{QString()} + LeftoverExtensions)
            beside += QFileInfo(source + ext).size();
    const qint64 archived = QFileInfo(target).size() + (1 << 20);
    const bool oneDisk = sameDisk(folder, archiveFolder);
    const QString forRestore = QStringLiteral("для восстановления базы данных в папке «%1»").arg(QDir::toNativeSeparators(folder));
    if (const qint64 free = freeRoom(folder); free >= 0 && free < beside + (oneDisk ? archived : 0)) {
        setError(error, shortOfRoom(folder, forRestore, beside + (oneDisk ? archived : 0)));
        return false;
    }
    const int fullBefore = DbFullDiskFailures();
    if (!readWholeDatabase(source, part, error)) {
        dropPart();
        if (DbFullDiskFailures() != fullBefore || (freeRoom(folder) >= 0 && freeRoom(folder) < beside))
            setError(error, shortOfRoom(folder, forRestore, beside));
        return false;
    }
    if (!DbCheck(part, false, QString(), DbOpening::ByCommand)) {
        dropPart();
        // The check has said why.
        setError(error, QStringLiteral("Копия «%1» не подошла; рабочий файл оставлен без изменений.")
                            .arg(QDir::toNativeSeparators(source)));
        return false;
    }
    if (const qint64 free = freeRoom(archiveFolder); !oneDisk && free >= 0 && free < archived) {
        dropPart();
        setError(error, shortOfRoom(archiveFolder,
                                    QStringLiteral("для архивной копии в папке «%1»").arg(QDir::toNativeSeparators(archiveFolder)),
                                    archived));
        return false;
    }
    const QString archiveCopy = DbArchiveCopy(archiveFolder, error);
    if (archiveCopy.isEmpty()) {
        dropPart();
        return false;
    }
    DbClose();
    if (replaceFile(part, target, error) && DbCreate(working, archiveFolder, DbOpening::ByCommand))
        return true;
    dropPart();
    if (error && error->isEmpty())
        *error = QStringLiteral("Выбранный файл не удалось открыть как базу данных.");
    QString ignored;
    copyWhole(archiveCopy, target, &ignored);
    DbCreate(working, archiveFolder, DbOpening::ByCommand);
    return false;
}

bool OpenWorkingAtStart(const std::function<QString()> &chooseFile)
{
    const QString stored = GetSetting(QStringLiteral("User"), QStringLiteral("dbRaspis")).trimmed();
    const QString archive = ArchiveDir();
    QString path = stored.isEmpty() ? DefaultDbPath() : stored;
    // Only a program that has never had a working file makes one unasked: one whose file has
    // gone (moved, on a share not mounted) must not go on in an empty one.
    int copies = 0;
    const bool firstStart = stored.isEmpty() && !QFileInfo(path).isSymLink() && !QFileInfo::exists(path)
                            && NewestArchiveCopy(path, archive, &copies).isEmpty() && copies == 0;
    for (;;) {
        const QFileInfo file(path);
        if (file.exists() || firstStart) {
            if (!DbCreate(path, archive))
                return false;
            if (file.absoluteFilePath() != stored)
                SaveSetting(QStringLiteral("User"), QStringLiteral("dbRaspis"), file.absoluteFilePath());
            return true;
        }
        const QString shown = QDir::toNativeSeparators(path);
        QString text = file.isSymLink()
                           ? QStringLiteral("Файл базы данных «%1» не найден: ссылка указывает на «%2», а такого файла нет.")
                                 .arg(shown, QDir::toNativeSeparators(file.symLinkTarget()))
                           : QStringLiteral("Файл базы данных «%1» не найден.").arg(shown);
        // A share or a stick not mounted takes the folder with it: that is what is said.
        const QFileInfo where(file.isSymLink() ? file.symLinkTarget() : file.absoluteFilePath());
        if (!where.absoluteDir().exists())
            text = QStringLiteral("Файл базы данных «%1» не найден: нет папки «%2».")
                       .arg(shown, QDir::toNativeSeparators(where.absolutePath()));
        text += QStringLiteral(" Возможно, он перемещён или удалён, или диск, на котором он находится, сейчас "
                               "недоступен.\n\nНажмите «Да», чтобы создать на этом месте новую пустую базу данных, "
                               "«Нет» — чтобы выбрать другой файл базы данных, «Отмена» — чтобы выйти из программы.");
        switch (MsgQuestion(text, MsgButtons::YesNoCancel, MsgAnswer::Cancel, MsgIcon::Warning)) {
        case MsgAnswer::Yes:
            DbMakeNew(path); // says itself why it could not; asked again then
            break;
        case MsgAnswer::No: {
            // A chosen file that is refused (the check has said why) leaves the question as
            // a cancelled choice does: the start ends only when the clerk says so.
            const QString chosen = chooseFile ? chooseFile() : QString();
            if (!chosen.isEmpty() && QFileInfo::exists(chosen) && DbCreate(chosen, archive)) {
                SaveSetting(QStringLiteral("User"), QStringLiteral("dbRaspis"), QFileInfo(chosen).absoluteFilePath());
                return true;
            }
            break;
        }
        default: return false;
        }
    }
}

namespace {
const QString MakingKey = QStringLiteral("dbMaking");
}

bool DbMakeNewRemembered(const QString &path)
{
    QStringList folders = GetSetting(QStringLiteral("User"), MakingKey).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QString folder = QFileInfo(path).absolutePath();
    if (!folders.contains(folder)) {
        folders << folder;
        SaveSetting(QStringLiteral("User"), MakingKey, folders.join(QLatin1Char('\n')));
    }
    const bool made = DbMakeNew(path);
    // Read again: another run may have remembered a folder meanwhile.
    folders = GetSetting(QStringLiteral("User"), MakingKey).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    folders.removeAll(folder);
    if (folders.isEmpty())
        DeleteSetting(QStringLiteral("User"), MakingKey);
    else
        SaveSetting(QStringLiteral("User"), MakingKey, folders.join(QLatin1Char('\n')));
    return made;
}

void RemoveHalfMadeLeftovers()
{
    RemoveDbLeftovers(WorkingDbPath(), ArchiveDir());
    if (!WorkingDbPath().isEmpty())
        RemoveHalfMadeFiles(QFileInfo(WorkingDbPath()).absolutePath());
    // Only files of runs that are over go, so the folders of a run still making one are kept.
    QStringList folders = GetSetting(QStringLiteral("User"), MakingKey).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const qsizetype before = folders.size();
    folders.removeIf([](const QString &folder) { return RemoveHalfMadeFiles(folder) == 0; });
    if (folders.size() == before)
        return;
    if (folders.isEmpty())
        DeleteSetting(QStringLiteral("User"), MakingKey);
    else
        SaveSetting(QStringLiteral("User"), MakingKey, folders.join(QLatin1Char('\n')));
}

QString RestoreStartFolder(const QStringList &removable, const QString &archiveFolder)
{
    return removable.isEmpty() ? archiveFolder : removable.constFirst();
}

QStringList RemovableMounts()
{
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        const QString root = volume.rootPath();
        if (volume.isValid() && volume.isReady()
            && (root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/"))))
            roots << root;
    }
    return roots;
}

QString MegabytesShown(qint64 bytes, bool up)
{
    // Tenths below 10 MB, whole megabytes above; what is needed rounded up, what is free down,
    // so that two figures never show as equal when the room falls short.
    constexpr qint64 MiB = 1 << 20;
    if (bytes < 10 * MiB) {
        const qint64 tenths = up ? (bytes * 10 + MiB - 1) / MiB : bytes * 10 / MiB;
        return QLocale(QLocale::Russian).toString(double(tenths) / 10.0, 'f', 1);
    }
    return QString::number(up ? (bytes + MiB - 1) / MiB : bytes / MiB);
}
