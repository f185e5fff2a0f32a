#pragma once

#include "app/startup.h"

#include <memory>

class frmMain;
class frmSplash;

// The program's start: the application object, the Russian locale, the signals that end
// the run, the command line, then the start-up sequence and the event loop.
int RunApplication(int argc, char *argv[]);

// The start-up sequence's steps shown as the real windows.
class WindowStartup final : public StartupSteps
{
public:
    WindowStartup();
    ~WindowStartup() override;

    void showSplash(bool modal) override;
    bool askPassword() override;
    bool prepareDatabase() override;
    bool showMainWindow() override;
    bool stopRequested() override;

    // Waits until the splash shown without waiting has closed itself.
    void waitForSplash();
    // The main window goes once the event loop has ended (its closing only hides it).
    void endRun();

private:
    // Kept until the run ends: a message box shown meanwhile may have it as its parent,
    // so closing it only hides it.
    std::unique_ptr<frmSplash> m_splash;
    std::unique_ptr<frmMain> m_main;
};

// Ends the run as closing the main window does; before there is one, ends start-up.
void RequestQuit();
