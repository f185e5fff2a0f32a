/*
 * Opens the reference-list window and the journals window, each at most once: an open window with
 * the same caption is activated instead of opening another.
 */
#include "app/openers.h"

#include "base/globals.h"
#include "base/sprkinds.h"
#include "lists/frmsprav.h"
#include "reports/journals/frmpfm.h"
#include "shell/mdihost.h"

void SprShow()
{
    if (ActivateWindowsCaptioned(SprCaption(Hand().TipSpr)))
        return;
    ShowChild(new frmSprav);
}

void JournalShow()
{
    // JurnKind 2 picks the documents journal's caption; any other value picks registration's.
    const QString caption = Modes().JurnKind == 2 ? QStringLiteral("Журнал учета документов")
                                                  : QStringLiteral("Журнал регистрации");
    if (ActivateWindowsCaptioned(caption))
        return;
    ShowChild(new frmPFM);
}
