#pragma once

#include <QString>

#include <functional>

// The first panel of the main window's status bar, reachable from the core: long
// operations say what they do there before and after ("Готово.").
void SetStatusText(const QString &text);
QString CurrentStatusText();
// The main window installs the handler; without one the text is only remembered.
void SetStatusHandler(std::function<void(const QString &)> handler);

// Marks a long piece of work, for its lifetime, with the busy cursor; nests.
class BusyScope
{
public:
    BusyScope();
    ~BusyScope();
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;
};
// The main window installs the handler (true: busy from now, false: no longer).
void SetBusyHandler(std::function<void(bool)> handler);
