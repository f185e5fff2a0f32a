#include "enrolment/keptplacement.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "db/sqltypes.h"

#include <QSet>
#include <QSqlQuery>

#include <sqlite3.h>

#include <atomic>
#include <list>
#include <map>
#include <optional>
#include <tuple>

const std::vector<PlacementRead> &PlacementReads()
{
    // Every column the year's placement and the entrance tests it judges by read, ID included.
    static const std::vector<PlacementRead> inputs{
        {QStringLiteral("PrZach"), {"ID", "idSpec", "idStep", "idFO", "idProf", "dZach"}, {}},
        {QStringLiteral("SpZach"), {"ID", "idAb", "idPrz", "idBudget", "Itogo", "sort", "Abzach"}, {}},
        {QStringLiteral("SPZACHBALLS"), {"ID", "IdSpZach", "IDPredm", "sort", "zp"}, {}},
        {QStringLiteral("Abit"), {"ID", "Zach", "SrBall", "dReg", "idPriv"}, QStringLiteral("ID")},
        {QStringLiteral("SdDoc"), {"idAb", "idDoc", "Copy"}, QStringLiteral("idAb")},
        {QStringLiteral("PriorSpec"), {"ID", "idAb", "idSpec", "idStep", "idFO", "idProf", "idBudget", "Sort"}, QStringLiteral("idAb")},
        {QStringLiteral("Priv"), {"ID", "idZachGr"}, {}},
        {QStringLiteral("ZachGr"), {"ID", "withoutExam"}, {}},
        {QStringLiteral("Doc"), {"ID", "Naim"}, {}},
        {QStringLiteral("Budget"), {"ID", "Naim", "sort"}, {}},
        {QStringLiteral("Spec"), {"ID", "Naim"}, {}},
        {QStringLiteral("Predm"), {"ID", "Naim", "zachet", "min"}, {}},
        {QStringLiteral("Colm"), {"idSpec", "idStep", "idFO", "idProf", "idBudget", "cmest", "dateColm"}, {}},
        {QStringLiteral("SpPr"), {"ID", "idPredm", "year", "sort", "minb", "idSpec", "idprof", "idstep"}, {}},
    };
    return inputs;
}

