#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;

// Asks for the start of the registration period. OK sets Modes().PeriodStart and
// Hand().DlgOk; "Отмена", Esc and the close button leave both as the caller set them.
class frmInput : public QDialog
{
    Q_OBJECT
public:
    explicit frmInput(const QDate &defaultDate, QWidget *parent = nullptr);

    void bPrint_Click();  // OK
    void bCancel_Click(); // "Отмена"
    void Komm2_Click();   // "Помощь"

    QDateEdit *picker() const { return m_picker; }

private:
    QDateEdit *m_picker;
};
