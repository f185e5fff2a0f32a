#pragma once

#include "enrolment/entrancetests.h"
#include "enrolment/ranking.h"

#include <QString>
#include <QVariant>

#include <set>

#include <utility>
#include <vector>

class Work;
struct Standing;

// What a build of an order's list writes, worked out without writing: the rows besides the
// enrolled ones it keeps, and whom it leaves out and why. The build writes it; the check of
// any order compares it with what each list of the year holds.
struct BuildPlan
{
    struct Row
    {
        qint64 idAb = 0;
        int priority = 0; // the row's place (exam mode)
        QVariant budget;
        double total = 0;
        std::vector<QVariant> zp; // per test
    };
    bool noApplications = false;
    std::vector<Row> rows;
    std::vector<std::pair<qint64, QString>> leftOut; // applicant, why; in the order first met
};

// tests: the order's entrance tests (exam mode). An applicant enrolled on this application's
// priority or a better one, by this order or another, is no candidate: the build keeps the
// enrolled rows as they are.
bool PlanBuild(Work &w, const OrderKey &key, ZachMode mode, const std::vector<EntranceTest> &tests, BuildPlan *plan);
// The same for many orders at once, read in one pass (tests: per order). standing, when given,
// receives where the applicants stand, read once for them and for those of alsoStanding.
// only: the applicants (an id array) whose rows alone are worked out, "" for everyone.
bool PlanBuilds(Work &w, const std::vector<OrderKey> &keys, ZachMode mode, const std::vector<std::vector<EntranceTest>> &tests,
                std::vector<BuildPlan> *plans, const std::set<qint64> &alsoStanding = {}, Standing *standing = nullptr,
                const QString &only = {});
