#pragma once

#include "shell/listsource.h"

class QComboBox;
class QListWidget;

// Fills a combo box or list box with the items of a list kind (shell/listsource.h), each
// item's data (Qt::UserRole) the row's ID or the fixed value. The control is cleared
// first unless retainItems is set; "<ВСЕ>" (data 0) comes first where the globals ask for
// it. No item is left chosen, and the control's own signals stay quiet while it is filled.
// Every failure is passed over: a list that cannot be read stays empty.
void FillList(QComboBox *combo, int kind, bool retainItems = false, qint64 filterValue = 0);
void FillList(QListWidget *list, int kind, bool retainItems = false, qint64 filterValue = 0);
