#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The admission plan's grouping and sums, computed from the plan rows read (no workbook):
// qualifications, their faculties, their directions, one data row per profile of a
// direction, and a total row after each faculty. Kinds of financing are columns by name,
// ascending by their sort number; two kinds of one name make one column.

struct PlanRecord
{
    qint64 stepId = 0; // 0: no qualification (or none that exists)
    QString step;
    qint64 facId = 0;  // 0: the direction has no faculty
    QString fac;
    qint64 specId = 0;
    QString spec;
    qint64 profId = 0; // 0: no profile
    QString prof;
    QString kind;      // the kind of financing's name
    qint64 kindSort = 0;
    qint64 places = 0;
};

struct PlanLine
{
    bool facultyTotal = false;
    QString step, fac, spec, prof;
    qint64 stepId = 0, facId = 0, specId = 0, profId = 0;
    QList<qint64> places; // one per kind column
    qint64 total = 0;     // their sum
};

// A run of lines that one name cell spans (0-based line indexes).
struct PlanSpan
{
    int first = 0;
    int count = 0;
    QString text;
};

struct PlanLayout
{
    QStringList kinds;
    QList<PlanLine> lines;
    QList<PlanSpan> stepSpans; // data rows and faculty totals of a qualification
    QList<PlanSpan> facSpans;  // data rows of a faculty
    QList<PlanSpan> specSpans; // data rows of a direction
};

// Names of the groups without a name of their own.
QString PlanNoStepText();
QString PlanNoFacultyText();

PlanLayout BuildPlan(const std::vector<PlanRecord> &records);

// One entrance test of the plan's tests table (SpPr with its discipline).
struct PlanTestRecord
{
    qint64 specId = 0, profId = 0, stepId = 0;
    int year = 0; // 0: for every year
    qint64 sort = 0;
    qint64 predmId = 0;
    QString naim;
    bool zachet = false;
};

// The tests of a data row for year Y: those of that year, and the year-less ones whose
// discipline has no row of that year for the same direction, profile and qualification;
// each discipline once, by sort; " (зачетная система)" after a pass/fail discipline;
// joined by ";" and a line break.
QString PlanTestsText(const std::vector<PlanTestRecord> &tests, int year, qint64 specId, qint64 profId, qint64 stepId);
