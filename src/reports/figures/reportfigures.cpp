/*
 * Builds the tables of the figure reports as ReportTable values from SQL reads: plans,
 * applications and enrolments per direction and kind of financing, point statistics per
 * discipline, a rating of applications by certificate average, and applicant counts by sex and
 * age. Per-direction figures are gathered into maps keyed by DirKey, whose order keeps each form
 * of study's directions together. The table builders then walk those maps, opening a heading at
 * each new form, closing it with a subtotal and ending with a total. Reference books are read
 * apart and joined in memory where a grouped query would sort many names, and every row read
 * advances the progress indicator.
 */
#include "reports/figures/reportfigures.h"

#include "db/sqlfunctions.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "db/planrows.h"
#include "db/sqlrows.h"
#include "enrolment/entrancetests.h"
#include "platform/progress.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>

namespace {

// Each row of a small reference book with an ID, the ID given apart.
template <class Take>
void ReadBook(const QString &sql, Take take)
{
    // Column 0 must hold the ID: rows whose ID is null are skipped, and a query that fails to run
    // gives nothing. `take` receives the query on its current row so it can read the other
    // columns.
    QSqlQuery b(Db());
    if (RunQuery(b, sql, {}))
        while (b.next())
            if (!b.value(0).isNull())
                take(b.value(0).toLongLong(), b);
}

QString asOfText(const QDate &d) { return QStringLiteral("по состоянию на ") + d.toString(QStringLiteral("dd.MM.yyyy")); }

// The subtitle of a report of one intake: its year under the title, then the day.
QString yearText(int year, const QDate &asOf)
{
    return QStringLiteral("абитуриенты ") + QString::number(year) + QStringLiteral(" года поступления, ") + asOfText(asOf);
}

// Null, empty and blank values all give `none`; any other text comes back with its inner runs of
// whitespace collapsed, so "  Очная   форма " gives "Очная форма".
QString orNone(const QVariant &v, const QString &none)
{
    const QString s = v.toString().trimmed();
    return v.isNull() || s.isEmpty() ? none : v.toString().simplified();
}

// A form of study and a direction: the rows of most reports, grouped by form of study.
struct DirKey
{
    QString fo;
    qint64 foId = 0;
    QString spec;
    qint64 specId = 0;
    QString code;

    // Forms of study by name, directions by code as the office files them (a direction
    // without a code after those with one), names by the program's Russian order.
    bool operator<(const DirKey &o) const
    {
        // Form IDs are compared after the names, so two forms with one name still stay apart,
        // which keeps the per-form grouping by foId intact; the final ID comparison separates
        // directions that are equal in code and name.
        if ((foId == 0) != (o.foId == 0))
            return o.foId == 0;
        if (const int c = RuCompare(fo, o.fo); c != 0)
            return c < 0;
        if (foId != o.foId)
            return foId < o.foId;
        if ((specId == 0) != (o.specId == 0))
            return o.specId == 0;
        if (code.isEmpty() != o.code.isEmpty())
            return o.code.isEmpty();
        if (const int c = RuCompare(code, o.code); c != 0)
            return c < 0;
        if (const int c = RuCompare(spec, o.spec); c != 0)
            return c < 0;
        return specId < o.specId;
    }
};

// Reads the first five columns of a query as form of study ID and name, direction ID, code
// and name.
DirKey dirKeyOf(const QVariant &foId, const QVariant &fo, const QVariant &specId, const QVariant &code, const QVariant &spec)
{
    // An ID of 0 (a null reads as 0) always takes the placeholder name, even when a name was read,
    // and has no code.
    DirKey k;
    k.foId = foId.toLongLong();
    k.fo = k.foId ? orNone(fo, QStringLiteral("Форма обучения не указана")) : QStringLiteral("Форма обучения не указана");
    k.specId = specId.toLongLong();
    k.spec = k.specId ? orNone(spec, QStringLiteral("Направление не указано")) : QStringLiteral("Направление не указано");
    k.code = k.specId ? code.toString().trimmed() : QString();
    return k;
}

DirKey dirKeyOf(const QSqlQuery &q) { return dirKeyOf(q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)); }

const QString NoKind = QStringLiteral("Финансирование не указано");

// Figures per direction and kind of financing: each query gives rows of
// (form of study ID, name, direction ID, code, name, kind's name, kind's sort, value).
struct KindCross
{
    // Holds, for each direction and kind name, one running value per measure index.
    std::map<DirKey, QHash<QString, QList<double>>> cells; // direction -> kind -> measures
    // The smallest sort number met for each kind name; kinds sharing a name share this entry and
    // so share one column.
    QHash<QString, qint64> kindSort;
    // The length of each measure list; it must be set before any add, and every measure index must
    // stay below it.
    int measures = 0;

    // A query that fails adds nothing; every row's value goes to the same measure index.
    void read(const QString &sql, int measure, const QVariantList &params = {})
    {
        QSqlQuery q(Db());
        if (!RunQuery(q, sql, params))
            return;
        while (q.next()) {
            ProgressStep();
            add(dirKeyOf(q), q.value(5), q.value(6), measure, q.value(7).toDouble());
        }
    }

