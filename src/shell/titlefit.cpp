#include "shell/titlefit.h"

#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QWidget>

int TitleBarWidth(const QWidget *window) { return TitleBarWidth(window, window->windowTitle()); }

int TitleBarWidth(const QWidget *window, const QString &caption)
{
    // The caption as it is measured, in the window's face set bold as title bars draw it (no
    // wider than that on a desktop's usual title bar), beside the icon and the three buttons.
    QFont title = window->font();
    title.setBold(true);
    return QFontMetrics(title).horizontalAdvance(caption) + 140;
}
