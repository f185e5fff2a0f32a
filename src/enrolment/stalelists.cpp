#include "enrolment/stalelists.h"

#include "db/dbaccess.h"
#include "db/dbchanges.h"
#include "enrolment/entrancetests.h"
#include "enrolment/listbuild.h"
#include "enrolment/sqlwork.h"
#include "enrolment/standing.h"
#include "enrolment/zachlist.h"
#include "platform/progress.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace {

// One row as the comparison sees it: the applicant, and a hash of the kind and what the row
// holds; integers, as the year's rows are many.
using RowKey = std::pair<qint64, quint64>;

struct RowKeyHash
{
    size_t operator()(const RowKey &k) const { return size_t(Mix(quint64(k.first), k.second)); }
    static quint64 Mix(quint64 h, quint64 v)
    {
        h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
        h ^= h >> 31;
        h *= 0xbf58476d1ce4e5b9ULL;
        return h ^ (h >> 29);
    }
};

RowKey KeyOf(ZachMode mode, qint64 idAb, qint64 budget, qint64 sort, double total, const std::vector<QVariant> &zp)
{
    quint64 h = RowKeyHash::Mix(0x51ed27ULL, quint64(budget));
    if (mode == ZachMode::AverageScore)
        return {idAb, h}; // its place is its own ID, new with every build
    h = RowKeyHash::Mix(h, quint64(sort));
    h = RowKeyHash::Mix(h, quint64(std::llround(total * 1000)));
    for (const QVariant &v : zp)
        h = RowKeyHash::Mix(h, v.isNull() ? 0x8000000000000001ULL : quint64(v.toLongLong()) * 2);
    return {idAb, h};
}

struct Order
{
    OrderKey key;
    QString number;
    bool built = false;
};

int Find(std::vector<int> &parent, int i)
{
    while (parent[size_t(i)] != i)
        i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
    return i;
}

} // namespace

namespace {

// A list of the year as judged: how what a build would write differs from what it holds
// (row key -> count, the build's rows counted up, the held ones down), and the applicants
// a build would take, which join it to the other lists of theirs.
struct JudgedOrder
{
    qint64 order = 0;
    QString number, direction;
    bool judged = false; // a list with its tests: what a build would write is known
    std::vector<qint64> planApplicants;
    std::unordered_map<RowKey, int, RowKeyHash> diff;
};

// A row a list holds, as the judgement counted it.
struct HeldRow
{
    int order = 0; // index into YearJudged::orders
    qint64 idAb = 0;
    bool enrolled = false;
    bool counted = false; // in its order's diff
    RowKey key;
};

// The lists of a year judged, with the groups of lists their applicants join: kept while the
// file is unchanged, or changed only by rows the check took off, as the check and the
// enrolment that follows it read them alike.
struct YearJudged
{
    DbChangeStamp stamp;
    QString connection;
    int year = 0;
    ZachMode mode = ZachMode::Exams;
    std::vector<JudgedOrder> orders; // every order of the year
    std::unordered_set<qint64> withOriginal;
    std::unordered_map<qint64, HeldRow> held; // by row
    std::unordered_map<qint64, int> groupOf; // order -> its group
    std::vector<std::pair<int, StaleList>> stale; // group, list
};

YearJudged &Kept()
{
    static YearJudged kept;
    return kept;
}

bool JudgeYear(QSqlDatabase db, int year, ZachMode mode, YearJudged *judged);
void Settle(YearJudged *judged);

} // namespace

StaleLists ReadStaleLists(QSqlDatabase db, qint64 orderId, ZachMode mode)
{
    StaleLists out;
    const auto mine = ReadOrderKey(db, orderId);
    if (!mine)
        return out;
    YearJudged &kept = Kept();
    const DbChangeStamp stamp = DbChanges(db);
    if (!(stamp.matches(kept.stamp) && kept.connection == db.connectionName() && kept.year == mine->year && kept.mode == mode)) {
        YearJudged fresh;
        const WorkProgress progress(StaleListsText);
        if (!JudgeYear(db, mine->year, mode, &fresh))
            return out;
        Settle(&fresh);
        fresh.stamp = stamp;
        fresh.connection = db.connectionName();
        kept = std::move(fresh);
    }
    const auto group = kept.groupOf.find(orderId);
    for (const auto &[g, list] : kept.stale)
        if (group != kept.groupOf.end() && g == group->second)
            out.lists.push_back(list);
    out.ok = true;
    return out;
}

