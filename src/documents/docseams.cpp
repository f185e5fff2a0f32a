/*
 * Holds the one shared set of document-window entries, which does nothing visible until the
 * entries are replaced.
 */
#include "documents/docseams.h"

namespace {

// Until the program wires its windows, each entry does nothing visible.
DocumentWindowSeams inert()
{
    DocumentWindowSeams s;
    s.zachListFill = [](qint64, const std::function<void()> &) {};
    s.zachListCheck = [](qint64, const std::function<void()> &) {};
    s.zachListEnrol = [](qint64, const std::function<void()> &) {};
    // Entries that return a value report that nothing was moved or confirmed.
    s.zachRowMove = [](qint64, qint64, int) { return false; };
    s.printDocument = [](int, qint64) {};
    s.chooseMany = [](int, qint64) { return false; };
    return s;
}

} // namespace

DocumentWindowSeams &DocumentSeams()
{
    // Built on first use; every caller gets the same object.
    static DocumentWindowSeams s = inert();
    return s;
}

void ResetDocumentSeams() { DocumentSeams() = inert(); }
