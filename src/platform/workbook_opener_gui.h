#pragma once

#include <QString>

// Installs the opener that shows a saved workbook with the desktop's associated program.
// The application calls it once at start-up.
void InstallDesktopWorkbookOpener();

// The desktop's opener program, "xdg-open" unless another is set (tests set a stand-in);
// an empty text puts the standard one back.
void SetDesktopOpenerProgram(const QString &program);

// Opens path (a file or a folder) with the desktop's associated program: the opener runs as
// a process of its own with the path as its one argument, never through a shell. False when
// it could not start; when it ends later reporting a failure (no program for such files, for
// instance), WorkbookNotOpened(path) tells the clerk.
bool OpenWithDesktop(const QString &path);
