/*
 * Fills the function slots of the list, document and printout seams with the real windows and
 * work, so those windows call them without including one another. Much of the exchange goes
 * through Hand() and Modes(): a lambda sets fields before a modal window runs and reads them back
 * after it closes. The printout's direction choice calls the list seam's record editor, so it
 * returns false unless WireListWindow has also run.
 */
#include "app/wiring.h"

#include "base/globals.h"
#include "base/sprkinds.h"
#include "db/database.h"
#include "documents/docseams.h"
#include "documents/frmpfsch.h"
#include "editor/layout/frmsd1.h"
#include "enrolment/zachlist.h"
#include "exchange/frmimport.h"
#include "exchange/frmprzayvab.h"
#include "exchange/impcar.h"
#include "lists/listseams.h"
#include "platform/messages.h"
#include "reports/common/reportseams.h"
#include "reports/forms/printcommands.h"
#include "reports/forms/printseams.h"
#include "reports/sheets/listprints.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QMainWindow>

void WireListWindow()
{
    ListWindowSeams &s = ListSeams();
    s.openRecordEditor = [] {
        // The editor and the document window are modal and live on the stack; exec runs only when
        // loaded() reports success.
        frmSD1 editor(MainWindow());
        if (editor.loaded())
            editor.exec();
    };
    s.openDocumentWindow = [] {
        frmPFSch window(MainWindow());
        if (window.loaded())
            window.exec();
    };
    s.openImport = [] { ImportShow(); };
    s.chooseDocKinds = [] { ImpCarShow(ImpCarDocs, Hand().ParentId); };
    s.printApplicant = PrintApplicantFromList;
    s.printSummarySheet = [] { СводнВедомость(); };
    s.printZachLists = [] { PrintZachList(); };
    s.printList = PrintListShown;
}

void WireDocumentWindow()
{
    DocumentWindowSeams &s = DocumentSeams();
    // The enrolment commands say what they did themselves (messages, status text); the
    // window reloads its rows after each.
    // Whom the build left out is said once its rows and their places are shown: the keys
    // typed after the answer reach the window, with nothing left to work out.
    s.zachListFill = [](qint64 orderId, const std::function<void()> &reload) {
        // Only a Built outcome goes on; any other outcome returns with no reload and no message.
        const FillResult built = ZachListFill(Db(), orderId, CurrentZachMode(), false);
        if (built.outcome != FillResult::Built)
            return;
        reload();
        if (!built.leftOut.isEmpty())
            MsgInfo(built.leftOut);
    };
    s.zachListCheck = [](qint64 orderId, const std::function<void()> &reload) {
        ZachListCheck(Db(), orderId, CurrentZachMode(), false, reload);
    };
    s.zachListEnrol = [](qint64 orderId, const std::function<void()> &reload) {
        ZachListEnrol(Db(), orderId, CurrentZachMode(), reload);
    };
    s.zachRowMove = [](qint64 orderId, qint64 rowId, int step) {
        // The seam wants a bool, so any nonzero result of ZachRowMove counts as moved.
        return ZachRowMove(Db(), orderId, rowId, step, CurrentZachMode()) != 0;
    };
    s.printDocument = [](int docKind, qint64 docId) { PrintDocumentForm(docKind, docId); };
    s.chooseMany = [](int kind, qint64 owner) { return ImpCarShow(kind, owner); };
}

void WirePrintoutDialogs()
{
    ReportDialogSeams &s = ReportDialogs();
    s.askYear = [] {
        // DlgOk is cleared and YearMode set before the dialog, so it opens on its year page and
        // only its own confirmation makes the result true.
        Hand().DlgOk = false;
        Modes().YearMode = 1;
        frmPrZayvAb dialog(QApplication::activeWindow());
        dialog.exec();
        return Hand().DlgOk;
    };
    s.chooseOne = [](int kind, qint64 *id, bool *all) {
        // Cleared first, so id and all report only what this choice writes into ParentId and
        // AllPredm.
        Modes().AllPredm = false;
        Hand().ParentId = 0;
        const bool ok = ImpCarShow(kind);
        *id = Hand().ParentId;
        *all = Modes().AllPredm;
        return ok;
    };
    // The record editor as the direction dialog: its OK hands the choice over.
    s.chooseDirection = [] {
        // Kind 37 is put in hand and ChoiceOk cleared, so the result is true only if the editor
        // confirms.
        Hand().TipSpr = KindDlgSpec;
        Hand().SelMode = false;
        Hand().ChoiceOk = false;
        Hand().CurId = 0;
        if (ListSeams().openRecordEditor)
            ListSeams().openRecordEditor();
        return Hand().ChoiceOk;
    };
    s.bringMainWindowForward = [] {
        // The first visible QMainWindow among the top-level widgets is raised; if none is visible,
        // nothing happens.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMainWindow *>(w) && w->isVisible()) {
                w->raise();
                w->activateWindow();
                return;
            }
        }
    };
}

void WireWindows()
{
    WireListWindow();
    WireDocumentWindow();
    WirePrintoutDialogs();
}
