#include "lists/listseams.h"

#include "documents/frmpfsch.h"
#include "editor/layout/frmsd1.h"
#include "exchange/frmimport.h"
#include "exchange/impcar.h"
#include "reports/printcommands.h"
#include "reports/printseams.h"
#include "base/globals.h"
#include "shell/mainwindow.h"

#include <QMainWindow>

namespace {

ListWindowSeams defaults()
{
    ListWindowSeams s;
    s.openRecordEditor = [] {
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
    return s;
}

} // namespace

ListWindowSeams &ListSeams()
{
    static ListWindowSeams s = defaults();
    return s;
}

void ResetListSeams() { ListSeams() = defaults(); }
