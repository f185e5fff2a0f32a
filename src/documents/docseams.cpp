#include "documents/docseams.h"

#include "exchange/impcar.h"
#include "reports/applicantdocs.h"

namespace {

DocumentWindowSeams defaults()
{
    DocumentWindowSeams s;
    s.zachListFill = [](qint64) {};
    s.zachListCheck = [](qint64) {};
    s.zachListEnrol = [](qint64) {};
    s.zachRowMove = [](qint64, qint64, int) {};
    s.printDocument = [](int docKind, qint64 docId) { PrintDocumentForm(docKind, docId); };
    s.chooseMany = [](int kind, qint64 owner) { return ImpCarShow(kind, owner); };
    return s;
}

} // namespace

DocumentWindowSeams &DocumentSeams()
{
    static DocumentWindowSeams s = defaults();
    return s;
}

void ResetDocumentSeams() { DocumentSeams() = defaults(); }
