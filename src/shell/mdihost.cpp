#include "shell/mdihost.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {
QMdiArea *g_area = nullptr;
}

QMdiArea *MdiHost() { return g_area; }
void SetMdiHost(QMdiArea *area) { g_area = area; }

QString ChildCaption(const QMdiSubWindow *sub)
{
    const QWidget *w = sub->widget();
    return w && !w->windowTitle().isEmpty() ? w->windowTitle() : sub->windowTitle();
}

bool ActivateWindowsCaptioned(const QString &caption)
{
    bool found = false;
    if (QMdiArea *area = MdiHost()) {
        for (QMdiSubWindow *sub : area->subWindowList()) {
            if (ChildCaption(sub) != caption)
                continue;
            sub->show();
            area->setActiveSubWindow(sub);
            if (QWidget *w = sub->widget())
                w->setFocus();
            found = true;
        }
    }
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isWindow() && !top->isHidden() && top->windowTitle() == caption) {
            top->show();
            top->raise();
            top->activateWindow();
            found = true;
        }
    }
    return found;
}

void ShowChild(QWidget *window)
{
    if (QMdiArea *area = MdiHost()) {
        QMdiSubWindow *sub = area->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        // The size the window asks for, or a size that shows a list, within the area.
        QSize size = sub->sizeHint();
        if (!window->sizeHint().isValid())
            size = size.expandedTo(QSize(800, 500));
        sub->resize(size.boundedTo(area->viewport()->size()));
        sub->show();
        area->setActiveSubWindow(sub);
        window->setFocus();
        return;
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}
