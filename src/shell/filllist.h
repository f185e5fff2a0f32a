#pragma once

#include "shell/listsource.h"

#include <functional>

class QComboBox;
class QListWidget;

// Fills a combo box or list box with the items of a list kind (shell/listsource.h), each
// item's data (Qt::UserRole) the row's ID or the fixed value. The control is cleared
// first unless retainItems is set; "<ВСЕ>" (data 0) comes first where the globals ask for
// it. No item is left chosen, and the control's own signals stay quiet while it is filled.
// Every failure is passed over: a list that cannot be read stays empty.
void FillList(QComboBox *combo, int kind, bool retainItems = false, qint64 filterValue = 0);
void FillList(QListWidget *list, int kind, bool retainItems = false, qint64 filterValue = 0);

// A combo whose list is read when the user first opens it, types into it, scrolls it or
// steps through it: until then it holds at most the items FindListItem put in. A long list
// (ListIsLong) is never read whole: the combo then holds the items near its text, read again
// near what the user types and further on as he scrolls its list down. The chosen item stays
// chosen through each fill while it is among the items; moved(before, after) tells its old
// and new position.
void FillListLater(QComboBox *combo, int kind, qint64 filterValue = 0,
                   std::function<void(int before, int after)> moved = {});
// Reads a waiting combo's list now; false when it was not waiting.
bool FillListNow(QComboBox *combo);
bool ListWaits(const QComboBox *combo);
// The position of the item with this ID (item data), -1 when there is none; a combo still
// waiting for its list gets that item alone, read by its ID.
int FindListItem(QComboBox *combo, qint64 id);
