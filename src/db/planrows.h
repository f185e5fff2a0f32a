#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QtGlobal>

#include <optional>

// The admission plan's rows (Colm) and the years they hold in. A row without a date holds for
// every year, a dated row for its year; for one competition (direction, profile, qualification,
// form of study, kind of financing) a row dated in a year stands over the every-year row in
// that year, never adds to it. Every reading of the plan goes by this rule alone.

// The condition that the plan row named alias (the table's name or its alias in the
// statement) holds in the year bound in place of its one ?.
QString PlanRowInYear(const QString &alias = QStringLiteral("Colm"));

// A plan row's competition; an empty profile is 0.
struct PlanCompetition
{
    qint64 spec = 0, prof = 0, step = 0, fo = 0, budget = 0;
};

// Another plan row than exceptId (none when 0) of the competition that holds in the same
// years as a row dated in year (0: without a date, every year): for a dated row one of that
// year, for one without a date another without a date. A dated row beside one without a date
// stands for its year, as the plan is read; the two never add up. Its year, 0 for a row
// without a date; nullopt when there is none; *ok false when it could not be read.
std::optional<int> PlanRowCovering(QSqlDatabase db, const PlanCompetition &c, int year, qint64 exceptId, bool *ok);
