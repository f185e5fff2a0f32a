#pragma once

// Lets the printouts bring the main window forward when they end.
void InstallMainWindowForwarder();
