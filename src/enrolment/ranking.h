#pragma once

#include <QtGlobal>

#include <limits>
#include <map>
#include <unordered_map>
#include <vector>

// The one order of a competition: enrolment fills the plan in it, the order's window shows
// it, and the rating sheet and the order's print list by it.

// Average-score mode ranks by the certificate average and has no entrance tests.
enum class ZachMode { Exams, AverageScore };

// Display: the order the list shows (exam mode puts the total before the enrolled mark and
// the place). Enrolment: the order in which enrolment fills the plan. Rank: the competition's
// ranking, the enrolled mark left out (a printed list's numbers are places in it).
enum class ListOrder { Display, Enrolment, Rank };

// The place of each kind of financing in the office's order of the kinds; a kind the order
// lacks, and none, come after every kind.
struct KindOrder
{
    std::unordered_map<qint64, qint64> places; // kind -> place, from 0
    qint64 of(qint64 kind) const
    {
        const auto it = places.find(kind);
        return it == places.end() ? qint64(places.size()) : it->second;
    }
};

struct RankRow
{
    qint64 id = 0;         // the last tie-break: the list row (or the application) by ID
    qint64 budget = 0;     // kind of financing, 0 for none
    bool enrolled = false; // already enrolled by this order: ahead of the others
    qint64 sort = 0;       // the place: the enrolment priority, moved by the clerk
    double total = 0;      // ranks rounded to a whole number
    double average = 0;    // certificate average (average-score mode)
    qint64 regDay = NoRegDay; // registration date as a Julian day; a missing one ranks last
    qint64 kindPlace = 0;  // the kind's place in the office's order (KindOrder), before its ID

    static constexpr qint64 NoRegDay = std::numeric_limits<qint64>::max();
};

struct RankInput
{
    std::vector<RankRow> rows;
    int tests = 0;               // test columns, in the order they break ties
    std::vector<qint64> testKeys; // rows x tests, from TestRankKey

    qint64 *keysOf(size_t row) { return testKeys.data() + row * size_t(tests); }
};

// A test column's key, descending: a graded test by its points, a pass/fail test passed
// above failed; a missing score counts as 0.
inline qint64 TestRankKey(bool passFail, bool scored, qint64 points)
{
    if (!scored)
        return 0;
    return passFail ? (points != 0 ? 1 : 0) : points;
}

// The test columns of a list's ranking: the disciplines with points on it, in the order of
// their first points row (its sort, then its ID).
class TestColumnOrder
{
public:
    void add(qint64 pointsId, qint64 predm, qint64 sort)
    {
        const auto [at, added] = m_first.try_emplace(predm, First{pointsId, sort});
        if (!added && pointsId < at->second.id)
            at->second = {pointsId, sort};
    }
    std::vector<qint64> disciplines() const;

private:
    struct First
    {
        qint64 id, sort;
    };
    std::map<qint64, First> m_first;
};

// Indexes into in.rows, best first.
std::vector<int> Rank(const RankInput &in, ZachMode mode, ListOrder order);
