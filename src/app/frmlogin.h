#pragma once

#include <QDialog>

class QLineEdit;

// The start-up password dialog. Ok is true only after a matching password was entered;
// a wrong one is answered with a warning and a new attempt.
class frmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);

    bool Ok = false;

    void cmdOK_Click();
    void cmdCancel_Click();

private:
    QLineEdit *m_text;
};
