/*
 * Orders a competition's rows best first through one three-way comparison, chosen by the mode and
 * the list order. A row's ID breaks any tie left, so the same rows always come out in the same
 * order. The test columns of the ranking are listed by the first points row of each discipline.
 */
#include "enrolment/ranking.h"

#include <algorithm>
#include <cmath>

namespace {

// Uses only operator< and returns -1, 0 or 1, so comparisons can be chained with "if (!c)".
template<typename T>
int cmp(const T &a, const T &b) { return a < b ? -1 : (b < a ? 1 : 0); }

} // namespace

// Sorts the disciplines by their first points row's sort, then that row's ID, not by the
// discipline's own ID.
std::vector<qint64> TestColumnOrder::disciplines() const
{
    std::vector<std::pair<qint64, First>> firsts(m_first.begin(), m_first.end());
    std::sort(firsts.begin(), firsts.end(), [](const auto &a, const auto &b) {
        return a.second.sort != b.second.sort ? a.second.sort < b.second.sort : a.second.id < b.second.id;
    });
    std::vector<qint64> out;
    for (const auto &[predm, first] : firsts)
        out.push_back(predm);
    return out;
}

std::vector<int> Rank(const RankInput &in, ZachMode mode, ListOrder order)
{
    std::vector<int> out(in.rows.size());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int(i);
    std::vector<qint64> totals(in.rows.size());
    // Totals are rounded once, so 271.5 and 272.4 both rank as 272 and tie on the total.
    for (size_t i = 0; i < totals.size(); ++i)
        totals[i] = std::llround(in.rows[i].total);
    const size_t n = size_t(in.tests);
    auto compare = [&](size_t ia, size_t ib) -> int {
        const RankRow &a = in.rows[ia], &b = in.rows[ib];
        // b is compared with a, so an enrolled row sorts first. The Rank order leaves this mark
        // out.
        const int enrolled = order == ListOrder::Rank ? 0 : cmp(b.enrolled, a.enrolled);
        // The kinds in the office's order, so that one kind's places are decided before the next.
        auto kind = [&] {
            const int k = cmp(a.kindPlace, b.kindPlace);
            return k ? k : cmp(a.budget, b.budget);
        };
        int c = 0;
        if (mode == ZachMode::AverageScore) {
            // Ties of the average go by registration date, then kind, enrolled first, place.
            c = cmp(b.average, a.average);
            if (!c) c = cmp(a.regDay, b.regDay);
            if (!c) c = kind();
            if (!c) c = enrolled;
            if (!c) c = cmp(a.sort, b.sort);
            return c;
        }
        c = kind();
        // Display puts the total before the enrolled mark and the place. Enrolment puts the
        // enrolled mark and the place before the total.
        if (order == ListOrder::Display) {
            if (!c) c = cmp(totals[ib], totals[ia]);
            if (!c) c = enrolled;
            if (!c) c = cmp(a.sort, b.sort);
        } else {
            if (!c) c = enrolled;
            if (!c) c = cmp(a.sort, b.sort);
            if (!c) c = cmp(totals[ib], totals[ia]);
        }
        // Test keys are stored row by row, n per row, and compared in descending order. The first
        // column that differs decides.
        for (size_t t = 0; !c && t < n; ++t)
            c = cmp(in.testKeys[ib * n + t], in.testKeys[ia * n + t]);
        return c;
    };
    std::sort(out.begin(), out.end(), [&](int x, int y) {
        const int c = compare(size_t(x), size_t(y));
        // The ID fallback makes the order total, so std::sort gets a strict ordering even for
        // equal rows.
        return c ? c < 0 : in.rows[size_t(x)].id < in.rows[size_t(y)].id;
    });
    return out;
}
