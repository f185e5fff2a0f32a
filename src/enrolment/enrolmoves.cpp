#include "enrolment/enrolmoves.h"

#include <algorithm>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace {

using Competition = std::pair<qint64, qint64>; // (order, kind)

} // namespace

EnrolMoves MovesOfEnrolment(const YearPlacement &placement, qint64 order)
{
    // Each competition's rows by what they do, and each mover's rows.
    struct Seats
    {
        qint64 places = 0;
        qint64 sitting = 0;          // enrolled rows that stay
        std::vector<qint64> leavers; // applicants whose enrolled rows here go when they move
    };
    std::map<Competition, Seats> seats;
    std::unordered_map<qint64, qint64> target;                // mover -> the row the placement gives him
    std::unordered_map<qint64, std::vector<qint64>> leaving; // mover -> his rows that go
    std::vector<std::pair<qint64, const YearPlacement::Row *>> placedHere;
    for (const auto &[id, r] : placement.rows) {
        if (r.budget == 0 || r.places < 0)
            continue;
        Seats &s = seats[{r.order, r.budget}];
        s.places = r.places;
        switch (r.placed) {
        case Placed::Held:
        case Placed::HeldBeyondPlan: ++s.sitting; break;
        case Placed::Leaves:
            s.leavers.push_back(r.applicant);
            leaving[r.applicant].push_back(id);
            break;
        case Placed::Placed:
            target[r.applicant] = id;
            if (r.order == order)
                placedHere.push_back({id, &r});
            break;
        default: break;
        }
    }
    std::sort(placedHere.begin(), placedHere.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    // Those coming here move; the seats the enrolment fills must be free in the same step:
    // a competition that would go over its places has its leavers moved too, and so on
    // through the competitions they enter, until every one the step enters is within them.
    std::unordered_set<qint64> moving;
    std::vector<qint64> movers; // in the order found
    std::map<Competition, qint64> entering;
    std::set<Competition> todo;
    const auto enter = [&](qint64 row) {
        const YearPlacement::Row &r = placement.rows.at(row);
        ++entering[{r.order, r.budget}];
        todo.insert({r.order, r.budget});
    };
    const auto move = [&](qint64 applicant) {
        const auto t = target.find(applicant);
        if (t == target.end() || !moving.insert(applicant).second)
            return;
        movers.push_back(applicant);
        for (qint64 row : leaving[applicant]) {
            const YearPlacement::Row &r = placement.rows.at(row);
            todo.insert({r.order, r.budget});
        }
        if (placement.rows.at(t->second).order != order) // rows here are entered already
            enter(t->second);
    };
    for (const auto &[id, r] : placedHere)
        enter(id);
    for (const auto &[id, r] : placedHere)
        if (leaving.count(r->applicant))
            move(r->applicant);
    while (!todo.empty()) {
        const Competition c = *todo.begin();
        todo.erase(todo.begin());
        const auto s = seats.find(c);
        if (s == seats.end())
            continue;
        qint64 held = s->second.sitting;
        for (qint64 a : s->second.leavers)
            held += moving.count(a) ? 0 : 1;
        if (held + entering[c] <= s->second.places)
            continue;
        for (qint64 a : s->second.leavers)
            move(a);
    }

    EnrolMoves out;
    // Within the places whatever the placement was read from: a row beyond them is left.
    std::map<Competition, qint64> room;
    for (const auto &[c, s] : seats) {
        qint64 held = s.sitting;
        for (qint64 a : s.leavers)
            held += moving.count(a) ? 0 : 1;
        room[c] = std::max<qint64>(0, s.places - held);
    }
    for (const auto &[id, r] : placedHere) {
        qint64 &left = room[{r->order, r->budget}];
        if (left <= 0) {
            out.left.push_back(id);
            continue;
        }
        --left;
        out.rows.push_back(id);
    }
    const std::unordered_set<qint64> taken(out.rows.begin(), out.rows.end());
    for (qint64 a : movers) {
        const qint64 to = target.at(a);
        const YearPlacement::Row &r = placement.rows.at(to);
        if (r.order == order ? !taken.count(to) : room[{r.order, r.budget}]-- <= 0)
            continue;
        std::vector<qint64> rows = leaving[a];
        std::sort(rows.begin(), rows.end());
        out.moves.push_back({a, to, rows});
    }
    return out;
}
