#pragma once

#include "shell/childwindow.h"

#include <QWidget>

class QLabel;

// Opens the applicant query window (one instance), or says that there are no applicants
// to select from.
void FindShow();

// The applicant query window (stand-in: it counts the applicants; the conditions come
// with the query window itself).
class frmSelectStud : public QWidget, public ChildWindow
{
    Q_OBJECT
public:
    explicit frmSelectStud(QWidget *parent = nullptr);

    void Ref() override;
    void bPrint_Click() override {}
    void Toolbar1_ButtonClick(const QString &) override {}

private:
    QLabel *m_count;
};
