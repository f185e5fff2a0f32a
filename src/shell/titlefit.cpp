#include "shell/titlefit.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>
#include <QWidget>

#include <algorithm>

int TitleBarWidth(const QWidget *window) { return TitleBarWidth(window, window->windowTitle()); }

int TitleBarWidth(const QWidget *window, const QString &caption)
{
    // The platform's title face where it names one, never smaller than the window's own.
    QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    const double size = std::max(title.pointSizeF(), window->font().pointSizeF());
    title.setBold(true);
    if (size > 0)
        title.setPointSizeF(size * 1.2);
    return QFontMetrics(title).horizontalAdvance(caption) + 140;
}
