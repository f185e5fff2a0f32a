#include "enrolment/yearwork.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "db/planrows.h"
#include "enrolment/keptplacement.h"
#include "enrolment/zachlist.h"
#include "platform/progress.h"

#include <QDate>
#include <QSqlQuery>

#include <algorithm>
#include <list>
#include <optional>
#include <unordered_set>

namespace yearwork {

namespace {

void ReadRows(Work &w, Year *y, const QString &named = {})
{
    // The year's lists hold most rows of the file: read in the table's own order, not looked up
    // one by one through the index.
    const QString sql = named.isEmpty()
        ? QStringLiteral("SELECT ID, idAb, idPrz, IFNULL(idBudget,0), Itogo, sort, Abzach, Perevod FROM SpZach WHERE +idPrz")
            + InIdArray()
        : QStringLiteral("SELECT ID, idAb, idPrz, IFNULL(idBudget,0), Itogo, sort, Abzach, Perevod FROM SpZach WHERE ID")
            + InIdArray()
            + QStringLiteral(" AND idPrz") + InIdArray();
    const size_t before = y->rows.size();
    w.read(sql, named.isEmpty() ? QVariantList{y->orderIds} : QVariantList{named, y->orderIds}, [&](const SqlRows &r) {
        ProgressStep();
        y->rows.push_back({r.integer(0), r.integer(1), r.integer(2), r.integer(3), r.value(5).toLongLong(), r.real(4),
                           DbBool(r.value(6)), r.integer(7) == MoveDeclined});
    });
    // Kept by ID whichever way they were read, so that a year brought up to date ranks as one read anew.
    const auto byId = [](const ListRow &a, const ListRow &b) { return a.id < b.id; };
    if (!std::is_sorted(y->rows.begin() + std::ptrdiff_t(before), y->rows.end(), byId))
        std::sort(y->rows.begin() + std::ptrdiff_t(before), y->rows.end(), byId);
    if (before > 0)
        std::inplace_merge(y->rows.begin(), y->rows.begin() + std::ptrdiff_t(before), y->rows.end(), byId);
}

// The fields, original and applications of the applicants the year's lists hold, or of those
// of them named (an id array).
void ReadApplicants(Work &w, Year *y, const QString &named = {}, bool allListed = false)
{
    QSqlQuery q(w.db());
    // The applicant column's condition: those named are told apart from the rows kept, not by
    // every list row of the year read again.
    const auto which = [&](const QString &column) {
        return named.isEmpty() ? column + QStringLiteral(" IN (SELECT idAb FROM SpZach WHERE idPrz") + InIdArray() + QLatin1Char(')')
                               : column + InIdArray();
    };
    const QVariantList params = named.isEmpty() ? QVariantList{y->orderIds} : QVariantList{named};
    std::unordered_set<qint64> readNow; // of those named
    w.read(QStringLiteral("SELECT ID, Zach, SrBall, dReg, idPriv FROM Abit WHERE ") + which(QStringLiteral("ID")), params,
           [&](const SqlRows &r) {
               ProgressStep();
               const qint64 id = r.integer(0);
               if (!named.isEmpty())
                   readNow.insert(id);
               Applicant &a = y->applicants[id];
               a.zach = DbBool(r.value(1));
               a.srBall = r.real(2);
               if (const QDate d = DateFromDb(r.value(3)); d.isValid())
                   a.regDay = d.toJulianDay();
               const auto e = y->exemptByPriv.find(r.integer(4));
               a.benefit = e != y->exemptByPriv.end();
               a.exempt = a.benefit && e->second;
           });
    if (!named.isEmpty() && !allListed) {
        // Those named that no list row holds are not the year's; the rest are looked for
        // among their few, not the year's many.
        std::unordered_set<qint64> listed;
        for (const ListRow &r : y->rows)
            if (readNow.count(r.applicant))
                listed.insert(r.applicant);
        for (qint64 id : readNow)
            if (!listed.count(id))
                y->applicants.erase(id);
    }
    // The office's cancellations that stand: his, whatever rows he has.
    w.read(QStringLiteral("SELECT DISTINCT idAb, idPrz FROM OtmZach WHERE Zapret<>0 AND ") + which(QStringLiteral("idAb")), params,
           [&](const SqlRows &r) {
               if (const auto a = y->applicants.find(r.integer(0)); a != y->applicants.end())
                   a->second.barredIn.push_back(r.integer(1));
           });
    if (w.select(q, QStringLiteral("SELECT DISTINCT idAb FROM SdDoc WHERE IFNULL(Copy,0)=0 AND IFNULL(Vidan,0)=0 AND idDoc") + InIdArray()
                        + QStringLiteral(" AND ") + which(QStringLiteral("idAb")),
                 QVariantList{IdArray(y->educationKinds)} + params))
        while (q.next())
            if (const auto a = y->applicants.find(q.value(0).toLongLong()); a != y->applicants.end())
                a->second.original = true;

    // Each applicant's applications in his order: the priority (PriorSpec.Sort, an empty one
    // last), then the office's order of the kinds, then the application.
    struct Applied
    {
        Application a;
        qint64 sort = 0, place = 0, id = 0;
        bool noSort = false;
    };
    std::unordered_map<qint64, std::vector<Applied>> applied;
    w.read(QStringLiteral("SELECT idAb, idSpec, idStep, idFO, IFNULL(idProf,0), IFNULL(idBudget,0), Sort, ID "
                          "FROM PriorSpec WHERE ") + which(QStringLiteral("idAb")),
           params, [&](const SqlRows &r) {
               ProgressStep();
               Applied a;
               a.a.direction = {r.integer(1), r.integer(2), r.integer(3), r.integer(4)};
               a.a.budget = r.integer(5);
               a.noSort = r.isNull(6);
               a.sort = r.value(6).toLongLong();
               a.place = y->kinds.of(a.a.budget);
               a.id = r.integer(7);
               applied[r.integer(0)].push_back(a);
           });
    for (auto &[idAb, list] : applied) {
        std::sort(list.begin(), list.end(), [](const Applied &x, const Applied &z) {
            return std::tie(x.noSort, x.sort, x.place, x.a.budget, x.id) < std::tie(z.noSort, z.sort, z.place, z.a.budget, z.id);
        });
        // His first choice is his priority 1; applications of one stored priority share it.
        int priority = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            if (i == 0 || list[i].noSort != list[i - 1].noSort || list[i].sort != list[i - 1].sort)
                ++priority;
            list[i].a.priority = priority;
        }
        if (const auto a = y->applicants.find(idAb); a != y->applicants.end())
            for (const Applied &x : list)
                a->second.applications.push_back(x.a);
    }
}

// The points of the year's list rows, or of those of them named (an id array).
void ReadPoints(Work &w, Year *y, const QString &named = {})
{
    std::unordered_set<qint64> read;
    // The points in their table's order, each row's list row found by its key.
    const auto take = [&](const SqlRows &r) {
        ProgressStep();
        const qint64 row = r.integer(0);
        y->points[row].push_back({r.integer(1), r.integer(2), r.value(3).toLongLong(), r.value(4).toLongLong(), !r.isNull(4)});
        read.insert(row);
    };
    if (named.isEmpty())
        w.read(QStringLiteral("SELECT b.IdSpZach, b.ID, b.IDPredm, b.sort, b.zp FROM SPZACHBALLS b "
                              "CROSS JOIN SpZach z ON z.ID = b.IdSpZach WHERE +z.idPrz")
                   + InIdArray(),
               {y->orderIds}, take);
    else
        w.read(QStringLiteral("SELECT b.IdSpZach, b.ID, b.IDPredm, b.sort, b.zp FROM SPZACHBALLS b "
                              "JOIN SpZach z ON z.ID = b.IdSpZach WHERE b.IdSpZach")
                   + InIdArray() + QStringLiteral(" AND z.idPrz") + InIdArray(),
               {named, y->orderIds}, take);
    for (qint64 row : read) {
        auto &list = y->points[row];
        std::sort(list.begin(), list.end(), [](const PointsRow &a, const PointsRow &b) { return a.id < b.id; });
    }
}

// Each order's rows, by the year's rows as they now stand.
void LinkRows(Year *y)
{
    std::unordered_map<qint64, size_t> orderAt;
    for (size_t i = 0; i < y->orders.size(); ++i) {
        y->orders[i].rows.clear();
        orderAt[y->orders[i].id] = i;
    }
    for (size_t i = 0; i < y->rows.size(); ++i)
        if (const auto o = orderAt.find(y->rows[i].order); o != orderAt.end())
            y->orders[o->second].rows.push_back(i);
}

bool ReadYearFrame(Work &w, int year, ZachMode mode, Year *y);

bool ReadYear(Work &w, int year, ZachMode mode, Year *y)
{
    if (!ReadYearFrame(w, year, mode, y))
        return false;
    ReadRows(w, y);
    ReadApplicants(w, y);
    if (mode == ZachMode::Exams)
        ReadPoints(w, y);
    LinkRows(y);
    return w.ok();
}

// What the year's placement reads besides its list rows, their applicants and points: the
// orders, the plan, the kinds, the benefits, the names.
bool ReadYearFrame(Work &w, int year, ZachMode mode, Year *y)
{
    y->year = year;
    y->mode = mode;
    QSqlQuery q(w.db());
    std::vector<qint64> orderIds;
    if (w.select(q, QStringLiteral("SELECT ID, idSpec, idStep, idFO, IFNULL(idProf,0), dZach FROM PrZach")))
        while (q.next())
            if (const QDate d = DateFromDb(q.value(5)); d.isValid() && d.year() == year) {
                y->orders.push_back({q.value(0).toLongLong(),
                                     {q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toLongLong(),
                                      q.value(4).toLongLong()},
                                     {}});
                orderIds.push_back(q.value(0).toLongLong());
            }
    y->orderIds = IdArray(orderIds);
    if (w.select(q, QStringLiteral("SELECT v.ID, g.withoutExam FROM Priv v JOIN ZachGr g ON g.ID = v.idZachGr")))
        while (q.next())
            y->exemptByPriv[q.value(0).toLongLong()] = DbBool(q.value(1));
    bool kindsRead = true;
    y->educationKinds = EducationDocumentKinds(w.db(), &kindsRead);
    if (!kindsRead)
        w.fail({-1, QStringLiteral("виды документов не прочитаны")});
    bool kindsOk = true;
    y->kinds = ReadKindOrder(w.db(), &kindsOk);
    if (!kindsOk)
        w.fail({-1, QStringLiteral("виды финансирования не прочитаны")});
    if (mode == ZachMode::Exams && w.select(q, QStringLiteral("SELECT ID, zachet FROM Predm")))
        while (q.next())
            y->passFail[q.value(0).toLongLong()] = DbBool(q.value(1));
    if (w.select(q, QStringLiteral("SELECT idSpec, idStep, idFO, IFNULL(idProf,0), idBudget, SUM(cmest) FROM Colm "
                                   "WHERE idBudget IS NOT NULL AND %1 GROUP BY 1, 2, 3, 4, 5")
                        .arg(PlanRowInYear()),
                 {year}))
        while (q.next())
            y->plan[{{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toLongLong()},
                     q.value(4).toLongLong()}] += q.value(5).toLongLong();
    if (w.select(q, QStringLiteral("SELECT ID, Naim FROM Budget")))
        while (q.next())
            y->budgetNames[q.value(0).toLongLong()] = q.value(1).toString().trimmed();
    if (w.select(q, QStringLiteral("SELECT ID, Naim FROM Spec")))
        while (q.next())
            y->specNames[q.value(0).toLongLong()] = q.value(1).toString().trimmed();
    if (w.select(q, QStringLiteral("SELECT ID, Naim FROM Profile")))
        while (q.next())
            y->profNames[q.value(0).toLongLong()] = q.value(1).toString().trimmed();
    if (w.select(q, QStringLiteral("SELECT ID, Naim FROM FO")))
        while (q.next())
            y->foNames[q.value(0).toLongLong()] = q.value(1).toString().trimmed();
    return w.ok();
}

// The year brought up to what was written since: the rows, applicants and points named read
// again, the rest kept.
bool UpdateYear(Work &w, Year *y, const PlacementWrites &written)
{
    std::unordered_set<qint64> applicants = written.applicants;
    std::unordered_set<qint64> points = written.points;
    if (!written.rows.empty()) {
        std::erase_if(y->rows, [&](const ListRow &r) {
            if (!written.rows.count(r.id))
                return false;
            applicants.insert(r.applicant);
            return true;
        });
        const size_t kept = y->rows.size();
        ReadRows(w, y, IdArray(written.rows));
        for (size_t i = kept; i < y->rows.size(); ++i)
            applicants.insert(y->rows[i].applicant);
        points.insert(written.rows.begin(), written.rows.end());
    }
    if (!applicants.empty()) {
        for (qint64 id : applicants)
            y->applicants.erase(id);
        ReadApplicants(w, y, IdArray(applicants));
    }
    if (y->mode == ZachMode::Exams && !points.empty()) {
        for (qint64 id : points)
            y->points.erase(id);
        ReadPoints(w, y, IdArray(points));
    }
    LinkRows(y);
    return w.ok();
}

// The years read lately, kept while the session's triggers tell what is written to them.
struct KeptYear
{
    QString file, connection;
    int year = 0;
    ZachMode mode = ZachMode::Exams;
    qint64 others = -1; // commits by other connections when last brought up to date
    std::shared_ptr<PlacementWrites> written;
    PlacementWrites uncertain; // read inside a transaction that may yet be undone
    std::shared_ptr<Year> data;
    quint64 uncertainIn = 0; // that transaction, when known
};

std::list<KeptYear> &keptYears()
{
    static std::list<KeptYear> years;
    return years;
}
constexpr size_t YearsKeptAtMost = 2;
// List row IDs looked through for the year's rows in the time one of them is read whole.
constexpr qint64 ScannedPerRead = 25;

void keepYear(KeptYear k)
{
    auto &years = keptYears();
    years.push_front(std::move(k));
    while (years.size() > YearsKeptAtMost)
        years.pop_back();
}

KeptYear *keptYear(QSqlDatabase db, int year, ZachMode mode)
{
    auto &years = keptYears();
    const auto it = std::find_if(years.begin(), years.end(), [&](const KeptYear &k) {
        return k.file == db.databaseName() && k.connection == db.connectionName() && k.year == year && k.mode == mode;
    });
    if (it == years.end())
        return nullptr;
    years.splice(years.begin(), years, it);
    return &years.front();
}

void dropYear(const KeptYear *k)
{
    keptYears().remove_if([&](const KeptYear &x) { return &x == k; });
}

// The kept year's data to change: copied first while a placement still works from it.
Year &OwnData(KeptYear *k)
{
    if (k->data.use_count() > 1)
        k->data = std::make_shared<Year>(*k->data);
    return *k->data;
}

// The kept year brought up to date over the writes; false when it could not be, and is
// dropped.
bool UpdateKept(Work &w, KeptYear *k, const PlacementWrites &writes)
{
    if (UpdateYear(w, &OwnData(k), writes))
        return true;
    dropYear(k);
    return false;
}

// The year read ahead, some list rows at a time: what is read so far, watched from its start,
// with the rows still to read.
struct YearAhead
{
    QString file, connection;
    int year = 0;
    ZachMode mode = ZachMode::Exams;
    qint64 others = -1;
    std::shared_ptr<PlacementWrites> written;
    std::shared_ptr<Year> data;
    std::vector<qint64> rows; // the year's list rows when begun, by ID
    qint64 scanned = 0, scanEnd = -1; // list row IDs looked through for them, and the last
    std::unordered_set<qint64> applicants; // read so far
    size_t next = 0;
    bool framed = false; // the frame read; its list rows are the next call's
    bool active = false;

