#pragma once

// The program assembled: each window's seams (lists/listseams.h, documents/docseams.h,
// reports/common/reportseams.h) get the real windows and work of the rooms they hand to.
// The program wires everything as it starts; a test wires what it drives for real.
void WireListWindow();      // the record editor, the document window, the import, the choice, the printouts
void WireDocumentWindow();  // enrolment, the document's print, the multiple choice
void WirePrintoutDialogs(); // the year dialog, single choices, the journal's direction, the main window forward
void WireWindows();         // all of the above
