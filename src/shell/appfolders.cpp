#include "shell/appfolders.h"
#include "platform/textreport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString besideProgram(const QString &name)
{
    const QString programDir = ProgramDir();
    const QFileInfo dirInfo(programDir);
    if (!programDir.isEmpty() && dirInfo.isDir() && dirInfo.isWritable())
        return QDir(programDir).filePath(name);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).filePath(name);
}

void ensureFolder(const QString &path)
{
    // A file of that name is left alone: the folder then simply cannot be made. The copies
    // and printouts inside hold personal data: the folder is the owner's only.
    if (!QFileInfo::exists(path) && QDir().mkpath(path))
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace

QString ProgramDir() { return QCoreApplication::applicationDirPath(); }

QString ArchiveDir() { return besideProgram(QStringLiteral("Архив")); }

QString DocumentsDir() { return besideProgram(QStringLiteral("Документы")); }

void EnsureProgramFolders()
{
    ensureFolder(ArchiveDir());
    ensureFolder(DocumentsDir());
    SetReportFolder(DocumentsDir());
}
