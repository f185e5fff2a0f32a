#pragma once

#include <QDate>
#include <QDialog>

class QDateEdit;
class QLabel;

// Asks for the start of the registration period whose applicants a direction added to an
// exam sheet brings to it, and says so. OK sets Modes().PeriodStart and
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
    QString purpose() const;
    // What the day is for, said under the picker; sheetDate is the end of the period.
    static QString PurposeText(const QDate &sheetDate);

private:
    QDateEdit *m_picker;
    QLabel *m_purpose;
};
