#pragma once

#include "db/enrolground.h"

#include "exchange/choicekinds.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>
#include <optional>

class QAbstractButton;
class QButtonGroup;
class QGroupBox;
class QPushButton;

// Shows the multiple-choice dialog of a kind (ImpCarKindValue) for an owner: the applicant
// for the documents, the exam sheet for its examiners and directions; the single choices
// need none. Returns Hand().ChoiceOk; a single choice leaves its row in Hand().ParentId
// (0 with Modes().AllPredm for "Все дисциплины").
bool ImpCarShow(int kind, qint64 owner = 0);

// The choice of rows of one reference book: tick boxes that bring an owner's link rows into
// line on OK, or options of which one is handed back.
class ImpCar : public QDialog
{
    Q_OBJECT
public:
    ImpCar(int kind, QWidget *parent = nullptr); // the owner is in Hand() (ParentId or FilterId)

    void Cmd1_Click(int index);     // 0 "<", 1 ">"
    void Otmetit_Click(int index);  // 0 "--", 1 "+"
    void Ok_Click();
    void Cancel_Click();

    int kind() const { return m_kind; }
    int page() const { return m_page; }
    int itemCount() const { return int(m_items.size()); }
    QAbstractButton *option(int index) const { return m_boxes.value(index); }
    QPushButton *pageButton(int index) const { return m_cmd[index]; }
    QPushButton *markButton(int index) const { return m_mark[index]; }

    // How the date prompt is asked: by default the modal frmInput; tests answer it.
    // Gets the default date, returns whether it was confirmed and the date picked.
    using PeriodPrompt = std::function<bool(QDate &date)>;
    static void setPeriodPrompt(PeriodPrompt prompt);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showPage();
    void okMultiple();
    void okSingle();
    // false: the link row was not written (the OK writes nothing then).
    bool linkAdd(qint64 owner, qint64 item, const QString &text);
    // The enrolments that stand on the applicant's documents of that kind alone.
    std::vector<StandingEnrolment> documentsStanding(qint64 owner, qint64 kind, bool *ok) const;
    // What the directions ticked in this OK put on the exam sheet: how many applicants, of
    // which period; "" when no direction was added.
    QString examsAdded() const;

    const int m_kind;
    const ImpCarKindDef &m_def;
    QList<ChoiceItem> m_items;
    QList<QAbstractButton *> m_boxes;
    QButtonGroup *m_group = nullptr;
    QGroupBox *m_frame;
    QPushButton *m_cmd[2] = {};
    QPushButton *m_mark[2] = {};
    int m_page = 0;
    int m_columns = 2; // of options on a page: one where an option is too long for half the frame
    bool m_ok = false;
    // The directions added to the exam sheet in this OK and the applicants they brought.
    QStringList m_addedSpecs, m_failedSpecs;
    int m_addedExams = 0;
    QDate m_sheetDate;
    std::optional<QDate> m_periodStart;
};
