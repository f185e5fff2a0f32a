#include "db/dbcreate.h"

#include "db/database.h"
#include "db/dbcheck.h"
#include "db/dbupgrade.h"
#include "db/sqltypes.h"
#include "db/seed.h"
#include "platform/messages.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <limits>
#include <vector>

#include <sqlite3.h>
#include <unistd.h>

namespace {

void creationError(const DbError &e, const QString &file)
{
    MsgWarning(QStringLiteral("Произошла ошибка при создании файла базы данных. Ошибка: ") + DbReason(e, file)
               + QLatin1Char('.'));
}

// A number of the seed: the decimal comma reads as a point; what does not read stays 0.
QVariant seedNumber(const QString &text)
{
    bool ok = false;
    const double d = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).trimmed().toDouble(&ok);
    if (!ok)
        return 0;
    if (d == double(qint64(d)))
        return qint64(d);
    return d;
}

// The start of the names of the dated copies of a file: "<name> yyyy-MM-dd HH-mm-ss.<suffix>".
QString datedCopyPattern(const QFileInfo &db)
{
    const QString suffix = db.suffix().isEmpty() ? QString() : QLatin1Char('.') + db.suffix();
    return QLatin1Char('^') + QRegularExpression::escape(db.completeBaseName())
           + QStringLiteral(" \\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2}") + QRegularExpression::escape(suffix);
}

// The process of that number has ended (a number that is none counts as ended).
bool runEnded(const QString &number)
{
    bool ok = false;
    const qint64 pid = number.toLongLong(&ok);
    return !ok || pid <= 1 || pid > std::numeric_limits<pid_t>::max() || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH);
}

void removeFileSet(const QString &path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

} // namespace

