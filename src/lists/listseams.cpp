#include "lists/listseams.h"

namespace {

// Until the program wires its windows, each entry does nothing visible.
ListWindowSeams inert()
{
    ListWindowSeams s;
    s.openRecordEditor = [] {};
    s.openDocumentWindow = [] {};
    s.openImport = [] {};
    s.chooseDocKinds = [] {};
    s.printApplicant = [](frmSprav *, PrintCall) {};
    s.printSummarySheet = [] {};
    s.printZachLists = [] {};
    s.printList = [](frmSprav *) {};
    return s;
}

} // namespace

ListWindowSeams &ListSeams()
{
    static ListWindowSeams s = inert();
    return s;
}

void ResetListSeams() { ListSeams() = inert(); }
