#pragma once

#include <QString>
#include <QtGlobal>

class JournalListModel;

// The journals window's print command: what it reads from the window at that moment.
struct JournalPrintInput
{
    int kind = 1;          // 1 registration journal, 2 document journal
    int year = 0;          // the year filter, 0 for "<ВСЕ>"
    qint64 foId = 0;       // registration journal: the form of study filter
    QString foText;        //   and its text
    int enrolled = 0;      // document journal: 0 all, 1 enrolled, 2 not enrolled
    bool detailed = false; // document journal: "Подробно"
    // The document journal as the window holds it (its order included); read anew when null.
    const JournalListModel *shown = nullptr;
};

// Asks, makes the journal's workbook from its template, saves it under the first free name
// in "Документы" and shows it.
void JournalPrint(const JournalPrintInput &in);

// The name a journal printout is saved under, before the number part and the extension:
// "Журнал регистрации в 2012 - 2013 учебном году", "Журнал учета документов_подробно".
QString JournalFileBase(int kind, bool detailed, int year);
