#include "enrolment/placement.h"

#include <algorithm>
#include <deque>
#include <map>

namespace {

struct Applicant
{
    std::vector<size_t> list; // candidate rows in his priority order, one per competition
    size_t next = 0;
    bool enrolled = false; // holds a place already (or is marked enrolled): goes nowhere else
};

} // namespace

PlacementResult Place(const PlacementInput &in)
{
    PlacementResult out;
    const size_t n = in.rows.size();
    out.of.assign(n, Placed::Skipped);
    const size_t competitions = in.places.size();
    auto valid = [&](const PlacementRow &r) { return r.competition >= 0 && size_t(r.competition) < competitions; };
    auto better = [&](size_t a, size_t b) { // a ranks before b in its competition
        const PlacementRow &x = in.rows[a], &y = in.rows[b];
        return x.rank != y.rank ? x.rank < y.rank : x.row < y.row;
    };

    // Enrolled rows take their places first, in the ranking; those beyond the plan stay enrolled.
    std::vector<size_t> held;
    for (size_t i = 0; i < n; ++i)
        if (in.rows[i].held && valid(in.rows[i]))
            held.push_back(i);
    std::sort(held.begin(), held.end(), [&](size_t a, size_t b) {
        const int ca = in.rows[a].competition, cb = in.rows[b].competition;
        return ca != cb ? ca < cb : better(a, b);
    });
    std::vector<qint64> free(competitions);
    for (size_t c = 0; c < competitions; ++c)
        free[c] = std::max<qint64>(0, in.places[c]);
    std::map<qint64, Applicant> applicants; // by ID: the same result whatever the rows' order
    std::unordered_map<qint64, qint64> heldPreference; // applicant -> his best enrolled priority
    for (size_t i : held) {
        const PlacementRow &r = in.rows[i];
        qint64 &f = free[size_t(r.competition)];
        out.of[i] = f > 0 ? Placed::Held : Placed::HeldBeyondPlan;
        if (f > 0)
            --f;
        const auto [at, added] = heldPreference.emplace(r.applicant, r.preference);
        const auto placed = out.placedRow.find(r.applicant);
        if (added || r.preference < at->second || (r.preference == at->second && better(i, placed->second))) {
            at->second = std::min(at->second, r.preference);
            out.placedRow[r.applicant] = i;
        }
    }

    for (size_t i = 0; i < n; ++i) {
        const PlacementRow &r = in.rows[i];
        Applicant &a = applicants[r.applicant];
        if (in.enrolled.count(r.applicant) || heldPreference.count(r.applicant))
            a.enrolled = true;
        if (r.candidate && !r.held && valid(r))
            a.list.push_back(i);
    }
    for (auto &[id, a] : applicants) {
        std::sort(a.list.begin(), a.list.end(), [&](size_t x, size_t y) {
            const PlacementRow &p = in.rows[x], &q = in.rows[y];
            if (p.preference != q.preference)
                return p.preference < q.preference;
            return better(x, y);
        });
        // One row per competition: an applicant listed twice is taken once.
        std::vector<bool> seen(competitions, false);
        std::vector<size_t> list;
        for (size_t i : a.list)
            if (!seen[size_t(in.rows[i].competition)]) {
                seen[size_t(in.rows[i].competition)] = true;
                list.push_back(i);
            } else if (a.enrolled) {
                out.of[i] = Placed::Elsewhere;
            }
        a.list = std::move(list);
        if (!a.enrolled)
            continue;
        // An enrolled applicant keeps his place. He still stands where he preferred to be, as he
        // did when he was placed, so that the sequence of enrolling the orders changes nothing;
        // he is never placed there.
        for (size_t i : a.list)
            out.of[i] = Placed::Elsewhere;
        const auto h = heldPreference.find(id);
        const qint64 limit = h == heldPreference.end() ? PlacementRow::NoPreference : h->second;
        a.list.erase(std::remove_if(a.list.begin(), a.list.end(),
                                    [&](size_t i) { return limit == PlacementRow::NoPreference || in.rows[i].preference >= limit; }),
                     a.list.end());
    }

    // Applicant-proposing deferred acceptance; an enrolled applicant still kept somewhere at
    // its end loses that competition and the round runs again (only when his results changed
    // after his enrolment).
    std::vector<std::vector<size_t>> kept(competitions); // heaps, the worst ranked on top
    for (;;) {
        for (auto &k : kept)
            k.clear();
        std::deque<qint64> waiting;
        for (auto &[id, a] : applicants) {
            a.next = 0;
            if (!a.list.empty())
                waiting.push_back(id);
        }
        while (!waiting.empty()) {
            Applicant &a = applicants[waiting.front()];
            waiting.pop_front();
            while (a.next < a.list.size()) {
                const size_t i = a.list[a.next++];
                const size_t c = size_t(in.rows[i].competition);
                std::vector<size_t> &k = kept[c];
                if (qint64(k.size()) < free[c]) {
                    k.push_back(i);
                    std::push_heap(k.begin(), k.end(), better);
                    break;
                }
                if (k.empty() || !better(i, k.front()))
                    continue; // turned away: his next priority
                std::pop_heap(k.begin(), k.end(), better);
                const size_t dropped = k.back();
                k.back() = i;
                std::push_heap(k.begin(), k.end(), better);
                waiting.push_back(in.rows[dropped].applicant);
                break;
            }
        }
        bool again = false;
        for (const auto &k : kept)
            for (size_t i : k)
                if (Applicant &a = applicants[in.rows[i].applicant]; a.enrolled) {
                    a.list.erase(std::find(a.list.begin(), a.list.end(), i));
                    again = true;
                }
        if (!again)
            break;
    }

    for (const auto &k : kept)
        for (size_t i : k) {
            out.of[i] = Placed::Placed;
            out.placedRow[in.rows[i].applicant] = i;
        }
    for (const auto &[id, a] : applicants) {
        if (a.enrolled)
            continue;
        const auto placed = out.placedRow.find(id);
        bool before = true;
        for (size_t i : a.list) {
            if (placed != out.placedRow.end() && i == placed->second) {
                before = false;
                continue;
            }
            out.of[i] = before ? Placed::BeyondPlan : Placed::Elsewhere;
        }
    }
    return out;
}
