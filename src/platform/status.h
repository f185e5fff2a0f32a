#pragma once

#include <QString>

#include <functional>

// The first panel of the main window's status bar, reachable from the core: long
// operations say what they do there before and after ("Готово.").
void SetStatusText(const QString &text);
// The main window's line itself, past the windows that take the texts meant for the clerk:
// what a list window says of its rows is never a card's.
void SetMainStatusText(const QString &text);
QString CurrentStatusText();
// What a list's status line says: its current row (1-based; 0 for none: then the total
// alone) and its rows; selected >= 0 adds the count of selected rows.
QString RowsStatusText(int row, int total, int selected = -1);
// The main window installs the handler; without one the text is only remembered.
void SetStatusHandler(std::function<void(const QString &)> handler);

// A window with a status line of its own (a card, a modal window) takes the texts meant for
// the clerk while he works in it: its taker shows the text and returns true, or returns false
// and the text goes on to the taker added before it, and at last to the main window's line.
// The latest taker is asked first. AddStatusTaker gives the id RemoveStatusTaker takes.
int AddStatusTaker(std::function<bool(const QString &)> taker);
void RemoveStatusTaker(int id);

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
