/*
 * Turns a list kind into the SQL that fills a drop-down list, and runs it. ListSource gives the
 * query, its bound values and the names of its id and text columns; appendQuery reads the rows
 * into items; ListFillItems puts the all item first where ListHasAllItem allows it, and gives some
 * kinds a fixed set of items with no query. Several queries take their filter values from the
 * shared ListGlobals rather than from the argument, so those values must be set before a fill.
 * ListItemOfId reuses a list's query to find one row, and ListItemsNear reads only the applicant
 * list, a page at a time.
 */
#include "shell/listsource.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "db/planrows.h"
#include "db/textkeys.h"
#include "base/globals.h"

#include <QSqlQuery>
#include <QSqlRecord>

// One instance for the whole program, made on first call; the queries below read its fields when
// the query is built, not when the list is shown.
ListFilterGlobals &ListGlobals()
{
    static ListFilterGlobals g;
    return g;
}

namespace {

// Texts joined the way the office always saw them: a missing part reads as empty.
QString joined(std::initializer_list<const char *> fields)
{
    // Builds an SQL expression, not a value: {"Fam","Name"} gives "coalesce(Fam,'') || ' ' ||
    // coalesce(Name,'')", so a row with Fam "A" and a NULL Name reads "A " and never NULL.
    QStringList parts;
    for (const char *f : fields)
        parts << QStringLiteral("coalesce(%1,'')").arg(QLatin1String(f));
    return parts.join(QStringLiteral(" || ' ' || "));
}

// One row of PlainLists: the list kind, its table, and the ORDER BY text that ListSource puts
// before ID, the final tie-break.
struct TableList
{
    int kind;
    const char *table;
    const char *order; // empty: by ID
};

// The plain lists: every row of one table, shown by Naim.
const TableList PlainLists[] = {
    {ListFac, "Fac", "Sokr COLLATE RU_NOCASE"},
    {ListStatus, "Status", "Naim COLLATE RU_NOCASE"},
    {ListDoc, "Doc", "Naim COLLATE RU_NOCASE"},
    {ListTipsEx, "TipsEx", "Naim COLLATE RU_NOCASE"},
    {ListBZ, "BZ", "Naim COLLATE RU_NOCASE, Sokr COLLATE RU_NOCASE"},
    {ListFO, "FO", "Naim COLLATE RU_NOCASE"},
    {ListBudget, "Budget", "Naim COLLATE RU_NOCASE, Sokr COLLATE RU_NOCASE"},
    {ListPriv, "Priv", "Naim COLLATE RU_NOCASE"},
    {ListInYaz, "InYaz", "Naim COLLATE RU_NOCASE"},
    {ListZachGr, "ZachGr", "sort"},
    {ListStep, "Step", "Naim COLLATE RU_NOCASE"},
};

QString predmText(const char *alias)
{
    // A NULL zachet makes "NULL<>0" unknown, so the CASE takes its ELSE branch and nothing is
    // appended, the same as for 0.
    return QStringLiteral("coalesce(%1.Naim,'') || CASE WHEN %1.zachet<>0 THEN ' (зачетная система)' ELSE '' END")
        .arg(QLatin1String(alias));
}

} // namespace

