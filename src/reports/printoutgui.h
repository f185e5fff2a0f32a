#pragma once

// Puts the windows behind the printouts' dialogs (reports/reportseams.h): the year dialog,
// the single choices, the direction of the registration journal, and the main window's
// return to the front.
void InstallPrintoutGui();
