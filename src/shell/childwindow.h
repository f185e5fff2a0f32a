#pragma once

#include <QString>

// What the main window asks of its active child window: refresh ("&Обновить", F5), print
// ("&Печать справочника...", Ctrl+P) and a command of the child's own toolbar by key
// ("keyAdd", "keyEdit", "keyCopy", "keyDel"). A child without this interface ignores them.
class ChildWindow
{
public:
    virtual ~ChildWindow() = default;
    virtual void Ref() = 0;
    virtual void bPrint_Click() = 0;
    virtual void Toolbar1_ButtonClick(const QString &key) = 0;
    // What the status bar says while the window is active.
    virtual QString StatusLine() const = 0;
};