    // One figure of a direction and kind (by its name and sort, as the books give them).
    void add(const DirKey &key, const QVariant &kindName, const QVariant &kindOrder, int measure, double value)
    {
        const QString kind = orNone(kindName, NoKind);
        // A kind without a sort number gets 2^30, which puts it after the kinds numbered below
        // that.
        const qint64 sort = kindOrder.isNull() ? 1 << 30 : kindOrder.toLongLong();
        // A name met with several sort numbers keeps the smallest: sorts 3 and then 1 leave 1.
        auto it = kindSort.find(kind);
        if (it == kindSort.end())
            kindSort.insert(kind, sort);
        else
            *it = std::min(*it, sort);
        // Creates the direction and kind on first use; resizing pads a new list with zeros, so a
        // direction that only has applications still shows 0 places.
        QList<double> &m = cells[key][kind];
        if (m.size() < measures)
            m.resize(measures);
        // Adds rather than sets, so repeated rows of one direction and kind are summed.
        m[measure] += value;
    }

    QStringList kinds() const
    {
        QStringList k = kindSort.keys();
        // Orders kinds by sort number, then by the Russian name order, then by code-unit order for
        // names RuCompare finds equal, so the order never depends on the hash's iteration.
        std::sort(k.begin(), k.end(), [this](const QString &a, const QString &b) {
            if (kindSort.value(a) != kindSort.value(b))
                return kindSort.value(a) < kindSort.value(b);
            const int c = RuCompare(a, b);
            return c != 0 ? c < 0 : a < b;
        });
        return k;
    }
};

// The table of a KindCross: code, direction, then per kind its measures and a figure
// derived from them, then the same for all kinds; a subtotal per form of study and a total.
ReportTable kindTable(const QString &name, const QString &subtitle, const KindCross &cross, const QStringList &measureCaptions,
                      const QString &derivedCaption, const QString &derivedFormat,
                      const std::function<QVariant(const QList<double> &)> &derived)
{
    ReportTable t;
    t.name = name;
    t.subtitle = subtitle;
    t.columns << ReportColumn{QStringLiteral("Код"), {}, 10, true}
              << ReportColumn{QStringLiteral("Направление подготовки (специальность)"), {}, 36, true};
    const QStringList kinds = cross.kinds();
    // Each kind makes one group of columns and "Всего" makes one more; each group holds the
    // measures and then the derived figure.
    const QStringList groups = kinds + QStringList{QStringLiteral("Всего")};
    for (const QString &g : groups) {
        for (const QString &m : measureCaptions)
            t.columns << ReportColumn{m, g, 10, false};
        t.columns << ReportColumn{derivedCaption, g, 10, false, derivedFormat};
    }
    const int perGroup = int(measureCaptions.size());
    // Measure cells are truncated to whole numbers. The last group sums the kinds' measures and
    // derives its figure from those sums, not from the kinds' derived figures.
    auto figures = [&](const QList<QList<double>> &byKind) {
        QVariantList cells;
        QList<double> all(perGroup, 0);
        for (const QList<double> &m : byKind) {
            for (int i = 0; i < perGroup; ++i) {
                cells << qint64(m.value(i));
                all[i] += m.value(i);
            }
            cells << derived(m);
        }
        for (int i = 0; i < perGroup; ++i)
            cells << qint64(all.at(i));
        cells << derived(all);
        return cells;
    };
    auto addTo = [perGroup](QList<QList<double>> &sum, const QList<QList<double>> &row) {
        for (int k = 0; k < row.size(); ++k)
            for (int i = 0; i < perGroup; ++i)
                sum[k][i] += row.at(k).value(i);
    };
    // Holds one zero list per kind; `sub` is the current form's subtotal and `grand` the report's
    // total.
    const QList<QList<double>> zero(kinds.size(), QList<double>(perGroup, 0));
    QList<QList<double>> grand = zero, sub = zero;
    QString currentFo;
    // -1 marks that no form has been opened yet, so the first closeFo adds no subtotal.
    qint64 currentFoId = -1;
    auto closeFo = [&] {
        if (currentFoId < 0)
            return;
        t.rows << ReportRow{ReportRow::Subtotal, QVariantList{QString(), QStringLiteral("Итого: ") + currentFo} + figures(sub)};
        sub = zero;
    };
    // The map yields directions in DirKey order, so each form's directions come together and a
    // change of foId ends the previous form.
    for (const auto &[key, byKindName] : cross.cells) {
        if (key.foId != currentFoId) {
            closeFo();
            currentFoId = key.foId;
            currentFo = key.fo;
            t.rows << ReportRow{ReportRow::Heading, {QStringLiteral("Форма обучения: ") + key.fo}};
        }
        QList<QList<double>> row = zero;
        for (int k = 0; k < kinds.size(); ++k)
            row[k] = byKindName.value(kinds.at(k), QList<double>(perGroup, 0)).mid(0, perGroup);
        for (QList<double> &m : row)
            m.resize(perGroup);
        addTo(sub, row);
        addTo(grand, row);
        t.rows << ReportRow{ReportRow::Data, QVariantList{key.code, key.spec} + figures(row)};
    }
    // Closes the last form; with no cells at all, the table has only the total row, in zeros.
    closeFo();
    t.rows << ReportRow{ReportRow::Total, QVariantList{QString(), QStringLiteral("Всего")} + figures(grand)};
    return t;
}

// The LEFT JOINs keep rows whose form, direction or kind is missing or names no book row; their
// null names become placeholders in dirKeyOf and add.
const QString DirJoins = QStringLiteral(" LEFT JOIN FO AS fo ON %1.idFO = fo.ID LEFT JOIN Spec AS s ON %1.idSpec = s.ID "
                                        "LEFT JOIN Budget AS b ON %1.idBudget = b.ID ");
