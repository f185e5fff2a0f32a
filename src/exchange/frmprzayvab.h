#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;

// The year and parameters dialog (stand-in: its parameters page, average-score mode and
// the application form variant; the year page comes with the dialog itself).
class frmPrZayvAb : public QDialog
{
    Q_OBJECT
public:
    explicit frmPrZayvAb(QWidget *parent = nullptr);

    void OKButton_Click();
    void CancelButton_Click();
    void Command1_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void clearModes();

    QCheckBox *m_check2;
    QComboBox *m_template;
};
