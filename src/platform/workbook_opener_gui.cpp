#include "platform/workbook_opener_gui.h"

#include "platform/workbook.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

namespace {

QString &openerProgram()
{
    static QString program;
    return program;
}

// xdg-open fails within a moment when no program takes the file; a generic desktop runs the
// program it found in the foreground and ends only when that program does.
constexpr int OpenerWaitMs = 5000;

} // namespace

void SetDesktopOpenerProgram(const QString &program) { openerProgram() = program; }

bool OpenWithDesktop(const QString &path)
{
    auto *p = new QProcess(QCoreApplication::instance());
    p->setProgram(openerProgram().isEmpty() ? QStringLiteral("xdg-open") : openerProgram());
    p->setArguments({path});
    p->setStandardInputFile(QProcess::nullDevice());
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());

    bool ended = false;
    bool ok = false;
    QEventLoop loop;
    QObject::connect(p, &QProcess::finished, &loop, [&](int code, QProcess::ExitStatus status) {
        ended = true;
        ok = status == QProcess::NormalExit && code == 0;
        loop.quit();
    });
    QObject::connect(p, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            ended = true;
            loop.quit();
        }
    });
    QTimer::singleShot(OpenerWaitMs, &loop, &QEventLoop::quit);
    p->start();
    // The clerk's keys and clicks wait meanwhile: nothing else starts under the opener.
    if (!ended)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (ended) {
        p->deleteLater();
        return ok;
    }
    // Still running: it holds the program it started, and goes when that ends.
    p->disconnect(&loop);
    QObject::connect(p, &QProcess::finished, p, &QObject::deleteLater);
    return true;
}

void InstallDesktopWorkbookOpener() { SetWorkbookOpener(OpenWithDesktop); }
