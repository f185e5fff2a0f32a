/*
 * Tests UpdaterCopy, which puts the WinSys/Update.exe found under a folder in place of that
 * folder's Update.exe. The cases cover a longer old file being fully replaced, and a repeat run.
 * They also cover a missing target being created and the old file kept when the staging folder or
 * its file is absent. A last case has a target that is a folder: it must be kept, and no
 * Update.exe.part may be left. After a successful copy the folder must hold no file but
 * Update.exe.
 */
#include "shell/updatercopy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestUpdaterCopy : public QObject
{
    Q_OBJECT

    static void write(const QString &path, const QByteArray &content)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        // An unreadable file reads as "<missing>", so a comparison fails with a clear value.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

private slots:
    void replacesTheUpdater()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("WinSys"));
        write(dir.filePath(QStringLiteral("WinSys/Update.exe")), "new updater");
        // The old file is longer, so any of its bytes left after the new content would show in the
        // comparison.
        write(dir.filePath(QStringLiteral("Update.exe")), "old updater, longer than the new one");
        UpdaterCopy(dir.path());
        QCOMPARE(read(dir.filePath(QStringLiteral("Update.exe"))), QByteArray("new updater"));
        // Again at the next start, and no partial copy is left behind.
        write(dir.filePath(QStringLiteral("WinSys/Update.exe")), "newer");
        UpdaterCopy(dir.path());
        QCOMPARE(read(dir.filePath(QStringLiteral("Update.exe"))), QByteArray("newer"));
        // Files only: the WinSys folder is not listed, so any leftover file besides Update.exe
        // fails this.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Update.exe")});
    }

    void copiesWhenThereIsNoUpdaterYet()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("WinSys"));
        write(dir.filePath(QStringLiteral("WinSys/Update.exe")), "new updater");
        UpdaterCopy(dir.path());
        QCOMPARE(read(dir.filePath(QStringLiteral("Update.exe"))), QByteArray("new updater"));
    }

    void nothingWithoutTheSource_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("no staging folder") << false;
        QTest::newRow("staging folder without the file") << true;
    }
    void nothingWithoutTheSource()
    {
        QFETCH(bool, folder);
        QTemporaryDir dir;
        if (folder)
            QDir(dir.path()).mkdir(QStringLiteral("WinSys"));
        write(dir.filePath(QStringLiteral("Update.exe")), "old updater");
        UpdaterCopy(dir.path());
        // With nothing to copy, the existing updater stays untouched.
        QCOMPARE(read(dir.filePath(QStringLiteral("Update.exe"))), QByteArray("old updater"));
    }

    void failedCopyKeepsTheOldOne()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir(QStringLiteral("WinSys"));
        write(dir.filePath(QStringLiteral("WinSys/Update.exe")), "new updater");
        // The target is a folder: the copy cannot take its place.
        QDir(dir.path()).mkdir(QStringLiteral("Update.exe"));
        write(dir.filePath(QStringLiteral("Update.exe/inside")), "kept");
        UpdaterCopy(dir.path());
        // The folder and its content survive the failed copy.
        QCOMPARE(read(dir.filePath(QStringLiteral("Update.exe/inside"))), QByteArray("kept"));
        // The partial file used for the copy is gone after the failure.
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("Update.exe.part"))));
    }
};

QTEST_GUILESS_MAIN(TestUpdaterCopy)
#include "tst_updatercopy.moc"
