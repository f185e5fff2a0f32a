#pragma once

class QString;
class QWidget;

// The width a window needs for a title bar to show its caption whole: the caption measured
// in the window's face set bold, beside the window's icon and buttons.
int TitleBarWidth(const QWidget *window);
// The same for a caption the window is yet to show (its change mark, say).
int TitleBarWidth(const QWidget *window, const QString &caption);
