#pragma once

#include "lists/listcommands.h"

#include <functional>

class frmSprav;

// The windows a list window hands its work to and that other parts of the system own: the
// record editor, the document window, the import, the choice of document kinds and the
// print members. Each is called with the hand-over state set (base/globals.h,
// lists/listhandover.h) and returns when the modal window has closed. The program puts the
// real windows in place as it starts (app/wiring.h); until then, and after a reset, each
// entry does nothing visible. Tests put their own in place.
struct ListWindowSeams
{
    std::function<void()> openRecordEditor;   // frmSD1 for Hand().TipSpr and Hand().CurId
    std::function<void()> openDocumentWindow; // frmPFSch for an exam sheet or an enrolment order
    std::function<void()> openImport;         // frmImport for Hand().TipSpr
    std::function<void()> chooseDocKinds;     // the choice of document kinds for Hand().ParentId
    std::function<void(frmSprav *, PrintCall)> printApplicant; // a print member for the applicant selected
    std::function<void()> printSummarySheet;  // the rating sheet of the exam sheets
    std::function<void()> printZachLists;     // the recommended lists of the enrolment orders
    std::function<void(frmSprav *)> printList; // the list shown
};

ListWindowSeams &ListSeams();
// Puts the entries that do nothing back.
void ResetListSeams();
