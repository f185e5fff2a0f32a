/*
 * Turns the twenty applicant attributes of the query window into conditions and SQL. TextCond,
 * NumberCond, ListCond and DateCond build a QueryCond, or an empty one (attr 0) when the input
 * makes no condition; CheckNumberEntry vets a number entry before NumberCond gets it. CondText
 * renders a condition for display, and CondSql turns it into a fragment with bound parameters on
 * the alias "a". QueryWhere joins those fragments for the count and selection statements.
 * ReopenList maps the list values a condition kept back to item positions when the dialog reopens.
 */
#include "exchange/queryattrs.h"

#include "db/dbaccess.h"
#include "lists/listdefs.h"
#include "shell/listsource.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

using K = AttrKind;
// Entries are in row order, so AttrOf can index by row - 1; only the sex row (7) sets
// blankIsNeither, and rows 7, 18 and 19 are stored flags.
constexpr std::array<QueryAttrDef, 20> Attrs{{
    {1, "Регистрационный номер", "RegN", K::Text, 20, false},
    {2, "Дата регистрации", "dReg", K::Date, 0, false},
    {3, "№ экз.листа", "nExlist", K::Text, 20, false},
    {4, "Фамилия", "Fam", K::Text, 100, false},
    {5, "Имя", "Name", K::Text, 100, false},
    {6, "Отчество", "Otch", K::Text, 100, false},
    {7, "Пол", "pol", K::List, ListSex, true, true},
    {8, "Дата рождения", "dBirth", K::Date, 0, false},
    {9, "Место рождения", "mBirth", K::Text, 50, false},
    {10, "Гражданство", "Gr", K::Text, 50, false},
    {11, "Адрес регистрации", "AdrReg", K::Text, 255, false},
    {12, "Адрес проживания", "Adr", K::Text, 255, false},
    {13, "Телефон", "Tel", K::Text, 20, false},
    {14, "Уровень образования", "idBZ", K::List, ListBZ, false},
    {15, "Год окончания", "yearBZ", K::Number, 4, false},
    // As many digits as the column holds: averages of two decimals and more are stored.
    {16, "Средний балл", "SrBall", K::Number, 10, false},
    {17, "Льгота", "idPriv", K::List, ListPriv, false},
    {18, "Нуждается в общежитии", "Obch", K::List, ListObch, true},
    {19, "Зачислен", "Zach", K::List, ListZach, true},
    {20, "Примечание", "Prim", K::Text, 255, false},
}};

// The "Год окончания" row: its entry must be a whole year and is compared as an integer.
constexpr int YearRow = 15;

QString fieldOf(const QueryAttrDef &a) { return QStringLiteral("a.") + QLatin1String(a.field); }

// The entry inside "%…%": "*" and "?" keep their meaning of any run and any one character,
// while "%", "_" and the escape itself are taken literally.
QString likePattern(const QString &entry)
{
    // Example: "Ив*_" gives "%Ив%\_%", which matches "Ив" followed anywhere by a literal
    // underscore.
    QString out = QStringLiteral("%");
    for (const QChar ch : entry) {
        if (ch == QLatin1Char('*'))
            out += QLatin1Char('%');
        else if (ch == QLatin1Char('?'))
            out += QLatin1Char('_');
        else {
            // The backslash is the escape named by CondSql's ESCAPE '\', so these three must be
            // escaped to stay literal.
            if (ch == QLatin1Char('%') || ch == QLatin1Char('_') || ch == QLatin1Char('\\'))
                out += QLatin1Char('\\');
            out += ch;
        }
    }
    return out + QLatin1Char('%');
}

// The current locale's decimal sign, no grouping, and up to 15 significant digits, so a stored
// average such as 4.25 shows as typed rather than with binary noise.
QString numberText(double v)
{
    QLocale l;
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l.toString(v, 'g', 15);
}

} // namespace

const std::array<QueryAttrDef, 20> &AttrTable() { return Attrs; }

// Any row outside 1..20, including the 0 of an empty condition, gives nullptr; every function
// below returns its empty result then.
const QueryAttrDef *AttrOf(int row) { return row >= 1 && row <= 20 ? &Attrs[size_t(row - 1)] : nullptr; }

QString AttrCaption(int row)
{
    const QueryAttrDef *a = AttrOf(row);
    return a ? QString::fromUtf8(a->caption) : QString();
}

