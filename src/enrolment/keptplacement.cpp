/*
 * Keeps the last year placements worked out and tells when they no longer hold, using SQLite
 * temporary triggers on the tables and columns that the placement and the judgement read. Each
 * watch set installs insert, delete and update triggers per input table. These call an SQL
 * function bound to the set, which bumps a global change counter for the placement set and records
 * the written keys in every open PlacementWrites of the set. A kept placement is stamped with that
 * counter and with the other connections' commits. It is handed out again only while both are
 * unchanged, for the same file, connection, year, mode and shown order. Triggers are installed
 * outside a transaction, on first use per connection and again whenever any has gone.
 */
#include "enrolment/keptplacement.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "db/dbchanges.h"
#include "db/sqltypes.h"

#include <QSet>
#include <QSqlQuery>

#include <sqlite3.h>

#include <atomic>
#include <list>
#include <map>
#include <optional>
#include <tuple>

// Each entry gives the table, the columns read, and the applicant column. A non-empty applicant
// column limits the triggers to rows of applicants that some SpZach row holds. Last come the keys
// each written row reports, with the column holding the id; K::All with an empty column reports
// the whole table.
const std::vector<PlacementRead> &PlacementReads()
{
    using K = PlacementKey;
    const std::vector<std::pair<K, QString>> all{{K::All, {}}};
    // Every column the year's placement and the entrance tests it judges by read, ID included.
    static const std::vector<PlacementRead> inputs{
        {QStringLiteral("PrZach"), {"ID", "idSpec", "idStep", "idFO", "idProf", "dZach"}, {}, all},
        {QStringLiteral("SpZach"), {"ID", "idAb", "idPrz", "idBudget", "Itogo", "sort", "Abzach", "Perevod"}, {},
         {{K::Row, QStringLiteral("ID")}, {K::Applicant, QStringLiteral("idAb")}}},
        {QStringLiteral("SPZACHBALLS"), {"ID", "IdSpZach", "IDPredm", "sort", "zp"}, {}, {{K::RowPoints, QStringLiteral("IdSpZach")}}},
        {QStringLiteral("Abit"), {"ID", "Zach", "SrBall", "dReg", "idPriv"}, QStringLiteral("ID"), {{K::Applicant, QStringLiteral("ID")}}},
        {QStringLiteral("SdDoc"), {"idAb", "idDoc", "Copy", "Vidan"}, QStringLiteral("idAb"), {{K::Applicant, QStringLiteral("idAb")}}},
        {QStringLiteral("PriorSpec"), {"ID", "idAb", "idSpec", "idStep", "idFO", "idProf", "idBudget", "Sort"}, QStringLiteral("idAb"),
         {{K::Applicant, QStringLiteral("idAb")}}},
        {QStringLiteral("OtmZach"), {"idAb", "idPrz", "Zapret"}, QStringLiteral("idAb"), {{K::Applicant, QStringLiteral("idAb")}}},
        {QStringLiteral("Priv"), {"ID", "idZachGr"}, {}, all},
        {QStringLiteral("ZachGr"), {"ID", "withoutExam"}, {}, all},
        {QStringLiteral("Doc"), {"ID", "Naim"}, {}, all},
        {QStringLiteral("Budget"), {"ID", "Naim", "sort"}, {}, all},
        {QStringLiteral("Spec"), {"ID", "Naim"}, {}, all},
        {QStringLiteral("Profile"), {"ID", "Naim"}, {}, all},
        {QStringLiteral("FO"), {"ID", "Naim"}, {}, all},
        {QStringLiteral("Predm"), {"ID", "Naim", "zachet", "min"}, {}, all},
        {QStringLiteral("Colm"), {"idSpec", "idStep", "idFO", "idProf", "idBudget", "cmest", "dateColm"}, {}, all},
        {QStringLiteral("SpPr"), {"ID", "idPredm", "year", "sort", "minb", "idSpec", "idprof", "idstep"}, {}, all},
    };
    return inputs;
}

