#pragma once

#include "shell/childwindow.h"

#include <QWidget>

class QTreeWidget;

// The reference list window of one kind (stand-in: it captions itself and shows an empty
// list; its commands come with the list window itself).
class frmSprav : public QWidget, public ChildWindow
{
    Q_OBJECT
public:
    explicit frmSprav(QWidget *parent = nullptr); // takes Hand().TipSpr as its kind
    ~frmSprav() override;

    // The query of a query-result window, set before it is shown.
    QString sql2;
    int WinKind() const { return m_kind; }

    void Ref() override;
    void bPrint_Click() override;
    void Toolbar1_ButtonClick(const QString &key) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    int m_kind;
    QTreeWidget *m_list;
};
