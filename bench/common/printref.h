#pragma once

#include "platform/messages.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

struct sqlite3;
class QTemporaryDir;

// The references of the printout and journal benchmarks: the statements a step of the
// program ran, caught on its own connection and run again raw through SQLite's interface;
// and the cells of a saved printout written again by our workbook layer alone.

// Catches every reading statement the program's working connection runs while it lives,
// with its bound values written in.
class StatementLog
{
public:
    StatementLog();
    ~StatementLog();
    StatementLog(const StatementLog &) = delete;
    StatementLog &operator=(const StatementLog &) = delete;

    const QList<QByteArray> &statements() const { return m_statements; }

private:
    static int trace(unsigned, void *context, void *statement, void *);
    sqlite3 *m_db = nullptr;
    QList<QByteArray> m_statements;
};

// Runs each statement on the raw connection, every column of every row read; milliseconds.
double ReplayMs(sqlite3 *raw, const QList<QByteArray> &statements);

// The values of a saved workbook's active sheet, to be written again.
struct SheetCells
{
    struct Cell
    {
        int row, col;
        int kind; // the workbook layer's CellKind
        double number;
        QString text;
        QDate date;
    };
    std::vector<Cell> cells;
};
SheetCells ReadCells(const QString &workbook);

// Our workbook layer writing the same cells on a workbook from the same template (blank
// when none) and saving it; milliseconds.
double WriteCellsMs(const SheetCells &cells, const QString &templatePath, const QString &out);

// Questions take their default answer, silently.
class DefaultAnswers final : public MessageSink
{
public:
    MsgAnswer show(MsgIcon, const QString &, MsgButtons, MsgAnswer defaultButton) override { return defaultButton; }
};

// A campaign of n applicants copied into dir and opened as the program opens its file, with
// printouts saved into dir's "Документы"; the raw connection of the reference, or null (said
// on stderr).
sqlite3 *OpenPrintoutCampaign(int n, const QTemporaryDir &dir);

// A step made `repeat` times (its best time) against its reference: the statements it ran
// (caught on its first run, or those given) read raw as often, plus, for a printout, the
// layer writing its saved cells (addWriting).
struct Measured
{
    double ms = 1e18, rawMs = 1e18, writeMs = 0;
    qsizetype statements = 0;
    size_t cells = 0;
    double ratio() const { return rawMs + writeMs > 0 ? ms / (rawMs + writeMs) : 0; }
};
Measured MeasureStep(const std::function<void()> &step, int repeat, sqlite3 *raw, QList<QByteArray> caught = {});
void AddWriting(Measured &m, const QString &saved, const QString &templateName, const QString &dir, int repeat);
