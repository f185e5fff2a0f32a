#include "app/appstart.h"

#include "app/aheadwork.h"
#include "app/applogo.h"
#include "app/frmlogin.h"
#include "app/frmmain.h"
#include "app/frmsplash.h"
#include "app/passwordcli.h"
#include "app/signalquit.h"
#include "app/wiring.h"
#include "base/appinfo.h"
#include "db/database.h"
#include "db/dbcreate.h"
#include "platform/memory.h"
#include "platform/messagebox.h"
#include "platform/progress.h"
#include "platform/progressdialog.h"
#include "platform/messages.h"
#include "platform/workbook_opener_gui.h"
#include "shell/appfolders.h"
#include "shell/dbfilecommands.h"
#include "shell/filedialogs.h"
#include "shell/mainwindow.h"
#include "shell/settings.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTextStream>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <cstring>

namespace {

bool g_stop = false;

const char *const SetPasswordOption = "--set-password";

void setNames()
{
    QCoreApplication::setApplicationName(QStringLiteral("abitorium"));
    QCoreApplication::setApplicationVersion(ProgramVersion.text());
}

constexpr int QuitRetryMs = 250;

// A question on screen or a command at work is not broken off: the quit comes once it is over.
bool quitMustWait()
{
    if (WorkInProgress())
        return true;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMessageBox *>(w) && w->isVisible())
            return true;
    return false;
}

} // namespace

void RequestQuit()
{
    if (QMainWindow *main = MainWindow()) {
        if (quitMustWait()) {
            QTimer::singleShot(QuitRetryMs, main, RequestQuit);
            return;
        }
        // Every window is asked as the clerk's own closing asks it; one kept open keeps the run.
        main->close();
        return;
    }
    // Still starting: every window goes, and start-up stops at its next step.
    g_stop = true;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
}

WindowStartup::WindowStartup() = default;
WindowStartup::~WindowStartup() = default;

void WindowStartup::showSplash(bool modal)
{
    if (modal) {
        frmSplash splash;
        splash.exec();
        return;
    }
    m_splash = std::make_unique<frmSplash>();
    m_splash->show();
    // The database work that follows lets nothing paint: the splash is drawn before it, once
    // the window manager has mapped it and the server has exposed it (a pass of the events is
    // not enough for that), so that a slow start never shows only the desktop.
    QElapsedTimer waited;
    waited.start();
    QWindow *window = m_splash->windowHandle();
    while (window && !window->isExposed() && waited.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents, 20);
    m_splash->repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool WindowStartup::askPassword()
{
    frmLogin login;
    login.exec();
    return login.Ok;
}

bool WindowStartup::prepareDatabase()
{
    const SplashProgress onSplash(m_splash.get());
    const bool opened = OpenWorkingAtStart([] {
        QFileDialog dialog(nullptr, QStringLiteral("Выбор файла базы данных"), QFileInfo(DbPath()).absolutePath(),
                           QStringLiteral("База данных (*.db);;Все файлы (*)"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        MakeFileDialogRussian(&dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    });
    if (!opened)
        return false;
    // Held exclusively now, so no other run of ours can still be writing these.
    RemoveHalfMadeLeftovers();
    return true;
}

bool WindowStartup::showMainWindow()
{
    // Closing only hides it: a window still running inside it (a card asking about its edits)
    // is never destroyed under its own feet; it goes once the event loop has ended.
    m_main = std::make_unique<frmMain>();
    frmMain *main = m_main.get();
    main->MDIForm_Load();
    main->showPlaced();
    if (m_splash && m_splash->isVisible())
        m_splash->raise();
    return true;
}

bool WindowStartup::stopRequested() { return g_stop; }

void WindowStartup::endRun() { m_main.reset(); }

void WindowStartup::waitForSplash()
{
    if (!m_splash || !m_splash->isVisible())
        return;
    QEventLoop loop;
    QObject::connect(m_splash.get(), &QDialog::finished, &loop, &QEventLoop::quit);
    loop.exec();
}

int RunApplication(int argc, char *argv[])
{
    KeepFreedMemory();
    // Setting the password is terminal work: no windows, no display needed.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], SetPasswordOption) == 0) {
            QCoreApplication app(argc, argv);
            setNames();
            QTextStream out(stdout);
            return SetPasswordCommand(ReadSecretFromTerminal, out);
        }
    }

    QApplication app(argc, argv);
    setNames();
    // No display name: the desktop would append it to every window's caption.
    QApplication::setWindowIcon(QIcon(AppLogo(64)));

    // Russian whatever the machine: dates, numbers and Qt's own buttons.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    InstallRussianTranslations(&app);

    QCommandLineParser parser;
    parser.setApplicationDescription(MainCaption());
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOption(QCommandLineOption(QString::fromLatin1(SetPasswordOption + 2),
                                        QStringLiteral("Задать пароль запуска программы (пустой ответ снимает пароль).")));
    parser.process(app);

    QMessageBoxSink messages;
    SetMessageSink(&messages);
    QProgressDialogSink progress;
    SetProgressSink(&progress);
    InstallDesktopWorkbookOpener();
    WireWindows();
    InstallQuitSignals(RequestQuit);

    WindowStartup steps;
    int code = 0;
    switch (RunStartup(steps)) {
    case StartupResult::MainWindowShown: {
        {
            const AheadWork ahead;
            code = app.exec();
        }
        steps.endRun();
        break;
    }
    case StartupResult::DatabaseFailed:
    case StartupResult::MainWindowFailed:
        // Nothing is left to show: the run ends once the splash has gone.
        steps.waitForSplash();
        code = 1;
        break;
    case StartupResult::PasswordDeclined:
    case StartupResult::Stopped:
        code = 0;
        break;
    }
    DbClose();
    SetProgressSink(nullptr);
    SetMessageSink(nullptr);
    return code;
}
