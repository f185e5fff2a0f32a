#pragma once

class QMainWindow;
class QMenu;
class QWidget;

// What other windows use of the main window. All are safe to call when it is not open
// (they then do nothing or give nullptr).
QMainWindow *MainWindow();
// The main window puts itself here as it is made, with its menu "&Действия"; it is
// forgotten when it is destroyed.
void SetMainWindow(QMainWindow *main, QMenu *actionsMenu);
// The menu "&Действия": shown by a list window while it is active, popped up on a right
// click in its lists.
QMenu *ActionsMenu();
void SetActionsMenuVisible(bool visible);
// The active child window (also while the main window itself is not the active window).
QWidget *ActiveChild();
// Writes a child window's status line when it is the active child (or stands alone).
void RefreshChildStatus(QWidget *child);
// Brings the main window to the front.
void ShowMainWindow();