QString QueryDateText(const QDate &d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

// The entry is kept untrimmed; only its display text is trimmed.
QueryCond TextCond(int attr, const QString &entry)
{
    QueryCond c;
    if (!AttrOf(attr) || entry.trimmed().isEmpty())
        return c;
    c.attr = attr;
    c.entry = entry;
    return c;
}

// Takes the value as given: the caller runs CheckNumberEntry first.
QueryCond NumberCond(int attr, const QString &entry, double value)
{
    QueryCond c;
    if (!AttrOf(attr))
        return c;
    c.attr = attr;
    c.entry = entry;
    c.number = value;
    return c;
}

QueryCond ListCond(int attr, const QList<ListChoice> &choices)
{
    QueryCond c;
    if (!AttrOf(attr) || choices.isEmpty())
        return c;
    c.attr = attr;
    c.choices = choices;
    return c;
}

QueryCond DateCond(int attr, DateOp op, const QDate &from, const QDate &to)
{
    QueryCond c;
    if (!AttrOf(attr) || !from.isValid() || (op == DateOp::Range && !to.isValid()))
        return c;
    c.attr = attr;
    c.dateOp = op;
    c.from = from;
    // The range is kept ordered: from 10.05 and to 01.05 become 01.05..10.05, both ends included.
    if (op == DateOp::Range) {
        c.to = to;
        if (c.from > c.to)
            std::swap(c.from, c.to);
    }
    return c;
}

NumberCheck CheckNumberEntry(int attr, QString &entry, double *value, int currentYear)
{
    // The caller's entry is changed in place, even when the check fails.
    entry.replace(QLatin1Char(','), QLatin1Char('.'));
    const QString t = entry.trimmed();
    bool ok = false;
    double x = 0;
    // Plain digits with at most one point: no signs, exponents or words.
    static const QRegularExpression plain(QStringLiteral("^(\\d+\\.?\\d*|\\.\\d+)$"));
    if (plain.match(t).hasMatch())
        x = QLocale::c().toDouble(t, &ok);
    // "0" and "0.0" fail here, since only values above 0 are conditions.
    if (!ok || x <= 0)
        return NumberCheck::NotNumber;
    // "2024.0" passes as 2024, "2024.5" is NotNumber, and any year after currentYear is YearAhead;
    // value is written only on Ok.
    if (attr == YearRow) {
        if (x != double(qint64(x)))
            return NumberCheck::NotNumber;
        if (qint64(x) > currentYear)
            return NumberCheck::YearAhead;
    }
    if (value)
        *value = x;
    return NumberCheck::Ok;
}

qint64 ListItemValue(int attr, const QString &text, qint64 data)
{
    const QueryAttrDef *a = AttrOf(attr);
    if (!a || !a->flag)
        return data;
    // The not-stated item keeps its own value so CondSql can turn it into a Null test; any other
    // sex value collapses to 1 or 0 to match the (pol<>0) comparison.
    if (a->lenOrList == ListSex)
        return data == SexNotStatedItem ? SexNotStatedItem : data != 0 ? 1 : 0;
    return text.trimmed() == QStringLiteral("Да") ? 1 : 0;
}

// List choices join with " ИЛИ "; a date shows its operator before dd.MM.yyyy.
QString CondText(const QueryCond &c)
{
    const QueryAttrDef *a = AttrOf(c.attr);
    if (!a)
        return {};
    switch (a->kind) {
    case AttrKind::Text:
        return c.entry.trimmed();
    case AttrKind::Number:
        return numberText(c.number);
    case AttrKind::List: {
        QStringList texts;
        for (const ListChoice &ch : c.choices)
            texts << ch.text.trimmed();
        return texts.join(QStringLiteral(" ИЛИ "));
    }
    case AttrKind::Date:
        switch (c.dateOp) {
        case DateOp::Exact:
            return QStringLiteral("Дата точно: ") + QueryDateText(c.from);
        case DateOp::Before:
            return QStringLiteral("Раньше: ") + QueryDateText(c.from);
        case DateOp::After:
            return QStringLiteral("Позже: ") + QueryDateText(c.from);
        case DateOp::Range:
            return QStringLiteral("C: ") + QueryDateText(c.from) + QStringLiteral(" по: ") + QueryDateText(c.to);
        }
    }
    return {};
}

BoundSql CondSql(const QueryCond &c)
{
    const QueryAttrDef *a = AttrOf(c.attr);
    if (!a)
        return {};
    const QString f = fieldOf(*a);
    switch (a->kind) {
    case AttrKind::Text:
        // Text matches anywhere in the field, by the pattern likePattern builds.
        return {f + QStringLiteral(" LIKE ? ESCAPE '\\'"), {likePattern(c.entry)}};
    case AttrKind::Number:
        // The year is bound as an integer and other numbers as a double, so the entry 2020
        // compares with a stored 2020.
        if (c.attr == YearRow)
            return {f + QStringLiteral("=?"), {qint64(c.number)}};
        return {f + QStringLiteral("=?"), {c.number}};
    case AttrKind::List: {
        QVariantList values;
        QStringList marks;
        // A sex never given is neither, and is found by its own item.
        bool notStated = false;
        for (const ListChoice &ch : c.choices) {
            // The not-stated choice binds no value; it becomes the IS NULL test below.
            if (a->blankIsNeither && ch.value == SexNotStatedItem) {
                notStated = true;
                continue;
            }
            values << ch.value;
            marks << QStringLiteral("?");
        }
        // A stored flag may be Null, which reads as false.
        const QString lhs = !a->flag          ? f
                            : a->blankIsNeither ? QStringLiteral("(%1<>0)").arg(f)
                                                : QStringLiteral("(coalesce(%1,0)<>0)").arg(f);
        const QString blank = f + QStringLiteral(" IS NULL");
        // Only the not-stated sex was chosen: just the Null test, with no parameters.
        if (values.isEmpty())
            return {blank, {}};
        const QString in = values.size() == 1 ? lhs + QStringLiteral("=?")
                                              : lhs + QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        // Example: female (1) and not stated give "((a.pol<>0)=? OR a.pol IS NULL)" with {1}.
        if (notStated)
            return {QLatin1Char('(') + in + QStringLiteral(" OR ") + blank + QLatin1Char(')'), values};
        return {in, values};
    }
    case AttrKind::Date: {
        // date() drops any time part, so a stored timestamp still matches its day; dates are bound
        // as ISO text.
        const QString d = QStringLiteral("date(%1)").arg(f);
        const QString from = c.from.toString(Qt::ISODate);
        switch (c.dateOp) {
        case DateOp::Exact:
            return {d + QStringLiteral("=?"), {from}};
        case DateOp::Before:
            return {d + QStringLiteral("<?"), {from}};
        case DateOp::After:
            return {d + QStringLiteral(">?"), {from}};
        case DateOp::Range:
            return {d + QStringLiteral(">=? AND ") + d + QStringLiteral("<=?"), {from, c.to.toString(Qt::ISODate)}};
        }
    }
    }
    return {};
}

// The search position p only moves forward, so kept values must follow the list's order; a value
// not found sends p to the end and no later value is found.
ListReopen ReopenList(const QList<qint64> &itemValues, const QList<qint64> &kept)
{
    ListReopen r;
    const int n = int(itemValues.size());
    if (kept.isEmpty() || n == 0)
        return r;
    int p = 0;
    for (const qint64 v : kept) {
        while (p < n && itemValues.at(p) != v)
            ++p;
        if (p < n)
            r.marked << p;
    }
    // With items [10,20,30]: kept [20] gives current 1, unmarked; [10,20] marks 0,1 with current
    // 2; [10,30] marks 0,2 with current 2; [99] gives current 2.
    if (r.marked.size() <= 1) {
        r.current = std::min(p, n - 1);
        r.marked.clear();
    } else {
        r.current = p < n - 1 ? p + 1 : n - 1;
    }
    return r;
}

BoundSql QueryWhere(const QList<QueryCond> &rows)
{
    BoundSql w;
    QStringList parts;
    for (const QueryCond &c : rows) {
        if (c.isEmpty())
            continue;
        const BoundSql s = CondSql(c);
        // Parameters are appended in fragment order so each ? meets its own value.
        parts << QStringLiteral("(") + s.sql + QStringLiteral(")");
        w.params << s.params;
    }
    w.sql = parts.join(QStringLiteral(" AND "));
    return w;
}

BoundSql QueryCountSql(const QList<QueryCond> &rows)
{
    const BoundSql w = QueryWhere(rows);
    BoundSql s(QStringLiteral("SELECT Count(a.ID) AS [Count-ID] FROM Abit AS a"), w.params);
    // No WHERE is added when the conditions give nothing, so the statement counts every applicant.
    if (!w.isEmpty())
        s.sql += QStringLiteral(" WHERE ") + w.sql;
    return s;
}

BoundSql QuerySelectSql(const QList<QueryCond> &rows)
{
    const BoundSql w = QueryWhere(rows);
    BoundSql s(ApplicantListSelect(), w.params);
    if (!w.isEmpty())
        s.sql += QStringLiteral(" WHERE ") + w.sql;
    // ID last keeps applicants with equal names in a fixed order.
    s.sql += QStringLiteral(" ORDER BY a.Fam COLLATE RU_NOCASE, a.Name COLLATE RU_NOCASE, a.Otch COLLATE RU_NOCASE, a.ID");
    return s;
}

qint64 QueryCountOf(const QList<QueryCond> &rows)
{
    const BoundSql s = QueryCountSql(rows);
    // The column name matches the [Count-ID] alias of QueryCountSql.
    return FieldVal(s.sql, QStringLiteral("Count-ID"), s.params).toLongLong();
}
