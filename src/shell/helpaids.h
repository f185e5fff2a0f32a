#pragma once

#include "shell/manualsections.h"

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
// Opens the manual at a section, the anchor of its heading ("params"; a card's by its kind in
// shell/manualsections.h); a manual already open goes there. An empty section: ManualOpen.
void ManualOpenAt(const QString &section);
// That window of the manual while it is open, else nullptr.
QWidget *ManualWindow();
// Names the manual's section of a window: its F1 and "Помощь" open the manual there.
void SetManualSection(QWidget *window, const QString &section);
// What a "Помощь" button does: the manual at the section of the window the widget lies in.
void ManualOpenFor(const QWidget *widget);
// F1 in a window with a "Помощь" button opens the manual at the window's section.
void AddHelpKey(QWidget *window, const QString &section = {});