    bool matches(QSqlDatabase db, int y, ZachMode m) const
    {
        return file == db.databaseName() && connection == db.connectionName() && year == y && mode == m;
    }
};

// Up to n of the writes, taken out of them: list rows first, then applicants, then points.
PlacementWrites TakeWrites(PlacementWrites *from, size_t n)
{
    PlacementWrites some;
    for (auto [in, out] : {std::pair{&from->rows, &some.rows}, {&from->applicants, &some.applicants}, {&from->points, &some.points}})
        while (!in->empty() && some.size() < n) {
            out->insert(*in->begin());
            in->erase(in->begin());
        }
    return some;
}

YearAhead &yearAhead()
{
    static YearAhead ahead;
    return ahead;
}

} // namespace

std::shared_ptr<const Year> YearOf(Work &w, int year, ZachMode mode)
{
    QSqlDatabase db = w.db();
    const bool inTransaction = DbInTransaction(db);
    const std::optional<qint64> others = OtherCommits(db);
    if (KeptYear *k = keptYear(db, year, mode)) {
        // Read inside a transaction since committed whole: it stands as read, and what was
        // written after the reading is among the writes watched.
        if (DbCommittedWhole(db, k->uncertainIn))
            k->uncertain = {};
        PlacementWrites todo = std::move(*k->written);
        *k->written = {};
        todo.applicants.insert(k->uncertain.applicants.begin(), k->uncertain.applicants.end());
        todo.rows.insert(k->uncertain.rows.begin(), k->uncertain.rows.end());
        todo.points.insert(k->uncertain.points.begin(), k->uncertain.points.end());
        const bool watched = others && PlacementWritesWatched(db);
        if (!k->data && watched) {
            // Watched since before the command's transaction: what it wrote before the reading
            // is among the writes, read again once the transaction is over.
            auto data = std::make_shared<Year>();
            if (!ReadYear(w, year, mode, data.get())) {
                dropYear(k);
                return nullptr;
            }
            k->data = data;
            k->others = *others;
            k->uncertain = inTransaction ? std::move(todo) : PlacementWrites();
            k->uncertainIn = inTransaction ? DbOuterTransaction(db) : 0;
            return data;
        }
        // A quarter of the year written is read faster whole than row by row.
        if (k->data && watched && !todo.all && *others == k->others && todo.size() <= k->data->rows.size() / 4 + 64) {
            if (todo.size() > 0 && !UpdateKept(w, k, todo))
                return nullptr;
            k->uncertain = inTransaction ? std::move(todo) : PlacementWrites();
            k->uncertainIn = inTransaction ? DbOuterTransaction(db) : 0;
            return k->data;
        }
        dropYear(k);
    }
    // Watched from before the reading: nothing written after it goes unseen.
    std::shared_ptr<PlacementWrites> written = inTransaction || !others ? nullptr : WatchPlacementWrites(db);
    auto data = std::make_shared<Year>();
    if (!ReadYear(w, year, mode, data.get()))
        return nullptr;
    if (written)
        keepYear({db.databaseName(), db.connectionName(), year, mode, *others, written, {}, data});
    return data;
}


