#pragma once

#include "lists/listcommands.h"

#include <QtGlobal>

// The print members of the list window once their question was answered: they check the
// list and the selection in the words of each document, then produce it.

struct ApplicantSelection
{
    int listRows = 0;          // rows of the main list
    qint64 applicantId = 0;    // the selected applicant, 0 for none
    qint64 applicationId = 0;  // the application selected on the applications tab, 0 for none
};

// Runs a member of the print menu (Заявление, Заявление_новое, Карточка, Расписка, ЭкзЛист,
// ИндВедомость) for the selection; sets Hand().ParentId. Returns the saved path, "" when
// nothing was saved.
QString RunPrintMember(PrintMember member, const ApplicantSelection &selection);
// The warning of a member when no applicant is selected.
QString NoApplicantWarning(PrintMember member);

// СводнВедомость: the question, the tables' checks, the rating sheet.
QString СводнВедомость();
// PrintZachList: the recommended lists, without question or check.
QString PrintZachList();
