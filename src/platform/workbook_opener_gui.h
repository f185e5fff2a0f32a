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
// it could not start, or when the desktop has no program for such files (asked of the
// desktop's table first, so that the clerk hears it at once, at the printout); when the
// opener ends later reporting a failure, WorkbookNotOpened(path) tells the clerk, unless it
// had run OpenerFailsWithinMs or more (the program that showed the file ended badly).
inline constexpr int OpenerFailsWithinMs = 3000;
bool OpenWithDesktop(const QString &path);
