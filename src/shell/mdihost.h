#pragma once

#include <QString>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// The main window's multiple-document area, where child windows open.
QMdiArea *MdiHost();
void SetMdiHost(QMdiArea *area);

// The caption of a child window: its own, or its frame's.
QString ChildCaption(const QMdiSubWindow *sub);

// Shows and focuses every loaded window captioned exactly so; false when there is none.
bool ActivateWindowsCaptioned(const QString &caption);

// Puts a new window into the main window's document area (a top-level window when there
// is none) and shows it.
void ShowChild(QWidget *window);
