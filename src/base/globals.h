#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtGlobal>

// A statement with the values of its "?" parameters in order: what a query-result window
// lists, kept whole so that a refresh runs exactly the same selection.
struct BoundSql
{
    QString sql;
    QVariantList params;

    BoundSql() = default;
    BoundSql(QString text, QVariantList values = {})
        : sql(std::move(text))
        , params(std::move(values))
    {}
    bool isEmpty() const { return sql.isEmpty(); }
    friend bool operator==(const BoundSql &, const BoundSql &) = default;
};

// The state windows hand to each other: set by the caller before it shows a window and
// read back after a modal window closes. The hand-over part is reset before each command.
struct HandOver
{
    int TipSpr = 0;            // the reference kind in hand
    qint64 CurId = 0;          // the record to open (0: new); the saved record afterwards
    int CurKind = 0;           // the kind of CurId's record: only a list of that kind selects it
    bool Handed = false;       // CurId is handed back to the list that opened its window, once
    bool CopyMode = false;     // make the new record as a copy of CurId
    bool NewMode = false;      // the editor makes a new record (add or copy)
    bool EditExisting = false; // the editor edits an existing record
    qint64 ParentId = 0;       // the master row of the work in hand
    qint64 FilterId = 0;       // the list filter's value when the command started
    bool SelMode = false;      // a record command or condition dialog is filling its lists
    bool DlgOk = false;        // the last modal window was confirmed or saved
    bool ChoiceOk = false;     // the choice or parameter dialog was confirmed
    qint64 VedomId = 0;        // the document open in the document window
    qint64 DlgSpecId = 0;      // the direction chosen in the editor's direction dialog
};

// Working modes read from the settings at start-up and at each activation of the main
// window ("Галка2", "Заявление", "Расписка" of section "Setting").
struct AppModes
{
    bool NoExams = false;   // enrol by average certificate score instead of exams
    int ZayavForm = 0;      // the application form variant
    int RaspForm = 0;       // the receipt variant
    bool AutoComplete = true;
    int JurnKind = 1;       // journal to show: 1 registration, 2 documents
    int ParamMode = 0;      // 1 while the parameters dialog is to show its parameters page
    int YearMode = 0;       // 1 while the same dialog is to show its year page
    QString ReportTitle;    // the year page's caption
    bool VedomDocOpen = false; // the document window is open
    int QueryCount = 0;     // query-result windows opened so far
    QList<BoundSql> QuerySqls; // and their queries, window n at n - 1
    QString PrintYear = QStringLiteral("0"); // the year page's choice, "0" for none
    bool AllPredm = false;  // the single choice of a discipline returned "Все дисциплины"
    QDate PeriodStart;      // the start of the registration period asked by the date prompt
    bool PeriodAsked = false; // asked during the current OK of the multiple-choice dialog
    int JurnBrief = 0;
    // Printouts: the active journal window's kind, its form of study and direction (0 for
    // none or all); the year of a printout is PrintYear above.
    int PfmKind = 1;
    qint64 DlgFOId = 0;
};

HandOver &Hand();
AppModes &Modes();
// Clears the hand-over state before a command starts.
void ResetHandOver();
// Hands a record back, with its kind, to the list whose command opened the window that
// saved or showed it: that list selects it at its next refresh, once.
void SetRecordInHand(int kind, qint64 id);
// Names the record a window is to open or print, without handing it to any list.
void SetRecordToOpen(int kind, qint64 id);
