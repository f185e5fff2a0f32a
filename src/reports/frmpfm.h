#pragma once

#include "shell/childwindow.h"

#include <QWidget>

// The journals window of one journal kind (stand-in: it captions itself; the journal
// list and its printing come with the journals window itself).
class frmPFM : public QWidget, public ChildWindow
{
    Q_OBJECT
public:
    explicit frmPFM(QWidget *parent = nullptr); // takes Modes().JurnKind as its journal

    int journalKind() const { return m_kind; }

    void Ref() override {}
    void bPrint_Click() override {}
    void Toolbar1_ButtonClick(const QString &) override {}

private:
    int m_kind;
};
