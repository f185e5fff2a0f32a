/*
 * Works out the year's placement. Run reads the year and, order by order, builds one placement row
 * per list row from the facts that may refuse it, hands them all to Place, then writes the outcome
 * and its reason onto YearPlacement rows keyed by SpZach row ID. ReadYearPlacement and
 * ReadOrderPlacement return that result. ReadWaitingLists runs the same placement to find those
 * placed by one order who prefer applications to directions that have no list yet and could pass
 * their tests there. In Placement, in.rows, applicationOf and the result's per-row vectors share
 * one index, so row i means the same list row in each.
 */
#include "enrolment/yearwork.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "enrolment/zachlist.h"
#include "platform/progress.h"

#include <QSqlQuery>

#include <algorithm>
#include <set>
#include <unordered_set>

// The placement of the year worked out over the year as read (yearread.cpp); what it says of
// a row is in placementwords.cpp, the moves an enrolment makes of it in enrolmoves.cpp.

using namespace yearwork;

// Scans every row and returns those of the order sorted by row ID. The pointers point into rows
// and stay valid only while rows is unchanged.
std::vector<std::pair<qint64, const YearPlacement::Row *>> YearPlacement::rowsOf(qint64 order) const
{
    std::vector<std::pair<qint64, const Row *>> out;
    for (const auto &[id, r] : rows)
        if (r.order == order)
            out.push_back({id, &r});
    std::sort(out.begin(), out.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return out;
}

namespace {

// Kept by the caller after Run, so ReadWaitingLists can go back over the year, the input and the
// result.
struct Placement
{
    std::shared_ptr<const Year> year;
    PlacementInput in;
    PlacementResult result;
    std::vector<const Application *> applicationOf; // per input row: the application it stands for
};

// A direction as a reason names it: with the profile and the form of study of its order where
// the year has several orders of that direction, which the name alone does not tell apart.
QString OrderName(const Year &y, const Direction &d)
{
    const auto name = [](const std::map<qint64, QString> &names, qint64 id) {
        const auto it = names.find(id);
        return it == names.end() ? QString() : it->second;
    };
    // several is true when the year has another order of the same speciality and step with a
    // different profile or form. profiled is true when any such order, this one included, has a
    // profile. Example: orders with profiles A and B of one speciality name this one "Name,
    // профиль «A», очная форма обучения", while a lone order gets the bare name.
    QStringList parts{name(y.specNames, d.spec)};
    bool several = false, profiled = false;
    for (const Order &o : y.orders)
        if (o.direction.spec == d.spec && o.direction.step == d.step) {
            several = several || !(o.direction == d);
            profiled = profiled || o.direction.prof != 0;
        }
    if (several) {
        if (d.prof != 0)
            parts << QStringLiteral("профиль «") + name(y.profNames, d.prof) + QStringLiteral("»");
        else if (profiled)
            parts << QStringLiteral("профиль не указан");
        if (const QString fo = name(y.foNames, d.fo); !fo.isEmpty())
            parts << fo.toLower() + QStringLiteral(" форма обучения");
    }
    return parts.join(QStringLiteral(", "));
}

// Finds the first application of his with this direction and kind. index is written only on a
// match, as its position among his applications, the same measure as Standing::preference.
const Application *ApplicationFor(const Applicant &a, const Direction &d, qint64 budget, qint64 *index)
{
    for (size_t i = 0; i < a.applications.size(); ++i)
        if (a.applications[i].direction == d && a.applications[i].budget == budget) {
            *index = qint64(i);
            return &a.applications[i];
        }
    return nullptr;
}

bool Run(Work &w, int year, ZachMode mode, const OrderAsShown &shown, Placement *p, YearPlacement *out)
{
    // False when the year cannot be read or, in exam mode, when the entrance test book cannot be
    // read.
    p->year = YearOf(w, year, mode);
    if (!p->year)
        return false;
    const Year &y = *p->year;
    EntranceTestBook book(w.db());
    if (mode == ZachMode::Exams && !book.ok())
        return false;
    const ApplicantsById applicants(y);
    // Each (order, kind) pair with a plan kind becomes one competition. Its value is the pair's
    // index in in.places.
    std::map<std::pair<qint64, qint64>, int> competitionOf; // (order, kind)
    out->rows.reserve(y.rows.size());
    p->in.rows.reserve(y.rows.size());
    p->applicationOf.reserve(y.rows.size());
    for (const Order &o : y.orders) {
        ProgressStep();
        const bool asShown = shown.order == o.id;
        // Outside exam mode no tests are judged. For the order the window shows, its shown tests
        // replace the book's when given.
        const std::vector<EntranceTest> &tests = mode != ZachMode::Exams ? std::vector<EntranceTest>()
            : asShown && shown.tests ? *shown.tests
                                     : book.tests(o.direction.spec, o.direction.prof, o.direction.step, year);
        // -1 marks a kind that is not a plan kind, which sets noKind. For the shown order with
        // shown places, a kind missing there has 0 places; otherwise the year's plan decides, with
        // 0 when it has no entry.
        auto placesOf = [&](qint64 kind) -> qint64 {
            if (!y.kinds.places.count(kind))
                return -1;
            if (asShown && shown.places) {
                const auto it = shown.places->find(kind);
                return it == shown.places->end() ? 0 : it->second;
            }
            const auto it = y.plan.find({o.direction, kind});
            return it == y.plan.end() ? 0 : it->second;
        };
        const std::vector<qint64> rank = Ranks(y, applicants, o, mode);
        // The points of each applicant over all of his rows in the order, side by side: the
        // rows by applicant, each row's span of them.
        std::vector<HeldPoints> held;
        std::vector<std::pair<size_t, size_t>> spanOf(o.rows.size());
        // Rows are sorted by applicant, ties kept in row order, and each applicant's points from
        // all his rows in this order are appended together. Each of his rows gets the whole span.
        // Example: rows 2 and 5 of one applicant with 3 and 2 points both judge against the same 5
        // entries. Unscored points count as 0.
        if (mode == ZachMode::Exams) {
            std::vector<size_t> byApplicant(o.rows.size());
            for (size_t k = 0; k < byApplicant.size(); ++k)
                byApplicant[k] = k;
            std::sort(byApplicant.begin(), byApplicant.end(), [&](size_t a, size_t b) {
                const qint64 x = y.rows[o.rows[a]].applicant, z = y.rows[o.rows[b]].applicant;
                return x != z ? x < z : a < b;
            });
            for (size_t g = 0; g < byApplicant.size();) {
                const qint64 applicant = y.rows[o.rows[byApplicant[g]]].applicant;
                const size_t from = held.size();
                size_t e = g;
                for (; e < byApplicant.size() && y.rows[o.rows[byApplicant[e]]].applicant == applicant; ++e)
                    if (const auto pts = y.points.find(y.rows[o.rows[byApplicant[e]]].id); pts != y.points.end())
                        for (const PointsRow &b : pts->second)
                            held.push_back({b.predm, b.scored ? b.zp : 0});
                for (; g < e; ++g)
                    spanOf[byApplicant[g]] = {from, held.size()};
            }
        }
        for (size_t k = 0; k < o.rows.size(); ++k) {
            const ListRow &r = y.rows[o.rows[k]];
            const Applicant *a = applicants.find(r.applicant);
            if (!a)
                continue; // a row whose applicant is gone is in no list
            const qint64 places = placesOf(r.budget);
            RowFacts f;
            // Budget 0 or a kind outside the plan leaves the row in no competition.
            f.noKind = r.budget == 0 || places < 0;
            f.enrolled = a->zach;
            // A move declined holds while he is enrolled where he was.
            f.moveDeclined = r.moveDeclined && a->zach && !r.abzach;
            // The office's cancellation stands: none of his rows in the order is taken.
            f.takenOff = !r.abzach && std::find(a->barredIn.begin(), a->barredIn.end(), o.id) != a->barredIn.end();
            qint64 preference = PlacementRow::NoPreference;
            // preference stays NoPreference when he has no application for this direction and
            // kind.
            const Application *app = ApplicationFor(*a, o.direction, r.budget, &preference);
            f.application = app != nullptr;
            f.original = a->original;
            if (mode == ZachMode::Exams) {
                const auto [from, to] = spanOf[k];
                f.tests = JudgeTests(tests, a->exempt, std::span<const HeldPoints>(held.data() + from, to - from),
                                     &f.missing);
            }
            int competition = -1;
            if (!f.noKind) {
                // The first row of an (order, kind) pair adds its places, and later rows reuse
                // that competition's index.
                const auto [at, added] = competitionOf.emplace(std::pair{o.id, r.budget}, int(p->in.places.size()));
                if (added)
                    p->in.places.push_back(places);
                competition = at->second;
            }
            // A candidate whatever his enrolment: nothing else refuses him.
            const bool candidate
                = !f.noKind && !f.moveDeclined && !f.takenOff && f.application && f.original && f.tests == TestsVerdict::Passed;
            p->in.rows.push_back({r.id, r.applicant, competition, rank[k], preference, r.abzach, candidate});
            p->applicationOf.push_back(app);
            YearPlacement::Row &shownRow = out->rows[r.id];
            // Each row starts as Skipped with the reason its facts give. Run then overwrites it
            // with Place's verdict.
            shownRow = {o.id, r.applicant, r.budget, Placed::Skipped, RefusalOf(f), places};
            // Place is told who already holds an enrolment somewhere, whatever this row says.
            if (a->zach)
                p->in.enrolled.insert(r.applicant);
        }
    }
    p->result = Place(p->in);
    // Where each mover leaves: his row that goes, said on the row he comes to.
    std::unordered_map<qint64, size_t> leavesFrom;
    // emplace keeps the first Leaves row of an applicant, if he has more than one.
    for (size_t i = 0; i < p->in.rows.size(); ++i)
        if (p->result.of[i] == Placed::Leaves)
            leavesFrom.emplace(p->in.rows[i].applicant, i);
    for (size_t i = 0; i < p->in.rows.size(); ++i) {
        const PlacementRow &r = p->in.rows[i];
        YearPlacement::Row &o = out->rows[r.row];
        o.placed = p->result.of[i];
        o.outranked = p->result.outranked[i];
        // SIZE_MAX means no such row. Otherwise the input index is turned into the list row's ID.
        if (const size_t to = p->result.losesTo[i]; to != SIZE_MAX)
            o.losesTo = p->in.rows[to].row;
        if (const size_t of = p->result.wouldTake[i]; of != SIZE_MAX)
            o.wouldTake = p->in.rows[of].row;
        // Only rows still Skipped keep the refusal reason; the cases below give the others theirs.
        if (o.placed != Placed::Skipped)
            o.why.clear();
        if (o.placed == Placed::BeyondPlan && o.wouldTake != 0)
            o.why = HeldEarlierReason();
        // A row that places an applicant who also leaves another row gets a reason naming the
        // order and kind he leaves.
        if (const auto from = leavesFrom.find(r.applicant); o.placed == Placed::Placed && from != leavesFrom.end()) {
            // The enrolment of this order makes his move with the moves it depends on.
            const YearPlacement::Row &left = out->rows.at(p->in.rows[from->second].row);
            const auto order = std::find_if(y.orders.begin(), y.orders.end(), [&](const Order &x) { return x.id == left.order; });
            const QString kind = y.budgetNames.count(left.budget) ? y.budgetNames.at(left.budget) : QString();
            o.why = MoverComesReason(order == y.orders.end() ? QString() : OrderName(y, order->direction), kind);
        }
        // From here on, only rows that lose him to his placement elsewhere are worded.
        if (o.placed != Placed::Elsewhere && o.placed != Placed::Leaves)
            continue;
        const auto at = p->result.placedRow.find(r.applicant);
        const Application *there = at == p->result.placedRow.end() ? nullptr : p->applicationOf[at->second];
        const bool leaves = o.placed == Placed::Leaves;
        // Where his placed row has no application, or is held as it already was, the reason is
        // generic. Otherwise it names that application's priority, direction and kind.
        if (!there || p->in.rows[at->second].held)
            o.why = leaves ? QStringLiteral("зачислен(а), переходит в другой конкурс") : QStringLiteral("зачислен(а) в другом конкурсе");
        else {
            const QString direction = OrderName(y, there->direction);
            const QString kind = y.budgetNames.count(there->budget) ? y.budgetNames.at(there->budget) : QString();
            // One verb for the enrolled: "зачислен(а), переходит по приоритету 1: …".
            o.why = leaves ? QStringLiteral("зачислен(а), переходит ") + OnPriority(there->priority, direction, kind)
                           : PassesOnPriority(there->priority, direction, kind);
        }
    }
    return true;
}

} // namespace

YearPlacement ReadYearPlacement(QSqlDatabase db, int year, ZachMode mode, const OrderAsShown &shown)
{
    YearPlacement out;
    Work w(db);
    Placement p;
    // ok needs both a finished Run and no failed statement in w. On failure, rows may already be
    // partly filled.
    out.ok = Run(w, year, mode, shown, &p, &out) && w.ok();
    return out;
}

YearPlacement ReadOrderPlacement(QSqlDatabase db, qint64 orderId, ZachMode mode, const OrderAsShown &shown)
{
    const auto key = ReadOrderKey(db, orderId);
    // An unknown order gives a default-constructed YearPlacement.
    if (!key)
        return {};
    return ReadYearPlacement(db, key->year, mode, shown);
}

WaitingLists ReadWaitingLists(QSqlDatabase db, qint64 orderId, ZachMode mode, YearPlacement *placement)
{
    WaitingLists out;
    const auto key = ReadOrderKey(db, orderId);
    if (!key)
        return out;
    Work w(db);
    Placement p;
    YearPlacement placed;
    // Runs with nothing shown, so saved tests and plan places decide. On any failure out is
    // returned with ok never set here.
    if (!Run(w, key->year, mode, {}, &p, &placed) || !w.ok())
        return out;
    const Year &y = *p.year;
    // The directions the placement sees: those with a list in some order of the year.
    std::set<Direction> listed;
    for (const Order &o : y.orders)
        if (!o.rows.empty())
            listed.insert(o.direction);
    // The applicants placed in this order now, with the applications they prefer that wait.
    std::map<qint64, std::vector<const Application *>> preferred;
    // Only rows Placed, and placed by this very order, are looked at.
    for (size_t i = 0; i < p.in.rows.size(); ++i) {
        const PlacementRow &r = p.in.rows[i];
        if (p.result.of[i] != Placed::Placed || placed.rows.at(r.row).order != orderId)
            continue;
        const Applicant &a = y.applicants.at(r.applicant);
        if (mode == ZachMode::Exams && !a.benefit)
            continue; // no list takes him
        // The applications ranked before the one he is placed by. A NoPreference index is capped
        // by the size of his applications. Only those to a direction no order lists, of a plan
        // kind with places planned above 0, are kept.
        for (qint64 k = 0; k < r.preference && k < qint64(a.applications.size()); ++k) {
            const Application &app = a.applications[size_t(k)];
            const auto plan = y.plan.find({app.direction, app.budget});
            if (!listed.count(app.direction) && y.kinds.places.count(app.budget) && plan != y.plan.end() && plan->second > 0)
                preferred[r.applicant].push_back(&app);
        }
    }
    // Whether he passes the tests there, by his results as a list would take them.
    std::unordered_map<qint64, std::vector<TestResult>> results;
    // His exam results and his Svid points are pooled per applicant.
    if (mode == ZachMode::Exams && !preferred.empty()) {
        std::vector<qint64> ids;
        for (const auto &[idAb, apps] : preferred)
            ids.push_back(idAb);
        QSqlQuery q(db);
        const QString json = IdArray(ids);
        if (w.select(q, CountingExams + QStringLiteral(" AND e.idAb") + InIdArray(), {json}))
            while (q.next())
                results[q.value(0).toLongLong()].push_back({q.value(1).toLongLong(), q.value(2).toDouble()});
        if (w.select(q, QStringLiteral("SELECT idAb, idPredm, zpoint FROM Svid WHERE idAb") + InIdArray(), {json}))
            while (q.next())
                results[q.value(0).toLongLong()].push_back({q.value(1).toLongLong(), q.value(2).toDouble()});
        if (!w.ok())
            return out;
    }
    EntranceTestBook book(db);
    QSqlQuery q(db);
    std::set<QString> names;
    for (const auto &[idAb, apps] : preferred) {
        const Applicant &a = y.applicants.at(idAb);
        const auto res = results.find(idAb);
        const std::span<const TestResult> mine = res == results.end() ? std::span<const TestResult>() : std::span(res->second);
        bool waits = false;
        for (const Application *app : apps) {
            // In exam mode, an applicant who is not exempt waits only where the direction has
            // tests and he passes every one. A direction with no tests in the book does not count.
            if (mode == ZachMode::Exams && !a.exempt) {
                const std::vector<EntranceTest> &tests
                    = book.tests(app->direction.spec, app->direction.prof, app->direction.step, y.year);
                if (tests.empty()
                    || !std::all_of(tests.begin(), tests.end(), [&](const EntranceTest &t) { return PassedBy(mine, t); }))
                    continue;
            }
            waits = true;
            // The order already made for that direction is named: its list is what is missing.
            QString name = y.specNames.count(app->direction.spec) ? y.specNames.at(app->direction.spec)
                                                                   : QStringLiteral("№ ") + QString::number(app->direction.spec);
            const auto made = std::find_if(y.orders.begin(), y.orders.end(),
                                           [&](const Order &o) { return o.direction == app->direction; });
            if (made == y.orders.end())
                name += QStringLiteral(" (приказа еще нет)");
            else if (w.select(q, QStringLiteral("SELECT prikaz FROM PrZach WHERE ID=?"), {made->id}) && q.next())
                name += QStringLiteral(" (приказ № ") + q.value(0).toString().trimmed()
                        + QStringLiteral(": список рекомендуемых не сформирован)");
            // A set, so a direction waited for by several applicants is named once and the names
            // come out sorted.
            names.insert(name);
        }
        // Counts each applicant with at least one waiting application once.
        out.applicants += waits ? 1 : 0;
        if (waits)
            out.people.push_back(idAb);
    }
    out.directions = QStringList(names.begin(), names.end());
    out.ok = true;
    // The placement run here is handed to the caller, marked ok, so it need not be worked out
    // again.
    if (placement) {
        placed.ok = true;
        *placement = std::move(placed);
    }
    return out;
}
