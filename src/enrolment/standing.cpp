/*
 * Builds a Standing for a set of applicants: each one's applications ranked into priorities, the
 * enrolled list rows that name him, and who is marked enrolled in Abit. Both ReadStanding
 * overloads only gather applications into per-applicant Row lists, one from PriorSpec and one from
 * rows already read, and hand them to ReadStandingOf. ReadStandingOf sorts and numbers them, then
 * reads SpZach enrolments and Abit marks. Each enrolment's preference comes from preference(), so
 * the applications must be in place before the enrolments are read.
 */
#include "enrolment/standing.h"

#include "db/dbaccess.h"
#include "enrolment/sqlwork.h"
#include "platform/progress.h"

#include <QSqlQuery>

#include <algorithm>
#include <tuple>
#include <unordered_set>

// A linear search of his applications in their stored order. It returns the 0-based index of the
// first one equal on all five fields, and NoPreference for an unknown applicant or no match. This
// is an index, not the priority: with applications [A, B] both at priority 1, B gives 1.
qint64 Standing::preference(qint64 idAb, qint64 spec, qint64 step, qint64 fo, qint64 prof, qint64 budget) const
{
    const auto it = applications.find(idAb);
    if (it == applications.end())
        return NoPreference;
    for (size_t i = 0; i < it->second.size(); ++i) {
        const Applied &a = it->second[i];
        if (a.spec == spec && a.step == step && a.fo == fo && a.prof == prof && a.budget == budget)
            return qint64(i);
    }
    return NoPreference;
}

bool Standing::enrolledAtOrAbove(qint64 idAb, qint64 pref, qint64 except) const
{
    const auto it = enrolments.find(idAb);
    // With no enrolled row, only the Abit mark decides. An applicant who has rows, all of them of
    // order except, is not checked against marked.
    if (it == enrolments.end())
        return marked.count(idAb) > 0;
    return std::any_of(it->second.begin(), it->second.end(), [&](const Enrolment &e) {
        // A NoPreference enrolment has no application of his behind it and counts as at or above
        // anything. Example: with pref 2, enrolments at preference 0 or 2 count and one at 3 does
        // not.
        return e.order != except && (e.preference == NoPreference || e.preference <= pref);
    });
}

namespace {

// From how many applicants given their enrolments are read with everyone's.
constexpr qsizetype ManyApplicants = 2000;

// One application with its sort keys. noSort is true for a null PriorSpec.Sort, place is the
// kind's rank in the office's order, and id is the PriorSpec ID that ends ties.
struct Row
{
    Standing::Applied a;
    bool noSort = false;
    qint64 sort = 0, place = 0, id = 0;
};

bool ReadStandingOf(Work &w, const QString &applicants, std::unordered_map<qint64, std::vector<Row>> &rows, Standing *s);

} // namespace

bool ReadStanding(Work &w, const QString &applicants, const KindOrder &kinds, Standing *s)
{
    std::unordered_map<qint64, std::vector<Row>> rows;
    // Null profile and budget read as 0, the same as the enrolment query's IFNULL. This lets
    // preference() match them field by field.
    w.read(QStringLiteral("SELECT idAb, idSpec, idStep, idFO, IFNULL(idProf,0), IFNULL(idBudget,0), Sort, ID "
                          "FROM PriorSpec WHERE idAb") + InIdArray(),
           {applicants}, [&](const SqlRows &q) {
               ProgressStep();
               Row r;
               r.a = {q.integer(1), q.integer(2), q.integer(3), q.integer(4), q.integer(5), 0};
               r.noSort = q.isNull(6);
               r.sort = q.value(6).toLongLong();
               r.place = kinds.of(r.a.budget);
               r.id = q.integer(7);
               rows[q.integer(0)].push_back(r);
           });
    return ReadStandingOf(w, applicants, rows, s);
}

