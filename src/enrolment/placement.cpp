#include "enrolment/placement.h"

#include <algorithm>
#include <deque>

namespace {

struct Applicant
{
    std::vector<size_t> list; // candidate rows in his priority order, one per competition
    size_t next = 0;
    bool enrolled = false; // marked enrolled: goes only where he prefers to be over his enrolment
    size_t seat = SIZE_MAX; // his best enrolled row: taken whenever he is turned away from all he prefers
    bool seated = false;
};

// Those the competition turned away who rank within its places among all who want them
// (the enrolled sitting there, the placed and the turned away): each would take the place of
// an enrolled row within the plan that ranks below them all, the best with the best.
template <class Better>
void Displace(const PlacementInput &in, size_t c, const std::vector<size_t> &sitting, const std::vector<size_t> &kept,
              const std::vector<size_t> &turned, Better better, PlacementResult *out)
{
    if (turned.empty())
        return;
    enum Role { Sits, Kept, Turned };
    std::vector<std::pair<size_t, Role>> all;
    all.reserve(sitting.size() + kept.size() + turned.size());
    for (size_t i : sitting)
        all.push_back({i, Sits});
    for (size_t i : kept)
        all.push_back({i, Kept});
    for (size_t i : turned)
        all.push_back({i, Turned});
    std::sort(all.begin(), all.end(), [&](const auto &a, const auto &b) { return better(a.first, b.first); });
    const size_t places = size_t(std::max<qint64>(0, in.places[c]));
    std::vector<size_t> claiming, losing;
    for (size_t k = 0; k < all.size(); ++k) {
        const auto [i, role] = all[k];
        if (k < places && role == Turned)
            claiming.push_back(i);
        else if (k >= places && role == Sits && out->of[i] == Placed::Held)
            losing.push_back(i);
    }
    for (size_t k = 0; k < claiming.size() && k < losing.size(); ++k) {
        out->wouldTake[claiming[k]] = losing[k];
        out->losesTo[losing[k]] = claiming[k];
        out->outranked[losing[k]] = true;
    }
}

} // namespace

