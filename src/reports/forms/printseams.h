#pragma once

#include "lists/listcommands.h"

class frmSprav;

// The list window's print entries: they read the window's lists and selection and hand
// them to the print members.
void PrintApplicantFromList(frmSprav *window, PrintCall call);
void PrintListShown(frmSprav *window); // bPrint_Click: the list shown, as a workbook