// Every given row goes into the standing, the applicants' or not. applicants only narrows the
// enrolments and marks that ReadStandingOf reads.
bool ReadStanding(Work &w, const QString &applicants, const KindOrder &kinds, const std::vector<PriorRow> &applications,
                  Standing *s)
{
    std::unordered_map<qint64, std::vector<Row>> rows;
    for (const PriorRow &p : applications) {
        ProgressStep();
        Row r;
        r.a = {p.spec, p.step, p.fo, p.prof, p.budget, 0};
        r.noSort = p.noSort;
        r.sort = p.sort;
        r.place = kinds.of(p.budget);
        r.id = p.id;
        rows[p.idAb].push_back(r);
    }
    return ReadStandingOf(w, applicants, rows, s);
}

namespace {

bool ReadStandingOf(Work &w, const QString &applicants, std::unordered_map<qint64, std::vector<Row>> &rows, Standing *s)
{
    QSqlQuery q(w.db());
    for (auto &[idAb, list] : rows) {
        // false sorts before true, so rows with a Sort come first. Then come the Sort value, the
        // kind's place, the budget and the PriorSpec ID, so no two rows compare equal.
        std::sort(list.begin(), list.end(), [](const Row &x, const Row &z) {
            return std::tie(x.noSort, x.sort, x.place, x.a.budget, x.id) < std::tie(z.noSort, z.sort, z.place, z.a.budget, z.id);
        });
        // Appends, so reading into a Standing that already holds this applicant repeats his
        // applications.
        std::vector<Standing::Applied> &out = s->applications[idAb];
        int priority = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            // A new priority starts wherever noSort or Sort changes. Example: Sorts 1, 1, 3, null
            // give priorities 1, 1, 2, 3, and all null-Sort rows share the last one.
            if (i == 0 || list[i].noSort != list[i - 1].noSort || list[i].sort != list[i - 1].sort)
                ++priority;
            list[i].a.priority = priority;
            out.push_back(list[i].a);
        }
    }
    // Everyone's (no applicants given) through the enrolled rows' and marks' own indexes; so
    // too for many applicants given (a large list's), the others left out here: the enrolled
    // are read faster than the many looked up one by one.
    std::unordered_set<qint64> only;
    // At least ManyApplicants commas means more than that many ids. The array's first and last
    // characters are dropped before splitting on commas.
    if (!applicants.isEmpty() && applicants.count(QLatin1Char(',')) >= ManyApplicants)
        for (const QStringView id : QStringView(applicants).mid(1, applicants.size() - 2).split(QLatin1Char(',')))
            only.insert(id.toLongLong());
    // A large list reads everyone's rows with no id filter and keeps the wanted ones in the loops
    // below.
    const bool everyone = applicants.isEmpty() || !only.empty();
    const auto wanted = [&](qint64 idAb) { return only.empty() || only.count(idAb) > 0; };
    const QVariantList params = everyone ? QVariantList() : QVariantList{applicants};
    if (w.select(q, QStringLiteral("SELECT z.idAb, z.idPrz, z.ID, IFNULL(z.idBudget,0), p.idSpec, p.idStep, p.idFO, "
                                   "IFNULL(p.idProf,0) FROM SpZach z JOIN PrZach p ON p.ID = z.idPrz "
                                   "WHERE z.Abzach<>0")
                        + (everyone ? QString() : QStringLiteral(" AND z.idAb") + InIdArray()),
                 params))
        while (q.next()) {
            ProgressStep();
            const qint64 idAb = q.value(0).toLongLong(), budget = q.value(3).toLongLong();
            if (!wanted(idAb))
                continue;
            // preference() searches the applications filled above. An enrolment whose direction
            // and kind are not among his applications gets NoPreference.
            s->enrolments[idAb].push_back({q.value(1).toLongLong(), q.value(2).toLongLong(), budget,
                                           s->preference(idAb, q.value(4).toLongLong(), q.value(5).toLongLong(),
                                                         q.value(6).toLongLong(), q.value(7).toLongLong(), budget)});
        }
    if (w.select(q, QStringLiteral("SELECT ID FROM Abit WHERE Zach IS NOT 0 AND Zach<>0")
                        + (everyone ? QString() : QStringLiteral(" AND ID") + InIdArray()),
                 params))
        while (q.next()) {
            ProgressStep();
            if (wanted(q.value(0).toLongLong()))
                s->marked.insert(q.value(0).toLongLong());
        }
    // A failed select leaves the standing partly filled, and the failure is reported through w.
    return w.ok();
}

} // namespace
