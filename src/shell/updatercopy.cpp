#include "shell/updatercopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

void UpdaterCopy() { UpdaterCopy(QCoreApplication::applicationDirPath()); }

void UpdaterCopy(const QString &programDir)
{
    const QDir dir(programDir);
    const QString staging = dir.filePath(QStringLiteral("WinSys"));
    if (!QFileInfo(staging).isDir())
        return;
    const QString source = QDir(staging).filePath(QStringLiteral("Update.exe"));
    if (!QFileInfo(source).isFile())
        return;
    const QString target = dir.filePath(QStringLiteral("Update.exe"));

    // Copied beside the target first and then renamed over it, so that a copy that
    // breaks off half-way never leaves the program without its updater.
    const QString partial = target + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(source, partial)) {
        QFile::remove(partial);
        return;
    }
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(partial.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), ec);
    if (ec)
        QFile::remove(partial);
}