ListSourceDef ListSource(int kind, qint64 filterValue)
{
    const ListFilterGlobals &g = ListGlobals();
    const QString id = QStringLiteral("ID");
    const QString naim = QStringLiteral("Naim");

    // The plain lists are checked first by a linear search; a kind found here never reaches the
    // switch below.
    for (const TableList &t : PlainLists) {
        if (t.kind == kind)
            return {QStringLiteral("SELECT ID, Naim FROM %1 ORDER BY %2, ID")
                        .arg(QLatin1String(t.table), QLatin1String(t.order)),
                    {}, id, naim};
    }

    switch (kind) {
    case ListSpec:
        // Code '' drops the " - "; trim removes the spaces left when the code or course is empty,
        // e.g. Naim "X", Code "01", course "Y" gives "X - 01  Y".
        return {QStringLiteral("SELECT sp.ID AS ID, trim(coalesce(sp.Naim,'')"
                               " || CASE WHEN sp.Code = '' THEN '' ELSE ' - ' END"
                               " || coalesce(sp.Code,'') || '  ' || coalesce(c.CourNaim,'')) AS special"
                               " FROM Spec AS sp LEFT JOIN COURCE AS c ON sp.idCource = c.ID ORDER BY sp.ID"),
                {}, id, QStringLiteral("special")};
    case ListPredm:
        return {QStringLiteral("SELECT p.ID AS ID, %1 AS prnaim FROM Predm AS p ORDER BY p.ID").arg(predmText("p")),
                {}, id, QStringLiteral("prnaim")};
    case ListPrepod:
        return {QStringLiteral("SELECT ID, %1 AS nprepod FROM Prepod ORDER BY nprepod COLLATE RU_NOCASE, ID")
                    .arg(joined({"Fam", "Name", "Otch"})),
                {}, id, QStringLiteral("nprepod")};
    // Only this case and ListSpecOfFac-style callers use filterValue; the other filtered lists
    // read ListGlobals.
    case ListSpecOfFac:
        return {QStringLiteral("SELECT ID, Sokr FROM Spec WHERE idFac = ? ORDER BY Sokr COLLATE RU_NOCASE, ID"),
                {filterValue}, id, QStringLiteral("Sokr")};
    case ListProfile:
    case ListProfileToo:
        // Both profile kinds share one query, filtered by ProfSpecId from ListGlobals rather than
        // by filterValue.
        return {QStringLiteral("SELECT ID, Naim FROM Profile WHERE idSpec = ? ORDER BY Naim COLLATE RU_NOCASE, ID"),
                {g.ProfSpecId}, id, naim};
    case ListVedom:
        return {QStringLiteral("SELECT v.ID AS ID, coalesce(v.nVedom,'') || ' ' || %1"
                               " || ' - ' || coalesce(s.Naim,'') || ' - ' || coalesce(t.Naim,'') AS vednaim"
                               " FROM Vedom AS v INNER JOIN Predm AS p ON v.idPredm = p.ID"
                               " INNER JOIN Status AS s ON v.idStatus = s.ID"
                               " LEFT JOIN TipsEx AS t ON v.idTip = t.ID"
                               " ORDER BY v.nVedom COLLATE RU_NOCASE, v.ID")
                    .arg(predmText("p")),
                {}, id, QStringLiteral("vednaim")};
    case ListAbit:
        return {QStringLiteral("SELECT ID, %1 AS nameab FROM Abit ORDER BY nameab COLLATE RU_NOCASE, ID")
                    .arg(joined({"Fam", "Name", "Otch", "RegN"})),
                {}, id, QStringLiteral("nameab")};
    case ListPrZach:
        return {QStringLiteral("SELECT ID, prikaz FROM PrZach ORDER BY prikaz COLLATE RU_NOCASE, ID"), {}, id,
                QStringLiteral("prikaz")};
    // ZachetFlag 0 keeps rows whose isZ is 0 or NULL, 1 keeps non-zero isZ, and any other value
    // keeps every row whose isZ is not NULL.
    case ListOC: {
        QString where;
        if (g.ZachetFlag == 0)
            where = QStringLiteral("isZ = 0 OR isZ IS NULL");
        else if (g.ZachetFlag == 1)
            where = QStringLiteral("isZ <> 0");
        else
            where = QStringLiteral("isZ IS NOT NULL");
        return {QStringLiteral("SELECT ID, Naim FROM OC WHERE %1 ORDER BY Naim COLLATE RU_NOCASE, ID").arg(where), {},
                id, naim};
    }
    case ListObch:
        // No id column: the items carry text only, at most two distinct ones.
        return {QStringLiteral("SELECT DISTINCT CASE WHEN Obch<>0 THEN 'Да' ELSE 'Нет' END AS obchs"
                               " FROM Abit ORDER BY obchs COLLATE RU_NOCASE"),
                {}, QString(), QStringLiteral("obchs")};
    case ListZach:
        return {QStringLiteral("SELECT DISTINCT CASE WHEN Zach<>0 THEN 'Да' ELSE 'Нет' END AS zachs"
                               " FROM Abit ORDER BY zachs COLLATE RU_NOCASE"),
                {}, QString(), QStringLiteral("zachs")};
    case ListOrderAbit:
        // The bound values follow the order of the placeholders: spec, step, form, profile (NULL
        // compared as 0), then year.
        return {QStringLiteral("SELECT a.ID AS ID, %1 AS fio FROM Abit AS a INNER JOIN PriorSpec AS p ON p.idAb = a.ID"
                               " WHERE p.idSpec = ? AND p.idStep = ? AND p.idFO = ? AND coalesce(p.idProf,0) = ?"
                               " AND year(a.dReg) = ? ORDER BY fio COLLATE RU_NOCASE, a.ID, p.ID")
                    .arg(joined({"a.Fam", "a.Name", "a.Otch", "a.RegN"})),
                {g.OrderSpecId, g.OrderStepId, g.OrderFOId, g.OrderProfId, g.AdmYear}, id, QStringLiteral("fio")};
    case ListOrderBudget:
        return {QStringLiteral("SELECT DISTINCT c.idBudget AS idBudget, coalesce(b.Naim,'') AS Naim"
                               " FROM Colm AS c LEFT JOIN Budget AS b ON b.ID = c.idBudget"
                               " WHERE c.idSpec = ? AND c.idStep = ? AND c.idFO = ? AND coalesce(c.idProf,0) = ?"
                               " AND %1 ORDER BY c.idBudget")
                    .arg(PlanRowInYear(QStringLiteral("c"))),
                {g.OrderSpecId, g.OrderStepId, g.OrderFOId, g.OrderProfId, g.AdmYear}, QStringLiteral("idBudget"),
                naim};
    case ListCource:
        return {QStringLiteral("SELECT ID, CourNaim FROM COURCE ORDER BY ID"), {}, id, QStringLiteral("CourNaim")};
    case ListVedomShort:
        return {QStringLiteral("SELECT v.ID AS ID, coalesce(v.nVedom,'') || ' ' || %1 AS vednaim"
                               " FROM Vedom AS v INNER JOIN Predm AS p ON v.idPredm = p.ID"
                               " ORDER BY v.nVedom COLLATE RU_NOCASE, v.ID")
                    .arg(predmText("p")),
                {}, id, QStringLiteral("vednaim")};
    case ListRegYears:
        // The year is both the id and the text, newest first.
        return {QStringLiteral("SELECT DISTINCT year(dReg) AS y FROM Abit WHERE year(dReg) IS NOT NULL ORDER BY y DESC"),
                {}, QStringLiteral("y"), QStringLiteral("y")};
    default:
        // An empty definition: appendQuery and ListItemOfId stop on its empty SQL, so the list
        // gets no rows from the database.
        return {};
    }
}