namespace {

// The test columns of an order's ranking: the disciplines with points on its list, in the
// order of their first points row.
std::vector<std::pair<qint64, bool>> TestColumns(const Year &y, const Order &o)
{
    TestColumnOrder order;
    for (size_t i : o.rows)
        if (const auto p = y.points.find(y.rows[i].id); p != y.points.end())
            for (const PointsRow &b : p->second)
                if (y.passFail.count(b.predm))
                    order.add(b.id, b.predm, b.sort);
    std::vector<std::pair<qint64, bool>> cols;
    for (qint64 predm : order.disciplines())
        cols.push_back({predm, y.passFail.at(predm)});
    return cols;
}


} // namespace

// The rank of each row of the order, by its position in o.rows (the enrolment's ranking, the
// enrolled mark left out: an enrolled row keeps its place by itself).
std::vector<qint64> Ranks(const Year &y, const ApplicantsById &applicants, const Order &o, ZachMode mode)
{
    const auto cols = mode == ZachMode::Exams ? TestColumns(y, o) : std::vector<std::pair<qint64, bool>>{};
    RankInput in;
    in.tests = int(cols.size());
    std::vector<size_t> rows; // positions in o.rows
    for (size_t k = 0; k < o.rows.size(); ++k) {
        const ListRow &r = y.rows[o.rows[k]];
        const Applicant *a = applicants.find(r.applicant);
        if (!a)
            continue;
        rows.push_back(k);
        in.rows.push_back({r.id, r.budget, false, r.sort, r.itogo, a->srBall, a->regDay, y.kinds.of(r.budget)});
        const auto p = y.points.find(r.id);
        for (const auto &[predm, passFail] : cols) {
            const PointsRow *b = nullptr;
            if (p != y.points.end())
                for (const PointsRow &x : p->second)
                    if (x.predm == predm) {
                        b = &x;
                        break;
                    }
            in.testKeys.push_back(b ? TestRankKey(passFail, b->scored, b->zp) : 0);
        }
    }
    std::vector<qint64> rank(o.rows.size(), 0);
    qint64 n = 0;
    for (int i : Rank(in, mode, ListOrder::Enrolment))
        rank[rows[size_t(i)]] = n++;
    return rank;
}

} // namespace yearwork

