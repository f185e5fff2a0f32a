#include "reports/forms/printseams.h"

#include "base/sprkinds.h"
#include "lists/frmsprav.h"
#include "lists/listmodel.h"
#include "reports/forms/printcommands.h"
#include "reports/sheets/listprints.h"

#include <QHeaderView>
#include <QRadioButton>
#include <QTreeView>

void PrintApplicantFromList(frmSprav *window, PrintCall call)
{
    if (!window)
        return;
    ApplicantSelection sel;
    sel.listRows = window->mainModel()->rows();
    sel.applicantId = window->selectedId(window->mainList());
    // The form with the order's extract concerns the application chosen on its tab; none
    // chosen, the one she is enrolled on (the row the tab opened on is no choice).
    if (window->detailList() && window->detailKind() == KindPriorSpec && window->detailChosen())
        sel.applicationId = window->selectedId(window->detailList());
    RunPrintMember(call.member, sel);
}

void PrintListShown(frmSprav *window)
{
    if (!window)
        return;
    QTreeView *list = window->mainList();
    ListModel *model = window->mainModel();
    QString caption = window->windowTitle();
    const bool detail = window->detailList() && window->detailList()->hasFocus();
    if (detail) {
        // The applicant's documents, applications…: named by the tab and the applicant, not by
        // the window ("Документы — Иванов Иван Иванович"), whichever list or query shows him.
        list = window->detailList();
        model = window->detailModel();
        for (int i = 0; i < 5; ++i)
            if (window->tab(i) && window->tab(i)->isChecked())
                caption = window->tab(i)->text().remove(QLatin1Char('&'));
        const int row = window->selectedRow(window->mainList());
        if (row >= 0) {
            // The applicant's name from the columns that hold it, in their order.
            static const QStringList nameColumns{QStringLiteral("Фамилия"), QStringLiteral("Имя"), QStringLiteral("Отчество")};
            QStringList name;
            for (int c = 1; c < window->mainModel()->columnCount(); ++c)
                if (nameColumns.contains(window->mainModel()->headerData(c, Qt::Horizontal).toString()))
                    name << window->mainModel()->cell(row, c).trimmed();
            name.removeAll(QString());
            if (!name.isEmpty())
                caption += QStringLiteral(" — ") + name.join(QLatin1Char(' '));
        }
    } else if (window->WinKind() == KindVedom || window->WinKind() == KindPrZach) {
        caption = QStringLiteral("Журнал документов \"") + caption + QLatin1Char('"');
    }
    QList<int> shown;
    QStringList headers;
    for (int c = 1; c < model->columnCount(); ++c)
        if (!list->isColumnHidden(c) && list->columnWidth(c) > 0) {
            shown << c;
            headers << model->headerData(c, Qt::Horizontal).toString();
        }
    QList<QStringList> rows;
    for (int r = 0; r < model->rows(); ++r) {
        QStringList cells;
        for (int c : shown)
            cells << model->cell(r, c);
        rows << cells;
    }
    PrintListTable(caption, headers, rows);
}
