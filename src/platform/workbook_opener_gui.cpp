#include "platform/workbook_opener_gui.h"

#include "platform/workbook.h"

#include <QCoreApplication>
#include <QProcess>

namespace {

QString &openerProgram()
{
    static QString program;
    return program;
}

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
    p->start();
    if (!p->waitForStarted()) {
        p->deleteLater();
        return false;
    }
    // Nobody waits for the opener: on some desktops it ends only with the program it started.
    // When it ends reporting a failure (no program for such files), the clerk is told then.
    QObject::connect(p, &QProcess::finished, p, [p, path](int code, QProcess::ExitStatus status) {
        p->deleteLater();
        if (status != QProcess::NormalExit || code != 0)
            WorkbookNotOpened(path);
    });
    return true;
}

void InstallDesktopWorkbookOpener() { SetWorkbookOpener(OpenWithDesktop); }
