#include "app/startup.h"

#include "platform/messages.h"
#include "shell/password.h"
#include "shell/workmodes.h"

#include <exception>

namespace {

// A step that throws is reported and start-up goes on with the next one; fallback is
// the step's result then.
template <typename F>
auto guarded(F step, decltype(step()) fallback) -> decltype(step())
{
    try {
        return step();
    } catch (const std::exception &e) {
        MsgError(UnexpectedErrorText(-1, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        MsgError(UnexpectedErrorText(-1, QString()));
    }
    return fallback;
}

} // namespace

QString UnexpectedErrorText(int number, const QString &description)
{
    return QStringLiteral("Произошла непредвиденная ошибка. ") + QString::number(number) + QLatin1Char(' ')
           + description;
}

StartupResult RunStartup(StartupSteps &steps)
{
    // The per-kind tables are built into the program; the file-system checks need no
    // object of their own.
    ReadStartupModes();
    InitSharedState();

    steps.showSplash(true);
    if (steps.stopRequested())
        return StartupResult::Stopped;

    if (guarded([] { return PasswordRequired(); }, false)) {
        const bool ok = guarded([&] { return steps.askPassword(); }, false);
        if (steps.stopRequested())
            return StartupResult::Stopped;
        if (!ok)
            return StartupResult::PasswordDeclined;
    }

    guarded([&] { steps.showSplash(false); return true; }, false);
    if (steps.stopRequested())
        return StartupResult::Stopped;

    if (!guarded([&] { return steps.prepareDatabase(); }, false))
        return StartupResult::DatabaseFailed;
    if (steps.stopRequested())
        return StartupResult::Stopped;

    if (!guarded([&] { return steps.showMainWindow(); }, false))
        return StartupResult::MainWindowFailed;
    return StartupResult::MainWindowShown;
}