// Grouping is by form and direction IDs and by kind name, so the names need MIN; kinds of one name
// merge here too and keep their smallest sort, as in KindCross.
const QString DirFields = QStringLiteral("%1.idFO, MIN(fo.Naim), %1.idSpec, MIN(s.Code), MIN(s.Naim), b.Naim, MIN(b.sort)");

// The plan of the year bound in place of the statement's one ?.
QString planSql()
{
    // Sums the planned places per form, direction and kind name.
    return QStringLiteral("SELECT ") + DirFields.arg(QStringLiteral("c")) + QStringLiteral(", SUM(c.cmest) FROM Colm AS c")
        + DirJoins.arg(QStringLiteral("c")) + QStringLiteral("WHERE ") + PlanRowInYear(QStringLiteral("c"))
        + QStringLiteral(" GROUP BY c.idFO, c.idSpec, b.Naim");
}

// Applicants counted per direction and a category (sex, age band): rows of (form of study
// ID, name, direction ID, code, name, category, count); the categories become columns.
ReportTable categoryTable(const QString &name, const QString &subtitle, const QString &sql, const QStringList &categories,
                          const std::function<int(const QVariant &)> &categoryOf, const QString &shareCaption,
                          int shareCategory, const QString &distinctSql, int year)
{
    // A direction gets its entry, and so a row, as soon as it has any result row, even one whose
    // category falls outside the columns.
    std::map<DirKey, QList<qint64>> counts;
    QSqlQuery q(Db());
    if (RunQuery(q, sql, {year})) {
        while (q.next()) {
            ProgressStep();
            QList<qint64> &c = counts[dirKeyOf(q)];
            c.resize(categories.size());
            // categoryOf turns column 5 into a column index; indexes outside the list are dropped
            // from every figure.
            const int cat = categoryOf(q.value(5));
            if (cat >= 0 && cat < categories.size())
                c[cat] += q.value(6).toLongLong();
        }
    }
    ReportTable t;
    t.name = name;
    t.subtitle = subtitle;
    t.columns << ReportColumn{QStringLiteral("Код"), {}, 10, true}
              << ReportColumn{QStringLiteral("Направление подготовки (специальность)"), {}, 36, true}
              << ReportColumn{QStringLiteral("Всего"), {}, 9, false};
    for (const QString &c : categories)
        t.columns << ReportColumn{c, QStringLiteral("в том числе"), 9, false};
    if (!shareCaption.isEmpty())
        t.columns << ReportColumn{shareCaption, {}, 10, false, QStringLiteral("0.0")};
    auto figures = [&](const QList<qint64> &c) {
        qint64 total = 0;
        for (qint64 v : c)
            total += v;
        // The total is the sum of the counted categories. The share is that category's percentage
        // of the total, rounded half up to one decimal, and null when the total is 0: 30 of 120
        // gives 25.0.
        QVariantList cells{total};
        for (qint64 v : c)
            cells << v;
        if (!shareCaption.isEmpty())
            cells << (total > 0 ? QVariant(RoundHalfUp(100.0 * c.value(shareCategory) / total, 1)) : QVariant());
        return cells;
    };
    const QList<qint64> zero(categories.size(), 0);
    QList<qint64> sub = zero, grand = zero;
    qint64 foId = -1;
    QString fo;
    auto closeFo = [&] {
        if (foId < 0)
            return;
        t.rows << ReportRow{ReportRow::Subtotal, QVariantList{QString(), QStringLiteral("Итого: ") + fo} + figures(sub)};
        sub = zero;
    };
    // Iterates in DirKey order, so each form's directions stay together between that form's
    // heading and its subtotal.
    for (const auto &[key, c] : counts) {
        if (key.foId != foId) {
            closeFo();
            foId = key.foId;
            fo = key.fo;
            t.rows << ReportRow{ReportRow::Heading, {QStringLiteral("Форма обучения: ") + key.fo}};
        }
        for (int i = 0; i < c.size(); ++i) {
            sub[i] += c.at(i);
            grand[i] += c.at(i);
        }
        t.rows << ReportRow{ReportRow::Data, QVariantList{key.code, key.spec} + figures(c)};
    }
    closeFo();
    // This total adds the per-direction counts, so an applicant appears once for each direction
    // applied to.
    t.rows << ReportRow{ReportRow::Total, QVariantList{QString(), QStringLiteral("Всего по направлениям")} + figures(grand)};
    // An applicant with applications to several directions is counted once here.
    QList<qint64> distinct = zero;
    // Reuses the same query object; a failed run leaves the distinct row at zeros.
    if (RunQuery(q, distinctSql, {year})) {
        while (q.next()) {
            ProgressStep();
            const int cat = categoryOf(q.value(0));
            if (cat >= 0 && cat < categories.size())
                distinct[cat] += q.value(1).toLongLong();
        }
    }
    t.rows << ReportRow{ReportRow::Total, QVariantList{QString(), QStringLiteral("Абитуриентов (каждый один раз)")} + figures(distinct)};
    return t;
}

// Applicants per direction and category (an expression over the applicant a), and the
// applicants with applications per category, each counted once.
// Both of the applicants registered in the year bound in place of their ?.
QString categorySql(const QString &category)
{
    // COUNT(DISTINCT a.ID) counts an applicant once per form and direction, even with several
    // applications there; the category expression is both selected and grouped by.
    return QStringLiteral("SELECT ps.idFO, MIN(fo.Naim), ps.idSpec, MIN(s.Code), MIN(s.Naim), ") + category
        + QStringLiteral(", COUNT(DISTINCT a.ID) FROM PriorSpec AS ps INNER JOIN Abit AS a ON ps.idAb = a.ID "
                         "LEFT JOIN FO AS fo ON ps.idFO = fo.ID LEFT JOIN Spec AS s ON ps.idSpec = s.ID "
                         "WHERE year(a.dReg) = ? GROUP BY ps.idFO, ps.idSpec, ")
        + category;
}

