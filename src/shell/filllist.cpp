#include "shell/filllist.h"

#include "shell/comboauto.h"

#include <QComboBox>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStandardItemModel>

void FillList(QComboBox *combo, int kind, bool retainItems, qint64 filterValue)
{
    if (!combo)
        return;
    const ListFill fill = ListFillItems(kind, retainItems, filterValue);
    const QSignalBlocker quiet(combo);
    if (fill.clear)
        combo->clear();

    // Long lists (all applicants) go in with one insertion instead of one per row.
    if (auto *model = qobject_cast<QStandardItemModel *>(combo->model())) {
        QList<QStandardItem *> rows;
        rows.reserve(qsizetype(fill.items.size()));
        for (const ListItem &item : fill.items) {
            auto *row = new QStandardItem(item.text);
            row->setData(item.data, Qt::UserRole);
            rows << row;
        }
        model->invisibleRootItem()->appendRows(rows);
    } else {
        for (const ListItem &item : fill.items)
            combo->addItem(item.text, item.data);
    }
    combo->setCurrentIndex(-1);
    if (combo->isEditable())
        combo->clearEditText();
    FitPopupToItems(combo);
}

void FillList(QListWidget *list, int kind, bool retainItems, qint64 filterValue)
{
    if (!list)
        return;
    const ListFill fill = ListFillItems(kind, retainItems, filterValue);
    const QSignalBlocker quiet(list);
    if (fill.clear)
        list->clear();
    for (const ListItem &item : fill.items) {
        auto *row = new QListWidgetItem(item.text);
        row->setData(Qt::UserRole, item.data);
        list->addItem(row);
    }
    list->setCurrentRow(-1);
}
