#include "exchange/importrows.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "db/examlistnum.h"
#include "db/padegfemale.h"
#include "db/sqltypes.h"
#include "db/tabledefs.h"
#include "declension/padegsave.h"
#include "base/sprkinds.h"

#include <QDate>
#include <QSqlQuery>
#include <QTime>

#include <cmath>

namespace {

constexpr int NotedCells = 3;

bool isField(const ImportColumn &c, const char *name)
{
    return c.field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

std::optional<double> readNumber(QString t)
{
    t.remove(QChar(0x00A0)).remove(QChar(0x202F)).remove(QLatin1Char(' '));
    if (t.isEmpty())
        return std::nullopt;
    // One decimal separator, comma or point; no group separators other than blanks.
    if (t.count(QLatin1Char(',')) + t.count(QLatin1Char('.')) > 1)
        return std::nullopt;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

// d.M.yyyy (also with "/" or two-digit years) or yyyy-M-d; an invalid date when it is neither.
QDate readDatePart(const QString &t)
{
    qsizetype sepAt = 0;
    while (sepAt < t.size() && t.at(sepAt) != QLatin1Char('.') && t.at(sepAt) != QLatin1Char('/')
           && t.at(sepAt) != QLatin1Char('-'))
        ++sepAt;
    if (sepAt >= t.size())
        return {};
    const QChar sep = t.at(sepAt);
    const QStringList parts = t.split(sep);
    if (parts.size() != 3)
        return {};
    int n[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        n[i] = parts[i].toInt(&ok);
        if (!ok || parts[i].isEmpty() || parts[i].size() > 4 || !parts[i].at(0).isDigit())
            return {};
    }
    if (sep == QLatin1Char('-'))
        return parts[0].size() == 4 ? QDate(n[0], n[1], n[2]) : QDate();
    int year = n[2];
    if (parts[2].size() == 2) // two-digit years: 30..99 are the last century
        year = year < 30 ? 2000 + year : 1900 + year;
    else if (parts[2].size() != 4)
        return {};
    return QDate(year, n[1], n[0]);
}

QVariant readDate(const QString &text)
{
    QString t = text.simplified();
    // The ISO form of a moment: "2026-07-05T09:30:00".
    if (t.size() > 10 && t.at(10) == QLatin1Char('T') && !t.contains(QLatin1Char(' ')))
        t[10] = QLatin1Char(' ');
    const qsizetype space = t.indexOf(QLatin1Char(' '));
    const QDate d = readDatePart(space < 0 ? t : t.left(space));
    if (!d.isValid())
        return {};
    if (space < 0)
        return DbDateValue(d);
    // A workbook's date cell may carry the hour it was typed at: the field keeps the day
    // alone, as the registration journal counts days.
    const QString timeText = t.mid(space + 1);
    QTime time = QTime::fromString(timeText, QStringLiteral("H:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(timeText, QStringLiteral("H:mm"));
    if (!time.isValid())
        time = QTime::fromString(timeText, QStringLiteral("H:mm:ss.z"));
    if (!time.isValid())
        return {};
    return DbDateValue(d);
}

} // namespace

QVariant ImportFieldValue(const ImportFieldInfo &field, const QString &text)
{
    if (field.isDate())
        return readDate(text);
    if (field.isNumber()) {
        const std::optional<double> v = readNumber(text);
        if (!v)
            return {};
        if (field.type == TypeDouble || field.type == TypeSingle || field.type == TypeCurrency)
            return *v;
        const double r = std::nearbyint(*v);
        const double lo = field.type == TypeByte ? 0 : field.type == TypeInteger ? -32768 : -2147483648.0;
        const double hi = field.type == TypeByte ? 255 : field.type == TypeInteger ? 32767 : 2147483647.0;
        if (r < lo || r > hi)
            return {};
        return qint64(r);
    }
    if (field.isBoolean()) {
        const QString t = text.toLower();
        if (t == QLatin1String("да") || t == QLatin1String("истина") || t == QLatin1String("1"))
            return DbBoolValue(true);
        if (t == QLatin1String("нет") || t == QLatin1String("ложь") || t == QLatin1String("0"))
            return DbBoolValue(false);
        return {};
    }
    if (field.isText() && field.size > 0 && text.size() > field.size)
        return {};
    return text;
}

namespace {

// The sex a "Пол" cell names, in any case: a Cyrillic word or letter beginning with М or Ж
// (мужской, муж, Ж), the Latin M or F, male or female. Nothing for any other text (1, 0, ?).
std::optional<bool> sexOfCell(const QString &text)
{
    QString t = text.toLower();
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    if (t.isEmpty())
        return std::nullopt;
    if (t.front() == QChar(0x043C)) // Cyrillic м
        return false;
    if (t.front() == QChar(0x0436)) // Cyrillic ж
        return true;
    if (t == QLatin1String("m") || t == QLatin1String("male"))
        return false;
    if (t == QLatin1String("f") || t == QLatin1String("female"))
        return true;
    return std::nullopt;
}

// A blank sex is taken from the name when the name tells it and is otherwise stored blank:
// left out of the row it would take the column's default, a man's. A sex the cell names
// against what the name says is kept, as the card keeps it, and remarked.
void guessBlankSex(const ImportKindDef &def, ImportVerdict &v)
{
    int sex = -1;
    QString parts[3];
    for (std::size_t i = 0; i < def.columns.size(); ++i) {
        const ImportColumn &col = def.columns[i];
        if (isField(col, "pol"))
            sex = int(i);
        for (int k = 0; k < 3; ++k)
            if (isField(col, k == 0 ? "Fam" : k == 1 ? "Name" : "Otch"))
                parts[k] = v.values[i].toString();
    }
    if (sex < 0)
        return;
    const std::optional<bool> female = SexOfName(parts[0], parts[1], parts[2]);
    QVariant &value = v.values[std::size_t(sex)];
    if (value.isValid())
        v.sexAgainstName = female && DbBool(value) != *female;
    else
        value = female ? DbBoolValue(*female) : QVariant(QMetaType::fromType<int>());
}

} // namespace

ImportVerdict ImportJudgeRow(const ImportKindDef &def, const std::vector<ImportFieldInfo> &fields,
                             const QStringList &cells, ImportLookups &lookups)
{
    ImportVerdict v;
    auto reject = [&v](ImportWhy why, int column) {
        if (v.accepted) {
            v.why = why;
            v.whyColumn = column;
        }
        v.accepted = false;
    };
    const int n = int(def.columns.size());
    v.values.resize(std::size_t(n));
    int unreadSex = -1;
    for (int i = 0; i < n; ++i) {
        const ImportColumn &col = def.columns[std::size_t(i)];
        const ImportFieldInfo &field = fields[std::size_t(i)];
        const QString text = TrimBlanks(i < cells.size() ? cells[i] : QString());
        QVariant &value = v.values[std::size_t(i)];
        if (text.isEmpty()) {
            if (col.flag != ImportOptional)
                reject(ImportWhy::Blank, i);
            continue;
        }
        if (col.isReference()) {
            qint64 id = lookups.findId(col.lookupTable, col.lookupField, text, false);
            if (id != 0 && def.kind == KindSpec && isField(col, "idFac"))
                id = lookups.findId(QStringLiteral("Fac"), QStringLiteral("Naim"), text, true);
            else if (id != 0 && def.kind == KindSpec && isField(col, "idCource") && v.accepted)
                id = lookups.findId(QStringLiteral("COURCE"), QStringLiteral("CourNaim"), text, true);
            value = id;
            if (id == 0)
                reject(ImportWhy::NotInBook, i);
        } else if (def.kind == KindAbit && isField(col, "pol")) {
            // A text that names no sex is taken as a blank one (below), and noted.
            if (const std::optional<bool> female = sexOfCell(text))
                value = DbBoolValue(*female);
            else
                unreadSex = i;
        } else {
            value = ImportFieldValue(field, text);
            if (!value.isValid()) {
                v.badCells.push_back(i);
                if (field.isText() && field.size > 0)
                    value = text.left(field.size);
            }
        }
        if (col.flag == ImportUnique && v.accepted && lookups.holds(col.field, text)) {
            if (def.kind == KindAbit && (isField(col, "RegN") || isField(col, "nExlist")))
                v.renumber.push_back(i);
            else
                reject(ImportWhy::InFile, i);
        }
    }
    if (def.kind == KindAbit) {
        guessBlankSex(def, v);
        if (unreadSex >= 0) {
            // Told by the name, the sex is not left empty: said so, not among the cells lost.
            if (v.values[std::size_t(unreadSex)].isNull())
                v.badCells.push_back(unreadSex);
            else
                v.sexFromName = true;
            std::sort(v.badCells.begin(), v.badCells.end());
        }
    }
    if (def.kind == KindSpec && v.accepted) {
        QString name;
        QVariant course;
        for (int i = 0; i < n; ++i) {
            if (isField(def.columns[std::size_t(i)], "Naim"))
                name = v.values[std::size_t(i)].toString();
            if (isField(def.columns[std::size_t(i)], "idCource"))
                course = v.values[std::size_t(i)];
        }
        const std::optional<bool> exists = lookups.directionExists(name, course);
        if (!exists || *exists)
            reject(ImportWhy::DirectionExists, -1);
    }
    return v;
}

// --- The lookups on the working file ---------------------------------------------------------

ImportDbLookups::ImportDbLookups(QSqlDatabase db, const ImportKindDef &def)
    : m_db(db)
    , m_table(def.table)
{}

qint64 ImportDbLookups::findId(const QString &table, const QString &field, const QString &text,
                               bool exactCase)
{
    const QString key = table + QChar(1) + field + QChar(exactCase ? '1' : '0') + text;
    const auto it = m_ids.constFind(key);
    if (it != m_ids.constEnd())
        return *it;
    // A name of the book compares with the blanks in it as spaces, as the card compares it.
    const QString sql = QStringLiteral("SELECT ID FROM %1 WHERE plainblanks(%2) = ?%3 ORDER BY ID LIMIT 1")
                            .arg(QuoteIdent(table), QuoteIdent(field),
                                 exactCase ? QString() : QStringLiteral(" COLLATE RU_NOCASE"));
    const qint64 id = FieldVal(m_db, sql, QStringLiteral("ID"), {PlainBlanks(text)}).toLongLong();
    m_ids.insert(key, id);
    return id;
}

namespace {

// What a unique column compares: an applicant's exam-list or registration number by its key
// («0125» is «125»), any other text with its blanks as spaces («Паспорт» and «Паспорт» with a
// no-break space after it are one name).
QString uniqueKey(const QString &table, const QString &field, const QString &text)
{
    if (table.compare(QLatin1String("Abit"), Qt::CaseInsensitive) == 0) {
        if (field.compare(QLatin1String("nExlist"), Qt::CaseInsensitive) == 0)
            return ExamListKey(text);
        if (field.compare(QLatin1String("RegN"), Qt::CaseInsensitive) == 0)
            return RegNumberKey(text);
    }
    return PlainBlanks(text);
}

} // namespace

bool ImportDbLookups::holds(const QString &field, const QString &text)
{
    return holder(field, text) != 0;
}

qint64 ImportDbLookups::holder(const QString &field, const QString &text)
{
    // The column's values are read in one statement, once a run: a row is then checked in memory.
    auto it = m_values.find(field);
    if (it == m_values.end()) {
        QHash<QString, qint64> values;
        QSqlQuery q(m_db);
        q.setForwardOnly(true);
        if (q.exec(QStringLiteral("SELECT ID, %1 FROM %2 WHERE %1 IS NOT NULL ORDER BY ID DESC")
                       .arg(QuoteIdent(field), QuoteIdent(m_table))))
            while (q.next()) // the first row holding a value is the one kept
                values.insert(uniqueKey(m_table, field, q.value(1).toString()), q.value(0).toLongLong());
        it = m_values.insert(field, values);
    }
    return it->value(uniqueKey(m_table, field, text));
}

void ImportDbLookups::remember(const QString &field, const QString &text, qint64 id)
{
    holds(field, text);
    m_values[field].insert(uniqueKey(m_table, field, text), id);
}

namespace {

QString directionKey(const QString &name, const QVariant &course)
{
    return PlainBlanks(name).toLower() + QChar(1) + course.toString();
}

} // namespace

void ImportDbLookups::rememberDirection(const QString &name, const QVariant &course)
{
    m_directions.insert(directionKey(name, course));
}

std::optional<bool> ImportDbLookups::directionExists(const QString &name, const QVariant &course)
{
    if (m_directions.contains(directionKey(name, course)))
        return true;
    const FieldResult r = FieldVal(m_db,
                                   QStringLiteral("SELECT ID FROM Spec WHERE plainblanks(Naim) = ? COLLATE RU_NOCASE "
                                                  "AND idCource = ? LIMIT 1"),
                                   QStringLiteral("ID"), {PlainBlanks(name), course});
    if (r.failed())
        return std::nullopt;
    return !r.noRow();
}

// --- Check and append ------------------------------------------------------------------------

namespace {

// Every cell of the row left empty (with the text it held, lost to the file) or cut.
void noteBad(ImportResult &r, const ImportRow &row, const std::vector<int> &bad)
{
    std::vector<int> all = bad;
    for (int i = 0; i < 32; ++i)
        if ((row.cutCells >> i) & 1u)
            all.push_back(i);
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    for (int c : all) {
        ++r.badCells;
        const bool emptied = std::find(bad.begin(), bad.end(), c) != bad.end();
        r.bad.push_back({row.sheetRow, c, emptied ? TrimBlanks(row.cells.value(c)) : QString()});
    }
}

bool hasField(QSqlDatabase db, const QString &table, const QString &field)
{
    const auto cols = TableColumns(db, table);
    return cols && FindColumn(*cols, field);
}

constexpr int NamedRows = 3;

// Counts a row under its reason and names it, so that the office finds each on its papers.
ImportRowNote &noteRow(ImportResult &r, const ImportKindDef &def, const ImportRow &row, ImportWhy why, int column)
{
    auto it = std::find_if(r.reasons.begin(), r.reasons.end(),
                           [&](const ImportReason &x) { return x.why == why && x.column == column; });
    if (it == r.reasons.end()) {
        r.reasons.push_back({why, column, 0, {}});
        it = r.reasons.end() - 1;
    }
    ++it->count;
    it->rows.push_back({row.sheetRow, ImportRowName(def, row.cells), column >= 0 ? TrimBlanks(row.cells.value(column)) : QString(), {}, {}});
    return it->rows.back();
}

// What is said of a row's registration day: nothing when the field takes it, else whether
// the cell was blank or held a text that names no day, and whether the import's day was given.
// A blank one given the day is what the clerk agreed to; a text replaced is named with it.
ImportWhy regDayRemark(const ImportRow &row, const ImportVerdict &v, int regDayCol, bool given)
{
    if (regDayCol < 0 || v.values[std::size_t(regDayCol)].isValid())
        return ImportWhy::None;
    if (TrimBlanks(row.cells.value(regDayCol)).isEmpty())
        return given ? ImportWhy::ImportDayGiven : ImportWhy::NoRegDate;
    return given ? ImportWhy::UnreadRegDateGiven : ImportWhy::UnreadRegDate;
}

// An unread registration day has its own remark: its cell is not also among those left empty.
void dropRegDayCell(ImportVerdict &v, ImportWhy dayRemark, int regDayCol)
{
    if (dayRemark != ImportWhy::None)
        v.badCells.erase(std::remove(v.badCells.begin(), v.badCells.end(), regDayCol), v.badCells.end());
}

// The columns whose numbers the import gives anew when taken: an applicant's registration
// and exam-list numbers.
bool renumbered(const ImportKindDef &def, const ImportColumn &col)
{
    return def.kind == KindAbit && col.flag == ImportUnique && (isField(col, "RegN") || isField(col, "nExlist"));
}

// The rows a run appended: their IDs, ascending as they were given, and workbook rows.
using ImportAppended = std::vector<std::pair<qint64, int>>;

// Who holds a taken number, as the office finds him: his name, and his registration number in
// the file or the workbook row the run appended him from. Each holder is read once a run.
QString holderText(QSqlDatabase db, qint64 id, const ImportAppended &appended, QHash<qint64, QString> *known)
{
    if (const auto k = known->constFind(id); k != known->constEnd())
        return *k;
    QString &text = (*known)[id];
    const auto mine = std::lower_bound(appended.begin(), appended.end(), std::pair<qint64, int>(id, 0));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (id <= 0 || !RunQuery(q, QStringLiteral("SELECT Fam, Name, Otch, RegN FROM Abit WHERE ID = ?"), {id}) || !q.next())
        return text;
    QStringList name;
    for (int c = 0; c < 3; ++c)
        if (!TrimBlanks(q.value(c).toString()).isEmpty())
            name << TrimBlanks(q.value(c).toString());
    if (mine != appended.end() && mine->first == id)
        text = QStringLiteral("%1 (строка %2)").arg(name.join(QLatin1Char(' '))).arg(mine->second);
    else
        text = QStringLiteral("%1 (рег. № %2)").arg(name.join(QLatin1Char(' ')), TrimBlanks(q.value(3).toString()));
    return text;
}

// What is said of a row that stays: numbers given anew (who holds the row's own, and what was
// given: none before the import), its registration day missing, unread or the import's day
// given, a sex read from the name.
void noteKept(ImportResult &r, const ImportKindDef &def, const ImportRow &row, const ImportVerdict &v, int regDayCol,
              ImportWhy dayRemark, const std::function<QString(int column)> &holder, bool appended)
{
    for (int c : v.renumber) {
        ImportRowNote &n = noteRow(r, def, row, ImportWhy::Renumbered, c);
        n.holder = holder(c);
        if (appended)
            n.given = v.values[std::size_t(c)].toString();
    }
    if (dayRemark != ImportWhy::None && dayRemark != ImportWhy::ImportDayGiven)
        noteRow(r, def, row, dayRemark, regDayCol);
    if (v.sexFromName || v.sexAgainstName)
        for (int c = 0; c < int(def.columns.size()); ++c)
            if (isField(def.columns[std::size_t(c)], "pol"))
                noteRow(r, def, row, v.sexFromName ? ImportWhy::SexFromName : ImportWhy::SexAgainstName, c);
}

} // namespace

ImportRowSet::ImportRowSet(const std::vector<ImportRow> &rows) : m_rows(&rows) {}

ImportRowSet::ImportRowSet(std::initializer_list<ImportRow> rows) : m_own(rows) { m_rows = &m_own; }

ImportRowSet::ImportRowSet(const ImportTable &table) : m_table(&table) {}

ImportRowSet::ImportRowSet(const ImportTable &table, std::vector<std::size_t> picked)
    : m_table(&table)
    , m_picked(std::move(picked))
    , m_pick(true)
{}

std::size_t ImportRowSet::size() const
{
    if (m_pick)
        return m_picked.size();
    return m_table ? m_table->size() : m_rows ? m_rows->size() : 0;
}

void ImportRowSet::get(std::size_t i, ImportRow &row) const
{
    if (m_table)
        m_table->rowInto(m_pick ? m_picked[i] : i, row);
    else
        row = (*m_rows)[i];
}

void ImportRowSet::forEachWorkbookCell(int column, const std::function<void(const QString &text)> &visit) const
{
    if (m_table) {
        for (std::size_t i = 0; i < m_table->size(); ++i)
            visit(m_table->cell(i, column).toString());
    } else if (m_rows) {
        for (const ImportRow &row : *m_rows)
            visit(row.cells.value(column));
    }
}

ImportResult ImportCheck(QSqlDatabase db, const ImportKindDef &def,
                         const std::vector<ImportFieldInfo> &fields,
                         const ImportRowSet &rows)
{
    ImportResult r;
    ImportRow row;
    ImportDbLookups lookups(db, def);
    r.keep.assign(rows.size(), false);
    int nameCol = -1, courseCol = -1, regDayCol = -1;
    for (int c = 0; c < int(def.columns.size()); ++c) {
        if (isField(def.columns[std::size_t(c)], "Naim"))
            nameCol = c;
        if (isField(def.columns[std::size_t(c)], "idCource"))
            courseCol = c;
        if (def.kind == KindAbit && isField(def.columns[std::size_t(c)], "dReg"))
            regDayCol = c;
    }
    // Rows are judged in the order the import appends them, each against the rows kept
    // before it, so that the check keeps exactly the rows the import would add. A later row
    // that repeats a unique text of an earlier row that stays is removed.
    std::vector<QSet<QString>> seen(def.columns.size());
    QHash<qint64, QString> holderNames;
    r.removedNumbers.resize(def.columns.size());
    // A row taken out still carries its numbers on its papers: the import gives them nobody.
    auto removed = [&] {
        for (std::size_t c = 0; c < def.columns.size(); ++c) {
            const QString key = renumbered(def, def.columns[c]) ? uniqueKey(def.table, def.columns[c].field, TrimBlanks(row.cells.value(int(c))))
                                                                : QString();
            if (!key.isEmpty())
                r.removedNumbers[c].insert(key);
        }
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows.get(i, row);
        ImportVerdict v = ImportJudgeRow(def, fields, row.cells, lookups);
        if (!v.accepted) {
            noteRow(r, def, row, v.why, v.whyColumn);
            removed();
            continue;
        }
        int repeated = -1;
        auto key = [&](std::size_t c) {
            return uniqueKey(def.table, def.columns[c].field, TrimBlanks(row.cells.value(int(c))));
        };
        for (std::size_t c = 0; c < def.columns.size() && repeated < 0; ++c)
            if (def.columns[c].flag == ImportUnique && seen[c].contains(key(c)))
                repeated = int(c);
        if (repeated >= 0) {
            noteRow(r, def, row, ImportWhy::Repeated, repeated);
            removed();
            continue;
        }
        for (std::size_t c = 0; c < def.columns.size(); ++c)
            if (def.columns[c].flag == ImportUnique)
                seen[c].insert(key(c));
        if (def.kind == KindSpec && nameCol >= 0 && courseCol >= 0)
            lookups.rememberDirection(v.values[std::size_t(nameCol)].toString(),
                                      v.values[std::size_t(courseCol)]);
        r.keep[i] = true;
        ++r.count;
        const ImportWhy day = regDayRemark(row, v, regDayCol, false);
        dropRegDayCell(v, day, regDayCol);
        noteBad(r, row, v.badCells);
        noteKept(r, def, row, v, regDayCol, day, [&](int c) {
            return holderText(db, lookups.holder(def.columns[std::size_t(c)].field, TrimBlanks(row.cells.value(c))), {}, &holderNames);
        }, false);
    }
    return r;
}

ImportResult ImportAppend(QSqlDatabase db, const ImportKindDef &def,
                          const std::vector<ImportFieldInfo> &fields,
                          const ImportRowSet &rows,
                          const std::function<bool(int done)> &progress,
                          const QDate &regDay,
                          const ImportCarried &alsoCarried)
{
    ImportResult r;
    r.regDay = regDay;
    ImportRow row;
    auto stop = [&r](const QString &why) {
        r.failed = true;
        r.error = why;
        r.count = 0;
        r.badCells = 0;
        r.bad.clear();
        r.reasons.clear();
        r.lastId = 0;
        return r;
    };
    DbTransaction all(db);
    if (!all.isActive())
        return stop(QStringLiteral("Не удалось начать запись в файл данных: %1.")
                        .arg(DbReason(db, all.error())));
    ImportDbLookups lookups(db, def);
    const bool applicants = def.kind == KindAbit;
    const bool sorted = hasField(db, def.table, QStringLiteral("sort"));
    qint64 nextSort = 0;
    if (sorted)
        nextSort = FieldVal(db, QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 AS n FROM %2")
                                    .arg(QuoteIdent(QStringLiteral("sort")), QuoteIdent(def.table)),
                            QStringLiteral("n"))
                       .toLongLong();
    int nameCol[3] = {-1, -1, -1};
    int sexCol = -1, regDayCol = -1;
    for (int i = 0; i < int(def.columns.size()); ++i) {
        const ImportColumn &c = def.columns[std::size_t(i)];
        if (applicants && isField(c, "dReg")) regDayCol = i;
        if (isField(c, "Fam")) nameCol[0] = i;
        if (isField(c, "Name")) nameCol[1] = i;
        if (isField(c, "Otch")) nameCol[2] = i;
        if (isField(c, "pol")) sexCol = i;
    }

    QHash<quint64, QSqlQuery> inserts; // by the set of fields a row writes
    // A row is its insert and its declension row. No savepoint per row: SQLite keeps a
    // savepoint's pages in memory up to 64 KiB only, which a row of a grown file passes, and
    // from then on writes every page a row touches to a file, for the rest of the run. A
    // failed insert undoes itself; a failed declension row takes its applicant back out.
    QSqlQuery padeg(db), unappend(db);
    for (const auto &[q, sql] : {std::pair<QSqlQuery *, QString>{&padeg, PadegNewSql()},
                                 {&unappend, QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(QuoteIdent(def.table))}})
        if (applicants && !q->prepare(sql))
            return stop(QStringLiteral("Не удалось подготовить запись в файл данных: %1.")
                            .arg(DbReason(db, ErrorOf(*q))));
    // A row that fails is left out, unless the failure is one that no later row escapes
    // (a full disk) or has undone the run's transaction: then the whole run stops.
    auto fatal = [&](const QSqlQuery &q) { return DbFailureIsFatal(db, ErrorOf(q)); };
    auto stopOn = [&](const QSqlQuery &q, const ImportRow &row) {
        return stop(QStringLiteral("Не удалось записать строку %1 в файл данных: %2.")
                        .arg(row.sheetRow)
                        .arg(DbReason(db, ErrorOf(q))));
    };
    // The next numbers are worked out once per run and counted on from there, each passed
    // over while the file or this run already has it, or a row of the workbook carries it:
    // a number on an applicant's papers is never given to another.
    std::vector<QString> nextNumber(def.columns.size());
    ImportCarried carried(def.columns.size());
    for (int c = 0; c < int(def.columns.size()); ++c) {
        const ImportColumn &col = def.columns[std::size_t(c)];
        if (!renumbered(def, col))
            continue;
        rows.forEachWorkbookCell(c, [&](const QString &text) {
            const QString key = uniqueKey(def.table, col.field, TrimBlanks(text));
            if (!key.isEmpty())
                carried[std::size_t(c)].insert(key);
        });
        if (std::size_t(c) < alsoCarried.size())
            carried[std::size_t(c)].unite(alsoCarried[std::size_t(c)]);
    }
    ImportAppended appended; // who may hold a number a later row carries
    QHash<qint64, QString> holderNames;
    std::vector<qint64> holders(def.columns.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (progress && !progress(int(i)))
            return stop(QStringLiteral("Импорт прерван."));
        rows.get(i, row);
        ImportVerdict v = ImportJudgeRow(def, fields, row.cells, lookups);
        if (!v.accepted) {
            noteRow(r, def, row, v.why, v.whyColumn);
            continue;
        }
        for (int c : v.renumber) {
            const ImportColumn &col = def.columns[std::size_t(c)];
            holders[std::size_t(c)] = lookups.holder(col.field, TrimBlanks(row.cells.value(c)));
            QString &number = nextNumber[std::size_t(c)];
            if (number.isEmpty())
                number = isField(col, "nExlist") ? ExamListNext(db) : NextNum(db, KindAbit, 0);
            const auto taken = [&] {
                return lookups.holds(col.field, number) || carried[std::size_t(c)].contains(uniqueKey(def.table, col.field, number));
            };
            for (int guard = 0; guard < 1000000 && taken(); ++guard)
                number = NumInc(number);
            if (taken() && v.accepted) {
                v.accepted = false; // no free number found: the row is left out, never doubled
                noteRow(r, def, row, ImportWhy::NoFreeNumber, c);
            }
            v.values[std::size_t(c)] = number;
        }
        if (!v.accepted)
            continue;
        // The import's day given where the row has none, and said so, row by row: a day the
        // cell wrote unreadably (31.02.2027) too.
        const ImportWhy day = regDayRemark(row, v, regDayCol, regDay.isValid());
        dropRegDayCell(v, day, regDayCol);
        if (day == ImportWhy::ImportDayGiven || day == ImportWhy::UnreadRegDateGiven)
            v.values[std::size_t(regDayCol)] = DbDateValue(regDay);
        quint64 mask = 0;
        QVariantList params;
        for (std::size_t c = 0; c < v.values.size(); ++c)
            if (v.values[c].isValid()) {
                mask |= quint64(1) << c;
                params << v.values[c];
            }
        if (sorted) {
            mask |= quint64(1) << 63;
            params << nextSort;
        }
        auto it = inserts.find(mask);
        if (it == inserts.end()) {
            // The statement's text is made once per set of fields, not for every row.
            QStringList names;
            for (std::size_t c = 0; c < v.values.size(); ++c)
                if (mask & (quint64(1) << c))
                    names << QuoteIdent(def.columns[c].field);
            if (sorted)
                names << QuoteIdent(QStringLiteral("sort"));
            QSqlQuery q(db);
            const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(QuoteIdent(def.table), names.join(QLatin1String(", ")),
                                         QStringList(names.size(), QStringLiteral("?")).join(QLatin1String(", ")));
            if (!q.prepare(sql))
                return stop(QStringLiteral("Не удалось подготовить запись в таблицу %1: %2")
                                .arg(def.table, DbReason(db, ErrorOf(q))));
            it = inserts.insert(mask, q);
        }
        QSqlQuery &q = *it;
        for (int p = 0; p < params.size(); ++p)
            q.bindValue(p, params[p]);
        if (!q.exec()) {
            if (fatal(q))
                return stopOn(q, row);
            noteRow(r, def, row, ImportWhy::NotWritten, -1);
            continue; // the row is left out
        }
        const qint64 id = q.lastInsertId().toLongLong();
        q.finish();
        if (applicants) {
            QString names3[3];
            for (int k = 0; k < 3; ++k)
                if (nameCol[k] >= 0)
                    names3[k] = v.values[std::size_t(nameCol[k])].toString();
            std::optional<bool> female;
            if (sexCol >= 0 && !v.values[std::size_t(sexCol)].isNull())
                female = v.values[std::size_t(sexCol)].toInt() != 0;
            if (!PadegSaveNew(padeg, id, names3[0], names3[1], names3[2], female)) {
                if (fatal(padeg))
                    return stopOn(padeg, row);
                unappend.bindValue(0, id);
                const bool undone = unappend.exec();
                unappend.finish();
                if (!undone)
                    return stopOn(unappend, row); // a half row is never kept
                noteRow(r, def, row, ImportWhy::NotWritten, -1);
                continue;
            }
        }
        for (std::size_t c = 0; c < def.columns.size(); ++c)
            if (def.columns[c].flag == ImportUnique && v.values[c].isValid())
                lookups.remember(def.columns[c].field, v.values[c].toString(), id);
        if (sorted)
            ++nextSort;
        ++r.count;
        r.lastId = id;
        noteBad(r, row, v.badCells);
        noteKept(r, def, row, v, regDayCol, day, [&](int c) { return holderText(db, holders[std::size_t(c)], appended, &holderNames); }, true);
        if (applicants)
            appended.emplace_back(id, row.sheetRow);
    }
    if (progress && !progress(int(rows.size())))
        return stop(QStringLiteral("Импорт прерван."));
    if (!all.commit())
        return stop(QStringLiteral("Не удалось сохранить добавленные строки в файле данных: %1.")
                        .arg(DbReason(db, all.error())));
    return r;
}

QString ImportBadCellsText(const ImportKindDef &def, const ImportResult &result, bool everyRow)
{
    if (result.badCells == 0)
        return QString();
    QStringList where;
    for (const ImportCellNote &n : result.bad) {
        if (!everyRow && where.size() == NotedCells)
            break;
        QString one = QStringLiteral("строка %1, «%2»").arg(n.sheetRow).arg(def.columns[std::size_t(n.column)].caption);
        if (everyRow && !n.text.isEmpty())
            one += QStringLiteral(": «%1»").arg(n.text);
        where << one;
    }
    const QString words = QStringLiteral("Ячеек, значения которых не подходят для полей (поле оставлено пустым "
                                         "или текст обрезан): %1")
                              .arg(result.badCells);
    if (everyRow)
        return words + QStringLiteral(":\n    ") + where.join(QStringLiteral(";\n    ")) + QLatin1Char('.');
    if (result.badCells > int(where.size()))
        where << QStringLiteral("…");
    return QStringLiteral("%1 (%2).").arg(words, where.join(QLatin1String("; ")));
}

bool ImportWhyDrops(ImportWhy why)
{
    switch (why) {
    case ImportWhy::None:
    case ImportWhy::Renumbered:
    case ImportWhy::NoRegDate:
    case ImportWhy::UnreadRegDate:
    case ImportWhy::ImportDayGiven:
    case ImportWhy::UnreadRegDateGiven:
    case ImportWhy::SexFromName:
    case ImportWhy::SexAgainstName:
        return false;
    default:
        return true;
    }
}

QString ImportRowName(const ImportKindDef &def, const QStringList &cells)
{
    QStringList person;
    QString name;
    for (int c = 0; c < int(def.columns.size()); ++c) {
        const ImportColumn &col = def.columns[std::size_t(c)];
        const QString text = TrimBlanks(cells.value(c));
        if (isField(col, "Fam") || isField(col, "Name") || isField(col, "Otch")) {
            if (!text.isEmpty())
                person << text;
        } else if (isField(col, "Naim") && name.isEmpty()) {
            name = text;
        }
    }
    return person.isEmpty() ? name : person.join(QLatin1Char(' '));
}

std::vector<ImportReason> ImportRowsWithoutRegDate(const ImportKindDef &def, const std::vector<ImportFieldInfo> &fields,
                                                   const ImportRowSet &rows)
{
    ImportResult r;
    if (def.kind != KindAbit)
        return {};
    int col = -1;
    for (int c = 0; c < int(def.columns.size()); ++c)
        if (isField(def.columns[std::size_t(c)], "dReg"))
            col = c;
    if (col < 0)
        return {};
    ImportRow row;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows.get(i, row);
        const QString text = TrimBlanks(row.cells.value(col));
        if (text.isEmpty())
            noteRow(r, def, row, ImportWhy::NoRegDate, col);
        else if (!ImportFieldValue(fields[std::size_t(col)], text).isValid())
            noteRow(r, def, row, ImportWhy::UnreadRegDate, col);
    }
    // The blank ones first, then the unread.
    std::sort(r.reasons.begin(), r.reasons.end(), [](const ImportReason &a, const ImportReason &b) {
        return a.why == ImportWhy::NoRegDate && b.why != ImportWhy::NoRegDate;
    });
    return r.reasons;
}

namespace {

QString reasonWords(const ImportKindDef &def, const ImportReason &reason, bool appended, const QDate &regDay)
{
    const QString day = regDay.toString(QStringLiteral("dd.MM.yyyy"));
    const QString col = reason.column >= 0 ? def.columns[std::size_t(reason.column)].caption : QString();
    switch (reason.why) {
    case ImportWhy::Blank:
        return QStringLiteral("не заполнено поле «%1»").arg(col);
    case ImportWhy::NotInBook:
        return QStringLiteral("значения поля «%1» нет в справочнике").arg(col);
    case ImportWhy::InFile:
        return QStringLiteral("значение поля «%1» уже есть в справочнике").arg(col);
    case ImportWhy::DirectionExists:
        return QStringLiteral("направление с таким наименованием и курсом уже есть");
    case ImportWhy::Repeated:
        return QStringLiteral("значение поля «%1» повторяет строку выше").arg(col);
    case ImportWhy::NoFreeNumber:
        return QStringLiteral("не найден свободный номер для поля «%1»").arg(col);
    case ImportWhy::NotWritten:
        return QStringLiteral("строку не удалось записать в файл данных");
    case ImportWhy::Renumbered:
        return appended ? QStringLiteral("номер в поле «%1» уже был занят, дан следующий свободный").arg(col)
                        : QStringLiteral("номер в поле «%1» уже занят, будет дан следующий свободный").arg(col);
    case ImportWhy::NoRegDate:
        return appended ? QStringLiteral("не заполнена «%1», абитуриент не войдёт ни в один год приёма").arg(col)
                        : QStringLiteral("не заполнена «%1», при импорте будет предложена дата импорта").arg(col);
    case ImportWhy::UnreadRegDate:
        return appended ? QStringLiteral("не распознана дата в поле «%1», поле оставлено пустым: абитуриент не войдёт ни в один год приёма")
                              .arg(col)
                        : QStringLiteral("не распознана дата в поле «%1», при импорте будет предложена дата импорта").arg(col);
    case ImportWhy::UnreadRegDateGiven:
        return QStringLiteral("не распознана дата в поле «%1», поставлена дата импорта %2").arg(col, day);
    case ImportWhy::SexFromName:
        return QStringLiteral("«%1» не распознан, определён по имени").arg(col);
    case ImportWhy::SexAgainstName:
        return appended ? QStringLiteral("«%1» не соответствует отчеству или имени, записан как в файле").arg(col)
                        : QStringLiteral("«%1» не соответствует отчеству или имени, будет записан как в файле").arg(col);
    case ImportWhy::ImportDayGiven:
    case ImportWhy::None:
        break;
    }
    return QString();
}

// A reason and its rows: the first few in a line, or every row noted on a line of its own.
QString reasonLine(const ImportKindDef &def, const ImportReason &reason, bool appended, bool everyRow, const QDate &regDay)
{
    QStringList rows;
    for (const ImportRowNote &n : reason.rows) {
        if (!everyRow && rows.size() == NamedRows)
            break;
        QString one = QStringLiteral("строка %1").arg(n.sheetRow);
        QStringList about;
        if (!n.name.isEmpty())
            about << n.name;
        if (!n.text.isEmpty())
            about << QStringLiteral("«%1»").arg(n.text);
        if (!n.holder.isEmpty())
            about << QStringLiteral("занят: %1").arg(n.holder);
        if (!n.given.isEmpty())
            about << QStringLiteral("дан «%1»").arg(n.given);
        if (!about.isEmpty())
            one += QStringLiteral(" — ") + about.join(QLatin1String(", "));
        rows << one;
    }
    if (reason.count > int(rows.size()))
        rows << QStringLiteral("…");
    const QString words = QStringLiteral("— %1: %2").arg(reasonWords(def, reason, appended, regDay)).arg(reason.count);
    if (everyRow)
        return words + QStringLiteral(":\n    ") + rows.join(QStringLiteral(";\n    ")) + QLatin1Char('.');
    return QStringLiteral("%1 (%2).").arg(words, rows.join(QLatin1String("; ")));
}

} // namespace

bool ImportReasonsCut(const ImportResult &result)
{
    return result.badCells > NotedCells || std::any_of(result.reasons.begin(), result.reasons.end(), [](const ImportReason &reason) {
               return reason.count > NamedRows;
           });
}

QString ImportRowsNamed(const ImportReason &reason)
{
    QStringList named;
    for (const ImportRowNote &n : reason.rows) {
        if (named.size() == NamedRows) {
            named << QStringLiteral("…");
            break;
        }
        named << QStringLiteral("строка %1 — %2").arg(n.sheetRow).arg(n.name)
                     + (n.text.isEmpty() ? QString() : QStringLiteral(", «%1»").arg(n.text));
    }
    return named.join(QLatin1String("; "));
}

QString ImportReasonsText(const ImportKindDef &def, const ImportResult &result, bool appended, bool everyRow)
{
    QStringList dropped, kept;
    int droppedRows = 0;
    for (const ImportReason &reason : result.reasons) {
        if (ImportWhyDrops(reason.why)) {
            dropped << reasonLine(def, reason, appended, everyRow, result.regDay);
            droppedRows += reason.count;
        } else {
            kept << reasonLine(def, reason, appended, everyRow, result.regDay);
        }
    }
    QStringList out;
    if (!dropped.isEmpty())
        out << (appended ? QStringLiteral("Не добавлено строк: %1, из них:") : QStringLiteral("Не будет добавлено строк: %1, из них:"))
                   .arg(droppedRows)
            << dropped;
    if (!kept.isEmpty())
        out << (appended ? QStringLiteral("Добавлены с замечаниями:") : QStringLiteral("Будут добавлены с замечаниями:")) << kept;
    return out.join(QLatin1Char('\n'));
}
