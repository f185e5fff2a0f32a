#pragma once

#include "base/globals.h"
#include "shell/sortkeys.h"

#include <QList>
#include <QStringList>
#include <QString>
#include <QVariantList>
#include <QtGlobal>

// What a list window shows for each kind, as data: the columns, the row sources with and
// without the master filter, whether the rows keep their stored order, and how the window
// is laid out. The applicants window's detail tabs are described the same way.

enum class ListCellFormat {
    Plain,
    Date, // stored ISO text shown as dd.MM.yyyy (with the time when one is held)
};

// One element of a list's column arrays. Element 0 of every list is the hidden column of
// the row's sort key: no caption, no field, divisor 0, width 0.
struct ListColumn
{
    QString caption;
    QString field;      // the row source's column (alias) shown; empty for none
    double divisor = 0; // the column is the list's width divided by it; 0 gives width 0
    int minWidth = 0;   // twips
    int align = 0;      // 0 left, 1 right, 2 centre
    SortKind sort = SortKind::Text;
    ListCellFormat format = ListCellFormat::Plain;
};

struct ListDef
{
    int kind = -1;
    QList<ListColumn> columns; // element 0 is the key column
    // Without a master filter: every row. With one: the rows of one master row, whose ID is
    // bound to the one "?" (the detail tabs: the applicant's ID).
    QString rowSql;
    QString allSql;       // with a master filter: the rows under "<ВСЕ>"
    bool noSort = false;  // the rows keep the row source's (stored) order
    int sprPct = 100;     // share of the free height given to the main list
    int sortCol = 2;      // initial sort column, 1-based as the headers count; 1 sorts nothing
    bool multiSelect = true;
    int filterWidth = 2865; // twips, the filter combo's width
    // The columns that tell one row from another, as the delete question names the row;
    // none: its first visible column. nameLeads: the text before each field's cell (", " when
    // not given; none before the first cell shown). ownerNamed: the applicant the row belongs
    // to is named too.
    QStringList nameFields;
    QStringList nameLeads;
    bool ownerNamed = false;
    // The column letters typed look in after the current one; none: the first of nameFields,
    // or the first visible column.
    QString searchField;

    bool isValid() const { return kind >= 0; }
};

// The definition of a window kind (0 to 38); an invalid one for a kind without a list window.
const ListDef &ListDefOf(int kind);
// The kinds that have a list window, in kind order.
QList<int> ListWindowKinds();

// The applicants window's detail tab of a detail kind (15, 17, 18, 23, 24).
const ListDef &DetailDefOf(int detailKind);

// The applicants window's main list is shown as applicant rows.
inline constexpr int AbitMainRowKind = 21;

// A filter combo's state: the chosen item's index (-1 none chosen, 0 "<ВСЕ>") and data.
struct FilterChoice
{
    int index = 0;
    qint64 id = 0;
};

struct RowSource
{
    RowSource() = default;
    RowSource(QString statement, QVariantList values = {}, QString order = {})
        : sql(std::move(statement))
        , params(std::move(values))
        , textOrder(std::move(order))
    {}

    QString sql;
    QVariantList params;
    // A field the rows are put in order by after they are read, as its kind orders it (text:
    // Russian without regard to case, COLLATE RU_NOCASE); empty: the statement's own order.
    QString textOrder;
    SortKind orderKind = SortKind::Text;
    // The same order as ORDER BY terms, ties by the key; empty: textOrder COLLATE RU_NOCASE.
    QString sqlOrder;
    // A source whose order an index gives is read by pages: the count of its rows, and of
    // the rows before the one whose ID is bound first (then params) with whether it is one of
    // them (0 or 1). Empty: read whole.
    QString countSql;
    QString positionSql;
    // Every row's ID and textOrder's field in the order of the index that gives the order:
    // what a sort of such a list reads for the order of its ties, from the index without the
    // rows. The index has the texts of a registration number that are not digits alone last
    // by their bytes; they are put in the order's own after the read. Empty: orderedSql's.
    QString idOrderSql;

    bool isNone() const { return sql.isEmpty(); }
    bool pageable() const { return !countSql.isEmpty() && !positionSql.isEmpty() && !textOrder.isEmpty(); }
    // The statement that gives the rows in the same order by itself.
    QString orderedSql() const
    {
        if (textOrder.isEmpty())
            return sql;
        return sql + QStringLiteral(" ORDER BY ")
               + (sqlOrder.isEmpty() ? textOrder + QStringLiteral(" COLLATE RU_NOCASE") : sqlOrder);
    }
};

// The row source of a window at a refresh: the query-result window's own query, the kind's
// rows, the rows of the chosen master row, or those under "<ВСЕ>"; none when the filter's
// text matches no item. sex is the applicants window's second filter (item data 0 male,
// 1 female).
RowSource ListRowSource(int kind, const BoundSql &sql2, const FilterChoice &filter, const FilterChoice &sex = {});

// The applicants window's rows under its direction and sex filters (kind 0 of the above);
// onlyId > 0 narrows them to that applicant, as the list would show him now.
RowSource ApplicantRowSource(const FilterChoice &filter, const FilterChoice &sex, qint64 onlyId = 0);

// The rows of one applicant on a detail tab.
RowSource DetailRowSource(int detailKind, qint64 applicantId);

// What a query-result window's query starts with, so that it yields every field of the
// applicants window's columns under the names they read (the benefit and the level of
// education among them) and the key ID: FROM Abit AS a with its level of education (bz)
// and benefit (pv) joined; the query adds its own joins, conditions and order.
QString ApplicantListSelect();

// Twips as the lists lay them out on screen (15 to a pixel at 96 dots per inch).
inline int TwipsToPixels(int twips) { return twips / 15; }