void StaleListsRowsRemoved(QSqlDatabase db, const DbChangeStamp &before, const std::vector<qint64> &rows)
{
    YearJudged &kept = Kept();
    if (!before.matches(kept.stamp) || kept.connection != db.connectionName())
        return;
    for (qint64 id : rows) {
        const auto h = kept.held.find(id);
        if (h == kept.held.end())
            continue;
        if (h->second.counted)
            ++kept.orders[size_t(h->second.order)].diff[h->second.key];
        kept.held.erase(h);
    }
    Settle(&kept);
    kept.stamp = DbChanges(db);
}

void StaleListsListBuilt(QSqlDatabase db, const DbChangeStamp &before, qint64 orderId, ZachMode mode,
                         const std::vector<BuiltRow> &rows)
{
    YearJudged &kept = Kept();
    if (!before.matches(kept.stamp) || kept.connection != db.connectionName())
        return;
    const auto o = std::find_if(kept.orders.begin(), kept.orders.end(), [&](const JudgedOrder &j) { return j.order == orderId; });
    // What its build would write was not known, or it was built in the other mode: judged anew.
    if (o == kept.orders.end() || !o->judged || mode != kept.mode) {
        ForgetStaleLists();
        return;
    }
    const int index = int(o - kept.orders.begin());
    // The difference is what a build writes less what the list holds: the rows the build
    // took away count up again, those it wrote count down.
    for (auto h = kept.held.begin(); h != kept.held.end();) {
        if (h->second.order != index || h->second.enrolled) {
            ++h;
            continue;
        }
        if (h->second.counted)
            ++o->diff[h->second.key];
        h = kept.held.erase(h);
    }
    for (const BuiltRow &r : rows) {
        HeldRow &h = kept.held[r.id];
        h = {index, r.idAb, false, kept.withOriginal.count(r.idAb) > 0, {}};
        if (h.counted) {
            h.key = KeyOf(kept.mode, r.idAb, r.budget, r.sort, r.total, r.zp);
            --o->diff[h.key];
        }
    }
    Settle(&kept);
    kept.stamp = DbChanges(db);
}

void ForgetStaleLists() { Kept() = YearJudged(); }

