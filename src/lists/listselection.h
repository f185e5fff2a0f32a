#pragma once

#include <QList>

class QTreeView;

// The rows a list has selected, in list order.
QList<int> SelectedRowsOf(const QTreeView *list);
