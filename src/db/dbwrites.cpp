#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include "db/dbwrites.h"

#include "db/applicantname.h"
#include "db/database.h"
#include "db/enrolground.h"

#include <sqlite3.h>

#include <array>
#include <cstring>
#include <functional>

namespace {

enum Table { PriorSpec, SdDoc, SpZach, Abit, PrZach, Doc, TableCount, Other = TableCount };
constexpr int MostColumns = 6;

const char *const TableNames[TableCount] = {"PriorSpec", "SdDoc", "SpZach", "Abit", "PrZach", "Doc"};
// The columns read of each table, in this order.
const char *const ColumnNames[TableCount][MostColumns] = {
    {"idAb", "idSpec", "idStep", "idFO", "idProf", "idBudget"},
    {"idAb", "idDoc", "Copy", "Vidan"},
    {"idAb", "Abzach", "idBudget", "idPrz"},
    {"Fam", "Name", "Otch", "RegN", "Zach"},
    {"idSpec", "idStep", "idFO", "idProf"},
    {"Naim"},
};

struct Watch
{
    sqlite3 *handle = nullptr;
    bool open = false;   // an outermost transaction gathers
    bool inside = false; // an outermost transaction is open, the guard's own writes included
    int schema = -1;     // the schema the column places were read from
    std::array<std::array<int, MostColumns>, TableCount> at{};
    DbWrites writes;
    QSet<qint64> marked; // applicants whose enrolment mark the open transaction changed
    std::function<void(const QSet<qint64> &, const DbChangeStamp &)> markedListener;
    DbChangeStamp before; // the stamp when the open transaction began, for the listener
};

Watch &watch()
{
    static Watch w;
    return w;
}

qint64 &applicantWrites()
{
    static qint64 n = 0;
    return n;
}

Table tableOf(const char *name)
{
    for (int t = 0; t < TableCount; ++t)
        if (sqlite3_stricmp(name, TableNames[t]) == 0)
            return Table(t);
    return Other;
}

int schemaVersion(sqlite3 *handle)
{
    sqlite3_stmt *st = nullptr;
    int v = -1;
    if (sqlite3_prepare_v2(handle, "PRAGMA schema_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return v;
}

// Where the columns the guard reads stand in each table, by name (an older file's tables
// were widened at their ends).
void readPlaces(Watch &w)
{
    for (int t = 0; t < TableCount; ++t) {
        w.at[size_t(t)].fill(-1);
        sqlite3_stmt *st = nullptr;
        const QByteArray sql = QByteArray("PRAGMA table_info(") + TableNames[t] + ')';
        if (sqlite3_prepare_v2(w.handle, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            continue;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            const int cid = sqlite3_column_int(st, 0);
            const char *name = reinterpret_cast<const char *>(sqlite3_column_text(st, 1));
            for (int c = 0; c < MostColumns; ++c)
                if (name && ColumnNames[t][c] && sqlite3_stricmp(name, ColumnNames[t][c]) == 0)
                    w.at[size_t(t)][size_t(c)] = cid;
        }
        sqlite3_finalize(st);
    }
}

using ValueOf = int (*)(sqlite3 *, int, sqlite3_value **);

qint64 intAt(sqlite3 *handle, ValueOf of, int column)
{
    sqlite3_value *v = nullptr;
    if (column < 0 || of(handle, column, &v) != SQLITE_OK || !v)
        return 0;
    return sqlite3_value_int64(v);
}

QString textAt(sqlite3 *handle, int column, ValueOf of = sqlite3_preupdate_old)
{
    sqlite3_value *v = nullptr;
    if (column < 0 || of(handle, column, &v) != SQLITE_OK || !v)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)));
}

// Whether the update leaves every column but one as it was.
bool onlyChanges(sqlite3 *handle, int column)
{
    const int n = sqlite3_preupdate_count(handle);
    for (int c = 0; c < n; ++c) {
        sqlite3_value *a = nullptr, *b = nullptr;
        if (c == column)
            continue;
        if (sqlite3_preupdate_old(handle, c, &a) != SQLITE_OK || sqlite3_preupdate_new(handle, c, &b) != SQLITE_OK || !a || !b)
            return false;
        const int type = sqlite3_value_type(a);
        if (type != sqlite3_value_type(b))
            return false;
        if (type == SQLITE_INTEGER ? sqlite3_value_int64(a) != sqlite3_value_int64(b)
            : type == SQLITE_FLOAT ? sqlite3_value_double(a) != sqlite3_value_double(b)
            : type != SQLITE_NULL
                && (sqlite3_value_bytes(a) != sqlite3_value_bytes(b)
                    || std::memcmp(sqlite3_value_blob(a), sqlite3_value_blob(b), size_t(sqlite3_value_bytes(a))) != 0))
            return false;
    }
    return true;
}

// The row's columns as the table's ColumnNames list them, before the write or after it.
struct Values
{
    std::array<qint64, MostColumns> v{};
    qint64 operator[](int c) const { return v[size_t(c)]; }
    bool sameAs(const Values &o, std::initializer_list<int> columns) const
    {
        for (int c : columns)
            if (v[size_t(c)] != o.v[size_t(c)])
                return false;
        return true;
    }
};

Values valuesOf(sqlite3 *handle, ValueOf of, const std::array<int, MostColumns> &at)
{
    Values out;
    for (int c = 0; c < MostColumns; ++c)
        out.v[size_t(c)] = intAt(handle, of, at[size_t(c)]);
    return out;
}

void gather(void *, sqlite3 *handle, int op, const char *database, const char *name, sqlite3_int64 oldKey, sqlite3_int64 newKey)
{
    Watch &w = watch();
    if (handle != w.handle || std::strcmp(database, "main") != 0)
        return;
    const Table t = tableOf(name);
    if (t == Abit && op != SQLITE_INSERT) {
        // A mark of enrolment changed alone inside a transaction is told to the windows at its
        // commit, which read those rows again: no other write of an applicant's row.
        constexpr int Zach = 4;
        const int zach = w.at[size_t(Abit)][size_t(Zach)];
        const bool marks = w.inside && op == SQLITE_UPDATE && oldKey == newKey && zach >= 0
                           && intAt(handle, sqlite3_preupdate_old, zach) != intAt(handle, sqlite3_preupdate_new, zach);
        if (marks)
            w.marked.insert(newKey);
        if (!marks || !onlyChanges(handle, zach))
            ++applicantWrites();
    }
    if (t == Other || !w.open)
        return;
    const auto &at = w.at[size_t(t)];
    const bool update = op == SQLITE_UPDATE;
    const Values before = op == SQLITE_INSERT ? Values{} : valuesOf(handle, sqlite3_preupdate_old, at);
    const Values after = op == SQLITE_DELETE ? Values{} : valuesOf(handle, sqlite3_preupdate_new, at);
    DbWrites &out = w.writes;
    switch (t) {
    case PriorSpec:
        // Ground goes with an application deleted or moved to another key or kind.
        if (op == SQLITE_INSERT || (update && before.sameAs(after, {0, 1, 2, 3, 4, 5})))
            return;
        out.applications.push_back({before[0], before[1], before[2], before[3], before[4], before[5]});
        out.applicants.insert(before[0]);
        return;
    case SdDoc:
        // ... and with a held original deleted, moved, or made a copy or handed back.
        if (op == SQLITE_INSERT || before[2] != 0 || before[3] != 0 || (update && before.sameAs(after, {0, 1, 2, 3})))
            return;
        out.originals.insert({before[0], before[1]});
        out.applicants.insert(before[0]);
        return;
    case SpZach: {
        const bool wasEnrolled = op != SQLITE_INSERT && before[1] != 0;
        const bool isEnrolled = op != SQLITE_DELETE && after[1] != 0;
        if (wasEnrolled)
            out.marks.insert(before[0]);
        if (isEnrolled) {
            out.marks.insert(after[0]);
            // Enrolled by this command: on its own row, applicant, kind or order.
            if (!wasEnrolled || !before.sameAs(after, {0, 2, 3})) {
                out.enrolledRows.insert(newKey);
                out.applicants.insert(after[0]);
            }
        }
        return;
    }
    case Abit:
        if (op == SQLITE_INSERT)
            return;
        if (update)
            out.marks.insert(newKey);
        if (op == SQLITE_DELETE && !out.goneNames.contains(oldKey)) {
            out.applicants.insert(oldKey);
            out.goneApplicants.insert(oldKey);
            out.goneNames.insert(oldKey, ApplicantRowName(textAt(handle, at[0]), textAt(handle, at[1]), textAt(handle, at[2]),
                                                          textAt(handle, at[3])));
        }
        return;
    case PrZach:
        if (op == SQLITE_DELETE || (update && !before.sameAs(after, {0, 1, 2, 3})))
            out.orders.insert(oldKey);
        return;
    case Doc:
        // Which kinds are education documents goes by their names: a kind that stops being one
        // (renamed, re-keyed or deleted) takes the originals of its kind with it.
        if (op != SQLITE_INSERT && IsEducationDocumentName(textAt(handle, at[0]))
            && (op == SQLITE_DELETE || oldKey != newKey || !IsEducationDocumentName(textAt(handle, at[0], sqlite3_preupdate_new))))
            out.lostKinds.insert(oldKey);
        return;
    default:
        return;
    }
}

} // namespace

