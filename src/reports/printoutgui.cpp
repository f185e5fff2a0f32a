/*
 * Fills the report dialog hooks with GUI code: each hook resets shared globals, runs a dialog,
 * then reads the outcome back from those same globals, so the reset has to come first.
 */
#include "reports/printoutgui.h"

#include "exchange/frmprzayvab.h"
#include "exchange/impcar.h"
#include "lists/listseams.h"
#include "reports/reportseams.h"
#include "base/globals.h"
#include "base/sprkinds.h"

#include <QApplication>
#include <QMainWindow>

void InstallPrintoutGui()
{
    ReportDialogSeams &s = ReportDialogs();
    s.askYear = [] {
        Hand().DlgOk = false;
        Modes().YearMode = 1;
        frmPrZayvAb dialog(QApplication::activeWindow());
        dialog.exec();
        return Hand().DlgOk;
    };
    // ParentId and AllPredm are reset first, so a choice the dialog leaves unset reads as 0 and
    // not all.
    s.chooseOne = [](int kind, qint64 *id, bool *all) {
        Modes().AllPredm = false;
        Hand().ParentId = 0;
        const bool ok = ImpCarShow(kind);
        *id = Hand().ParentId;
        *all = Modes().AllPredm;
        return ok;
    };
    // The record editor as the direction dialog: its OK hands the choice over.
    s.chooseDirection = [] {
        Hand().TipSpr = KindDlgSpec;
        Hand().SelMode = false;
        Hand().ChoiceOk = false;
        Hand().CurId = 0;
        // Without a record editor installed, ChoiceOk stays false and the choice counts as
        // cancelled.
        if (ListSeams().openRecordEditor)
            ListSeams().openRecordEditor();
        return Hand().ChoiceOk;
    };
    s.bringMainWindowForward = [] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMainWindow *>(w) && w->isVisible()) {
                w->raise();
                w->activateWindow();
                return;
            }
        }
    };
}