bool ListHasAllItem(int kind)
{
    const HandOver &h = Hand();
    // In selection mode, or for TipSpr 33 or 34, no list gets the all item, whatever its kind.
    if (h.SelMode || h.TipSpr == 33 || h.TipSpr == 34)
        return false;
    switch (kind) {
    case ListFac:
    case ListSpec:
    case ListPredm:
    case ListFO:
    case ListZachGr:
    case ListRegYears:
    // These last two kinds have no query in ListSource; ListFillItems gives them fixed items.
    case ListZachFilter:
    case ListSex:
        return true;
    default:
        return false;
    }
}

namespace {

void appendQuery(int kind, qint64 filterValue, std::vector<ListItem> &items)
{
    const ListSourceDef src = ListSource(kind, filterValue);
    // An unknown kind or a closed database appends nothing; so does a failed prepare or exec
    // below, silently.
    if (src.sql.isEmpty() || !DbIsOpen())
        return;
    QSqlQuery q(Db());
    q.setForwardOnly(true);
    if (!q.prepare(src.sql))
        return;
    for (const QVariant &p : src.params)
        q.addBindValue(p);
    if (!q.exec())
        return;
    const QSqlRecord rec = q.record();
    // Columns are found by name in the result record, so the order of the SELECT list does not
    // matter; without the text column no row is read.
    const int textCol = rec.indexOf(src.textColumn);
    const int idCol = src.idColumn.isEmpty() ? -1 : rec.indexOf(src.idColumn);
    if (textCol < 0)
        return;
    while (q.next()) {
        ListItem item;
        const QVariant text = q.value(textCol);
        item.text = text.isNull() ? QString() : text.toString();
        // Lists with no id column leave each item's data at its default.
        if (idCol >= 0)
            item.data = q.value(idCol).toLongLong();
        items.push_back(std::move(item));
    }
}

} // namespace

