#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;

// The year and parameters dialog. With Modes().YearMode 1 it asks for the intake year of a
// report (caption Modes().ReportTitle; the year in Modes().PrintYear); otherwise, with
// Modes().ParamMode, it holds the working parameters "Галка2" and "Заявление". It sets both
// modes to 0 when it closes; Hand().DlgOk only after a successful OK.
class frmPrZayvAb : public QDialog
{
    Q_OBJECT
public:
    explicit frmPrZayvAb(QWidget *parent = nullptr);

    void OKButton_Click();
    void CancelButton_Click();
    void Command1_Click();

    bool yearPage() const { return m_yearPage; }
    QComboBox *yearCombo() const { return m_year; }
    QComboBox *templateCombo() const { return m_template; }
    QCheckBox *check2() const { return m_check2; }

    // "Отмена", Esc and the close box.
    void reject() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clearModes();

    bool m_yearPage = false;
    QCheckBox *m_check2 = nullptr;
    QObject *m_check2Caption = nullptr;
    QComboBox *m_template = nullptr;
    QComboBox *m_year = nullptr;
};
