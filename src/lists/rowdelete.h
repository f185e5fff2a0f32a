#pragma once

#include "db/applicantname.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// The list window's delete command without the window: the window hands over its kind,
// the detail kind of the list the command acts on (0: the main list; else the applicants
// window's tab kind 15, 17, 18, 23 or 24) and the rows shown, in list order, with their
// selection. Questions and refusals go through the message seam, texts to the status line.

// A table whose rows hold the IDs of a kind's rows, in the order the delete counts them.
struct ChildRef
{
    QString table;
    QString field;
};
QList<ChildRef> DeleteChildRefs(int winKind);

// The list a refusal names for a referencing table (the caption of the first kind of
// that table; the foreign-languages window names the applicants).
QString ReferencingCaption(const QString &table, int winKind);

struct ShownRow
{
    qint64 id = 0;
    QString text; // the columns that tell the row apart; an applicant's ApplicantRowName
    bool selected = false;
};

// The warning of a delete with no row selected.
QString NoRowToDeleteText();

struct DeleteOutcome
{
    bool ran = false;      // false: nothing happened at all (empty list, no delete here, or No)
    int deleted = 0;
    int firstSelected = 0; // 1-based position of the first selected row visited, 0 when none
    QList<qint64> deletedIds; // the rows deleted
};

// Deletes the selected rows that nothing references with their dependent rows, all in one
// transaction, its progress shown on the status line. After a run with deleted rows the window refreshes, re-sorts (ResortAfterDelete)
// and selects RowAfterDelete; the focus goes back to the list in every case.
// owner: the applicant a detail list's rows belong to, named when one row is asked about.
DeleteOutcome SprDelRows(int winKind, int detailKind, const QList<ShownRow> &rows, const QString &owner = {});

// The position to select in the refreshed list (1-based), 0 for none.
int RowAfterDelete(int firstSelected, int rowCountNow);
// Whether the refreshed list is sorted again by its sort column: not where the rows keep
// their stored order (the kinds in a set order, the applicants window while its
// applications are shown).
bool ResortAfterDelete(int winKind, int detailKind, bool noSort);

enum class PadegCase;
// An applicant as a question names him, his surname in the case the question puts him in
// ("Удалить абитуриента Беловой К. И. (8)?", "скопировать абитуриенту Беловой К. И. (8)");
// empty when he cannot be read.
QString ApplicantRowNameIn(qint64 idAb, PadegCase padegCase);
