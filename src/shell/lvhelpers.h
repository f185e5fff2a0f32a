#pragma once

#include "shell/sortkeys.h"

#include <QList>
#include <QStringList>

class QAbstractItemView;
class QPainter;
class QRect;
class QTreeView;
class QTreeWidget;

// Columns and sorting of the report lists. Column 1 of a sorted list (index 0) is its
// sort-key column: the window fills it with a blank and hides it, the data start in
// column 2, and LvSort writes each row's key there.

// One element of the caption array: a single column or a group of columns, each with its
// alignment (0 left, 1 right, 2 centre).
struct LvColumnGroup
{
    QStringList captions;
    QList<int> alignments;
};

// Hides the list, removes its columns and rows, and adds the columns in order (cells take
// the alignment of their column). A caption without a valid alignment adds no column.
// The list stays hidden: the caller fills it, sets the widths and shows it.
void LvColumns(QTreeWidget *list, const QList<LvColumnGroup> &columns);
void LvColumns(QTreeWidget *list, const QStringList &captions, const QList<int> &alignments);
// The same for a view over a QStandardItemModel (one is made when the view has none).
void LvColumns(QTreeView *view, const QList<LvColumnGroup> &columns);
// The list's cells take their column's alignment when they have none, and are drawn without
// measuring a text that has its whole cell (LvColumns installs it too).
void LvCellDelegate(QAbstractItemView *view);
// The list's selection drawn greyed, as where the keys do not go, or in the focus colour:
// only a change repaints, and only the selected rows (the list takes LvCellDelegate).
void LvGreySelection(QTreeView *view, bool grey);
bool LvSelectionGreyed(const QTreeView *view);
// The view frames its current row itself with LvDrawRowFrame (from its drawRow), plainly:
// no cell draws the style's focus frame (the list takes LvCellDelegate).
void LvOwnRowFrame(QTreeView *view);
void LvDrawRowFrame(QPainter *painter, const QTreeView *view, const QRect &row);

// Sorts the list's rows by one column, counted from 1 as the headers count (below 2 does
// nothing), by the key of the column's kind. totalsItem > 0 names the column index (the
// sub-item, counted as the Qt column) whose text "ИТОГО:" (any case) marks the totals
// row, which stays last. A cell that cannot be read as its kind keeps the row's previous
// key. The list is sorted once and the header shows the column and order; rows added
// later are not placed, so a refill is followed by another LvSort.
void LvSort(QTreeWidget *list, int column, bool descending, SortKind kind, int totalsItem = 0);
// The same for any view whose model accepts text in column 0 and sorts (QStandardItemModel
// does): keys go into column 0 and the model sorts by it.
void LvSort(QTreeView *view, int column, bool descending, SortKind kind, int totalsItem = 0);