using namespace yearwork;

void WatchYearPlacement(QSqlDatabase db, int year, ZachMode mode)
{
    if (DbInTransaction(db) || keptYear(db, year, mode))
        return;
    const std::optional<qint64> others = OtherCommits(db);
    if (!others)
        return;
    if (std::shared_ptr<PlacementWrites> written = WatchPlacementWrites(db))
        keepYear({db.databaseName(), db.connectionName(), year, mode, *others, written, {}, nullptr});
}

bool YearPlacementAhead(QSqlDatabase db, int year, ZachMode mode, int rows)
{
    if (DbInTransaction(db))
        return false;
    YearAhead &a = yearAhead();
    if ((a.active || a.framed) && !a.matches(db, year, mode))
        a = YearAhead();
    const std::optional<qint64> others = OtherCommits(db);
    if (!others) {
        a = YearAhead();
        return true;
    }
    Work w(db);
    if (a.framed) {
        // The year's list rows, in calls of their own after its frame: each is a step a key
        // waits for. Another program's commit, or the year read meanwhile, begins it again.
        if (const KeptYear *k = keptYear(db, year, mode); *others != a.others || (k && k->data)) {
            a = YearAhead();
            return false;
        }
        // A range of IDs a call, in their order: all of them at once is a wait a key notices
        // on a large campaign. The year's orders hold most rows, so the range is walked by ID
        // (the unary plus keeps the planner off the orders' index) and nothing need be sorted.
        qint64 range = qint64(std::max(rows, 1)) * ScannedPerRead;
        if (a.scanEnd < 0) {
            w.read(QStringLiteral("SELECT min(ID), max(ID) FROM SpZach"), {}, [&](const SqlRows &r) {
                a.scanned = r.integer(0) - 1;
                a.scanEnd = r.integer(1);
            });
            a.scanEnd = std::max<qint64>(a.scanEnd, 0);
            range /= 4; // the first range reads pages no slice has read yet
        }
        const qint64 to = a.scanned + range;
        w.read(QStringLiteral("SELECT ID FROM SpZach WHERE ID > ? AND ID <= ? AND +idPrz") + InIdArray() + QStringLiteral(" ORDER BY ID"),
               {a.scanned, to, a.data->orderIds}, [&](const SqlRows &r) { a.rows.push_back(r.integer(0)); });
        a.scanned = to;
        if (!w.ok()) {
            a = YearAhead();
            return true;
        }
        if (a.scanned < a.scanEnd)
            return false;
        a.framed = false;
        a.active = true;
        return false;
    }
    if (!a.active) {
        // Kept and watched since: brought up to date for what was written, some of it at a
        // time (a list built writes tens of thousands of rows); what a transaction undone
        // left uncertain is the next reading's.
        if (KeptYear *k = keptYear(db, year, mode)) {
            if (k->data && !k->written->all && *others == k->others && PlacementWritesWatched(db)
                && k->written->size() + k->uncertain.size() <= k->data->rows.size() / 4 + 64) {
                if (DbCommittedWhole(db, k->uncertainIn))
                    k->uncertain = {};
                if (k->written->size() == 0 || k->uncertain.size() > 0)
                    return true;
                if (!UpdateKept(w, k, TakeWrites(k->written.get(), size_t(std::max(rows, 1)))))
                    return true;
                return k->written->size() == 0;
            }
            dropYear(k);
        }
        a.written = WatchPlacementWrites(db);
        if (!a.written)
            return true;
        a.file = db.databaseName();
        a.connection = db.connectionName();
        a.year = year;
        a.mode = mode;
        a.others = *others;
        a.data = std::make_shared<Year>();
        if (!ReadYearFrame(w, year, mode, a.data.get()) || !w.ok()) {
            a = YearAhead();
            return true;
        }
        a.framed = true;
        return false;
    }
    // Another program's commit, or the year read meanwhile by a command: begun again, or kept.
    if (const KeptYear *k = keptYear(db, year, mode); *others != a.others || (k && k->data)) {
        a = YearAhead();
        return false;
    }
    Year *y = a.data.get();
    const size_t end = std::min(a.rows.size(), a.next + size_t(std::max(rows, 1)));
    const std::vector<qint64> chunk(a.rows.begin() + qsizetype(a.next), a.rows.begin() + qsizetype(end));
    const size_t before = y->rows.size();
    if (!chunk.empty())
        ReadRows(w, y, IdArray(chunk));
    // The rows just read lie together among those read before: their IDs follow one another.
    const auto from = std::lower_bound(y->rows.begin(), y->rows.end(), chunk.empty() ? 0 : chunk.front(),
                                       [](const ListRow &r, qint64 id) { return r.id < id; });
    std::vector<qint64> fresh;
    for (auto r = from; r != from + std::ptrdiff_t(y->rows.size() - before); ++r)
        if (a.applicants.insert(r->applicant).second)
            fresh.push_back(r->applicant);
    if (!fresh.empty())
        ReadApplicants(w, y, IdArray(fresh), true);
    if (a.mode == ZachMode::Exams && !chunk.empty())
        ReadPoints(w, y, IdArray(chunk));
    if (!w.ok()) {
        a = YearAhead();
        return true;
    }
    a.next = end;
    if (a.next < a.rows.size())
        return false;
    LinkRows(y);
    keepYear({a.file, a.connection, a.year, a.mode, a.others, a.written, {}, a.data});
    a = YearAhead();
    return true;
}

