/*
 * Keeps one process-wide set of report dialogs, starting from defaults that confirm nothing;
 * ResetReportDialogs restores those defaults.
 */
#include "reports/common/reportseams.h"

namespace {

ReportDialogSeams defaults()
{
    ReportDialogSeams s;
    s.askYear = [] { return false; };
    s.chooseOne = [](int, qint64 *, bool *) { return false; };
    s.chooseDirection = [] { return false; };
    s.bringMainWindowForward = [] {};
    return s;
}

} // namespace

ReportDialogSeams &ReportDialogs()
{
    static ReportDialogSeams seams = defaults();
    return seams;
}

void ResetReportDialogs() { ReportDialogs() = defaults(); }
