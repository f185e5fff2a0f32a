#pragma once

#include <QString>

// The start-up sequence, with the windows it shows behind an interface so that the order
// of its steps does not depend on them.
class StartupSteps
{
public:
    virtual ~StartupSteps() = default;
    virtual void showSplash(bool modal) = 0; // modal: wait until it closes itself
    virtual bool askPassword() = 0;           // the password dialog's Ok
    virtual bool prepareDatabase() = 0;       // the working file ready and open
    virtual bool showMainWindow() = 0;
    // An end of the run asked for from outside (a signal) while start-up waits.
    virtual bool stopRequested() { return false; }
};

enum class StartupResult { MainWindowShown, PasswordDeclined, DatabaseFailed, MainWindowFailed, Stopped };

StartupResult RunStartup(StartupSteps &steps);

// "Произошла непредвиденная ошибка. " with the number and description.
QString UnexpectedErrorText(int number, const QString &description);
