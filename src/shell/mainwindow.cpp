/*
 * Keeps the main window and its actions menu in guarded pointers, so every accessor gives nullptr
 * once either is destroyed, and reaches the active child window through the MDI host.
 */
#include "shell/mainwindow.h"

#include "platform/status.h"
#include "shell/childwindow.h"
#include "shell/mdihost.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

namespace {
QPointer<QMainWindow> g_main;
QPointer<QMenu> g_actions;
} // namespace

void SetMainWindow(QMainWindow *main, QMenu *actionsMenu)
{
    g_main = main;
    g_actions = actionsMenu;
}

QMainWindow *MainWindow() { return g_main; }

// The menu counts only while the main window still exists.
QMenu *ActionsMenu() { return g_main ? g_actions.data() : nullptr; }

void SetActionsMenuVisible(bool visible)
{
    if (QMenu *m = ActionsMenu())
        m->menuAction()->setVisible(visible);
}

QWidget *ActiveChild()
{
    QMdiArea *area = MdiHost();
    if (!area)
        return nullptr;
    // Falls back to the area's current subwindow when none is active, as when the main window is
    // not the active window.
    QMdiSubWindow *sub = area->activeSubWindow() ? area->activeSubWindow() : area->currentSubWindow();
    return sub ? sub->widget() : nullptr;
}

void RefreshChildStatus(QWidget *child)
{
    auto *c = dynamic_cast<ChildWindow *>(child);
    if (c && (child->isWindow() || ActiveChild() == child))
        SetMainStatusText(c->StatusLine());
}

void ShowMainWindow()
{
    if (!g_main)
        return;
    g_main->show();
    g_main->raise();
    g_main->activateWindow();
}
