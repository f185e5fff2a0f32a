#include "shell/titlefit.h"

#include <QFont>
#include <QFontMetrics>
#include <QWidget>

int TitleBarWidth(const QWidget *window)
{
    QFont title = window->font();
    title.setBold(true);
    title.setPointSizeF(title.pointSizeF() * 1.2);
    return QFontMetrics(title).horizontalAdvance(window->windowTitle()) + 140;
}