bool DbSeed(QSqlDatabase db, const std::vector<SeedSet> &seed)
{
    DbTransaction tx(db);
    DbError err;
    if (!tx.isActive()) {
        creationError(tx.error(), db.databaseName());
        return false;
    }
    for (const SeedSet &s : seed) {
        const bool isSetting = s.table.compare(QLatin1String("Setting"), Qt::CaseInsensitive) == 0;
        for (int r = 0; r < s.rowCount(); ++r) {
            const QStringList values = s.row(r);
            QStringList cols, marks, assigns;
            QVariantList params;
            for (int i = 0; i < s.fields.size(); ++i) {
                if (values.value(i).isEmpty())
                    continue; // unset: the row keeps Null there
                cols << QuoteIdent(s.fields[i]);
                marks << QStringLiteral("?");
                assigns << QuoteIdent(s.fields[i]) + QStringLiteral("=?");
                params << (s.kinds[i] == 1 ? seedNumber(values[i]) : QVariant(values[i]));
            }
            QVariant firstId;
            if (isSetting) {
                QSqlQuery q(db);
                if (q.exec(QStringLiteral("SELECT ID FROM Setting ORDER BY rowid LIMIT 1")) && q.next())
                    firstId = q.value(0);
            }
            bool ok;
            if (firstId.isValid()) {
                ok = assigns.isEmpty()
                     || Exec(db,
                             QStringLiteral("UPDATE %1 SET %2 WHERE ID=?").arg(QuoteIdent(s.table), assigns.join(QLatin1Char(','))),
                             params << firstId, &err);
            } else if (cols.isEmpty()) {
                ok = Exec(db, QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QuoteIdent(s.table)), {}, &err);
            } else {
                ok = Exec(db,
                          QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(QuoteIdent(s.table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                          params, &err);
            }
            if (!ok) {
                creationError(err, db.databaseName());
                return false;
            }
        }
    }
    if (!tx.commit()) {
        creationError(tx.error(), db.databaseName());
        return false;
    }
    return true;
}

bool DbMakeNew(const QString &path, const std::vector<SeedSet> &seed)
{
    // A link stays a link: the new file is made where it points.
    const QFileInfo link(path);
    const QFileInfo target(link.isSymLink() ? link.symLinkTarget() : path);
    // Built aside and moved into place whole, so that no half-made file is ever left at
    // the path, whatever step fails.
    const QString tmp = HalfMadeName(target.absoluteFilePath(), QStringLiteral("new"));
    const int fullBefore = DbFullDiskFailures();
    bool full = false;
    // What the steps say waits until it is known how the making ended: a full disk is said
    // once in one wording whichever step met it (the free room decides which).
    HeldMessages held;
    bool ok = DbCheck(tmp, true) && DbCheck(tmp, false);
    if (ok) {
        const QString conn = QStringLiteral("abitorium.seed");
        DbError err;
        auto db = OpenConnection(conn, tmp, false, &err);
        // The indexes are part of the file: one the disk had no room for is not made at all.
        const bool indexed = db && CreateLinkIndexes(*db, &err);
        ok = indexed && DbSeed(*db, seed);
        if (!indexed)
            creationError(err, path);
        db.reset();
        CloseConnection(conn);
    }
    // The working file holds personal data: readable by the owner only (its journals follow).
    if (ok)
        QFile::setPermissions(tmp, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Never over a file that another start has just put there (a rename would replace the
    // file that start already works in): a link is refused when the name is taken.
    if (ok && ::link(QFile::encodeName(tmp).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        full = errno == ENOSPC;
        // Another instance may have made the file meanwhile; then that file is the one to open.
        if (!full && !QFileInfo::exists(target.absoluteFilePath()))
            creationError({-1, QStringLiteral("новый файл не удалось переименовать в «%1»").arg(DbShownPath(path))},
                          QString());
        ok = ok && !full && QFileInfo::exists(target.absoluteFilePath());
    }
    removeFileSet(tmp);
    if (!ok && (full || DbFullDiskFailures() != fullBefore)) {
        held.release();
        creationError({SQLITE_FULL, QString()}, path);
    } else {
        held.replay();
    }
    return ok;
}

void DbTakeOthersBits(const QString &path)
{
    const QFileDevice::Permissions others = QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (QFileInfo(path).isFile() && (QFile::permissions(path) & others))
        QFile::setPermissions(path, QFile::permissions(path) & ~others);
}

bool DbCreate(const QString &path, const QString &archiveDir, DbOpening when)
{
    DbClose();
    if (!QFileInfo::exists(path) && !DbMakeNew(path))
        return false;
    if (!DbCheck(path, false, archiveDir, when))
        return false;
    // A file copied in by hand may be readable by anyone: others lose their bits, once it has
    // passed (a file only tried is left as it was). The group's stay, for an office whose
    // clerks share the file through one from accounts of their own.
    DbTakeOthersBits(path);
    DbError err;
    if (!DbOpenWorking(path, &err)) {
        // Another start took the file between the check and this open.
        // The file exists: what failed is its opening, never a creation.
        if ((err.number & 0xFF) == SQLITE_BUSY || (err.number & 0xFF) == SQLITE_LOCKED)
            MsgWarning(DbExclusiveAccessText(path, when));
        else if (const QString refusal = DbAccessRefusal(path); !refusal.isEmpty())
            MsgWarning(QStringLiteral("Базу данных ") + path + QStringLiteral(" не удалось открыть: ") + refusal
                       + QLatin1Char('.'));
        else
            MsgWarning(QStringLiteral("Базу данных ") + path + QStringLiteral(" не удалось открыть: ") + DbReason(err, path)
                       + QLatin1Char('.'));
        return false;
    }
    DbSetArchiveFolder(archiveDir);
    return true;
}

QString ChooseDbPath(const QString &programDir, bool programDirWritable, const QString &dataDir)
{
    const QString beside = QDir(programDir).filePath(QStringLiteral("vuz.db"));
    // The office's file beside the program is theirs whatever the folder allows; the check
    // refuses it with its message when it cannot be written.
    if (!programDir.isEmpty() && (QFileInfo(beside).isFile() || programDirWritable))
        return beside;
    return QDir(dataDir).filePath(QStringLiteral("vuz.db"));
}

QString HalfMadeName(const QString &path, const QString &kind)
{
    return path + QLatin1Char('.') + kind + QLatin1Char('-') + QString::number(QCoreApplication::applicationPid())
           + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(8);
}

QString AsideFolderTemplate()
{
    return QDir(QDir::tempPath()).filePath(QStringLiteral("abitorium-%1-XXXXXX").arg(QCoreApplication::applicationPid()));
}

void RemoveDbLeftovers(const QString &dbPath, const QString &archiveDir)
{
    // Folders of runs that are over: their process is gone.
    static const QRegularExpression aside(QStringLiteral("^abitorium-(\\d+)-[A-Za-z0-9]{6}$"));
    const QDir temp(QDir::tempPath());
    for (const QFileInfo &f : temp.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QRegularExpressionMatch m = aside.match(f.fileName());
        if (!m.hasMatch() || f.isSymLink())
            continue;
        if (runEnded(m.captured(1)) && m.captured(1).toLongLong() != QCoreApplication::applicationPid())
            QDir(f.absoluteFilePath()).removeRecursively();
    }

    const QFileInfo db(dbPath);
    // A name with the number of a run still going is that run's work in progress.
    const QString tail = QStringLiteral("-(?:(?<run>\\d+)-)?[0-9a-f]{8}(-journal|-wal|-shm)?$");
    const QString dated = datedCopyPattern(db);
    auto sweep = [](const QString &folder, const QRegularExpression &own) {
        if (folder.isEmpty())
            return;
        const QDir dir(folder);
        for (const QFileInfo &f : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            const QRegularExpressionMatch m = own.match(f.fileName());
            const QString run = m.captured(QStringLiteral("run"));
            if (m.hasMatch() && (run.isEmpty() || run.toLongLong() == QCoreApplication::applicationPid() || runEnded(run)))
                QFile::remove(f.absoluteFilePath());
        }
    };
    sweep(db.absolutePath(), QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(db.fileName())
                                                + QStringLiteral("\\.(new|part)") + tail));
    sweep(archiveDir, QRegularExpression(dated + QStringLiteral("\\.part") + tail));
}

int RemoveHalfMadeFiles(const QString &folder)
{
    int kept = 0;
    if (folder.isEmpty())
        return kept;
    // Only names that carry the number of a run, and only of runs that are over.
    static const QRegularExpression halfMade(QStringLiteral("^.+\\.(new|part)-(?<run>\\d+)-[0-9a-f]{8}(-journal|-wal|-shm)?$"));
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = halfMade.match(f.fileName());
        const QString run = m.captured(QStringLiteral("run"));
        if (!m.hasMatch() || f.isSymLink())
            continue;
        if (run.toLongLong() != QCoreApplication::applicationPid() && runEnded(run))
            QFile::remove(f.absoluteFilePath());
        else
            ++kept;
    }
    return kept;
}

QString NewestArchiveCopy(const QString &dbPath, const QString &archiveDir, int *copies)
{
    if (copies)
        *copies = 0;
    if (archiveDir.isEmpty())
        return {};
    const QRegularExpression own(datedCopyPattern(QFileInfo(DbShownPath(dbPath))) + QLatin1Char('$'));
    // The names carry the moment of the copy, so the last of them in order is the newest; a
    // copy is named only when it would pass the check itself.
    QStringList dated;
    for (const QFileInfo &f : QDir(archiveDir).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name | QDir::Reversed))
        if (own.match(f.fileName()).hasMatch())
            dated << f.absoluteFilePath();
    if (copies)
        *copies = int(dated.size());
    for (const QString &copy : dated)
        if (DbInspect(copy).sound())
            return copy;
    return {};
}

QString ArchiveCopyCost(const QString &copy)
{
    static const QRegularExpression moment(QStringLiteral(" (\\d{4}-\\d{2}-\\d{2} \\d{2}-\\d{2}-\\d{2})(\\.[^.]*)?$"));
    const QRegularExpressionMatch m = moment.match(QFileInfo(copy).fileName());
    QDateTime made = m.hasMatch() ? QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd HH-mm-ss")) : QDateTime();
    if (!made.isValid())
        made = QFileInfo(copy).lastModified();
    return QStringLiteral("всё, что внесено в базу данных после %1, при этом будет потеряно")
        .arg(made.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
}

QString DefaultDbPath()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    const QFileInfo dirInfo(programDir);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    const QString path = ChooseDbPath(programDir, dirInfo.isDir() && dirInfo.isWritable(), data);
    if (path.startsWith(data) && !QFileInfo::exists(data) && QDir().mkpath(data))
        QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}
