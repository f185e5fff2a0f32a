#include "platform/workbook_opener_gui.h"

#include "platform/workbook.h"

#include <QDesktopServices>
#include <QUrl>

void InstallDesktopWorkbookOpener()
{
    SetWorkbookOpener([](const QString &path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    });
}
