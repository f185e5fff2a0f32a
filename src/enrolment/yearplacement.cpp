#include "enrolment/yearplacement.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "db/planrows.h"
#include "enrolment/byid.h"
#include "enrolment/keptplacement.h"
#include "enrolment/sqlwork.h"
#include "enrolment/zachlist.h"
#include "platform/progress.h"

#include <QDate>
#include <QSqlQuery>

#include <algorithm>
#include <list>
#include <optional>
#include <ranges>
#include <unordered_set>
#include <set>
#include <tuple>

namespace {

struct Direction
{
    qint64 spec = 0, step = 0, fo = 0, prof = 0;
    auto tie() const { return std::tie(spec, step, fo, prof); }
    bool operator<(const Direction &o) const { return tie() < o.tie(); }
    bool operator==(const Direction &o) const { return tie() == o.tie(); }
};

// An application of an applicant, in his order of them.
struct Application
{
    Direction direction;
    qint64 budget = 0;
    int priority = 0; // in his words: 1 is his first choice
};

struct Order
{
    qint64 id = 0;
    Direction direction;
    std::vector<size_t> rows; // indexes into Year::rows
};

struct ListRow
{
    qint64 id = 0, applicant = 0, order = 0, budget = 0, sort = 0;
    double itogo = 0;
    bool abzach = false;
    bool moveDeclined = false; // the clerk kept him where he was enrolled instead of this row
};

struct Applicant
{
    bool zach = false, exempt = false, original = false, benefit = false;
    double srBall = 0;
    qint64 regDay = RankRow::NoRegDay;
    std::vector<Application> applications; // his order: priority, then the office's kind order
};

struct PointsRow
{
    qint64 id = 0, predm = 0, sort = 0, zp = 0;
    bool scored = false;
};

// What a year's placement is read from.
struct Year
{
    int year = 0;
    ZachMode mode = ZachMode::Exams;
    std::vector<Order> orders;
    std::vector<ListRow> rows;                                 // by ID
    std::unordered_map<qint64, Applicant> applicants;          // those the year's lists hold
    std::unordered_map<qint64, std::vector<PointsRow>> points; // by list row, by ID
    std::unordered_map<qint64, bool> passFail;                 // disciplines
    std::map<std::pair<Direction, qint64>, qint64> plan;       // (direction, kind) -> places
    KindOrder kinds;
    std::map<qint64, QString> budgetNames, specNames, profNames, foNames;
    std::unordered_map<qint64, bool> exemptByPriv; // benefit -> without exams
    QList<qint64> educationKinds;
    QString orderIds; // the year's orders, an id array
};

// The year's list rows, or those of them named (an id array).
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
    if (w.select(q, QStringLiteral("SELECT DISTINCT idAb FROM SdDoc WHERE IFNULL(Copy,0)=0 AND idDoc") + InIdArray()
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

// The year as the file holds it now: the one kept brought up to date, or read anew.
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

} // namespace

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
        // The year's list rows, in a call of their own after its frame: each is a step a key
        // waits for. Another program's commit, or the year read meanwhile, begins it again.
        if (const KeptYear *k = keptYear(db, year, mode); *others != a.others || (k && k->data)) {
            a = YearAhead();
            return false;
        }
        a.framed = false;
        w.read(QStringLiteral("SELECT ID FROM SpZach WHERE idPrz") + InIdArray(), {a.data->orderIds},
               [&](const SqlRows &r) { a.rows.push_back(r.integer(0)); });
        std::sort(a.rows.begin(), a.rows.end());
        a.active = w.ok();
        if (!a.active)
            a = YearAhead();
        return !a.active;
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

// The year's applicants found by ID for every row of a placement: a year's rows look their
// applicants up twice each.
class ApplicantsById
{
public:
    explicit ApplicantsById(const Year &y)
        : m_byId(std::views::keys(y.applicants), nullptr)
    {
        for (const auto &[id, a] : y.applicants)
            m_byId[id] = &a;
    }
    const Applicant *find(qint64 id) const { return m_byId.value(id); }

private:
    ById<const Applicant *> m_byId;
};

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

} // namespace

QString NoResultReason(const EntranceTest &t)
{
    return QStringLiteral("нет результата вступительного испытания «") + t.predmName.trimmed()
        + QStringLiteral("»: сформируйте список заново");
}

QString RefusalOf(const RowFacts &f)
{
    if (f.noKind)
        return QStringLiteral("не указан вид финансирования");
    if (f.moveDeclined)
        return MoveDeclinedReason();
    if (f.enrolled)
        return QStringLiteral("зачислен(а) в другом конкурсе");
    if (!f.application)
        return QStringLiteral("нет заявления на этот вид финансирования");
    if (!f.original)
        return NoOriginalReason();
    switch (f.tests) {
    case TestsVerdict::Passed:
        return {};
    case TestsVerdict::Failed:
        return QStringLiteral("не прошел(ла) вступительные испытания");
    case TestsVerdict::NoResult:
        break;
    }
    return NoResultReason(*f.missing);
}

QString MoveDeclinedReason() { return QStringLiteral("перевод отклонен: остается зачислен(а) в прежнем конкурсе"); }

QString WaitsForMoveReason() { return QStringLiteral("место освободится, когда зачисленные перейдут в другие приказы"); }

QString HeldEarlierReason() { return QStringLiteral("места заняты зачисленными ранее"); }

QString OnPriority(int priority, const QString &direction, const QString &kind)
{
    return QStringLiteral("по приоритету ") + QString::number(priority) + QStringLiteral(": ") + direction
        + QStringLiteral(", ") + kind;
}

QString PassesOnPriority(int priority, const QString &direction, const QString &kind)
{
    return QStringLiteral("проходит ") + OnPriority(priority, direction, kind);
}

QString ListMark(Placed placed, const QString &why, qint64 places)
{
    switch (placed) {
    case Placed::Held: return QStringLiteral("зачислен(а)");
    case Placed::HeldBeyondPlan: return QStringLiteral("зачислен(а) сверх плана");
    case Placed::Placed: return why.isEmpty() ? QStringLiteral("рекомендован(а)") : why;
    case Placed::BeyondPlan:
        if (!why.isEmpty())
            return why;
        return places > 0 ? QStringLiteral("не прошел(ла) по конкурсу") : QStringLiteral("нет мест по виду финансирования");
    case Placed::Elsewhere:
    case Placed::Leaves:
    case Placed::Skipped: break;
    }
    if (!why.isEmpty())
        return why;
    // Passed over with no reason of its own: a kind the office does not have, or the
    // applicant listed twice for the kind.
    return places < 0 ? QStringLiteral("не указан вид финансирования")
                      : QStringLiteral("рекомендован(а) по другому виду финансирования");
}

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

const Application *ApplicationFor(const Applicant &a, const Direction &d, qint64 budget, qint64 *index)
{
    for (size_t i = 0; i < a.applications.size(); ++i)
        if (a.applications[i].direction == d && a.applications[i].budget == budget) {
            *index = qint64(i);
            return &a.applications[i];
        }
    return nullptr;
}

// A competition takes no more than its places while its enrolled rows are enrolled: a place
// the placement frees by a move to another order waits for that move to be made (a move
// within the order is made by its own enrolment).
void MarkWaitingForMoves(const Placement &p, YearPlacement *out)
{
    const size_t competitions = p.in.places.size();
    std::vector<qint64> held(competitions, 0);
    std::vector<std::vector<size_t>> placed(competitions);
    for (size_t i = 0; i < p.in.rows.size(); ++i) {
        const PlacementRow &r = p.in.rows[i];
        if (r.competition < 0 || size_t(r.competition) >= competitions)
            continue;
        const size_t c = size_t(r.competition);
        if (r.held) {
            bool movesWithin = false;
            if (p.result.of[i] == Placed::Leaves)
                if (const auto to = p.result.placedRow.find(r.applicant); to != p.result.placedRow.end())
                    movesWithin = out->rows.at(p.in.rows[to->second].row).order == out->rows.at(r.row).order;
            held[c] += movesWithin ? 0 : 1;
        } else if (p.result.of[i] == Placed::Placed) {
            placed[c].push_back(i);
        }
    }
    for (size_t c = 0; c < competitions; ++c) {
        std::vector<size_t> &rows = placed[c];
        const qint64 room = std::max<qint64>(0, p.in.places[c] - held[c]);
        if (qint64(rows.size()) <= room)
            continue;
        std::sort(rows.begin(), rows.end(), [&](size_t a, size_t b) {
            const PlacementRow &x = p.in.rows[a], &y = p.in.rows[b];
            return x.rank != y.rank ? x.rank < y.rank : x.row < y.row;
        });
        for (size_t k = size_t(room); k < rows.size(); ++k)
            out->rows.at(p.in.rows[rows[k]].row).waits = true;
    }
}

bool Run(Work &w, int year, ZachMode mode, const OrderAsShown &shown, Placement *p, YearPlacement *out)
{
    p->year = YearOf(w, year, mode);
    if (!p->year)
        return false;
    const Year &y = *p->year;
    EntranceTestBook book(w.db());
    if (mode == ZachMode::Exams && !book.ok())
        return false;
    const ApplicantsById applicants(y);
    std::map<std::pair<qint64, qint64>, int> competitionOf; // (order, kind)
    out->rows.reserve(y.rows.size());
    p->in.rows.reserve(y.rows.size());
    p->applicationOf.reserve(y.rows.size());
    for (const Order &o : y.orders) {
        ProgressStep();
        const bool asShown = shown.order == o.id;
        const std::vector<EntranceTest> &tests = mode != ZachMode::Exams ? std::vector<EntranceTest>()
            : asShown && shown.tests ? *shown.tests
                                     : book.tests(o.direction.spec, o.direction.prof, o.direction.step, year);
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
            f.noKind = r.budget == 0 || places < 0;
            f.enrolled = a->zach;
            // A move declined holds while he is enrolled where he was.
            f.moveDeclined = r.moveDeclined && a->zach && !r.abzach;
            qint64 preference = PlacementRow::NoPreference;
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
                const auto [at, added] = competitionOf.emplace(std::pair{o.id, r.budget}, int(p->in.places.size()));
                if (added)
                    p->in.places.push_back(places);
                competition = at->second;
            }
            // A candidate whatever his enrolment: nothing else refuses him.
            const bool candidate
                = !f.noKind && !f.moveDeclined && f.application && f.original && f.tests == TestsVerdict::Passed;
            p->in.rows.push_back({r.id, r.applicant, competition, rank[k], preference, r.abzach, candidate});
            p->applicationOf.push_back(app);
            YearPlacement::Row &shownRow = out->rows[r.id];
            shownRow = {o.id, r.applicant, r.budget, Placed::Skipped, RefusalOf(f), places};
            if (a->zach)
                p->in.enrolled.insert(r.applicant);
        }
    }
    p->result = Place(p->in);
    MarkWaitingForMoves(*p, out);
    for (size_t i = 0; i < p->in.rows.size(); ++i) {
        const PlacementRow &r = p->in.rows[i];
        YearPlacement::Row &o = out->rows[r.row];
        o.placed = p->result.of[i];
        o.outranked = p->result.outranked[i];
        if (const size_t to = p->result.losesTo[i]; to != SIZE_MAX)
            o.losesTo = p->in.rows[to].row;
        if (const size_t of = p->result.wouldTake[i]; of != SIZE_MAX)
            o.wouldTake = p->in.rows[of].row;
        if (o.placed != Placed::Skipped)
            o.why.clear();
        if (o.waits) { // the enrolment does not take it yet: beyond the plan for now
            o.placed = Placed::BeyondPlan;
            o.why = WaitsForMoveReason();
        } else if (o.placed == Placed::BeyondPlan && o.wouldTake != 0) {
            o.why = HeldEarlierReason();
        }
        if (o.placed != Placed::Elsewhere && o.placed != Placed::Leaves)
            continue;
        const auto at = p->result.placedRow.find(r.applicant);
        const Application *there = at == p->result.placedRow.end() ? nullptr : p->applicationOf[at->second];
        const bool leaves = o.placed == Placed::Leaves;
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
    out.ok = Run(w, year, mode, shown, &p, &out) && w.ok();
    return out;
}

