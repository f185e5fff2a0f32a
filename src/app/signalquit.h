#pragma once

#include <functional>

// Turns SIGTERM and SIGINT into a call of onSignal from the event loop, so that the run
// can end as it does when the main window is closed. Needs the application object.
bool InstallQuitSignals(std::function<void()> onSignal);
