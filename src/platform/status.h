#pragma once

#include <QString>

#include <functional>

// The first panel of the main window's status bar, reachable from the core: long
// operations say what they do there before and after ("Готово.").
void SetStatusText(const QString &text);
QString CurrentStatusText();
// The main window installs the handler; without one the text is only remembered.
void SetStatusHandler(std::function<void(const QString &)> handler);
