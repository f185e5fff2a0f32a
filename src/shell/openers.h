#pragma once

#include <QString>

class QMdiSubWindow;
class QWidget;

// One window per reference book and per journal: each opener brings forward the open
// window of its caption, or opens a new one as a child of the main window.
void SprShow();     // the list window of Hand().TipSpr
void JournalShow(); // the journals window of Modes().JurnKind (2 documents, else registration)

// The caption of a child window: its own, or its frame's.
QString ChildCaption(const QMdiSubWindow *sub);

// Shows and focuses every loaded window captioned exactly so; false when there is none.
bool ActivateWindowsCaptioned(const QString &caption);

// Puts a new window into the main window's document area (a top-level window when there
// is none) and shows it.
void ShowChild(QWidget *window);