// Unlike PlacementReads, no entry names an applicant column, so writes to any applicant's rows are
// reported. Here SpZach reports applicants rather than rows.
const std::vector<PlacementRead> &JudgementReads()
{
    using K = PlacementKey;
    const std::vector<std::pair<K, QString>> all{{K::All, {}}};
    const auto applicant = [](const char *column) { return std::vector<std::pair<K, QString>>{{K::Applicant, QString::fromLatin1(column)}}; };
    // Every column the judgement of the year's lists reads: the lists, what their builds would
    // write (applications, benefits, results, standing) and the originals; any applicant's.
    static const std::vector<PlacementRead> inputs{
        {QStringLiteral("PrZach"), {"ID", "prikaz", "idSpec", "idStep", "idFO", "idProf", "dZach", "dSpis"}, {}, all},
        {QStringLiteral("SpZach"), {"ID", "idAb", "idPrz", "idBudget", "Itogo", "sort", "Abzach", "Perevod"}, {}, applicant("idAb")},
        {QStringLiteral("SPZACHBALLS"), {"ID", "IdSpZach", "IDPredm", "zp"}, {}, {{K::RowPoints, QStringLiteral("IdSpZach")}}},
        {QStringLiteral("Abit"), {"ID", "Zach", "dReg", "idPriv"}, {}, applicant("ID")},
        {QStringLiteral("SdDoc"), {"idAb", "idDoc", "Copy", "Vidan"}, {}, applicant("idAb")},
        {QStringLiteral("PriorSpec"), {"ID", "idAb", "idSpec", "idStep", "idFO", "idProf", "idBudget", "Sort"}, {}, applicant("idAb")},
        {QStringLiteral("Exam"), {"idAb", "idVedom", "zpoint"}, {}, applicant("idAb")},
        {QStringLiteral("Svid"), {"idAb", "idPredm", "zpoint"}, {}, applicant("idAb")},
        {QStringLiteral("Vedom"), {"ID", "idPredm", "idStatus"}, {}, all},
        {QStringLiteral("Status"), {"ID", "ispzach"}, {}, all},
        {QStringLiteral("Priv"), {"ID", "idZachGr", "sort"}, {}, all},
        {QStringLiteral("ZachGr"), {"ID", "withoutExam", "sort"}, {}, all},
        {QStringLiteral("Doc"), {"ID", "Naim"}, {}, all},
        {QStringLiteral("Budget"), {"ID", "sort"}, {}, all},
        {QStringLiteral("Spec"), {"ID", "Naim"}, {}, all},
        {QStringLiteral("Predm"), {"ID", "Naim", "zachet", "min"}, {}, all},
        {QStringLiteral("SpPr"), {"ID", "idPredm", "year", "sort", "minb", "idSpec", "idprof", "idstep"}, {}, all},
    };
    return inputs;
}

namespace {

// Bumped by every trigger call of a counted set and by each install of one, and compared as part
// of a Stamp.
std::atomic<quint64> g_changes{0};

// Past this many keys a watch reads everything again rather than so many rows one by one.
constexpr size_t WritesAtMost = 200000;

// One set of the session's triggers, with the watches open on what they tell; the program's
// windows and commands run on one thread.
struct WatchSet
{
    QString prefix;
    const char *function;
    // The table list whose triggers this set makes and checks.
    const std::vector<PlacementRead> &(*reads)();
    bool counted; // its writes change the placement kept (PlacementInputChanges)
    // Watches are held weakly, and released ones are pruned on the next report.
    std::vector<std::weak_ptr<PlacementWrites>> open;

