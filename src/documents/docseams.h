#pragma once
#include <QtGlobal>
#include <functional>
// What the document window hands to other parts of the system. The program puts the real
// work in place as it starts (app/wiring.h); until then, and after a reset, each entry does
// nothing visible. Tests put their own in place.
struct DocumentWindowSeams
{
    // build the recommended list of order PrZach.ID; reload shows the rows built, with their
    // places, before the report of whom it left out
    std::function<void(qint64 orderId, const std::function<void()> &reload)> zachListFill;
    // check it; reload shows the rows as the check left them before its report
    std::function<void(qint64 orderId, const std::function<void()> &reload)> zachListCheck;
    // enrol within the plan; reload shows the rows with their marks before the report of them
    std::function<void(qint64 orderId, const std::function<void()> &reload)> zachListEnrol;
    std::function<bool(qint64 orderId, qint64 rowId, int step)> zachRowMove; // SpZach.ID, step -1 up / +1 down; false: not moved
    std::function<void(int docKind, qint64 docId)> printDocument; // the document window's print (19 sheet, 26 order)
    std::function<bool(int impCarKind, qint64 parentId)> chooseMany; // multiple-choice dialog ImpCar; true when confirmed
};
DocumentWindowSeams &DocumentSeams();
void ResetDocumentSeams(); // puts the entries that do nothing back
