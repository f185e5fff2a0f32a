#include "lists/listseams.h"

#include "documents/frmpfsch.h"
#include "editor/layout/frmsd1.h"
#include "shell/mainwindow.h"

#include <QMainWindow>

namespace {

ListWindowSeams defaults()
{
    ListWindowSeams s;
    s.openRecordEditor = [] {
        frmSD1 editor(MainWindow());
        editor.exec();
    };
    s.openDocumentWindow = [] {
        frmPFSch window(MainWindow());
        if (window.loaded())
            window.exec();
    };
    s.openImport = [] {};
    s.chooseDocKinds = [] {};
    s.printApplicant = [](PrintCall) {};
    s.printSummarySheet = [] {};
    s.printZachLists = [] {};
    s.printList = [](frmSprav *) {};
    return s;
}

} // namespace

ListWindowSeams &ListSeams()
{
    static ListWindowSeams s = defaults();
    return s;
}

void ResetListSeams() { ListSeams() = defaults(); }
