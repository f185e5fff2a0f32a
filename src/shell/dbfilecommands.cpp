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
#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>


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

// Reads a database file that another program may have left mid-transaction: the file and
// its journal or write-ahead log are copied aside, SQLite recovers the copy as it would the
// original, and the result is copied into to. The chosen file itself is never changed.
bool readWholeDatabase(const QString &from, const QString &to, QString *error)
{
    QTemporaryDir aside(AsideFolderTemplate());
    if (!aside.isValid()) {
        setError(error, QStringLiteral("Не удалось создать временную папку для чтения копии."));
        return false;
    }
    const QString copy = aside.filePath(QStringLiteral("source.db"));
    for (const QString &ext : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal")}) {
        if (!QFileInfo::exists(from + ext))
            continue;
        QFile f(from + ext);
        if (!f.copy(copy + ext)) {
            setError(error, QStringLiteral("Не удалось скопировать файл «%1».").arg(QDir::toNativeSeparators(from + ext)));
            return false;
        }
    }
    // The chosen file as SQLite reads it, its journal applied: said about that file, once.
    const DbVerdict verdict = DbInspect(copy, true);
    if (!verdict.sound()) {
        // A sound file that a journal beside it would spoil: the journal is what is named.
        QStringList beside;
        for (const QString &ext : {QStringLiteral("-journal"), QStringLiteral("-wal")})
            if (QFileInfo::exists(from + ext))
                beside << QDir::toNativeSeparators(from + ext);
        const QString alone = aside.filePath(QStringLiteral("alone.db"));
        if (!beside.isEmpty() && QFile::copy(from, alone) && DbInspect(alone, true).sound()) {
            setError(error, QStringLiteral("Рядом с файлом «%1» лежит журнал незавершённой записи «%2», который к нему не "
                                           "подходит: с ним файл оказался бы повреждён. Уберите журнал из папки копии или "
                                           "выберите другую копию.")
                                .arg(QDir::toNativeSeparators(from), beside.join(QStringLiteral("», «"))));
            return false;
        }
        setError(error, DbVerdictText(verdict, from));
        return false;
    }
    const QString name = QStringLiteral("abitorium-restore-%1").arg(quintptr(&aside));
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(copy);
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
    DbError e;
    if (DbFileMoved(Db()) || !Exec(Db(), QStringLiteral("VACUUM"), {}, &e) || DbFileMoved(Db())) {
        if (!e.isSet())
            e = {DbFileMovedError, path};
        setError(error, DbReasonSentence(e, path));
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
    auto dropPart = [&] {
        QFile::remove(part);
        QFile::remove(part + QStringLiteral("-journal"));
    };
    if (!readWholeDatabase(source, part, error)) {
        dropPart();
        return false;
    }
    if (!DbCheck(part, false, QString(), DbOpening::ByCommand)) {
        dropPart();
        // The check has said why.
        setError(error, QStringLiteral("Копия «%1» не подошла; рабочий файл оставлен без изменений.")
                            .arg(QDir::toNativeSeparators(source)));
        return false;
    }
    const QString archived = DbArchiveCopy(archiveFolder, error);
    if (archived.isEmpty()) {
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
    copyWhole(archived, target, &ignored);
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
