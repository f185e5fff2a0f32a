#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>

// Where a test leaves the pictures it takes of windows for a person to look at: beside the test
// program in the build folder (or where ABITORIUM_PNG_DIR says), the folder made when first asked.
// Never a folder of the temporary folder that other runs and programs share.
inline QString TestPicture(const QString &name)
{
    const QString dir =
        qEnvironmentVariable("ABITORIUM_PNG_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/png"));
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}
