#pragma once

#include <QtGlobal>

#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// One placement of the year: every applicant goes to the competition (an order's list and a
// kind of financing in it) of his highest priority in which his rank is within the places.
// Applicants propose to their applications in priority order, each competition keeps its best
// candidates up to its places and turns the others away, until nothing changes. The enrolment
// of an order, the grey marks of its window, the recommended lists and the check all read it.

struct PlacementRow
{
    qint64 row = 0;       // the list row, for the callers
    qint64 applicant = 0;
    int competition = -1; // index into PlacementInput::places
    qint64 rank = 0;      // its place in the competition's ranking, lower first
    qint64 preference = NoPreference; // its place among the applicant's applications, lower first
    bool held = false;    // enrolled by its order already: keeps its place unless he is placed where he prefers
    bool candidate = false; // may be enrolled (an original, the tests passed, an application of its kind)

    static constexpr qint64 NoPreference = std::numeric_limits<qint64>::max();
};

struct PlacementInput
{
    std::vector<qint64> places; // per competition: the plan of its kind
    std::vector<PlacementRow> rows;
    std::unordered_set<qint64> enrolled; // applicants marked enrolled, by a row here or not
};

// What the placement does with a row. Held: enrolled before, within the places (or beyond
// them); Placed: it takes a place now (an enrolled applicant placed there moves up to it);
// Leaves: enrolled before, and its applicant is placed where he prefers to be, so its place
// is free once he moves; BeyondPlan: the competition turned him away and he is placed on a
// lower priority, held where he was enrolled, or nowhere; Elsewhere: he is placed or
// enrolled on another competition, one he prefers or the one he was enrolled in; Skipped:
// no candidate.
enum class Placed : quint8 { Held, HeldBeyondPlan, Placed, BeyondPlan, Elsewhere, Skipped, Leaves };

struct PlacementResult
{
    std::vector<Placed> of;                       // per row of the input
    std::vector<bool> outranked;                  // an enrolled row held within the places that an applicant
                                                  // the competition turned away would take, ranked above it
    std::vector<size_t> losesTo;                  // that applicant's row, SIZE_MAX for none
    std::vector<size_t> wouldTake;                // per row turned away: the enrolled row whose place it would
                                                  // take, SIZE_MAX for none (its places are held by earlier enrolments)
    std::unordered_map<qint64, size_t> placedRow; // applicant -> the row he holds or is placed on
};

// Pure: the same input gives the same result, whatever the order of its rows.
PlacementResult Place(const PlacementInput &in);

inline bool TakesPlace(Placed p) { return p == Placed::Held || p == Placed::Placed; }
inline bool BeyondThePlan(Placed p) { return p == Placed::HeldBeyondPlan || p == Placed::BeyondPlan; }
// The rows an order's enrolment will not take, whatever it is asked: the window greys them.
inline bool NotTaken(Placed p) { return BeyondThePlan(p) || p == Placed::Elsewhere || p == Placed::Skipped; }