void YearPlacementMarked(QSqlDatabase db, int year, ZachMode mode, const std::vector<qint64> &marked,
                         const std::vector<qint64> &unmarked, const std::vector<qint64> &applicants)
{
    KeptYear *k = keptYear(db, year, mode);
    if (!k || !k->data || DbInTransaction(db) || !PlacementWritesWatched(db))
        return;
    const std::optional<qint64> others = OtherCommits(db);
    const PlacementWrites &written = *k->written;
    if (!others || *others != k->others || written.all || !written.points.empty()
        || (k->uncertain.size() > 0 && !DbCommittedWhole(db, k->uncertainIn)))
        return;
    // Where each row stands in the year (kept by ID), and whose it is: every row and every
    // applicant written must be among the marks, else the year is read again as written.
    const std::vector<ListRow> &rows = k->data->rows;
    const auto rowAt = [&](qint64 id) -> std::optional<size_t> {
        const auto at = std::lower_bound(rows.begin(), rows.end(), id, [](const ListRow &r, qint64 v) { return r.id < v; });
        return at != rows.end() && at->id == id ? std::optional<size_t>(size_t(at - rows.begin())) : std::nullopt;
    };
    std::unordered_map<qint64, bool> rowMarks;
    std::unordered_set<qint64> whose(applicants.begin(), applicants.end());
    for (const auto &[ids, mark] : {std::pair{&unmarked, false}, std::pair{&marked, true}})
        for (qint64 id : *ids) {
            const auto at = rowAt(id);
            if (!at)
                return;
            rowMarks[id] = mark;
            whose.insert(rows[*at].applicant);
        }
    for (qint64 id : written.rows)
        if (!rowMarks.count(id))
            return;
    for (qint64 id : written.applicants)
        if (!whose.count(id))
            return;
    for (qint64 id : applicants)
        if (!k->data->applicants.count(id))
            return;
    Year &y = OwnData(k);
    for (const auto &[id, mark] : rowMarks)
        y.rows[*rowAt(id)].abzach = mark;
    for (qint64 id : applicants)
        y.applicants.at(id).zach = true;
    *k->written = {};
    k->uncertain = {};
    k->uncertainIn = 0;
}

void ForgetKeptYears()
{
    keptYears().clear();
    yearAhead() = YearAhead();
}
