#pragma once

#include "enrolment/ranking.h"

#include <QString>

#include <limits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class Work;

// Where applicants stand: each one's applications in his order of them, and the list rows
// that enrol him. Who a list takes, who the check takes off and who moves up are judged by
// it alike: an applicant belongs in a list of an application he prefers to his enrolment.
struct Standing
{
    static constexpr qint64 NoPreference = std::numeric_limits<qint64>::max();

    struct Applied
    {
        qint64 spec = 0, step = 0, fo = 0, prof = 0, budget = 0;
        int priority = 0; // in his words: 1 is his first choice
    };
    struct Enrolment
    {
        qint64 order = 0, row = 0, budget = 0;
        qint64 preference = NoPreference; // of the application it enrols; none (withdrawn): above all
    };
    std::unordered_map<qint64, std::vector<Applied>> applications; // in his order
    std::unordered_map<qint64, std::vector<Enrolment>> enrolments;
    std::unordered_set<qint64> marked; // Abit.Zach set

    // His place among his applications of the direction and kind, lower first.
    qint64 preference(qint64 idAb, qint64 spec, qint64 step, qint64 fo, qint64 prof, qint64 budget) const;
    // Whether he is enrolled on this preference or a better one, by a row of another order
    // than except (0: any), or marked enrolled with no row that says where.
    bool enrolledAtOrAbove(qint64 idAb, qint64 preference, qint64 except = 0) const;
};

// The standing of the applicants (an id array), their applications ordered as the placement
// orders them: the priority, an empty one last, then the office's order of the kinds.
bool ReadStanding(Work &w, const QString &applicants, const KindOrder &kinds, Standing *s);

// An application as PriorSpec holds it, for a reader that has read them all already.
struct PriorRow
{
    qint64 idAb = 0, spec = 0, step = 0, fo = 0, prof = 0, budget = 0;
    bool noSort = false;
    qint64 sort = 0, id = 0;
};
// The same, the applicants' applications given (those of others may be among them); no
// applicants (an empty array): everyone's.
bool ReadStanding(Work &w, const QString &applicants, const KindOrder &kinds, const std::vector<PriorRow> &applications,
                  Standing *s);