namespace {

bool JudgeYear(QSqlDatabase db, int year, ZachMode mode, YearJudged *result)
{
    result->year = year;
    result->mode = mode;
    Work w(db);
    QSqlQuery q(db);
    std::vector<Order> orders;
    if (w.select(q, QStringLiteral("SELECT ID, prikaz, idSpec, idStep, idFO, IFNULL(idProf,0), dZach, dSpis FROM PrZach")))
        while (q.next())
            if (const QDate d = DateFromDb(q.value(6)); d.isValid() && d.year() == year) {
                Order o;
                o.key = {q.value(0).toLongLong(), q.value(2).toLongLong(), q.value(4).toLongLong(), q.value(3).toLongLong(),
                         q.value(5).toLongLong(), year};
                o.number = q.value(1).toString().trimmed();
                o.built = !q.value(7).isNull();
                orders.push_back(o);
            }
    std::vector<qint64> ids;
    for (const Order &o : orders)
        ids.push_back(o.key.orderId);
    struct Stored
    {
        qint64 id, idAb, budget, sort;
        double total;
        bool enrolled;
    };
    std::unordered_map<qint64, std::vector<Stored>> stored; // by order
    std::set<qint64> listed;
    // The year's lists hold most rows of the file: they are read in the tables' own order, not
    // looked up one by one through the indexes.
    if (w.select(q, QStringLiteral("SELECT idPrz, ID, idAb, IFNULL(idBudget,0), IFNULL(sort,0), IFNULL(Itogo,0), Abzach "
                                   "FROM SpZach WHERE +idPrz") + InIdArray(),
                 {IdArray(ids)}))
        while (q.next()) {
            ProgressStep();
            const Stored &r = stored[q.value(0).toLongLong()].emplace_back(
                Stored{q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toLongLong(), q.value(4).toLongLong(),
                       q.value(5).toDouble(), DbBool(q.value(6))});
            listed.insert(r.idAb);
        }
    // row -> (discipline, zp) as read, the last of a discipline counting; a map per row would
    // cost an allocation per points row of the year.
    std::unordered_map<qint64, std::vector<std::pair<qint64, QVariant>>> points;
    points.reserve(listed.size() * 2);
    if (mode == ZachMode::Exams
        && w.select(q, QStringLiteral("SELECT b.IdSpZach, b.IDPredm, b.zp FROM SPZACHBALLS b CROSS JOIN SpZach z ON z.ID = b.IdSpZach "
                                      "WHERE IFNULL(z.Abzach,0)=0 AND +z.idPrz") + InIdArray(),
                    {IdArray(ids)}))
        while (q.next()) {
            ProgressStep();
            points[q.value(0).toLongLong()].emplace_back(q.value(1).toLongLong(), q.value(2));
        }
    // Applicants without an original take no place and hold none unless enrolled: their rows,
    // there or not, change nobody's place (and the check takes them off).
    std::unordered_set<qint64> withOriginal;
    bool kindsRead = true;
    const QList<qint64> educationKinds = EducationDocumentKinds(db, &kindsRead);
    if (!kindsRead)
        w.fail({-1, QStringLiteral("виды документов не прочитаны")});
    if (w.select(q, QStringLiteral("SELECT idAb FROM SdDoc WHERE IFNULL(Copy,0)=0 AND +idDoc") + InIdArray(),
                 {IdArray(educationKinds)}))
        while (q.next()) {
            ProgressStep();
            withOriginal.insert(q.value(0).toLongLong());
        }
    std::map<qint64, QString> specNames;
    if (w.select(q, QStringLiteral("SELECT ID, Naim FROM Spec")))
        while (q.next())
            specNames[q.value(0).toLongLong()] = q.value(1).toString().trimmed();
    if (!w.ok())
        return false;

    result->orders.resize(orders.size());
    for (size_t i = 0; i < orders.size(); ++i) {
        JudgedOrder &j = result->orders[i];
        j.order = orders[i].key.orderId;
        j.number = orders[i].number;
        j.direction = specNames.count(orders[i].key.spec) ? specNames.at(orders[i].key.spec) : QString();
        if (const auto s = stored.find(j.order); s != stored.end())
            for (const Stored &r : s->second)
                result->held[r.id] = {int(i), r.idAb, r.enrolled, false, {}};
    }
    // What a build of each list would write, read for them all at once.
    EntranceTestBook book(db);
    if (mode == ZachMode::Exams && !book.ok())
        return false;
    std::vector<size_t> judged;
    std::vector<OrderKey> keys;
    std::vector<std::vector<EntranceTest>> tests;
    for (size_t i = 0; i < orders.size(); ++i) {
        const Order &o = orders[i];
        if (!o.built && !stored.count(o.key.orderId))
            continue; // no list yet: the enrolment asks about it itself
        std::vector<EntranceTest> t;
        if (mode == ZachMode::Exams) {
            t = book.tests(o.key.spec, o.key.prof, o.key.step, o.key.year);
            if (t.empty())
                continue;
        }
        judged.push_back(i);
        result->orders[i].judged = true;
        keys.push_back(o.key);
        tests.push_back(std::move(t));
    }
    // Where the listed applicants stand, read with those the builds would take.
    std::vector<BuildPlan> plans;
    Standing standing;
    if (!PlanBuilds(w, keys, mode, tests, &plans, listed, &standing))
        return false;
    for (size_t j = 0; j < judged.size(); ++j) {
        const size_t i = judged[j];
        const Order &o = orders[i];
        JudgedOrder &out = result->orders[i];
        const BuildPlan &plan = plans[j];
        const std::vector<EntranceTest> &orderTests = tests[j];
        for (const BuildPlan::Row &r : plan.rows) {
            out.planApplicants.push_back(r.idAb);
            if (withOriginal.count(r.idAb))
                ++out.diff[KeyOf(mode, r.idAb, r.budget.toLongLong(), r.priority, r.total, r.zp)];
        }
        const auto s = stored.find(o.key.orderId);
        if (s == stored.end())
            continue;
        for (const Stored &r : s->second) {
            if (r.enrolled || !withOriginal.count(r.idAb))
                continue;
            // A row the build would leave out for an enrolment on a priority he prefers
            // changes nobody's place.
            if (standing.enrolledAtOrAbove(r.idAb,
                                           standing.preference(r.idAb, o.key.spec, o.key.step, o.key.fo, o.key.prof, r.budget)))
                continue;
            std::vector<QVariant> zp;
            const auto p = points.find(r.id);
            for (const EntranceTest &t : orderTests) {
                QVariant v;
                if (p != points.end())
                    for (auto z = p->second.rbegin(); z != p->second.rend(); ++z)
                        if (z->first == t.idPredm) {
                            v = z->second;
                            break;
                        }
                zp.push_back(v);
            }
            HeldRow &h = result->held[r.id];
            h.counted = true;
            h.key = KeyOf(mode, r.idAb, r.budget, r.sort, r.total, zp);
            --out.diff[h.key];
        }
    }
    result->withOriginal = std::move(withOriginal);
    return true;
}

// The groups of lists joined through their applicants, and each list out of date with how
// many and why, worked out from what the judgement keeps.
void Settle(YearJudged *y)
{
    const size_t n = y->orders.size();
    std::vector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    std::unordered_map<qint64, int> firstOrderOf;
    auto join = [&](qint64 idAb, int o) {
        const auto [it, added] = firstOrderOf.emplace(idAb, o);
        if (!added)
            parent[size_t(Find(parent, it->second))] = Find(parent, o);
    };
    for (const auto &[id, h] : y->held)
        join(h.idAb, h.order);
    for (size_t i = 0; i < n; ++i)
        for (qint64 idAb : y->orders[i].planApplicants)
            join(idAb, int(i));
    y->groupOf.clear();
    y->stale.clear();
    for (size_t i = 0; i < n; ++i) {
        const JudgedOrder &o = y->orders[i];
        const int group = Find(parent, int(i));
        y->groupOf[o.order] = group;
        std::map<qint64, std::pair<bool, bool>> people; // applicant -> (the build adds, the list holds)
        for (const auto &[key, count] : o.diff)
            if (count != 0) {
                auto &p = people[key.first];
                (count > 0 ? p.first : p.second) = true;
            }
        if (people.empty())
            continue;
        StaleList l;
        l.order = o.order;
        l.number = o.number;
        l.direction = o.direction;
        l.applicants = int(people.size());
        bool added = false, gone = false, changed = false;
        for (const auto &[idAb, p] : people) {
            changed = changed || (p.first && p.second);
            added = added || (p.first && !p.second);
            gone = gone || (!p.first && p.second);
        }
        if (changed)
            l.why << QStringLiteral("изменились баллы или льготы");
        if (added)
            l.why << QStringLiteral("появились новые заявления, прошедшие испытания или сданные оригиналы");
        if (gone)
            l.why << QStringLiteral("в списке есть те, кого список теперь не включил бы");
        y->stale.push_back({group, std::move(l)});
    }
}

} // namespace

QString StaleQuestion(const StaleLists &stale)
{
    if (stale.lists.empty())
        return {};
    QStringList lists;
    for (const StaleList &l : stale.lists)
        lists << QStringLiteral("приказ № ") + l.number + (l.direction.isEmpty() ? QString() : QStringLiteral(" (") + l.direction + QLatin1Char(')'))
                + QStringLiteral(" — ") + QString::number(l.applicants) + QStringLiteral(" человек(a): ")
                + l.why.join(QStringLiteral(", "));
    return QStringLiteral("Списки рекомендуемых к зачислению устарели с их формирования, а распределение мест читает их:\n")
        + lists.join(QStringLiteral(";\n"))
        + QStringLiteral(".\nСформировать эти списки заново? Зачисленные в них останутся зачисленными.");
}
