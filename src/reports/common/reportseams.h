#pragma once

#include <QtGlobal>

#include <functional>

// The dialogs the printouts and reports ask their parameters with. The core's defaults
// confirm nothing; the program puts the real windows in place (app/wiring.h) and tests their own.
struct ReportDialogSeams
{
    // The year dialog's year page, with Modes().ReportTitle as its caption: true when
    // confirmed, Modes().PrintYear then holds the chosen year.
    std::function<bool()> askYear;
    // A single choice: kind 9 a form of study, kind 3 a discipline or all disciplines
    // (*all true). True when confirmed.
    std::function<bool(int choiceKind, qint64 *id, bool *all)> chooseOne;
    // The direction of the registration journal, "<ВСЕ>" (0) first: true when confirmed,
    // Hand().DlgSpecId then holds the choice.
    std::function<bool()> chooseDirection;
    // Brings the main window forward at the end of a printout.
    std::function<void()> bringMainWindowForward;
};

ReportDialogSeams &ReportDialogs();
void ResetReportDialogs();
