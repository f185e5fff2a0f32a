#pragma once

class QWidget;

// The width a window needs for a title bar to show its caption whole: title bars set it in
// a larger bold face, beside the window's icon and buttons.
int TitleBarWidth(const QWidget *window);
