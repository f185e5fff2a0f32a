#pragma once

#include <QString>

#include <functional>

class QLabel;
class QWidget;

// Gives a window of its own (a card, a modal window) its own status line: while the window is
// shown and is the active window or a modal one, the texts meant for the clerk (a value not in
// a list, why a row is greyed) are shown by show, where he works, not on the main window's
// line behind it. Lasts as long as the window.
void TakeStatusLine(QWidget *window, std::function<void(const QString &)> show);
// The same with a label that shows the text (its tool tip the whole of a long one).
void TakeStatusLine(QWidget *window, QLabel *line);
