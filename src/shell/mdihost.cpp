#include "shell/mdihost.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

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
        const QRect room = area->viewport()->rect();
        sub->resize(size.boundedTo(room.size()));
        sub->show();
        // The area places a new window beside those open (the assistant among them), and may
        // put it partly beyond its edges: it is moved back wholly into view.
        QRect placed = sub->geometry();
        placed.setSize(placed.size().boundedTo(room.size()));
        placed.moveLeft(std::clamp(placed.left(), room.left(), room.right() + 1 - placed.width()));
        placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() + 1 - placed.height()));
        sub->setGeometry(placed);
        area->setActiveSubWindow(sub);
        window->setFocus();
        return;
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}
