/*
 * Installs a forwarder that raises and activates the first visible top-level main window, then
 * stops.
 */
#include "reports/printoutforward.h"

#include "reports/xlhelpers.h"

#include <QApplication>
#include <QMainWindow>

void InstallMainWindowForwarder()
{
    SetMainWindowForwarder([] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMainWindow *>(w) && w->isVisible()) {
                w->raise();
                w->activateWindow();
                return;
            }
        }
    });
}