QString categoryDistinctSql(const QString &category)
{
    // Counts only the year's applicants with at least one application, one row per category value,
    // with no direction.
    return QStringLiteral("SELECT ") + category
        + QStringLiteral(", COUNT(*) FROM Abit AS a WHERE year(a.dReg) = ? AND a.ID IN (SELECT idAb FROM PriorSpec) GROUP BY ")
        + category;
}

QVariant ratio(double a, double b, double scale, int decimals)
{
    // Null when the divisor is not positive; otherwise scale*a/b rounded half up: ratio(45, 50,
    // 100, 1) gives 90.0.
    return b > 0 ? QVariant(RoundHalfUp(scale * a / b, decimals)) : QVariant();
}

// Per-discipline statistics of points: rows of (discipline ID, name, minimum, count of
// entries, count with a point, sum, lowest, highest, below the minimum, bands...).
struct PointStats
{
    // entries counts all rows of a discipline, withPoint those with a point, and below those under
    // the discipline's minimum; bands holds one count per point band.
    qint64 entries = 0, withPoint = 0, below = 0;
    double sum = 0, low = 0, high = 0;
    QList<qint64> bands;
};

} // namespace

ReportTable ColZayvReport(const QDate &asOf, int year)
{
    // Measure 0 is the planned places and measure 1 is the applications.
    KindCross cross;
    cross.measures = 2;
    cross.read(planSql(), 0, {year});
    // The year's applications counted here by the IDs they name, the names read from the books
    // once: grouped by the database, a campaign's rows would be sorted by their names.
    std::map<std::tuple<qint64, qint64, bool, qint64>, qint64> counted; // form, direction, kind given, kind
    {
        SqlRows q(Db(), QStringLiteral("SELECT ps.idFO, ps.idSpec, ps.idBudget FROM PriorSpec AS ps "
                                       "INNER JOIN Abit AS a ON a.ID = ps.idAb WHERE year(a.dReg) = ?"),
                  {year});
        // Consecutive rows with the same key reuse the map slot of the previous row; insertions
        // into a std::map leave that pointer valid.
        std::tuple<qint64, qint64, bool, qint64> last{0, 0, false, 0};
        qint64 *count = nullptr;
        while (q.next()) {
            ProgressStep();
            // The flag keeps a null kind apart from any kind ID, whatever integer the null reads
            // as.
            const std::tuple<qint64, qint64, bool, qint64> key{q.integer(0), q.integer(1), !q.isNull(2), q.integer(2)};
            if (!count || key != last) {
                count = &counted[key];
                last = key;
            }
            ++*count;
        }
    }
    if (!counted.empty()) {
        QHash<qint64, QVariant> foNames;
        QHash<qint64, std::pair<QVariant, QVariant>> specs;
        QHash<qint64, std::pair<QVariant, QVariant>> kinds; // name, sort
        ReadBook(QStringLiteral("SELECT ID, Naim FROM FO"), [&](qint64 id, const QSqlQuery &b) { foNames.insert(id, b.value(1)); });
        ReadBook(QStringLiteral("SELECT ID, Code, Naim FROM Spec"),
                 [&](qint64 id, const QSqlQuery &b) { specs.insert(id, {b.value(1), b.value(2)}); });
        ReadBook(QStringLiteral("SELECT ID, Naim, sort FROM Budget"),
                 [&](qint64 id, const QSqlQuery &b) { kinds.insert(id, {b.value(1), b.value(2)}); });
        for (const auto &[key, n] : counted) {
            const auto &[foId, specId, kindGiven, kindId] = key;
            const auto spec = specs.value(specId);
            // A null kind, or an ID missing from the book, gives a null name and sort, so both
            // land in the "Финансирование не указано" column after the numbered kinds.
            const auto kind = kindGiven ? kinds.value(kindId) : std::pair<QVariant, QVariant>();
            cross.add(dirKeyOf(foId, foNames.value(foId), specId, spec.first, spec.second), kind.first, kind.second, 1, double(n));
        }
    }
    // The competition figure is applications per planned place to two decimals, and null with no
    // plan: 25 applications on 10 places give 2.50, and the "Всего" group divides the summed
    // applications by the summed places.
    return kindTable(QStringLiteral("Количество заявлений и конкурс"), yearText(year, asOf), cross,
                     {QStringLiteral("Мест по плану"), QStringLiteral("Подано заявлений")}, QStringLiteral("Конкурс, заявл. на место"), QStringLiteral("0.00"),
                     [](const QList<double> &m) { return ratio(m.value(1), m.value(0), 1, 2); });
}