qint64 DbApplicantWrites() { return applicantWrites(); }

void DbWatchWrites(sqlite3 *handle)
{
    Watch &w = watch();
    if (w.handle && w.handle != handle)
        sqlite3_preupdate_hook(w.handle, nullptr, nullptr);
    auto listener = std::move(w.markedListener);
    w = Watch{};
    w.handle = handle;
    w.markedListener = std::move(listener);
    if (handle)
        sqlite3_preupdate_hook(handle, gather, nullptr);
}

void DbWritesBegin(const QSqlDatabase &db)
{
    Watch &w = watch();
    if (!w.handle || SqliteHandle(db) != w.handle)
        return;
    if (const int v = schemaVersion(w.handle); v != w.schema) {
        readPlaces(w);
        w.schema = v;
    }
    w.writes = DbWrites{};
    w.marked.clear();
    w.before = w.markedListener ? DbChanges() : DbChangeStamp{};
    w.open = true;
    w.inside = true;
}

void DbWritesEnd(const QSqlDatabase &db, bool committed)
{
    Watch &w = watch();
    if (!w.handle || SqliteHandle(db) != w.handle)
        return;
    w.open = false;
    w.inside = false;
    w.writes = DbWrites{};
    const QSet<qint64> marked = std::exchange(w.marked, {});
    if (committed && !marked.isEmpty() && w.markedListener)
        w.markedListener(marked, std::exchange(w.before, {}));
}

void DbWatchMarks(std::function<void(const QSet<qint64> &, const DbChangeStamp &)> listener)
{
    watch().markedListener = std::move(listener);
}

bool DbGuardWrites(QSqlDatabase db, DbError *error)
{
    Watch &w = watch();
    if (!w.open || !w.handle || SqliteHandle(db) != w.handle || w.writes.isEmpty())
        return true;
    // The guard's own writes (cancelled enrolments, marks) are what it decided: not gathered.
    const DbWrites writes = std::exchange(w.writes, DbWrites{});
    w.open = false;
    const bool ok = GuardEnrolmentGround(db, writes, error);
    w.open = true;
    w.writes = DbWrites{};
    return ok;
}
