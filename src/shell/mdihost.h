#pragma once

class QMdiArea;

// The main window's multiple-document area, where child windows open.
QMdiArea *MdiHost();
void SetMdiHost(QMdiArea *area);
