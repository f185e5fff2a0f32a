#include "documents/docseams.h"

#include "db/database.h"
#include "enrolment/zachlist.h"
#include "exchange/impcar.h"
#include "reports/applicantdocs.h"

namespace {

DocumentWindowSeams defaults()
{
    DocumentWindowSeams s;
    // The enrolment commands say what they did themselves (messages, status text); the
    // window reloads its rows after each.
    s.zachListFill = [](qint64 orderId) { ZachListFill(Db(), orderId, CurrentZachMode()); };
    s.zachListCheck = [](qint64 orderId) { ZachListCheck(Db(), orderId, CurrentZachMode(), false); };
    s.zachListEnrol = [](qint64 orderId) { ZachListEnrol(Db(), orderId, CurrentZachMode()); };
    s.zachRowMove = [](qint64 orderId, qint64 rowId, int step) {
        ZachRowMove(Db(), orderId, rowId, step, CurrentZachMode());
    };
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