ReportTable ItogiReport(const QDate &asOf, int year)
{
    KindCross cross;
    cross.measures = 2;
    cross.read(planSql(), 0, {year});
    // Measure 1 counts distinct applicants enrolled (Abzach <> 0) by orders dated in the year, per
    // the order's form and direction and the enrolment row's kind.
    cross.read(QStringLiteral("SELECT ") + DirFields.arg(QStringLiteral("pz"))
                   + QStringLiteral(", COUNT(DISTINCT sz.idAb) FROM SpZach AS sz INNER JOIN PrZach AS pz ON sz.idPrz = pz.ID "
                                    "LEFT JOIN FO AS fo ON pz.idFO = fo.ID LEFT JOIN Spec AS s ON pz.idSpec = s.ID "
                                    "LEFT JOIN Budget AS b ON sz.idBudget = b.ID WHERE sz.Abzach <> 0 AND year(pz.dZach) = ? "
                                    "GROUP BY pz.idFO, pz.idSpec, b.Naim"),
               1, {year});
    // Plan fulfilment is given in percent to one decimal: 45 enrolled on a plan of 50 give 90.0,
    // and nothing planned gives an empty cell.
    return kindTable(QStringLiteral("Итоги приема"), yearText(year, asOf), cross, {QStringLiteral("План"), QStringLiteral("Зачислено")},
                     QStringLiteral("Выполнение плана, %"), QStringLiteral("0.0"), [](const QList<double> &m) { return ratio(m.value(1), m.value(0), 100, 1); });
}

namespace {

ReportTable pointTable(const QString &name, const QString &subtitle, const QString &countCaption, const QString &sql,
                       const QVariantList &params, bool withEntries)
{
    ReportTable t;
    t.name = name;
    t.subtitle = subtitle;
    t.columns << ReportColumn{QStringLiteral("№ п/п"), {}, 6, false} << ReportColumn{QStringLiteral("Дисциплина"), {}, 30, true};
    if (withEntries)
        t.columns << ReportColumn{QStringLiteral("Внесено в ведомости"), {}, 11, false}
                  << ReportColumn{QStringLiteral("Без результата (неявка)"), {}, 11, false};
    t.columns << ReportColumn{countCaption, {}, 11, false} << ReportColumn{QStringLiteral("Средний балл"), {}, 10, false, QStringLiteral("0.00")}
              << ReportColumn{QStringLiteral("Наименьший балл"), {}, 10, false}
              << ReportColumn{QStringLiteral("Наибольший балл"), {}, 10, false}
              << ReportColumn{QStringLiteral("Ниже минимального балла"), {}, 11, false};
    const QStringList bands{QStringLiteral("менее 40"), QStringLiteral("40–59"), QStringLiteral("60–79"), QStringLiteral("80 и более")};
    for (const QString &b : bands)
        t.columns << ReportColumn{b, QStringLiteral("Количество с баллом"), 9, false};

    QSqlQuery q(Db());
    PointStats all;
    all.bands = QList<qint64>(bands.size(), 0);
    bool first = true;
    int n = 0;
    // "Без результата" is entries minus those with a point; the average is sum over withPoint to
    // two decimals; lowest and highest stay empty when there is no point.
    auto cells = [&](const PointStats &s) {
        QVariantList c;
        if (withEntries)
            c << s.entries << s.entries - s.withPoint;
        c << s.withPoint << ratio(s.sum, double(s.withPoint), 1, 2) << (s.withPoint ? QVariant(s.low) : QVariant())
          << (s.withPoint ? QVariant(s.high) : QVariant()) << s.below;
        for (qint64 b : s.bands)
            c << b;
        return c;
    };
    // Each row holds column 0 the ID, 1 the name, 2–7 the figures of pointFigures and 8–11 the
    // bands; a failed query leaves only the total row.
    if (RunQuery(q, sql, params)) {
        while (q.next()) {
            ProgressStep();
            PointStats s;
            s.entries = q.value(2).toLongLong();
            s.withPoint = q.value(3).toLongLong();
            s.sum = q.value(4).toDouble();
            s.low = q.value(5).toDouble();
            s.high = q.value(6).toDouble();
            s.below = q.value(7).toLongLong();
            for (int b = 0; b < bands.size(); ++b)
                s.bands << q.value(8 + b).toLongLong();
            all.entries += s.entries;
            all.withPoint += s.withPoint;
            all.sum += s.sum;
            all.below += s.below;
            // The total's lowest and highest come only from disciplines with a point, and the
            // first such discipline seeds both.
            if (s.withPoint) {
                all.low = first ? s.low : std::min(all.low, s.low);
                all.high = first ? s.high : std::max(all.high, s.high);
                first = false;
            }
            for (int b = 0; b < bands.size(); ++b)
                all.bands[b] += s.bands.at(b);
            t.rows << ReportRow{ReportRow::Data, QVariantList{++n, q.value(1).toString().simplified()} + cells(s)};
        }
    }
    t.rows << ReportRow{ReportRow::Total, QVariantList{QVariant(), QStringLiteral("Всего")} + cells(all)};
    // «70,5» above «27» reads as two kinds of figure: a column with a half point shows a tenth in every row.
    const int low = withEntries ? 6 : 4;
    for (int col : {low, low + 1}) {
        const bool fractional = std::any_of(t.rows.cbegin(), t.rows.cend(), [col](const ReportRow &r) {
            const QVariant v = r.cells.value(col);
            return !v.isNull() && v.toDouble() != std::floor(v.toDouble());
        });
        if (fractional)
            t.columns[col].numberFormat = QStringLiteral("0.0");
    }
    return t;
}

// The figures of points per discipline, over a source whose point column is named pt.
QString pointFigures()
{
    // Each SUM of a comparison counts the rows where the comparison is true, and a null point
    // counts in no band. A discipline without a minimum is compared with 0. The bands are
    // half-open, so 59.5 falls in 40–59.
    return QStringLiteral("COUNT(*), COUNT(pt), SUM(pt), MIN(pt), MAX(pt), SUM(pt < COALESCE(p.min, 0)), "
                          "SUM(pt < 40), SUM(pt >= 40 AND pt < 60), SUM(pt >= 60 AND pt < 80), SUM(pt >= 80)");
}

} // namespace

