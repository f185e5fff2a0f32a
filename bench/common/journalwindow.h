#pragma once

#include "base/globals.h"
#include "reports/journals/frmpfm.h"

#include <QCoreApplication>

#include <memory>

// A journals window as a user opens it: the journal and its brief or detailed columns are
// chosen before it is made; shown and filled at the given size.
inline std::unique_ptr<frmPFM> OpenJournalWindow(int kind, bool brief, int width, int height)
{
    Modes().JurnKind = kind;
    Modes().JurnBrief = brief ? 1 : 0;
    auto w = std::make_unique<frmPFM>();
    w->resize(width, height);
    w->show();
    QCoreApplication::processEvents();
    return w;
}