    // Once a watch has all, further reports to it are skipped, and a NULL id reports nothing
    // unless the key is All. Reaching all, by an All key or by growing past WritesAtMost, clears
    // the key sets, since all covers them.
    void told(PlacementKey key, qint64 id, bool isNull)
    {
        for (auto it = open.begin(); it != open.end();) {
            const std::shared_ptr<PlacementWrites> w = it->lock();
            if (!w) {
                it = open.erase(it);
                continue;
            }
            ++it;
            if (w->all || (isNull && key != PlacementKey::All))
                continue;
            switch (key) {
            case PlacementKey::All: w->all = true; break;
            case PlacementKey::Applicant: w->applicants.insert(id); break;
            case PlacementKey::Row: w->rows.insert(id); break;
            case PlacementKey::RowPoints: w->points.insert(id); break;
            }
            if (w->size() > WritesAtMost)
                w->all = true;
            if (w->all) {
                w->applicants.clear();
                w->rows.clear();
                w->points.clear();
            }
        }
    }
    // Makes every open watch of the set all.
    void everythingChanged() { told(PlacementKey::All, 0, true); }
};

WatchSet &placementSet()
{
    // The sets are static because their addresses are the SQL function's user data and must
    // outlive every connection they are bound to.
    static WatchSet set{QStringLiteral("placement_input_"), "placement_input_changed", &PlacementReads, true, {}};
    return set;
}

WatchSet &judgementSet()
{
    static WatchSet set{QStringLiteral("judgement_input_"), "judgement_input_changed", &JudgementReads, false, {}};
    return set;
}

void inputChanged(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // The WatchSet passed as user data in watched.
    WatchSet *set = static_cast<WatchSet *>(sqlite3_user_data(ctx));
    if (set->counted)
        ++g_changes;
    // The function is registered with two arguments: the key as an int and the id, with SQL NULL
    // when the keyed column is NULL.
    if (argc == 2)
        set->told(PlacementKey(sqlite3_value_int(argv[0])), sqlite3_value_int64(argv[1]), sqlite3_value_type(argv[1]) == SQLITE_NULL);
    else
        set->everythingChanged();
    // A NULL result, so the trigger's SELECT does nothing beyond the call.
    sqlite3_result_null(ctx);
}

QString triggerName(const WatchSet &set, const PlacementRead &in, QChar kind)
{
    // For example "placement_input_SpZach_u". The shared prefix lets triggersPresent count a set's
    // triggers.
    return set.prefix + in.table + QLatin1Char('_') + kind;
}

// A row of the table matters: any row, or one of an applicant some list holds.
QString matters(const PlacementRead &in, const QString &row)
{
    // The condition runs against main.SpZach inside the AFTER trigger, so it sees the write. An
    // empty applicant column gives no condition.
    return in.applicant.isEmpty() ? QString()
                                  : QStringLiteral("EXISTS (SELECT 1 FROM main.SpZach WHERE idAb = %1.%2)").arg(row, in.applicant);
}

// What a write tells: each key of the rows it wrote (old, new or both).
QString bodyOf(const WatchSet &set, const PlacementRead &in, QStringList rows)
{
    // There is one call per key and row alias; an SpZach update in PlacementReads reports ID and
    // idAb of both old and new. removeDuplicates merges an All key's NULL calls, which are the
    // same text for old and new.
    const QString f = QString::fromLatin1(set.function);
    QStringList calls;
    for (const auto &[key, column] : in.keys)
        for (const QString &row : rows)
            calls << (column.isEmpty() ? QStringLiteral("%1(%2, NULL)").arg(f).arg(int(key))
                                       : QStringLiteral("%1(%2, %3.%4)").arg(f).arg(int(key)).arg(row, column));
    calls.removeDuplicates();
    return QStringLiteral(" BEGIN SELECT ") + calls.join(QStringLiteral(", ")) + QStringLiteral("; END");
}

QStringList triggerStatements(const WatchSet &set, const PlacementRead &in)
{
    const QString t = QuoteIdent(in.table);
    auto when = [](const QString &cond) { return cond.isEmpty() ? QString() : QStringLiteral(" WHEN ") + cond; };
    QStringList differs;
    for (const QString &c : in.columns)
        differs << QStringLiteral("old.%1 IS NOT new.%1").arg(c);
    QString update = QLatin1Char('(') + differs.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    // An update matters if the applicant before or after is held by a list, so moving a row away
    // from a listed applicant is still reported.
    if (!in.applicant.isEmpty())
        update += QStringLiteral(" AND (%1 OR %2)").arg(matters(in, QStringLiteral("old")), matters(in, QStringLiteral("new")));
    // AFTER UPDATE OF fires only for updates that set one of the columns; the WHEN then drops
    // those that leave every one of them equal.
    return {
        QStringLiteral("CREATE TEMP TRIGGER %1 AFTER INSERT ON main.%2").arg(QuoteIdent(triggerName(set, in, u'i')), t)
            + when(matters(in, QStringLiteral("new"))) + bodyOf(set, in, {QStringLiteral("new")}),
        QStringLiteral("CREATE TEMP TRIGGER %1 AFTER DELETE ON main.%2").arg(QuoteIdent(triggerName(set, in, u'd')), t)
            + when(matters(in, QStringLiteral("old"))) + bodyOf(set, in, {QStringLiteral("old")}),
        QStringLiteral("CREATE TEMP TRIGGER %1 AFTER UPDATE OF %2 ON main.%3 WHEN ")
                .arg(QuoteIdent(triggerName(set, in, u'u')), in.columns.join(QStringLiteral(", ")), t)
            + update + bodyOf(set, in, {QStringLiteral("old"), QStringLiteral("new")}),
    };
}

// Every input column is in the file: a trigger naming a missing one would refuse the writes.
bool inputsPresent(QSqlDatabase db, const WatchSet &set)
{
    QSqlQuery q(db);
    for (const PlacementRead &in : set.reads()) {
        QSet<QString> columns;
        // table_info of a missing table returns no rows, so its columns count as absent. Names are
        // compared in lower case because SQLite column names ignore case.
        if (!q.exec(QStringLiteral("PRAGMA main.table_info(%1)").arg(QuoteIdent(in.table))))
            return false;
        while (q.next())
            columns.insert(q.value(1).toString().toLower());
        for (const QString &c : in.columns)
            if (!columns.contains(c.toLower()))
                return false;
    }
    return true;
}

QStringList triggerNames(const WatchSet &set)
{
    QStringList names;
    for (const PlacementRead &in : set.reads())
        for (QChar k : {u'i', u'd', u'u'})
            names << triggerName(set, in, k);
    return names;
}

// Every trigger of the set is on the connection (a table made anew drops its own).
bool triggersPresent(QSqlDatabase db, const WatchSet &set)
{
    // Without a handle or an open connection, no trigger counts as present.
    if (!SqliteHandle(db) || !db.isOpen())
        return false;
    bool ok = false;
    // Triggers are counted by the set's prefix among the connection's temp triggers. A dropped or
    // re-made table loses its own, and the count then falls short of three per input table.
    const qint64 present = RowCount(db,
                                    QStringLiteral("SELECT name FROM temp.sqlite_master WHERE type = 'trigger' AND substr(name, 1, ?) = ?"),
                                    {set.prefix.size(), set.prefix}, &ok);
    return ok && present == triggerNames(set).size();
}

// The connection's triggers of the set, made when any is missing (a connection new to the
// file, or a table made anew); false when its inputs cannot be watched on it.
bool watched(QSqlDatabase db, WatchSet &set)
{
    sqlite3 *h = SqliteHandle(db);
    // Installing needs a transaction of its own, so nothing is made inside one.
    if (!h || !db.isOpen() || DbInTransaction(db))
        return false;
    const QStringList names = triggerNames(set);
    if (triggersPresent(db, set))
        return true;
    if (!inputsPresent(db, set))
        return false;
    // The function is bound to this connection with the set as user data, and the triggers call it
    // by name.
    if (sqlite3_create_function_v2(h, set.function, 2, SQLITE_UTF8, &set, inputChanged, nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    DbTransaction tx(db);
    if (!tx.isActive())
        return false;
    // Dropping first removes what remains of an incomplete set before all are made again.
    for (const QString &name : names)
        if (!Exec(db, QStringLiteral("DROP TRIGGER IF EXISTS temp.%1").arg(QuoteIdent(name))))
            return false;
    for (const PlacementRead &in : set.reads())
        for (const QString &s : triggerStatements(set, in))
            if (!Exec(db, s))
                return false;
    if (!tx.commit())
        return false;
    // What was written before the triggers was not seen: nothing kept before holds.
    if (set.counted)
        ++g_changes;
    // Open watches of the set are made all for the same reason.
    set.everythingChanged();
    return true;
}

bool watched(QSqlDatabase db) { return watched(db, placementSet()); }

std::shared_ptr<PlacementWrites> watch(QSqlDatabase db, WatchSet &set)
{
    // Inside a transaction triggers cannot be installed, so a watch is given only if they are
    // already present. Otherwise watched installs them as needed, and the result is nullptr when
    // it cannot.
    if (DbInTransaction(db) ? !triggersPresent(db, set) : !watched(db, set))
        return nullptr;
    auto w = std::make_shared<PlacementWrites>();
    // The set keeps only a weak reference, so the watch is told of writes only while the caller
    // holds the returned pointer.
    set.open.push_back(w);
    return w;
}

struct Stamp
{
    quint64 changes = 0;
    qint64 others = -1; // commits by other connections
    bool operator==(const Stamp &) const = default;
};

std::optional<Stamp> stampOf(QSqlDatabase db)
{
    // Only the placement set is ensured, because only its writes move g_changes.
    if (!watched(db))
        return std::nullopt;
    Stamp s;
    s.changes = g_changes;
    const std::optional<qint64> others = OtherCommits(db);
    if (!others)
        return std::nullopt;
    s.others = *others;
    return s;
}

using TestKey = std::tuple<qint64, qint64, int, qint64, int, int, bool>;

struct Key
{
    // The connection name is part of the key because triggers, and so the change counts, are per
    // connection.
    QString file, connection;
    int year = 0;
    ZachMode mode = ZachMode::Exams;
    qint64 order = 0;
    std::optional<std::map<qint64, qint64>> places;
    std::optional<std::vector<TestKey>> tests;
    std::vector<QString> testNames;
    bool operator==(const Key &) const = default;
};

Key keyOf(QSqlDatabase db, int year, ZachMode mode, const OrderAsShown &shown)
{
    // places and tests stay nullopt when the shown order gives none, which makes a different key
    // from an empty set.
    Key k{db.databaseName(), db.connectionName(), year, mode, shown.order, std::nullopt, std::nullopt, {}};
    if (shown.places)
        k.places = *shown.places;
    if (shown.tests) {
        k.tests.emplace();
        for (const EntranceTest &t : *shown.tests) {
            k.tests->emplace_back(t.id, t.idPredm, t.year, t.sort, t.min, t.minScore, t.zachet);
            k.testNames.push_back(t.predmName);
        }
    }
    return k;
}

struct Entry
{
    Key key;
    Stamp stamp;
    std::shared_ptr<const YearPlacement> placement;
};

// The last placements worked out, the latest first: a year's in two modes, or with an order's
// header being changed, are few.
std::list<Entry> &kept()
{
    // The list is kept in most recently used order.
    static std::list<Entry> entries;
    return entries;
}
constexpr size_t KeptAtMost = 2;

} // namespace

std::shared_ptr<const YearPlacement> KeptYearPlacement(QSqlDatabase db, int year, ZachMode mode, const OrderAsShown &shown)
{
    // Without a stamp (no triggers, or other commits unknown), nothing kept is used.
    const std::optional<Stamp> stamp = stampOf(db);
    if (!stamp)
        return nullptr;
    const Key key = keyOf(db, year, mode, shown);
    auto &entries = kept();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->key == key) {
            // A match with an older stamp is dropped at once, so a stale placement is not returned
            // later.
            if (!(it->stamp == *stamp)) {
                entries.erase(it);
                return nullptr;
            }
            // The match moves to the front, keeping the latest-first order that the trimming in
            // YearPlacementKept relies on.
            entries.splice(entries.begin(), entries, it);
            return entries.front().placement;
        }
    return nullptr;
}

std::shared_ptr<const YearPlacement> YearPlacementKept(QSqlDatabase db, int year, ZachMode mode, const OrderAsShown &shown)
{
    if (auto p = KeptYearPlacement(db, year, mode, shown))
        return p;
    // The stamp is taken before the read, so anything counted after it makes the new entry stale.
    const std::optional<Stamp> stamp = stampOf(db);
    auto placement = std::make_shared<const YearPlacement>(ReadYearPlacement(db, year, mode, shown));
    // A failed or unstamped read is returned but not kept. With a third key the new entry goes in
    // front and the oldest is dropped, leaving two.
    if (stamp && placement->ok) {
        auto &entries = kept();
        entries.push_front({keyOf(db, year, mode, shown), *stamp, placement});
        while (entries.size() > KeptAtMost)
            entries.pop_back();
    }
    return placement;
}

// Counts placement-set writes and installs only; judgement writes never add to it.
quint64 PlacementInputChanges() { return g_changes; }

std::shared_ptr<PlacementWrites> WatchPlacementWrites(QSqlDatabase db) { return watch(db, placementSet()); }

bool PlacementWritesWatched(QSqlDatabase db) { return triggersPresent(db, placementSet()); }

// A negative count from DbChanges means unknown, which gives nullopt.
std::optional<qint64> OtherCommits(QSqlDatabase db)
{
    const qint64 others = DbChanges(db).others;
    return others >= 0 ? std::optional<qint64>(others) : std::nullopt;
}

// Same as WatchPlacementWrites but for the judgement set, whose writes never bump the change
// counter.
std::shared_ptr<PlacementWrites> WatchJudgementWrites(QSqlDatabase db) { return watch(db, judgementSet()); }

// Only checks that the triggers are present; nothing is installed.
bool JudgementWritesWatched(QSqlDatabase db) { return triggersPresent(db, judgementSet()); }