PlacementResult Place(const PlacementInput &in)
{
    PlacementResult out;
    const size_t n = in.rows.size();
    out.of.assign(n, Placed::Skipped);
    out.outranked.assign(n, false);
    const size_t competitions = in.places.size();
    auto valid = [&](const PlacementRow &r) { return r.competition >= 0 && size_t(r.competition) < competitions; };
    auto better = [&](size_t a, size_t b) { // a ranks before b in its competition
        const PlacementRow &x = in.rows[a], &y = in.rows[b];
        return x.rank != y.rank ? x.rank < y.rank : x.row < y.row;
    };

    // The applicants by ID (the same result whatever the rows' order), each row's found once.
    std::vector<qint64> ids;
    ids.reserve(n);
    for (const PlacementRow &r : in.rows)
        ids.push_back(r.applicant);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    std::vector<size_t> whose(n);
    for (size_t i = 0; i < n; ++i)
        whose[i] = size_t(std::lower_bound(ids.begin(), ids.end(), in.rows[i].applicant) - ids.begin());
    std::vector<Applicant> applicants(ids.size());

    // Each enrolled applicant's best enrolled row is his seat: he keeps it unless a
    // competition he prefers takes him. Any other enrolled row of his keeps its place as it is.
    for (size_t i = 0; i < n; ++i) {
        const PlacementRow &r = in.rows[i];
        if (!r.held || !valid(r))
            continue;
        Applicant &a = applicants[whose[i]];
        if (a.seat == SIZE_MAX || r.preference < in.rows[a.seat].preference
            || (r.preference == in.rows[a.seat].preference && better(i, a.seat)))
            a.seat = i;
    }
    std::vector<qint64> seated(competitions, 0); // enrolled rows sitting in each competition
    std::vector<std::vector<size_t>> sitting(competitions);
    for (size_t i = 0; i < n; ++i) {
        const PlacementRow &r = in.rows[i];
        if (r.held && valid(r) && applicants[whose[i]].seat != i) {
            ++seated[size_t(r.competition)];
            sitting[size_t(r.competition)].push_back(i);
        }
    }
    // The marked are few beside the rows: each is found among the IDs, not each row among them.
    for (qint64 id : in.enrolled)
        if (const auto at = std::lower_bound(ids.begin(), ids.end(), id); at != ids.end() && *at == id)
            applicants[size_t(at - ids.begin())].enrolled = true;
    for (size_t i = 0; i < n; ++i) {
        const PlacementRow &r = in.rows[i];
        Applicant &a = applicants[whose[i]];
        if (a.seat != SIZE_MAX)
            a.enrolled = true;
        if (r.candidate && !r.held && valid(r))
            a.list.push_back(i);
    }
    std::vector<bool> seen(competitions, false);
    for (Applicant &a : applicants) {
        std::sort(a.list.begin(), a.list.end(), [&](size_t x, size_t y) {
            const PlacementRow &p = in.rows[x], &q = in.rows[y];
            if (p.preference != q.preference)
                return p.preference < q.preference;
            return better(x, y);
        });
        // One row per competition: an applicant listed twice is taken once.
        if (a.seat != SIZE_MAX)
            seen[size_t(in.rows[a.seat].competition)] = true;
        std::vector<size_t> list;
        for (size_t i : a.list)
            if (!seen[size_t(in.rows[i].competition)]) {
                seen[size_t(in.rows[i].competition)] = true;
                list.push_back(i);
            } else {
                out.of[i] = Placed::Elsewhere;
            }
        for (size_t i : a.list)
            seen[size_t(in.rows[i].competition)] = false;
        if (a.seat != SIZE_MAX)
            seen[size_t(in.rows[a.seat].competition)] = false;
        a.list = std::move(list);
        if (!a.enrolled)
            continue;
        // An enrolled applicant proposes only where he prefers to be over his seat; one
        // enrolled without a seat here goes nowhere.
        // A seat without an application of his (one withdrawn) is where he stays.
        const qint64 limit = a.seat == SIZE_MAX || in.rows[a.seat].preference == PlacementRow::NoPreference
            ? qint64(-1)
            : in.rows[a.seat].preference;
        for (size_t i : a.list)
            if (in.rows[i].preference >= limit)
                out.of[i] = Placed::Elsewhere;
        a.list.erase(std::remove_if(a.list.begin(), a.list.end(), [&](size_t i) { return in.rows[i].preference >= limit; }),
                     a.list.end());
    }

    // Applicant-proposing deferred acceptance in which a seat never turns its applicant away:
    // a seated applicant takes a place first, the others share what is left.
    std::vector<std::vector<size_t>> kept(competitions); // heaps, the worst ranked on top
    std::vector<std::vector<size_t>> turned(competitions); // the rows each competition turned away
    auto turnAway = [&](size_t c, size_t i) { turned[c].push_back(i); };
    std::deque<size_t> waiting;
    for (size_t at = 0; at < applicants.size(); ++at)
        if (!applicants[at].list.empty() || applicants[at].seat != SIZE_MAX)
            waiting.push_back(at);
    while (!waiting.empty()) {
        Applicant &a = applicants[waiting.front()];
        waiting.pop_front();
        bool placed = false;
        while (a.next < a.list.size()) {
            const size_t i = a.list[a.next++];
            const size_t c = size_t(in.rows[i].competition);
            std::vector<size_t> &k = kept[c];
            const qint64 room = std::max<qint64>(0, in.places[c] - seated[c]);
            if (qint64(k.size()) < room) {
                k.push_back(i);
                std::push_heap(k.begin(), k.end(), better);
                placed = true;
                break;
            }
            if (k.empty() || !better(i, k.front())) {
                turnAway(c, i);
                continue; // turned away: his next priority
            }
            std::pop_heap(k.begin(), k.end(), better);
            const size_t dropped = k.back();
            turnAway(c, dropped);
            k.back() = i;
            std::push_heap(k.begin(), k.end(), better);
            waiting.push_back(whose[dropped]);
            placed = true;
            break;
        }
        if (placed || a.seat == SIZE_MAX)
            continue;
        // Turned away from all he prefers: he sits in his seat, and its competition has a place fewer.
        a.seated = true;
        const size_t c = size_t(in.rows[a.seat].competition);
        ++seated[c];
        sitting[c].push_back(a.seat);
        std::vector<size_t> &k = kept[c];
        if (qint64(k.size()) > std::max<qint64>(0, in.places[c] - seated[c])) {
            std::pop_heap(k.begin(), k.end(), better);
            const size_t dropped = k.back();
            k.pop_back();
            turnAway(c, dropped);
            waiting.push_back(whose[dropped]);
        }
    }

    // The enrolled rows sitting in a competition: within its places in its ranking, beyond
    // them the rest.
    for (size_t c = 0; c < competitions; ++c) {
        std::vector<size_t> &s = sitting[c];
        std::sort(s.begin(), s.end(), better);
        qint64 places = std::max<qint64>(0, in.places[c]);
        for (size_t i : s) {
            out.of[i] = places > 0 ? Placed::Held : Placed::HeldBeyondPlan;
            if (places > 0)
                --places;
        }
    }
    out.losesTo.assign(n, SIZE_MAX);
    out.wouldTake.assign(n, SIZE_MAX);
    for (size_t c = 0; c < competitions; ++c)
        Displace(in, c, sitting[c], kept[c], turned[c], better, &out);
    out.placedRow.reserve(applicants.size());
    for (size_t at = 0; at < applicants.size(); ++at)
        if (const Applicant &a = applicants[at]; a.seat != SIZE_MAX) {
            if (a.seated)
                out.placedRow[ids[at]] = a.seat;
            else
                out.of[a.seat] = Placed::Leaves;
        }
    for (size_t i = 0; i < n; ++i) // another enrolled row of his, where he has no seat
        if (in.rows[i].held && valid(in.rows[i]) && !out.placedRow.count(in.rows[i].applicant)
            && out.of[i] != Placed::Leaves)
            out.placedRow[in.rows[i].applicant] = i;
    for (const auto &k : kept)
        for (size_t i : k) {
            out.of[i] = Placed::Placed;
            out.placedRow[in.rows[i].applicant] = i;
        }
    for (size_t at = 0; at < applicants.size(); ++at) {
        const Applicant &a = applicants[at];
        const auto placed = out.placedRow.find(ids[at]);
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