ReportTable EgeReport(const QDate &asOf, int year, qint64 predmId)
{
    // Takes only certificate rows of type 1 with a point, for applicants registered in the year;
    // the subquery names the point pt for pointFigures, and p is the discipline book.
    QString sql = QStringLiteral("SELECT p.ID, MIN(p.Naim), ") + pointFigures()
        + QStringLiteral(" FROM (SELECT sv.idPredm, sv.point AS pt FROM Svid AS sv INNER JOIN Abit AS a ON sv.idAb = a.ID "
                         "WHERE sv.idTip = 1 AND sv.point IS NOT NULL AND year(a.dReg) = ?) AS x "
                         "INNER JOIN Predm AS p ON x.idPredm = p.ID");
    QVariantList params{year};
    QString subtitle = QStringLiteral("абитуриентов ") + QString::number(year) + QStringLiteral(" года поступления, ") + asOfText(asOf);
    // A predmId of 0 keeps every discipline; any other value restricts the table to that one
    // discipline.
    if (predmId != 0) {
        sql += QStringLiteral(" WHERE p.ID = ?");
        params << predmId;
    }
    sql += QStringLiteral(" GROUP BY p.ID ORDER BY MIN(p.Naim) COLLATE RU_NOCASE, p.ID");
    ReportTable t = pointTable(QStringLiteral("Отчет по свидетельствам ЕГЭ"), subtitle, QStringLiteral("Свидетельств"), sql, params, false);
    // The total row is always present, so more than one row means the discipline was found; its
    // name then joins the subtitle.
    if (predmId != 0 && t.rows.size() > 1)
        t.subtitle += QStringLiteral(", дисциплина: ") + t.rows.first().cells.value(1).toString();
    return t;
}

ReportTable RezIspReport(const QDate &asOf, int year)
{
    // Every exam line joined to its sheet counts as an entry for the sheet's discipline; a null
    // zpoint is an entry without a result.
    const QString sql = QStringLiteral("SELECT p.ID, MIN(p.Naim), ") + pointFigures()
        + QStringLiteral(" FROM (SELECT v.idPredm, e.zpoint AS pt FROM Exam AS e INNER JOIN Vedom AS v ON e.idVedom = v.ID "
                         "INNER JOIN Abit AS a ON a.ID = e.idAb WHERE year(a.dReg) = ?) AS x "
                         "INNER JOIN Predm AS p ON x.idPredm = p.ID GROUP BY p.ID ORDER BY MIN(p.Naim) COLLATE RU_NOCASE, p.ID");
    return pointTable(QStringLiteral("Результаты вступительных испытаний"), yearText(year, asOf), QStringLiteral("Получили результат"),
                      sql, {year}, true);
}

