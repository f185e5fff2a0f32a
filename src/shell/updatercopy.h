#pragma once

#include <QString>

// Refreshes the updater file in the program's folder from its staging folder "WinSys";
// silent whatever happens.
void UpdaterCopy();
void UpdaterCopy(const QString &programDir);
