#pragma once

#include "reports/journals/printlists.h"

#include <QStringList>

#include <vector>

// The two admission journals as the journals window shows them: the registration journal
// (applications per registration date, one column per kind of financing) and the document
// journal (one row per applicant with documents, the series and number of each document
// under its kind). Each is read by a few parameterised queries and pivoted in memory.

enum JournalKind { RegistrationJournal = 1, DocumentJournal = 2 };

struct JournalFilter
{
    int kind = RegistrationJournal;
    int year = 0;        // year of registration; 0 for all years
    qint64 foId = 0;     // registration journal: the form of study
    int enrolled = 0;    // document journal: 0 all, 1 enrolled, 2 not enrolled
    bool detailed = false; // document journal: the detailed column set
    bool compact = false;  // document journal: texts in one buffer (JournalData::text) instead of rows
};

struct JournalData
{
    LvColumnSet set;
    std::vector<qint64> ids;         // each row's key ("R" + ID)
    std::vector<QStringList> rows;   // texts of header columns 2 onward
    bool ok = true;                  // false when a query failed
    // The compact form: every row's texts one after another in one buffer, each cell a
    // start and a length, cellsPerRow cells a row (rows stays empty).
    bool compact = false;
    int cellsPerRow = 0;
    QString text;
    std::vector<quint32> start;
    std::vector<quint32> length;
};

JournalData BuildJournal(const JournalFilter &filter);

// The detailed document journal's entries: the state-exam subjects follow entry 18.
constexpr int FirstSubjectEntry = 19;

// The document cell of one document: "series number" (", копия" after a copy), or "+"
// ("+копия") when it has neither.
QString DocumentCellText(const QString &series, const QString &number, bool copy);
// A state-exam point as the journal shows it: whole, halves to the even neighbour.
QString ExamPointText(double point);

// The registration journal's caption and the document journal's.
QString JournalCaption(int kind);
