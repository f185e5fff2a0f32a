#include "shell/mdihost.h"

namespace {
QMdiArea *g_area = nullptr;
}

QMdiArea *MdiHost() { return g_area; }
void SetMdiHost(QMdiArea *area) { g_area = area; }