void ForgetKeptYears()
{
    keptYears().clear();
    yearAhead() = YearAhead();
}

YearPlacement ReadOrderPlacement(QSqlDatabase db, qint64 orderId, ZachMode mode, const OrderAsShown &shown)
{
    const auto key = ReadOrderKey(db, orderId);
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
    for (size_t i = 0; i < p.in.rows.size(); ++i) {
        const PlacementRow &r = p.in.rows[i];
        if (p.result.of[i] != Placed::Placed || placed.rows.at(r.row).order != orderId)
            continue;
        const Applicant &a = y.applicants.at(r.applicant);
        if (mode == ZachMode::Exams && !a.benefit)
            continue; // no list takes him
        for (qint64 k = 0; k < r.preference && k < qint64(a.applications.size()); ++k) {
            const Application &app = a.applications[size_t(k)];
            const auto plan = y.plan.find({app.direction, app.budget});
            if (!listed.count(app.direction) && y.kinds.places.count(app.budget) && plan != y.plan.end() && plan->second > 0)
                preferred[r.applicant].push_back(&app);
        }
    }
    // Whether he passes the tests there, by his results as a list would take them.
    std::unordered_map<qint64, std::vector<TestResult>> results;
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
    std::set<QString> names;
    for (const auto &[idAb, apps] : preferred) {
        const Applicant &a = y.applicants.at(idAb);
        const auto res = results.find(idAb);
        const std::span<const TestResult> mine = res == results.end() ? std::span<const TestResult>() : std::span(res->second);
        bool waits = false;
        for (const Application *app : apps) {
            if (mode == ZachMode::Exams && !a.exempt) {
                const std::vector<EntranceTest> &tests
                    = book.tests(app->direction.spec, app->direction.prof, app->direction.step, y.year);
                if (tests.empty()
                    || !std::all_of(tests.begin(), tests.end(), [&](const EntranceTest &t) { return PassedBy(mine, t); }))
                    continue;
            }
            waits = true;
            names.insert(y.specNames.count(app->direction.spec) ? y.specNames.at(app->direction.spec)
                                                                 : QStringLiteral("№ ") + QString::number(app->direction.spec));
        }
        out.applicants += waits ? 1 : 0;
        if (waits)
            out.people.push_back(idAb);
    }
    out.directions = QStringList(names.begin(), names.end());
    out.ok = true;
    if (placement) {
        placed.ok = true;
        *placement = std::move(placed);
    }
    return out;
}
