#pragma once

#include "shell/childwindow.h"

#include <QWidget>

class JournalListModel;
class QCheckBox;
class QComboBox;
class QMdiSubWindow;
class QTreeView;

// The journals window: the registration journal (applications per registration date and
// kind of financing, for one form of study) or the document journal (the documents each
// applicant handed in), filtered by year and form of study or enrolment, and printed.
class frmPFM : public QWidget, public ChildWindow
{
    Q_OBJECT
public:
    explicit frmPFM(QWidget *parent = nullptr); // takes Modes().JurnKind as its journal

    int journalKind() const { return m_kind; }

    void Ref() override;
    void bPrint_Click() override;
    void Toolbar1_ButtonClick(const QString &) override {}
    QString StatusLine() const override;

    QComboBox *Cm1(int index) const { return index == 0 ? m_cm0 : m_cm2; }
    QCheckBox *Check1() const { return m_check1; }
    QTreeView *list() const { return m_list; }
    JournalListModel *model() const { return m_model; }

    // Activation and deactivation as the main window's child windows switch (also called
    // by the window's own activation when it stands alone).
    void Form_Activate();
    void Form_Deactivate();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void filterChosen();
    void checkClicked();
    void JurnSort(int headerColumn);
    void JurnPrint();
    void layoutList();
    void applyWidths();
    void onSubWindowActivated(QMdiSubWindow *sub);

    int m_kind;
    bool m_loaded = false;
    bool m_filtersReady = false;
    bool m_briefGuard = true;
    bool m_activeChild = false;
    qint64 m_lastActivation = -1; // ms since the epoch; an activation within a second refreshes once
    int m_sortCol = 2;
    bool m_sortDesc = false;
    QWidget *m_strip;
    QComboBox *m_cm0;
    QComboBox *m_cm2;
    QCheckBox *m_check1;
    QTreeView *m_list;
    JournalListModel *m_model;
};
