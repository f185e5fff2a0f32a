#pragma once

#include "exchange/queryattrs.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class QWidget;

// The condition of one attribute of the applicant query: an entry (text and number), a list
// of values or a set of dates, opened with the row's condition in place. "Выбрать" sets
// Hand().DlgOk and the condition (cond()); "Отмена", Esc and the close button leave DlgOk
// false and the condition empty.
class frmSelDialStud : public QDialog
{
    Q_OBJECT
public:
    frmSelDialStud(int attr, const QueryCond &current, QWidget *parent = nullptr);

    const QueryCond &cond() const { return m_cond; }
    QString condText() const { return CondText(m_cond); }

    void OKButton_Click();
    void CancelButton_Click();
    void Komm2_Click(); // "Помощь"
    void Op1_Click(int index);

    QLineEdit *text1() const { return m_text1; }
    QListWidget *list1() const { return m_list1; }
    QRadioButton *op1(int i) const { return m_op[i]; }
    QDateEdit *dt1(int i) const { return m_dt[i]; }

    // The dates of the date panel: today for the registration, 17 years back for the birth.
    static QDate DefaultDate(int attr, const QDate &today);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fitTitle();
    void buildText();
    void buildList();
    void buildDates();
    DateOp chosenOp() const;

    const int m_attr;
    const QueryAttrDef *m_def;
    QueryCond m_cond;
    bool m_ok = false;
    QLabel *m_recv = nullptr;
    QWidget *m_textPanel = nullptr;
    QLineEdit *m_text1 = nullptr;
    QListWidget *m_list1 = nullptr;
    QWidget *m_datePanel = nullptr;
    QRadioButton *m_op[4] = {};
    QDateEdit *m_dt[5] = {};
};
