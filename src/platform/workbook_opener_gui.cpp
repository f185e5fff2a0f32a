#include "platform/workbook_opener_gui.h"

#include "platform/workbook.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMimeDatabase>
#include <QProcess>

namespace {

QString &openerProgram()
{
    static QString program;
    return program;
}

} // namespace

void SetDesktopOpenerProgram(const QString &program) { openerProgram() = program; }

namespace {

// Whether the desktop has a program for the path's kind of file. The standard opener learns
// that there is none only after trying every browser it knows, which takes tens of seconds;
// the desktop's own table says it at once. When the table cannot be asked, the opener tries.
bool desktopHasProgramFor(const QString &path)
{
    const QString mime = QMimeDatabase().mimeTypeForFile(path).name();
    QProcess query;
    query.setStandardInputFile(QProcess::nullDevice());
    query.setStandardErrorFile(QProcess::nullDevice());
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mime});
    if (!query.waitForStarted() || !query.waitForFinished(5000)) {
        query.kill();
        query.waitForFinished();
        return true;
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return true;
    return !QString::fromLocal8Bit(query.readAllStandardOutput()).trimmed().isEmpty();
}

} // namespace

bool OpenWithDesktop(const QString &path)
{
    if (openerProgram().isEmpty() && !desktopHasProgramFor(path))
        return false;
    auto *p = new QProcess(QCoreApplication::instance());
    p->setProgram(openerProgram().isEmpty() ? QStringLiteral("xdg-open") : openerProgram());
    p->setArguments({path});
    p->setStandardInputFile(QProcess::nullDevice());
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    p->start();
    if (!p->waitForStarted()) {
        p->deleteLater();
        return false;
    }
    // Nobody waits for the opener: on some desktops it ends only with the program it started.
    // When it ends reporting a failure (no program for such files), the clerk is told then;
    // not when it ran a while first: the program had the file, and was closed or killed.
    QElapsedTimer running;
    running.start();
    QObject::connect(p, &QProcess::finished, p, [p, path, running](int code, QProcess::ExitStatus status) {
        p->deleteLater();
        if ((status != QProcess::NormalExit || code != 0) && running.elapsed() < OpenerFailsWithinMs)
            WorkbookNotOpened(path);
    });
    return true;
}

void InstallDesktopWorkbookOpener() { SetWorkbookOpener(OpenWithDesktop); }
