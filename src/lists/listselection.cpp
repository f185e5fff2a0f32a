/*
 * Turns a list view's selection into rows and record IDs, and chooses the one row the window's
 * commands act on. selectedRow prefers the current row when it is also selected, else the first
 * selected row. selectedId, selectOnly, selectId and SetIds all build on it, and the model maps
 * rows to IDs. notePressedRow keeps the list and the ID under the pointer at a left press, and
 * clears it after the pending events.
 */
#include "lists/listselection.h"

#include "lists/frmsprav.h"
#include "lists/listhandover.h"
#include "lists/listmodel.h"
#include "base/globals.h"
#include "base/sprkinds.h"

#include <QCursor>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QSet>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

QList<int> SelectedRowsOf(const QTreeView *list)
{
    // Selection ranges may overlap, so the set counts each row once; the sort then restores list
    // order, which a set does not keep.
    QSet<int> rows;
    if (const QItemSelectionModel *sm = list->selectionModel()) {
        for (const QItemSelectionRange &r : sm->selection())
            for (int row = r.top(); row <= r.bottom(); ++row)
                rows.insert(row);
    }
    QList<int> out(rows.begin(), rows.end());
    std::sort(out.begin(), out.end());
    return out;
}

int frmSprav::selectedRow(QTreeView *list) const
{
    const QItemSelectionModel *sm = list->selectionModel();
    if (!sm)
        return -1;
    const QModelIndex current = sm->currentIndex();
    const QList<int> rows = SelectedRowsOf(list);
    // The current row wins only when it is also selected: with current row 5 and rows {2, 3}
    // selected, the result is 2.
    if (current.isValid() && rows.contains(current.row()))
        return current.row();
    return rows.isEmpty() ? -1 : rows.first();
}

qint64 frmSprav::selectedId(QTreeView *list) const
{
    const int row = selectedRow(list);
    return row >= 0 ? modelOf(list)->rowId(row) : 0;
}

void frmSprav::selectOnly(QTreeView *list, int row)
{
    ListModel *model = modelOf(list);
    if (row < 0 || row >= model->rows())
        return;
    // Column 0 is the row's key, so the index stands on the first shown cell when the model has
    // one.
    const int column = model->columnCount() > 1 ? 1 : 0;
    const QModelIndex index = model->index(row, column);
    // Clears every other selection and selects the whole row.
    list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The clerk sees whom the commands will act on.
    list->scrollTo(index);
}

void frmSprav::selectId(QTreeView *list, qint64 id)
{
    const int row = modelOf(list)->rowOfId(id);
    if (row >= 0)
        selectOnly(list, row);
}

void frmSprav::SetIds()
{
    // An empty applicant list hands over -1; other lists with no selected row set nothing.
    if (m_kind == KindAbitList && m_model->rows() == 0) {
        SetRecordToOpen(rowKindOf(m_list), -1);
        return;
    }
    if (selectedRow(m_list) >= 0)
        SetRecordToOpen(rowKindOf(m_list), selectedId(m_list));
}

void frmSprav::notePressedRow()
{
    // A click that brings the window forward refreshes it inside the press: the row the
    // clerk aimed at is the one under the pointer before the rows move.
    m_pressed = {};
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    // A hidden list, or one not under the pointer, is skipped; a press below the last row keeps ID
    // 0.
    for (QTreeView *list : {m_list, m_list2}) {
        if (!list->isVisible())
            continue;
        const QPoint pos = list->viewport()->mapFromGlobal(QCursor::pos());
        if (!list->viewport()->rect().contains(pos))
            continue;
        const QModelIndex at = list->indexAt(pos);
        m_pressed = {list, at.isValid() ? modelOf(list)->rowId(at.row()) : 0};
    }
    // The press comes right after the activation, or not at all.
    if (m_pressed.list)
        QTimer::singleShot(0, this, [this] { m_pressed = {}; });
}