ReportTable ReitingReport(const QDate &asOf, int year)
{
    ReportTable t;
    t.name = QStringLiteral("Рейтинг по аттестату");
    t.subtitle = yearText(year, asOf);
    t.columns << ReportColumn{QStringLiteral("Место"), {}, 7, false} << ReportColumn{QStringLiteral("Рег. номер"), {}, 10, false}
              << ReportColumn{QStringLiteral("Фамилия, имя, отчество"), {}, 36, true}
              << ReportColumn{QStringLiteral("Средний балл аттестата"), {}, 11, false, QStringLiteral("0.00")}
              << ReportColumn{QStringLiteral("Финансирование"), {}, 24, true} << ReportColumn{QStringLiteral("Зачислен"), {}, 10, true};
    // The applications of the year read as stored, the books they name and the enrolments
    // apart; the order (within a direction by the average, then by name in the program's
    // Russian order) is made here: the database would call its collation for every comparison
    // of a campaign's names.
    QHash<qint64, QVariant> foNames, budgetNames;
    QHash<qint64, std::pair<QVariant, QVariant>> specs; // code, name
    ReadBook(QStringLiteral("SELECT ID, Naim FROM FO"), [&](qint64 id, const QSqlQuery &b) { foNames.insert(id, b.value(1)); });
    ReadBook(QStringLiteral("SELECT ID, Naim FROM Budget"),
             [&](qint64 id, const QSqlQuery &b) { budgetNames.insert(id, b.value(1)); });
    ReadBook(QStringLiteral("SELECT ID, Code, Naim FROM Spec"),
             [&](qint64 id, const QSqlQuery &b) { specs.insert(id, {b.value(1), b.value(2)}); });
    // Enrolled on a direction and form by some order, whatever the applicant's other lists.
    QSet<QPair<qint64, QPair<qint64, qint64>>> enrolledOn; // applicant, direction, form
    {
        // Orders of any date count; rows missing the applicant, direction or form are left out, so
        // an application with a missing direction or form is never marked enrolled.
        SqlRows z(Db(), QStringLiteral("SELECT DISTINCT z.idAb, o.idSpec, o.idFO FROM SpZach AS z INNER JOIN PrZach AS o ON o.ID = z.idPrz "
                                       "WHERE z.Abzach <> 0 AND z.idAb IS NOT NULL AND o.idSpec IS NOT NULL AND o.idFO IS NOT NULL"));
        while (z.next())
            enrolledOn.insert({z.integer(0), {z.integer(1), z.integer(2)}});
    }
    // Each applicant's place in the order of names (ties by ID).
    QHash<qint64, int> nameRank;
    {
        // Stores the position in the name order instead of the names, so the later sort compares
        // integers; the next rank is the hash's current size.
        SqlRows byName(Db(), QStringLiteral("SELECT a.ID FROM Abit AS a WHERE year(a.dReg) = ? "
                                            "ORDER BY rukey(a.Fam), rukey(a.Name), rukey(a.Otch), a.ID"),
                       {year});
        while (byName.next())
            nameRank.insert(byName.integer(0), int(nameRank.size()));
    }
    // Holds the display texts of one application, left in read order; only the Read entries move
    // in the sort.
    struct Listed
    {
        QString regN, fio, kind;
        QVariant ball;
        double exact = 0;
        bool enrolled = false;
    };
    // What orders a row; its texts stand in `listed` at the same place.
    struct Read
    {
        qint64 application = 0;
        int rank = 0;
        int ballClass = 0; // 0 none, 1 a number, 2 a text (a text stands above numbers)
        double ball = 0;
        QString ballText;
        quint32 direction = 0;
        quint32 row = 0; // in `listed`
    };
    std::vector<Read> read;
    std::vector<Listed> listed;
    // Reserves capacity for two applications per applicant, as a size hint only.
    read.reserve(size_t(nameRank.size()) * 2);
    listed.reserve(size_t(nameRank.size()) * 2);
    // Each direction's key is made once, at its first row; its rows, by their places in
    // `listed`, go to it by its IDs.
    std::vector<std::pair<DirKey, std::vector<quint32>>> directions;
    // Keyed by the raw form and direction IDs; gives the index of that direction in `directions`.
    QHash<QPair<qint64, qint64>, size_t> directionOf;
    SqlRows q(Db(), QStringLiteral("SELECT ps.ID, ps.idFO, ps.idSpec, ps.idBudget, a.ID, a.RegN, a.Fam, a.Name, a.Otch, a.SrBall "
                                   "FROM PriorSpec AS ps INNER JOIN Abit AS a ON ps.idAb = a.ID WHERE year(a.dReg) = ?"),
              {year});
    QHash<qint64, QString> kindTexts;
    QString fio, spare;
    // Returns the cell as stored: a text cell gives text, any other cell gives its integer, and a
    // null gives a null variant, so dirKeyOf sees null IDs as 0.
    const auto valueOf = [&q](int col) -> QVariant {
        if (q.isNull(col))
            return {};
        return q.cell(col).tag == ListRowText ? QVariant(q.text(col)) : QVariant(q.integer(col));
    };
    while (q.next()) {
        ProgressStep();
        const QPair<qint64, qint64> ids(q.integer(1), q.integer(2));
        auto at = directionOf.constFind(ids);
        if (at == directionOf.cend()) {
            at = directionOf.insert(ids, directions.size());
            const QVariant foId = valueOf(1), specId = valueOf(2);
            const auto spec = q.isNull(2) ? std::pair<QVariant, QVariant>() : specs.value(ids.second);
            directions.push_back({dirKeyOf(foId, q.isNull(1) ? QVariant() : foNames.value(ids.first), specId, spec.first, spec.second), {}});
        }
        Read r;
        r.application = q.integer(0);
        const qint64 idAb = q.integer(4);
        r.rank = nameRank.value(idAb);
        r.direction = quint32(*at);
        r.row = quint32(listed.size());
        const ListRowCell &ball = q.cell(9);
        // The class is 0 for a null, 2 for a text and 1 for any other value.
        r.ballClass = ball.tag == ListRowNull ? 0 : ball.tag == ListRowText ? 2 : 1;
        r.ball = q.real(9);
        if (r.ballClass == 2)
            r.ballText = q.text(9);
        Listed l;
        l.regN = q.text(5);
        fio.resize(0); // keeps its buffer
        fio.append(q.text(6, spare)).append(QLatin1Char(' ')).append(q.text(7, spare)).append(QLatin1Char(' ')).append(q.text(8, spare));
        l.fio = fio.simplified();
        // Shown rounded to two decimals, while `exact` keeps the value read, so the subtotal
        // averages use unrounded figures.
        l.ball = r.ballClass == 0 ? QVariant() : QVariant(RoundHalfUp(r.ball, 2));
        l.exact = r.ball;
        if (q.isNull(3)) {
            // No kind gives an empty cell.
            l.kind = orNone(QVariant(), QString());
        } else {
            // A kind's text made once per kind.
            const qint64 kindId = q.integer(3);
            auto kind = kindTexts.constFind(kindId);
            if (kind == kindTexts.constEnd())
                kind = kindTexts.insert(kindId, orNone(budgetNames.value(kindId), QString()));
            l.kind = *kind;
        }
        // Needs both the direction and the form present; the set's key is applicant, direction,
        // form, which reverses the order in `ids`.
        l.enrolled = !q.isNull(2) && !q.isNull(1) && enrolledOn.contains({idAb, {ids.second, ids.first}});
        read.push_back(std::move(r));
        listed.push_back(std::move(l));
    }
    // The averages from the highest, none last; then the names; one applicant's applications
    // to one direction in the order they were made.
    // The rows' keys are sorted in place, each carrying its row's place in `listed`.
    std::sort(read.begin(), read.end(), [](const Read &a, const Read &b) {
        // Texts compare by QString's code-unit order; the final application-ID comparison makes
        // the order total, so equal keys never depend on the read order.
        if ((a.ballClass == 0) != (b.ballClass == 0))
            return b.ballClass == 0;
        if (a.ballClass != b.ballClass)
            return a.ballClass > b.ballClass;
        if (a.ballClass == 1 && a.ball != b.ball)
            return a.ball > b.ball;
        if (a.ballClass == 2 && a.ballText != b.ballText)
            return a.ballText > b.ballText;
        if (a.rank != b.rank)
            return a.rank < b.rank;
        return a.application < b.application;
    });
    // Rows are handed out in sorted order, so each direction's list is already in rating order.
    for (const Read &r : read)
        directions[r.direction].second.push_back(r.row);
    // Only the directions are reordered here, by DirKey; their rows keep their order.
    std::sort(directions.begin(), directions.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    // Reserves one row per application, a heading and a subtotal per direction, and the total.
    t.rows.reserve(qsizetype(listed.size() + 2 * directions.size() + 1));
    qint64 n = 0, count = 0, withBall = 0, all = 0;
    double sum = 0;
    bool open = false;
    // The subtotal puts the count in the name column and the direction's mean average in the
    // average column; `open` keeps it from running before the first heading.
    auto close = [&] {
        if (!open)
            return;
        t.rows << ReportRow{ReportRow::Subtotal, QVariantList{QVariant(), QVariant(), QStringLiteral("Итого абитуриентов: ") + QString::number(count),
                                                              ratio(sum, double(withBall), 1, 2), QVariant(), QVariant()}};
        all += count;
    };
    for (const auto &[key, rowsOfKey] : directions) {
        close();
        open = true;
        // Places restart at 1 in each direction.
        n = count = withBall = 0;
        sum = 0;
        // The heading is the code and a space when there is a code, the direction's name, then the
        // form lowercased in brackets.
        t.rows << ReportRow{ReportRow::Heading,
                            {(key.code.isEmpty() ? QString() : key.code + QLatin1Char(' ')) + key.spec + QStringLiteral(" (")
                             + key.fo.toLower() + QStringLiteral(" форма обучения)")}};
        for (const quint32 i : rowsOfKey) {
            const Listed &l = listed[i];
            if (!l.ball.isNull()) {
                sum += l.exact;
                ++withBall;
            }
            ++count;
            t.rows << ReportRow{ReportRow::Data, QVariantList{++n, l.regN, l.fio, l.ball, l.kind,
                                                              l.enrolled ? QStringLiteral("Да") : QString()}};
        }
    }
    close();
    // The count stands in the name's column: in "Место" it would read as a rank.
    t.rows << ReportRow{ReportRow::Total, QVariantList{QVariant(), QVariant(), QStringLiteral("Всего заявлений в рейтинге: ") + QString::number(all)}};
    return t;
}

ReportTable PolReport(const QDate &asOf, int year)
{
    // A sex never given is counted as neither.
    const QString sex = QStringLiteral("CASE WHEN a.pol IS NULL THEN 2 WHEN a.pol <> 0 THEN 1 ELSE 0 END");
    // The sex expression gives 2 ("Пол не указан") for a null, 1 ("Женщин") for any nonzero value
    // and 0 ("Мужчин") for zero, so the share column, index 1, is the women's share.
    return categoryTable(QStringLiteral("Отчет по половому признаку"), yearText(year, asOf), categorySql(sex),
                         {QStringLiteral("Мужчин"), QStringLiteral("Женщин"), QStringLiteral("Пол не указан")},
                         [](const QVariant &v) { return v.toInt(); },
                         QStringLiteral("Доля женщин, %"), 1, categoryDistinctSql(sex), year);
}

ReportTable VozrastReport(const QDate &asOf, int year)
{
    // Whole years on the day of registration; -1 when a date is missing.
    const QString age = QStringLiteral(
        "CASE WHEN a.dBirth IS NULL OR a.dReg IS NULL THEN -1 ELSE "
        "CAST(substr(a.dReg, 1, 4) AS INTEGER) - CAST(substr(a.dBirth, 1, 4) AS INTEGER) "
        "- (substr(a.dReg, 6, 5) < substr(a.dBirth, 6, 5)) END");
    // The age is the difference of the text years, minus 1 when the registration's month and day,
    // compared as text from position 6, come before the birth's. A September birth with a July
    // registration 18 calendar years later gives 17, and a missing date gives -1.
    const QStringList bands{QStringLiteral("до 17 лет"), QStringLiteral("17 лет"), QStringLiteral("18 лет"), QStringLiteral("19 лет"),
                            QStringLiteral("20 лет"), QStringLiteral("21–24 года"), QStringLiteral("25 лет и старше"),
                            QStringLiteral("возраст не указан")};
    // An empty share caption leaves out the share column.
    return categoryTable(QStringLiteral("Отчет по возрастному признаку"),
                         yearText(year, asOf) + QStringLiteral("; возраст — полных лет на день регистрации абитуриента"),
                         categorySql(age), bands,
                         [](const QVariant &v) {
                             // Maps below 0 to 7 (not given), under 17 to 0, 17–20 to 1–4 (a−16,
                             // so 18 gives 2), 21–24 to 5, and 25 and over to 6.
                             const int a = v.toInt();
                             if (a < 0)
                                 return 7;
                             if (a < 17)
                                 return 0;
                             if (a <= 20)
                                 return a - 16;
                             return a <= 24 ? 5 : 6;
                         },
                         QString(), 0, categoryDistinctSql(age), year);
}
