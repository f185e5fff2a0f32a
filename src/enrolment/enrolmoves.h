#pragma once

#include "enrolment/yearplacement.h"

#include <QtGlobal>

#include <map>
#include <vector>

// The moves an order's enrolment makes. The placement of the year moves an enrolled applicant
// to a competition he prefers; his seat is free only once his new place is really his. An
// enrolment takes every place the placement gives its order, so it makes together, in its one
// transaction, the moves of those coming to it and the moves of those whose seats it fills
// (and the moves that theirs depend on: a swap, a chain or a cycle of any length). Every
// competition stays within its plan before and after, whatever is made.

struct EnrolMove
{
    qint64 applicant = 0;
    qint64 to = 0;              // the row he takes
    std::vector<qint64> leaves; // his enrolled rows that go
};

struct EnrolMoves
{
    std::vector<qint64> rows;    // the rows of the order it enrols, movers among them
    std::vector<EnrolMove> moves; // every move it makes, here and in other orders
    // The rows of the order it cannot take in this step (none, unless the placement was
    // read before a change): beyond their competition's places.
    std::vector<qint64> left;
};

// What the enrolment of an order takes from the year's placement.
EnrolMoves MovesOfEnrolment(const YearPlacement &placement, qint64 order);
