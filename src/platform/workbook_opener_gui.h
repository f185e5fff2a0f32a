#pragma once

// Installs the opener that shows a saved workbook with the desktop's associated program.
// The application calls it once at start-up.
void InstallDesktopWorkbookOpener();
