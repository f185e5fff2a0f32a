#pragma once

// The year a placement is read from, kept and brought up to date over what is written since;
// private to the placement of the year.

#include "enrolment/byid.h"
#include "enrolment/sqlwork.h"
#include "enrolment/yearplacement.h"

#include <QString>

#include <map>
#include <memory>
#include <ranges>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace yearwork {

struct Direction
{
    qint64 spec = 0, step = 0, fo = 0, prof = 0;
    auto tie() const { return std::tie(spec, step, fo, prof); }
    bool operator<(const Direction &o) const { return tie() < o.tie(); }
    bool operator==(const Direction &o) const { return tie() == o.tie(); }
};

// An application of an applicant, in his order of them.
struct Application
{
    Direction direction;
    qint64 budget = 0;
    int priority = 0; // in his words: 1 is his first choice
};

struct Order
{
    qint64 id = 0;
    Direction direction;
    std::vector<size_t> rows; // indexes into Year::rows
};

struct ListRow
{
    qint64 id = 0, applicant = 0, order = 0, budget = 0, sort = 0;
    double itogo = 0;
    bool abzach = false;
    bool moveDeclined = false; // the clerk kept him where he was enrolled instead of this row
};

struct Applicant
{
    bool zach = false, exempt = false, original = false, benefit = false;
    double srBall = 0;
    qint64 regDay = RankRow::NoRegDay;
    std::vector<Application> applications; // his order: priority, then the office's kind order
    std::vector<qint64> barredIn; // the orders whose cancellation of his enrolment stands
};

struct PointsRow
{
    qint64 id = 0, predm = 0, sort = 0, zp = 0;
    bool scored = false;
};

// What a year's placement is read from.
struct Year
{
    int year = 0;
    ZachMode mode = ZachMode::Exams;
    std::vector<Order> orders;
    std::vector<ListRow> rows;                                 // by ID
    std::unordered_map<qint64, Applicant> applicants;          // those the year's lists hold
    std::unordered_map<qint64, std::vector<PointsRow>> points; // by list row, by ID
    std::unordered_map<qint64, bool> passFail;                 // disciplines
    std::map<std::pair<Direction, qint64>, qint64> plan;       // (direction, kind) -> places
    KindOrder kinds;
    std::map<qint64, QString> budgetNames, specNames, profNames, foNames;
    std::unordered_map<qint64, bool> exemptByPriv; // benefit -> without exams
    QList<qint64> educationKinds;
    QString orderIds; // the year's orders, an id array
};


// The year as the file holds it now: the one kept brought up to date, or read anew.
std::shared_ptr<const Year> YearOf(Work &w, int year, ZachMode mode);

// The year's applicants found by ID for every row of a placement: a year's rows look their
// applicants up twice each.
class ApplicantsById
{
public:
    explicit ApplicantsById(const Year &y)
        : m_byId(std::views::keys(y.applicants), nullptr)
    {
        for (const auto &[id, a] : y.applicants)
            m_byId[id] = &a;
    }
    const Applicant *find(qint64 id) const { return m_byId.value(id); }

private:
    ById<const Applicant *> m_byId;
};


// The rank of each row of the order, by its position in o.rows.
std::vector<qint64> Ranks(const Year &y, const ApplicantsById &applicants, const Order &o, ZachMode mode);

} // namespace yearwork
