#pragma once

// One window per reference book and per journal: each opener brings forward the open
// window of its caption (shell/mdihost.h), or opens a new one as a child of the main window.
void SprShow();     // the list window of Hand().TipSpr
void JournalShow(); // the journals window of Modes().JurnKind (2 documents, else registration)
