#pragma once

#include <QString>

class QWidget;

// The help assistant and the user manual beside the program.

// The full path of the assistant's start page, "index.htm" in "Помощник ВПО".
QString AssistantPage();
// Opens the assistant as a child of the main window (one instance); unforced, only when
// the setting "IsOurHelp" asks for it.
void AssistantShow(bool forced);
// The manual beside the program, or an empty text when there is none.
QString ManualPath();
// Opens the manual: a web page in a window of the program's own (over the modal window open,
// if any, and usable while it stays open), another format with the desktop's associated
// program; or says there is none.
void ManualOpen();
// That window of the manual while it is open, else nullptr.
QWidget *ManualWindow();
// F1 in a window with a "Помощь" button opens the manual, as in the main window.
void AddHelpKey(QWidget *window);