namespace {

std::atomic<quint64> g_changes{0};

void inputChanged(sqlite3_context *ctx, int, sqlite3_value **)
{
    ++g_changes;
    sqlite3_result_null(ctx);
}

const QString Prefix = QStringLiteral("placement_input_");

QString triggerName(const PlacementRead &in, QChar kind) { return Prefix + in.table + QLatin1Char('_') + kind; }

// A row of the table matters: any row, or one of an applicant some list holds.
QString matters(const PlacementRead &in, const QString &row)
{
    return in.applicant.isEmpty() ? QString()
                                  : QStringLiteral("EXISTS (SELECT 1 FROM main.SpZach WHERE idAb = %1.%2)").arg(row, in.applicant);
}

QStringList triggerStatements(const PlacementRead &in)
{
    const QString body = QStringLiteral(" BEGIN SELECT placement_input_changed(); END");
    const QString t = QuoteIdent(in.table);
    auto when = [](const QString &cond) { return cond.isEmpty() ? QString() : QStringLiteral(" WHEN ") + cond; };
    QStringList differs;
    for (const QString &c : in.columns)
        differs << QStringLiteral("old.%1 IS NOT new.%1").arg(c);
    QString update = QLatin1Char('(') + differs.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    if (!in.applicant.isEmpty())
        update += QStringLiteral(" AND (%1 OR %2)").arg(matters(in, QStringLiteral("old")), matters(in, QStringLiteral("new")));
    return {
        QStringLiteral("CREATE TEMP TRIGGER %1 AFTER INSERT ON main.%2").arg(QuoteIdent(triggerName(in, u'i')), t)
            + when(matters(in, QStringLiteral("new"))) + body,
        QStringLiteral("CREATE TEMP TRIGGER %1 AFTER DELETE ON main.%2").arg(QuoteIdent(triggerName(in, u'd')), t)
            + when(matters(in, QStringLiteral("old"))) + body,
        QStringLiteral("CREATE TEMP TRIGGER %1 AFTER UPDATE OF %2 ON main.%3 WHEN ")
                .arg(QuoteIdent(triggerName(in, u'u')), in.columns.join(QStringLiteral(", ")), t)
            + update + body,
    };
}

// Every input column is in the file: a trigger naming a missing one would refuse the writes.
bool inputsPresent(QSqlDatabase db)
{
    QSqlQuery q(db);
    for (const PlacementRead &in : PlacementReads()) {
        QSet<QString> columns;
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

// The connection's triggers, made when any is missing (a connection new to the file, or a
// table made anew); false when the placement's inputs cannot be watched on it.
bool watched(QSqlDatabase db)
{
    sqlite3 *h = SqliteHandle(db);
    if (!h || !db.isOpen() || DbInTransaction(db))
        return false;
    QStringList names;
    for (const PlacementRead &in : PlacementReads())
        for (QChar k : {u'i', u'd', u'u'})
            names << triggerName(in, k);
    bool ok = false;
    const qint64 present = RowCount(db,
                                    QStringLiteral("SELECT name FROM temp.sqlite_master WHERE type = 'trigger' AND substr(name, 1, ?) = ?"),
                                    {Prefix.size(), Prefix}, &ok);
    if (ok && present == names.size())
        return true;
    if (!inputsPresent(db))
        return false;
    if (sqlite3_create_function_v2(h, "placement_input_changed", 0, SQLITE_UTF8, nullptr, inputChanged, nullptr, nullptr,
                                   nullptr)
        != SQLITE_OK)
        return false;
    DbTransaction tx(db);
    if (!tx.isActive())
        return false;
    for (const QString &name : names)
        if (!Exec(db, QStringLiteral("DROP TRIGGER IF EXISTS temp.%1").arg(QuoteIdent(name))))
            return false;
    for (const PlacementRead &in : PlacementReads())
        for (const QString &s : triggerStatements(in))
            if (!Exec(db, s))
                return false;
    if (!tx.commit())
        return false;
    // What was written before the triggers was not seen: nothing kept before holds.
    ++g_changes;
    return true;
}

struct Stamp
{
    quint64 changes = 0;
    qint64 others = -1; // commits by other connections
    bool operator==(const Stamp &) const = default;
};

std::optional<Stamp> stampOf(QSqlDatabase db)
{
    if (!watched(db))
        return std::nullopt;
    Stamp s;
    s.changes = g_changes;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA data_version")) || !q.next())
        return std::nullopt;
    s.others = q.value(0).toLongLong();
    return s;
}

using TestKey = std::tuple<qint64, qint64, int, qint64, int, int, bool>;

struct Key
{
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
    static std::list<Entry> entries;
    return entries;
}
constexpr size_t KeptAtMost = 2;

} // namespace

std::shared_ptr<const YearPlacement> KeptYearPlacement(QSqlDatabase db, int year, ZachMode mode, const OrderAsShown &shown)
{
    const std::optional<Stamp> stamp = stampOf(db);
    if (!stamp)
        return nullptr;
    const Key key = keyOf(db, year, mode, shown);
    auto &entries = kept();
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->key == key) {
            if (!(it->stamp == *stamp)) {
                entries.erase(it);
                return nullptr;
            }
            entries.splice(entries.begin(), entries, it);
            return entries.front().placement;
        }
    return nullptr;
}

std::shared_ptr<const YearPlacement> YearPlacementKept(QSqlDatabase db, int year, ZachMode mode, const OrderAsShown &shown)
{
    if (auto p = KeptYearPlacement(db, year, mode, shown))
        return p;
    const std::optional<Stamp> stamp = stampOf(db);
    auto placement = std::make_shared<const YearPlacement>(ReadYearPlacement(db, year, mode, shown));
    if (stamp && placement->ok) {
        auto &entries = kept();
        entries.push_front({keyOf(db, year, mode, shown), *stamp, placement});
        while (entries.size() > KeptAtMost)
            entries.pop_back();
    }
    return placement;
}

quint64 PlacementInputChanges() { return g_changes; }
