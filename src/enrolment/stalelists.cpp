#include "enrolment/stalelists.h"

#include "enrolment/personlines.h"

#include "db/dbaccess.h"
#include "db/dbchanges.h"
#include "enrolment/byid.h"
#include "enrolment/entrancetests.h"
#include "enrolment/keptplacement.h"
#include "enrolment/listbuild.h"
#include "enrolment/personlines.h"
#include "enrolment/sqlwork.h"
#include "enrolment/standing.h"
#include "enrolment/zachlist.h"
#include "platform/progress.h"

#include <QSqlQuery>

#include <algorithm>
#include <limits>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>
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
    // The kind also stands whole in the low bits: a row moved to another kind is told apart.
    const quint64 kind = quint64(budget) & 0xFFFF;
    quint64 h = RowKeyHash::Mix(0x51ed27ULL, quint64(budget));
    if (mode == ZachMode::AverageScore)
        return {idAb, (h << 16) | kind}; // its place is its own ID, new with every build
    h = RowKeyHash::Mix(h, quint64(sort));
    h = RowKeyHash::Mix(h, quint64(std::llround(total * 1000)));
    for (const QVariant &v : zp)
        h = RowKeyHash::Mix(h, v.isNull() ? 0x8000000000000001ULL : quint64(v.toLongLong()) * 2);
    return {idAb, (h << 16) | kind};
}

int Find(std::vector<int> &parent, int i)
{
    while (parent[size_t(i)] != i)
        i = parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
    return i;
}

} // namespace

namespace {

// A list of the year as judged: how what a build would write differs from what it holds
// (row key -> count, the build's rows counted up, the held ones down; none at 0).
struct JudgedOrder
{
    qint64 order = 0;
    QString number, direction;
    OrderKey key;
    bool built = false;
    bool judged = false; // a list with its tests: what a build would write is known
    std::vector<EntranceTest> tests;
    int rows = 0; // rows it holds
    std::unordered_map<RowKey, int, RowKeyHash> diff;

    void count(const RowKey &k, int by)
    {
        const auto it = diff.try_emplace(k, 0).first;
        if ((it->second += by) == 0)
            diff.erase(it);
    }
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

// A row a build would write for an applicant, as the judgement counted it.
struct PlannedRow
{
    int order = 0;
    bool counted = false; // an applicant with an original
    RowKey key;
};

// The lists of a year judged, with the groups of lists their applicants join: kept while
// the session's triggers tell whose inputs were written since, and judged again for them
// alone; carried over rows the check took off and lists built anew.
struct YearJudged
{
    DbChangeStamp stamp;
    QString file, connection;
    int year = 0;
    ZachMode mode = ZachMode::Exams;
    qint64 others = -1; // commits by other connections when judged
    std::shared_ptr<PlacementWrites> written;
    std::vector<JudgedOrder> orders; // every order of the year
    std::unordered_map<qint64, int> orderAt;
    std::unordered_set<qint64> withOriginal;
    std::unordered_map<qint64, HeldRow> held; // by row
    std::unordered_map<qint64, std::vector<qint64>> heldOf; // applicant -> his rows
    std::unordered_map<qint64, std::vector<PlannedRow>> plannedOf; // applicant -> what builds would write
    std::unordered_map<qint64, int> groupOf; // order -> its group
    std::vector<std::pair<int, StaleList>> stale; // group, list

