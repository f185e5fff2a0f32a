#pragma once

#include <QString>
#include <QtGlobal>

// What the list windows and the record editor tell each other besides the shared
// hand-over (shell/globals.h): which applicant's detail list to show after a save, and
// whether the editor of an applicant row was left discarding its changes.
struct ListHandOverState
{
    qint64 SelAbId = 0;         // the applicant of the detail row the editor saved last
    bool AbitAdded = false;     // set while the applicants window refreshes after an applicant row was saved
    bool DetailSaved = false;   // set while it refreshes after a detail row was saved
    bool AbitDiscarded = false; // the editor of an applicant row was closed without saving
};
ListHandOverState &ListHand();

// The applicants window's detail kinds: documents, applications, results, certificates, languages.
bool IsApplicantDetailKind(int kind);

// The record handed back to a list window of winKind (Hand().Handed): in the applicants
// window the applicant of a detail row just added, copied or edited; otherwise Hand().CurId
// when it is a record of the list's kind; 0 when nothing is handed to such a list (the list
// keeps the row the clerk last selected).
qint64 RecordInHand(int winKind);
// The same, taken: the hand-over is spent, and no later refresh selects it again.
qint64 TakeRecordInHand(int winKind);
// The window it was meant for had no use for it (nothing was saved).
void DropRecordInHand();

// The applicant whose details are shown: the one just saved, else the selected one.
qint64 DetailApplicant(qint64 selectedApplicant);

// The master row of a saved row in a window with a master filter (0 when none or empty).
qint64 MasterValueOf(int winKind, qint64 id);

// An enrolment order can be opened once its plan figures exist: direction, qualification,
// form of study and profile of the order, for its year or for any year.
bool OrderHasPlanFigures(qint64 orderId);
inline const QString PlanMissingText = QStringLiteral(
    "Справочник \"Контрольные цифры\" на данное направление подготовки не заполнен. Для продолжения "
    "необходимо его заполнить.");
