#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

// The admission plan of an enrolment order: direction, qualification, form of study,
// profile (0 for none) and the year of the order's date.
struct PlanKey
{
    qint64 spec = 0;
    qint64 step = 0;
    qint64 fo = 0;
    qint64 prof = 0;
    int year = 0;
};

// The places of the plan for the key, read as enrolment reads them (a plan row whose date
// is empty or blank holds for every year the kind has no row dated in),
// over every kind of financing or for one kind (budget >= 0); 0 when nothing matches.
qint64 ColmSum(const PlanKey &key, qint64 budget = -1);

// The plan of each kind of financing, in the kinds' own order.
struct KindPlan
{
    qint64 budget = 0;
    qint64 plan = 0;
};
QList<KindPlan> KindPlans(const PlanKey &key);

// "Контрольные цифры: " and the order's figure (never below 0).
QString PlanCaption(qint64 places);
