#pragma once

#include <QString>

#include <functional>

// The first panel of the main window's status bar, reachable from the core: long
// operations say what they do there before and after ("Готово.").
void SetStatusText(const QString &text);
QString CurrentStatusText();
// What a list's status line says: its current row (1-based; 0 for none: then the total
// alone) and its rows; selected >= 0 adds the count of selected rows.
QString RowsStatusText(int row, int total, int selected = -1);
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