// Only the applicant list is read a page at a time through ListItemsNear; the others are read
// whole.
bool ListIsLong(int kind) { return kind == ListAbit; }

std::vector<ListItem> ListItemsNear(int kind, const QString &from, bool before, int limit, qint64 afterId)
{
    std::vector<ListItem> items;
    if (kind != ListAbit || !DbIsOpen())
        return items;
    // The texts as the list's own query joins them.
    const auto rows = TextsInOrder(QStringLiteral("Abit"), {QStringLiteral("Fam"), QStringLiteral("Name"), QStringLiteral("Otch"),
                                                            QStringLiteral("RegN")},
                                   from, before, limit, afterId);
    // An empty optional (a failed read) and no rows both give an empty page.
    if (rows)
        for (const OrderedText &r : *rows)
            items.push_back({r.text, r.id});
    return items;
}

std::optional<ListItem> ListItemOfId(int kind, qint64 id, qint64 filterValue)
{
    const ListSourceDef src = ListSource(kind, filterValue);
    // Kinds without an id column, such as the yes/no lists, cannot be looked up by id.
    if (src.sql.isEmpty() || src.idColumn.isEmpty() || !DbIsOpen())
        return std::nullopt;
    // The list's own query narrowed to the row: SQLite finds it by its key.
    QSqlQuery q(Db());
    q.setForwardOnly(true);
    // The list's query becomes a subquery filtered on its id column; its own placeholders come
    // first in the text, so its values are bound before the id.
    if (!q.prepare(QStringLiteral("SELECT * FROM (%1) WHERE \"%2\" = ?").arg(src.sql, src.idColumn)))
        return std::nullopt;
    for (const QVariant &p : src.params)
        q.addBindValue(p);
    q.addBindValue(id);
    if (!q.exec() || !q.next())
        return std::nullopt;
    const QVariant text = q.value(src.textColumn);
    return ListItem{text.isNull() ? QString() : text.toString(), q.value(src.idColumn).toLongLong()};
}

ListFill ListFillItems(int kind, bool retainItems, qint64 filterValue)
{
    ListFill fill;
    // retainItems false asks the caller to empty the list before adding these items.
    fill.clear = !retainItems;
    const bool all = ListHasAllItem(kind);
    // The all item goes first, with data 0, before both fixed and queried items.
    if (all)
        fill.items.push_back({AllItemText, 0});

    // Mapped after the all-item check: ListFOPlain reads the same rows as ListFO but never gets
    // the all item.
    if (kind == ListFOPlain)
        kind = ListFO;

    auto add = [&](const char *text, qint64 data) { fill.items.push_back({QString::fromUtf8(text), data}); };
    switch (kind) {
    case ListSex: {
        // The applicants window's filter reads 1 as men and anything else after "<ВСЕ>"
        // as women; the editor and the condition dialog get the stored values of pol.
        if (all) {
            add("Мужской", 1);
            add("Женский", 0);
        } else {
            // Reachable only without the all item, which ListHasAllItem refuses in selection mode;
            // with QueryAttr 7 the choices become 0, -1 and SexNotStatedItem.
            const bool query = ListGlobals().QueryAttr == 7 && Hand().SelMode;
            add("Мужской", 0);
            add("Женский", query ? -1 : 1);
            if (query)
                add("Не указан", SexNotStatedItem);
        }
        return fill;
    }
    case ListZachFilter:
        // The fixed lists return here and never query the database.
        add("Зачислен", -1);
        add("Не зачислен", 0);
        return fill;
    case ListPassFail:
        add("Зачет", -1);
        add("Незачет", 0);
        return fill;
    case ListZayavForm:
        add("Заявление с выпиской из приказа о зачислении", -1);
        add("Заявление (2013 г.)", 0);
        add("Заявление (2010 г.)", 1);
        add("Заявление (2008 г.)", 2);
        return fill;
    default:
        break;
    }

    // Every other kind, ListFO among them, takes its rows from its query, after the all item if
    // any.
    appendQuery(kind, filterValue, fill.items);
    return fill;
}