    void hold(qint64 row, const HeldRow &h)
    {
        held[row] = h;
        heldOf[h.idAb].push_back(row);
        ++orders[size_t(h.order)].rows;
    }
    void release(std::unordered_map<qint64, HeldRow>::iterator h)
    {
        if (h->second.counted)
            orders[size_t(h->second.order)].count(h->second.key, +1);
        --orders[size_t(h->second.order)].rows;
        if (const auto mine = heldOf.find(h->second.idAb); mine != heldOf.end()) {
            std::erase(mine->second, h->first);
            if (mine->second.empty())
                heldOf.erase(mine);
        }
        held.erase(h);
    }
    // What the judgement counted of the applicant, taken back.
    void forget(qint64 idAb)
    {
        if (const auto p = plannedOf.find(idAb); p != plannedOf.end()) {
            for (const PlannedRow &r : p->second)
                if (r.counted)
                    orders[size_t(r.order)].count(r.key, -1);
            plannedOf.erase(p);
        }
        if (const auto mine = heldOf.find(idAb); mine != heldOf.end())
            for (const qint64 row : std::vector<qint64>(mine->second))
                release(held.find(row));
        withOriginal.erase(idAb);
    }
};

YearJudged &Kept()
{
    static YearJudged kept;
    return kept;
}

bool ReadOrders(Work &w, int year, YearJudged *judged);
bool JudgeYear(QSqlDatabase db, int year, ZachMode mode, YearJudged *judged);
bool DecideJudged(Work &w, YearJudged *y, const std::vector<bool> &holding);
bool JudgeApplicants(Work &w, YearJudged *y, const QString &only);
void Settle(YearJudged *judged);

// The year's judgement worked out ahead, some applicants at a time: what is counted so far,
// watched from its start, with the applicants still to judge.
struct Ahead
{
    YearJudged judged;
    std::vector<bool> holding; // which orders held rows when their judging was decided
    std::vector<qint64> ids; // every applicant some list or build may take, by ID
    int idSource = 0;        // the IDs are read some at a time: from which table next,
    qint64 idAfter = 0;      //   after which ID
    bool idsRead = false;
    size_t next = 0;
    bool active = false;
};

Ahead &Partial()
{
    static Ahead ahead;
    return ahead;
}

} // namespace

namespace {

// The kept judgement judged again for the applicants whose inputs were written since; false
// when it must be judged whole (nothing watched, another program's commit, a write to what
// every applicant's judgement reads, or most applicants written). limit: at most so many
// judged again now, the rest left among the writes (0: all of them).
bool BringUpToDate(QSqlDatabase db, YearJudged *kept, int year, ZachMode mode, bool shown = true, size_t limit = 0)
{
    if (!kept->written || kept->file != db.databaseName() || kept->connection != db.connectionName() || kept->year != year
        || kept->mode != mode || DbInTransaction(db) || !JudgementWritesWatched(db))
        return false;
    const std::optional<qint64> others = OtherCommits(db);
    if (!others || *others != kept->others || kept->written->all)
        return false;
    std::set<qint64> whose(kept->written->applicants.begin(), kept->written->applicants.end());
    for (qint64 row : kept->written->points)
        if (const auto h = kept->held.find(row); h != kept->held.end())
            whose.insert(h->second.idAb);
    *kept->written = {};
    if (whose.empty())
        return true;
    if (whose.size() > kept->plannedOf.size() / 4 + 64)
        return false;
    if (limit > 0 && whose.size() > limit) {
        auto rest = whose.begin();
        std::advance(rest, limit);
        kept->written->applicants.insert(rest, whose.end());
        whose.erase(rest, whose.end());
    }
    // An order without a build judged by whether it holds rows: one that comes to hold some,
    // or none, is judged whole.
    std::vector<bool> empty;
    for (const JudgedOrder &o : kept->orders)
        empty.push_back(o.rows == 0);
    for (qint64 idAb : whose)
        kept->forget(idAb);
    std::optional<WorkProgress> progress;
    if (shown)
        progress.emplace(StaleListsText);
    Work w(db);
    if (!JudgeApplicants(w, kept, IdArray(whose)) || !w.ok())
        return false;
    for (size_t i = 0; i < kept->orders.size(); ++i)
        if (!kept->orders[i].built && empty[i] != (kept->orders[i].rows == 0))
            return false;
    Settle(kept);
    return true;
}

bool Matches(const YearJudged &y, QSqlDatabase db, int year, ZachMode mode)
{
    return y.file == db.databaseName() && y.connection == db.connectionName() && y.year == year && y.mode == mode;
}

// Every applicant ID some list holds, some application names or the file has, in order: a
// slice of them is a set a judgement can be made for. Read at most count at a time, each
// table in the order of its index, so that no reading holds the program up long.
bool ApplicantIds(Work &w, Ahead *a, int count)
{
    static const char *const sources[] = {"SELECT ID FROM Abit WHERE ID > ? ORDER BY ID LIMIT ?",
                                          "SELECT DISTINCT idAb FROM SpZach WHERE idAb > ? ORDER BY idAb LIMIT ?",
                                          "SELECT DISTINCT idAb FROM PriorSpec WHERE idAb > ? ORDER BY idAb LIMIT ?"};
    int got = 0;
    w.read(QString::fromLatin1(sources[a->idSource]), {a->idAfter, count}, [&](const SqlRows &r) {
        a->idAfter = r.integer(0);
        a->ids.push_back(a->idAfter);
        ++got;
    });
    if (got < count) {
        a->idAfter = std::numeric_limits<qint64>::min();
        if (++a->idSource == int(std::size(sources))) {
            std::sort(a->ids.begin(), a->ids.end());
            a->ids.erase(std::unique(a->ids.begin(), a->ids.end()), a->ids.end());
            a->idsRead = true;
        }
    }
    return w.ok();
}

// The judgement ahead begun: watched from here, the year's orders read and which of them are
// judged decided, as a judgement of the whole year decides it.
bool BeginAhead(QSqlDatabase db, int year, ZachMode mode, Ahead *a)
{
    *a = Ahead();
    const std::optional<qint64> others = OtherCommits(db);
    if (!others)
        return false;
    YearJudged &y = a->judged;
    y.written = WatchJudgementWrites(db);
    if (!y.written)
        return false;
    y.file = db.databaseName();
    y.connection = db.connectionName();
    y.year = year;
    y.mode = mode;
    y.others = *others;
    Work w(db);
    if (!ReadOrders(w, year, &y))
        return false;
    std::vector<qint64> orders;
    for (const JudgedOrder &o : y.orders)
        orders.push_back(o.order);
    std::unordered_set<qint64> holding;
    w.read(QStringLiteral("SELECT value FROM json_each(?) WHERE EXISTS (SELECT 1 FROM SpZach WHERE idPrz = value)"),
           {IdArray(orders)}, [&](const SqlRows &r) { holding.insert(r.integer(0)); });
    for (const JudgedOrder &o : y.orders)
        a->holding.push_back(holding.count(o.order) > 0);
    if (!w.ok() || !DecideJudged(w, &y, a->holding))
        return false;
    a->idAfter = std::numeric_limits<qint64>::min();
    a->active = true;
    return true;
}

// The judgement ahead judged whole: kept as the year's judgement, brought up to date over
// what was written meanwhile; false when it must be made anew (a list that came to hold rows
// or lost them all, which decides whether it is judged).
bool CompleteAhead(QSqlDatabase db, Ahead *a)
{
    YearJudged &kept = Kept();
    kept = std::move(a->judged);
    const std::vector<bool> holding = std::move(a->holding);
    *a = Ahead();
    Settle(&kept);
    if (!BringUpToDate(db, &kept, kept.year, kept.mode, false))
        return false;
    for (size_t i = 0; i < kept.orders.size(); ++i)
        if (!kept.orders[i].built && holding[i] != (kept.orders[i].rows > 0))
            return false;
    kept.stamp = DbChanges(db);
    return true;
}

// A judgement ahead of this year and mode left unfinished is finished now, unless most of
// it is still to do (the year judged whole reads faster than in slices).
void FinishAhead(QSqlDatabase db, int year, ZachMode mode)
{
    Ahead &a = Partial();
    if (!a.active || !Matches(a.judged, db, year, mode) || DbInTransaction(db) || !a.idsRead || a.next * 2 < a.ids.size()) {
        a = Ahead();
        return;
    }
    const WorkProgress progress(StaleListsText);
    while (a.active)
        StaleListsAhead(db, year, mode, AheadFinishSlice);
}

} // namespace

bool StaleListsAhead(QSqlDatabase db, int year, ZachMode mode, int applicants)
{
    if (DbInTransaction(db))
        return false;
    Ahead &a = Partial();
    if (a.active && !Matches(a.judged, db, year, mode))
        a = Ahead();
    if (!a.active) {
        // Kept and watched since: brought up to date for what was written, some applicants at
        // a time.
        YearJudged &kept = Kept();
        const bool nothingWritten = kept.written && kept.written->size() == 0;
        if (BringUpToDate(db, &kept, year, mode, false, size_t(std::max(applicants, 1)))) {
            // Stamped only once nothing is left to judge: a command's carry over its own
            // writes must not pass over those still waiting.
            if (kept.written->size() > 0)
                return false;
            if (!nothingWritten)
                kept.stamp = DbChanges(db);
            return true;
        }
        ForgetStaleLists();
        if (!BeginAhead(db, year, mode, &a)) {
            a = Ahead();
            return true;
        }
        return false;
    }
    Work w(db);
    if (!a.idsRead) {
        // Reading IDs costs a small part of judging their applicants.
        if (!ApplicantIds(w, &a, std::max(applicants, 1) * 40))
            a = Ahead();
        return !a.active;
    }
    // Every applicant judged: the lists are settled in a call of their own, a step as long
    // as a slice of judging.
    if (a.next >= a.ids.size()) {
        if (!CompleteAhead(db, &a))
            ForgetStaleLists();
        return true;
    }
    const size_t end = std::min(a.ids.size(), a.next + size_t(std::max(applicants, 1)));
    if (!JudgeApplicants(w, &a.judged, IdArray(std::vector<qint64>(a.ids.begin() + qsizetype(a.next), a.ids.begin() + qsizetype(end))))
        || !w.ok()) {
        a = Ahead();
        return true;
    }
    a.next = end;
    return false;
}

StaleLists ReadStaleLists(QSqlDatabase db, qint64 orderId, ZachMode mode)
{
    StaleLists out;
    const auto mine = ReadOrderKey(db, orderId);
    if (!mine)
        return out;
    YearJudged &kept = Kept();
    FinishAhead(db, mine->year, mode);
    if (!BringUpToDate(db, &kept, mine->year, mode)) {
        const WorkProgress progress(StaleListsText);
        ForgetStaleLists();
        YearJudged fresh;
        // Watched from before the judgement: nothing written after it goes unseen.
        const std::optional<qint64> others = OtherCommits(db);
        fresh.written = DbInTransaction(db) || !others ? nullptr : WatchJudgementWrites(db);
        if (!JudgeYear(db, mine->year, mode, &fresh))
            return out;
        Settle(&fresh);
        fresh.file = db.databaseName();
        fresh.connection = db.connectionName();
        fresh.others = others.value_or(-1);
        kept = std::move(fresh);
    }
    kept.stamp = DbChanges(db);
    const auto group = kept.groupOf.find(orderId);
    for (const auto &[g, list] : kept.stale)
        if (group != kept.groupOf.end() && g == group->second)
            out.lists.push_back(list);
    // The first few of each list by name.
    constexpr size_t Named = 3;
    std::set<qint64> shown;
    for (const StaleList &l : out.lists)
        shown.insert(l.people.begin(), l.people.begin() + std::ptrdiff_t(std::min(Named, l.people.size())));
    std::unordered_map<qint64, PersonName> names;
    Work w(db);
    w.read(QStringLiteral("SELECT ID, Fam, Name, Otch FROM Abit WHERE ID") + InIdArray(), {IdArray(shown)}, [&](const SqlRows &r) {
        names[r.integer(0)] = {r.text(1).trimmed(), r.text(2).trimmed(), r.text(3).trimmed()};
    });
    for (StaleList &l : out.lists)
        for (size_t i = 0; i < l.people.size() && i < Named; ++i) {
            const auto n = names.find(l.people[i]);
            l.names << ShortName(n == names.end() ? nullptr : &n->second, l.people[i]);
        }
    out.ok = true;
    // Judged inside a transaction: what it read may yet be undone.
    if (!kept.written)
        ForgetStaleLists();
    return out;
}

// A carry over a command's own writes: what the watch told of them is accounted for; the
// groups and the lists out of date settled again where it changed what is kept.
void Carried(QSqlDatabase db, YearJudged *kept, bool changed = true)
{
    if (changed)
        Settle(kept);
    kept->stamp = DbChanges(db);
    if (kept->written)
        *kept->written = {};
}

void StaleListsRowsRemoved(QSqlDatabase db, const DbChangeStamp &before, const std::vector<qint64> &rows)
{
    YearJudged &kept = Kept();
    if (!before.matches(kept.stamp) || kept.connection != db.connectionName())
        return;
    bool released = false;
    for (qint64 id : rows)
        if (const auto h = kept.held.find(id); h != kept.held.end()) {
            kept.release(h);
            released = true;
        }
    Carried(db, &kept, released);
}

void StaleListsListBuilt(QSqlDatabase db, const DbChangeStamp &before, qint64 orderId, ZachMode mode,
                         const std::vector<BuiltRow> &rows)
{
    YearJudged &kept = Kept();
    if (!before.matches(kept.stamp) || kept.connection != db.connectionName())
        return;
    const auto o = std::find_if(kept.orders.begin(), kept.orders.end(), [&](const JudgedOrder &j) { return j.order == orderId; });
    // A list's first build: not judged while it held nothing, what its build writes is now
    // the rows just written (in exam mode, by the order's tests).
    const bool first = o != kept.orders.end() && !o->judged && !o->built && o->rows == 0 && mode == kept.mode;
    if (first && mode == ZachMode::Exams) {
        EntranceTestBook book(db);
        o->tests = book.ok() ? book.tests(o->key.spec, o->key.prof, o->key.step, o->key.year) : std::vector<EntranceTest>();
    }
    // What its build would write was not known, or it was built in the other mode: judged anew.
    if (o == kept.orders.end() || (!o->judged && !(first && (mode != ZachMode::Exams || !o->tests.empty())))
        || mode != kept.mode) {
        ForgetStaleLists();
        return;
    }
    o->judged = true;
    const int index = int(o - kept.orders.begin());
    // The difference is what a build writes less what the list holds: the rows the build
    // took away count up again, those it wrote count down.
    std::vector<qint64> gone;
    for (const auto &[id, h] : kept.held)
        if (h.order == index && !h.enrolled)
            gone.push_back(id);
    for (qint64 id : gone)
        kept.release(kept.held.find(id));
    for (const BuiltRow &r : rows) {
        HeldRow h{index, r.idAb, false, kept.withOriginal.count(r.idAb) > 0, {}};
        if (h.counted) {
            h.key = KeyOf(kept.mode, r.idAb, r.budget, r.sort, r.total, r.zp);
            o->count(h.key, -1);
        }
        if (first) {
            kept.plannedOf[r.idAb].push_back({index, h.counted, h.key});
            if (h.counted)
                o->count(h.key, +1);
        }
        kept.hold(r.id, h);
    }
    // The build wrote the order's date of listing: the year's orders are as they were.
    o->built = true;
    Carried(db, &kept);
}

void ForgetStaleLists()
{
    Kept() = YearJudged();
    Partial() = Ahead();
}

namespace {

bool JudgeYear(QSqlDatabase db, int year, ZachMode mode, YearJudged *result)
{
    result->year = year;
    result->mode = mode;
    Work w(db);
    if (!ReadOrders(w, year, result))
        return false;
    // Whether a list is judged hangs on whether it holds rows: known once they are read.
    if (!JudgeApplicants(w, result, QString()))
        return false;
    return w.ok();
}

// Every order of the year, none judged yet.
bool ReadOrders(Work &w, int year, YearJudged *result)
{
    QSqlQuery q(w.db());
    std::map<qint64, QString> specNames, profNames, foNames;
    for (auto [sql, names] : {std::pair{"SELECT ID, Naim FROM Spec", &specNames}, {"SELECT ID, Naim FROM Profile", &profNames},
                              {"SELECT ID, Naim FROM FO", &foNames}})
        if (w.select(q, QString::fromLatin1(sql)))
            while (q.next())
                (*names)[q.value(0).toLongLong()] = q.value(1).toString().trimmed();
    if (w.select(q, QStringLiteral("SELECT ID, prikaz, idSpec, idStep, idFO, IFNULL(idProf,0), dZach, dSpis FROM PrZach")))
        while (q.next())
            if (const QDate d = DateFromDb(q.value(6)); d.isValid() && d.year() == year) {
                JudgedOrder &o = result->orders.emplace_back();
                o.order = q.value(0).toLongLong();
                o.key = {o.order, q.value(2).toLongLong(), q.value(4).toLongLong(), q.value(3).toLongLong(),
                         q.value(5).toLongLong(), year};
                o.number = q.value(1).toString().trimmed();
                o.built = !q.value(7).isNull();
                o.direction = specNames.count(o.key.spec) ? specNames.at(o.key.spec) : QString();
                result->orderAt[o.order] = int(result->orders.size() - 1);
            }
    // A direction of several orders is told apart by the profile and the form of study.
    const auto name = [](const std::map<qint64, QString> &names, qint64 id) {
        const auto it = names.find(id);
        return it == names.end() ? QString() : it->second;
    };
    for (JudgedOrder &o : result->orders) {
        bool several = false, profiled = false;
        for (const JudgedOrder &x : result->orders)
            if (x.key.spec == o.key.spec && x.key.step == o.key.step) {
                several = several || x.key.prof != o.key.prof || x.key.fo != o.key.fo;
                profiled = profiled || x.key.prof != 0;
            }
        if (!several)
            continue;
        QStringList parts;
        if (!o.direction.isEmpty())
            parts << o.direction;
        if (o.key.prof != 0)
            parts << QStringLiteral("профиль «") + name(profNames, o.key.prof) + QStringLiteral("»");
        else if (profiled)
            parts << QStringLiteral("профиль не указан");
        if (const QString fo = name(foNames, o.key.fo); !fo.isEmpty())
            parts << fo.toLower() + QStringLiteral(" форма обучения");
        o.direction = parts.join(QStringLiteral(", "));
    }
    return w.ok();
}

// Which lists are judged: one built or holding rows, in exam mode with its tests (a list not
// built and holding none: the enrolment asks about it itself).
bool DecideJudged(Work &w, YearJudged *result, const std::vector<bool> &holding)
{
    EntranceTestBook book(w.db());
    if (result->mode == ZachMode::Exams && !book.ok())
        return false;
    for (size_t i = 0; i < result->orders.size(); ++i) {
        JudgedOrder &o = result->orders[i];
        o.judged = false;
        if (!o.built && !holding[i])
            continue;
        if (result->mode == ZachMode::Exams) {
            o.tests = book.tests(o.key.spec, o.key.prof, o.key.step, o.key.year);
            if (o.tests.empty())
                continue;
        }
        o.judged = true;
    }
    return true;
}

// What the lists hold of the applicants (an id array; "" for everyone) and what builds of
// them would write, counted into the judgement; for some applicants, their counts taken
// back before.
bool JudgeApplicants(Work &w, YearJudged *result, const QString &only)
{
    const bool everyone = only.isEmpty();
    const ZachMode mode = result->mode;
    QSqlQuery q(w.db());
    std::vector<qint64> ids;
    for (const JudgedOrder &o : result->orders)
        ids.push_back(o.order);
    const QString orderIds = IdArray(ids);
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
    w.read(QStringLiteral("SELECT idPrz, ID, idAb, IFNULL(idBudget,0), IFNULL(sort,0), IFNULL(Itogo,0), Abzach "
                          "FROM SpZach WHERE +idPrz") + InIdArray()
               + (everyone ? QString() : QStringLiteral(" AND idAb") + InIdArray()),
           everyone ? QVariantList{orderIds} : QVariantList{orderIds, only}, [&](const SqlRows &row) {
               ProgressStep();
               const Stored &r = stored[row.integer(0)].emplace_back(Stored{row.integer(1), row.integer(2), row.integer(3),
                                                                            row.value(4).toLongLong(), row.real(5),
                                                                            DbBool(row.value(6))});
               listed.insert(r.idAb);
           });
    // row -> (discipline, zp) as read, the last of a discipline counting; a map per row would
    // cost an allocation per points row of the year.
    std::unordered_map<qint64, std::vector<std::pair<qint64, QVariant>>> points;
    points.reserve(listed.size() * 2);
    // Some applicants' through their rows, each row's points in their table's order as well.
    const auto takePoints = [&](const SqlRows &r) {
        ProgressStep();
        points[r.integer(0)].emplace_back(r.integer(1), r.value(2));
    };
    if (mode == ZachMode::Exams && everyone)
        w.read(QStringLiteral("SELECT b.IdSpZach, b.IDPredm, b.zp FROM SPZACHBALLS b CROSS JOIN SpZach z "
                              "ON z.ID = b.IdSpZach WHERE IFNULL(z.Abzach,0)=0 AND +z.idPrz") + InIdArray(),
               {orderIds}, takePoints);
    else if (mode == ZachMode::Exams)
        w.read(QStringLiteral("SELECT b.IdSpZach, b.IDPredm, b.zp FROM SpZach z CROSS JOIN SPZACHBALLS b "
                              "ON b.IdSpZach = z.ID WHERE z.idAb") + InIdArray()
                   + QStringLiteral(" AND IFNULL(z.Abzach,0)=0 AND +z.idPrz") + InIdArray()
                   + QStringLiteral(" ORDER BY b.IdSpZach, b.ID"),
               {only, orderIds}, takePoints);
    // Applicants without an original take no place and hold none unless enrolled: their rows,
    // there or not, change nobody's place (and the check takes them off).
    std::unordered_set<qint64> &withOriginal = result->withOriginal;
    bool kindsRead = true;
    const QList<qint64> educationKinds = EducationDocumentKinds(w.db(), &kindsRead);
    if (!kindsRead)
        w.fail({-1, QStringLiteral("виды документов не прочитаны")});
    if (w.select(q, QStringLiteral("SELECT idAb FROM SdDoc WHERE IFNULL(Copy,0)=0 AND IFNULL(Vidan,0)=0 AND +idDoc") + InIdArray()
                        + (everyone ? QString() : QStringLiteral(" AND idAb") + InIdArray()),
                 everyone ? QVariantList{IdArray(educationKinds)} : QVariantList{IdArray(educationKinds), only}))
        while (q.next()) {
            ProgressStep();
            withOriginal.insert(q.value(0).toLongLong());
        }
    if (!w.ok())
        return false;

    if (everyone) { // the year's rows and applicants, counted once rather than grown into
        size_t rows = 0;
        for (const auto &[order, list] : stored)
            rows += list.size();
        result->held.reserve(rows);
        result->heldOf.reserve(listed.size());
        result->plannedOf.reserve(listed.size());
    }
    for (size_t i = 0; i < result->orders.size(); ++i)
        if (const auto s = stored.find(result->orders[i].order); s != stored.end())
            for (const Stored &r : s->second)
                result->hold(r.id, {int(i), r.idAb, r.enrolled, false, {}});
    // What a build of each list would write, read for them all at once.
    if (everyone) {
        std::vector<bool> holding;
        for (const JudgedOrder &o : result->orders)
            holding.push_back(o.rows > 0);
        if (!DecideJudged(w, result, holding))
            return false;
    }
    std::vector<size_t> judged;
    std::vector<OrderKey> keys;
    std::vector<std::vector<EntranceTest>> tests;
    for (size_t i = 0; i < result->orders.size(); ++i) {
        const JudgedOrder &o = result->orders[i];
        if (!o.judged)
            continue;
        judged.push_back(i);
        keys.push_back(o.key);
        tests.push_back(o.tests);
    }
    // Where the listed applicants stand, read with those the builds would take.
    std::vector<BuildPlan> plans;
    Standing standing;
    if (!PlanBuilds(w, keys, mode, tests, &plans, listed, &standing, only))
        return false;
    for (size_t j = 0; j < judged.size(); ++j) {
        const size_t i = judged[j];
        JudgedOrder &out = result->orders[i];
        const OrderKey &key = out.key;
        const BuildPlan &plan = plans[j];
        const std::vector<EntranceTest> &orderTests = tests[j];
        for (const BuildPlan::Row &r : plan.rows) {
            PlannedRow &p = result->plannedOf[r.idAb].emplace_back();
            p.order = int(i);
            p.counted = withOriginal.count(r.idAb) > 0;
            if (p.counted) {
                p.key = KeyOf(mode, r.idAb, r.budget.toLongLong(), r.priority, r.total, r.zp);
                out.count(p.key, +1);
            }
        }
        const auto s = stored.find(key.orderId);
        if (s == stored.end())
            continue;
        for (const Stored &r : s->second) {
            if (r.enrolled || !withOriginal.count(r.idAb))
                continue;
            // A row the build would leave out for an enrolment on a priority he prefers
            // changes nobody's place.
            if (standing.enrolledAtOrAbove(r.idAb, standing.preference(r.idAb, key.spec, key.step, key.fo, key.prof, r.budget)))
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
            out.count(h.key, -1);
        }
    }
    return true;
}

// The groups of lists joined through their applicants, and each list out of date with how
// many and why, worked out from what the judgement keeps.
void Settle(YearJudged *y)
{
    const size_t n = y->orders.size();
    std::vector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    // Each applicant's first order met: a check after each correction settles the whole year
    // again.
    std::vector<qint64> ids;
    ids.reserve(y->heldOf.size() + y->plannedOf.size());
    for (const auto &[idAb, rows] : y->heldOf)
        ids.push_back(idAb);
    for (const auto &[idAb, planned] : y->plannedOf)
        ids.push_back(idAb);
    ById<int> firstOf(ids, -1);
    auto join = [&](qint64 idAb, int o) {
        int &first = firstOf[idAb];
        if (first < 0)
            first = o;
        else if (first != o)
            parent[size_t(Find(parent, first))] = Find(parent, o);
    };
    for (const auto &[id, h] : y->held)
        join(h.idAb, h.order);
    for (const auto &[idAb, planned] : y->plannedOf)
        for (const PlannedRow &p : planned)
            join(idAb, p.order);
    y->groupOf.clear();
    y->stale.clear();
    for (size_t i = 0; i < n; ++i) {
        const JudgedOrder &o = y->orders[i];
        const int group = Find(parent, int(i));
        y->groupOf[o.order] = group;
        std::map<qint64, std::pair<bool, bool>> people; // applicant -> (the build adds, the list holds)
        std::map<qint64, std::pair<std::set<quint64>, std::set<quint64>>> kinds; // the same, by kind
        for (const auto &[key, count] : o.diff)
            if (count != 0) {
                auto &p = people[key.first];
                (count > 0 ? p.first : p.second) = true;
                auto &k = kinds[key.first];
                (count > 0 ? k.first : k.second).insert(key.second & 0xFFFF);
            }
        if (people.empty())
            continue;
        StaleList l;
        l.order = o.order;
        l.number = o.number;
        l.direction = o.direction;
        l.applicants = int(people.size());
        for (const auto &[idAb, p] : people)
            l.people.push_back(idAb);
        bool added = false, gone = false, changed = false, moved = false;
        for (const auto &[idAb, p] : people) {
            const bool kindMoved = p.first && p.second && kinds[idAb].first != kinds[idAb].second;
            moved = moved || kindMoved;
            changed = changed || (p.first && p.second && !kindMoved);
            added = added || (p.first && !p.second);
            gone = gone || (!p.first && p.second);
        }
        if (moved)
            l.why << QStringLiteral("изменился вид финансирования");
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
                + QStringLiteral(" — ") + QString::number(l.applicants) + PeopleWord
                + (l.names.isEmpty() ? QString()
                                     : QStringLiteral(" (") + l.names.join(QStringLiteral(", "))
                                           + (l.applicants > l.names.size() ? QStringLiteral(", …") : QString()) + QLatin1Char(')'))
                + QStringLiteral(": ") + l.why.join(QStringLiteral(", "));
    return QStringLiteral("Списки рекомендуемых к зачислению устарели с их формирования, а распределение мест читает их:\n")
        + lists.join(QStringLiteral(";\n"))
        + QStringLiteral(".\nСформировать эти списки заново? Зачисленные в них останутся зачисленными.");
}

QString StaleLine(const StaleLists &stale, qint64 orderId, const std::vector<qint64> *listed)
{
    const auto who = [](const StaleList &l) {
        return QString::number(l.applicants) + PeopleWord
            + (l.names.isEmpty() ? QString()
                                 : QStringLiteral(" (") + l.names.join(QStringLiteral(", "))
                                       + (l.applicants > l.names.size() ? QStringLiteral(", …") : QString()) + QLatin1Char(')'))
            + QStringLiteral(": ") + l.why.join(QStringLiteral(", "));
    };
    const std::unordered_set<qint64> mine = listed ? std::unordered_set<qint64>(listed->begin(), listed->end())
                                                   : std::unordered_set<qint64>();
    QStringList own, others;
    for (const StaleList &l : stale.lists) {
        if (l.order == orderId) {
            own << QStringLiteral("Этот список устарел с его формирования — ") + who(l)
                    + QStringLiteral(". Сформируйте его заново (F6).");
            continue;
        }
        if (listed && std::none_of(l.people.begin(), l.people.end(), [&](qint64 a) { return mine.count(a) > 0; }))
            continue; // its changes reach this list's marks only through others
        others << QStringLiteral("приказ № ") + l.number
                + (l.direction.isEmpty() ? QString() : QStringLiteral(" (") + l.direction + QLatin1Char(')')) + QStringLiteral(" — ")
                + who(l);
    }
    if (!others.isEmpty())
        own << QStringLiteral("Устарели списки других приказов, от которых зависят места в этом: ") + others.join(QStringLiteral("; "))
                + QStringLiteral(". Их сформирует заново проверка этого списка (F7) или F6 в окне того приказа.");
    return own.join(QLatin1Char(' '));
}
