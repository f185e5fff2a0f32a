#pragma once

#include "exchange/queryattrs.h"
#include "shell/childwindow.h"

#include <QList>
#include <QWidget>

#include <functional>

class frmSprav;
class QAction;
class QLabel;
class QPushButton;
class QToolBar;
class QTreeWidget;

// Opens the applicant query window (one instance), or says that there are no applicants
// to select from.
void FindShow();

// The applicant query: conditions on twenty attributes, the count of the applicants that
// meet them all, and result windows that list them.
class frmSelectStud : public QWidget, public ChildWindow
{
    Q_OBJECT
public:
    explicit frmSelectStud(QWidget *parent = nullptr);

    // ChildWindow: F5 recounts; there is nothing to print here.
    void Ref() override;
    void bPrint_Click() override {}
    void Toolbar1_ButtonClick(const QString &key) override;
    QString StatusLine() const override;

    BoundSql ssql() const { return QueryCountSql(m_conds); }
    BoundSql ssql2() const { return QuerySelectSql(m_conds); }

    void CondEdit();
    void Poisk_Click(); // the search: the result window of the current conditions
    void ClearRow(int row);
    void ClearAll();

    // The condition of a row (1 to 20) and its display text; setting one is what "Выбрать"
    // does for the row.
    const QueryCond &condition(int row) const { return m_conds.at(row - 1); }
    void setCondition(int row, const QueryCond &c);
    QString rowText(int row) const;
    qint64 count() const { return m_count; }

    QTreeWidget *list() const { return m_list; }
    QLabel *result() const { return m_result; }
    QPushButton *searchButton() const { return m_search; }
    QAction *button(const QString &key) const;

    // How the condition dialog is shown: by default modally; tests answer it themselves.
    // Returns whether it was confirmed, with the condition chosen.
    using ConditionPrompt = std::function<bool(int row, const QueryCond &current, QueryCond &chosen)>;
    static void setConditionPrompt(ConditionPrompt prompt);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void layoutControls();
    int selectedRow() const; // 1 to 20, 0 for none

    QList<QueryCond> m_conds; // one per attribute row
    qint64 m_count = 0;
    QToolBar *m_toolbar;
    QTreeWidget *m_list;
    QLabel *m_result;
    QPushButton *m_search;
};

// The open result window whose query is s, or nullptr.
frmSprav *FindResultWindow(const BoundSql &s);
