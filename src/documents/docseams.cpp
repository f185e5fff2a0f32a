#include "documents/docseams.h"

namespace {

DocumentWindowSeams defaults()
{
    DocumentWindowSeams s;
    s.zachListFill = [](qint64) {};
    s.zachListCheck = [](qint64) {};
    s.zachListEnrol = [](qint64) {};
    s.zachRowMove = [](qint64, qint64, int) {};
    s.printDocument = [](int, qint64) {};
    s.chooseMany = [](int, qint64) { return false; };
    return s;
}

} // namespace

DocumentWindowSeams &DocumentSeams()
{
    static DocumentWindowSeams s = defaults();
    return s;
}

void ResetDocumentSeams() { DocumentSeams() = defaults(); }
