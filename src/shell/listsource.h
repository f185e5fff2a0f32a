#pragma once

#include <QString>
#include <QVariantList>
#include <QtGlobal>

#include <optional>
#include <vector>

// The lists that combo and list boxes offer, by list kind: rows of a reference table
// (the row's ID as item data) or a few fixed choices. The widgets are filled by FillList
// (shell/filllist.h); this part decides what goes in.

enum ListKind : int {
    ListFac = 1,
    ListSpec = 2,
    ListPredm = 3,
    ListPrepod = 4,
    ListStatus = 5,
    ListDoc = 6,
    ListTipsEx = 7,
    ListBZ = 8,
    ListFO = 9,
    ListBudget = 10,
    ListPriv = 11,
    ListInYaz = 12,
    ListSpecOfFac = 13, // the filter value is the faculty
    ListZachGr = 14,
    ListProfile = 17,  // of the direction ListGlobals().ProfSpecId
    ListVedom = 19,
    ListAbit = 21,
    ListStep = 22,
    ListPrZach = 26,
    ListProfileToo = 29, // filled as 17
    ListOC = 30,         // by ListGlobals().ZachetFlag
    ListObch = 31,
    ListZach = 32,
    ListOrderAbit = 33,   // applicants who applied for the order's direction
    ListOrderBudget = 34, // kinds of financing planned for it
    ListCource = 36,
    ListVedomShort = 37,
    ListRegYears = 40,
    ListZachFilter = 41,
    ListFOPlain = 42, // forms of study, never with "<ВСЕ>"
    ListSex = 50,
    ListPassFail = 51,
    ListZayavForm = 500,
};

// The query's choice of sexes ends with the applicants whose sex is not stated: its item data.
inline constexpr qint64 SexNotStatedItem = 2;

// What the lists depend on besides the hand-over globals (SelMode, TipSpr): set by the
// window that fills the list, read here.
struct ListFilterGlobals
{
    int QueryAttr = 0;      // the condition dialog's attribute; 7 is the sex
    int ZachetFlag = 0;     // grading systems: 0 graded, 1 pass or fail, other: both
    qint64 ProfSpecId = 0;  // the direction whose profiles are listed
    qint64 OrderSpecId = 0; // the enrolment order's direction, qualification, form of
    qint64 OrderStepId = 0; // study and profile (0 for none), and the intake year
    qint64 OrderFOId = 0;
    qint64 OrderProfId = 0;
    int AdmYear = 0;
};
ListFilterGlobals &ListGlobals();

inline const QString AllItemText = QStringLiteral("<ВСЕ>");

// The query of a list kind with its bound values, the name of its ID column and of its
// text column; an empty query where the kind has none (fixed lists, unknown kinds).
struct ListSourceDef
{
    QString sql;
    QVariantList params;
    QString idColumn; // empty: the items keep item data 0
    QString textColumn;
};
ListSourceDef ListSource(int kind, qint64 filterValue = 0);

struct ListItem
{
    QString text;
    qint64 data = 0;
};

// What FillList does to a control: clear it first or not, then append the items.
struct ListFill
{
    bool clear = true;
    std::vector<ListItem> items;
};

// Whether the kind gets the first item "<ВСЕ>" (item data 0) under the current globals.
bool ListHasAllItem(int kind);

// The items of a list kind under the current globals. A query that cannot be run gives
// no rows (only "<ВСЕ>" when it applies).
ListFill ListFillItems(int kind, bool retainItems = false, qint64 filterValue = 0);

// Kinds whose lists grow with the campaign (every applicant): a window reads them only when
// the user opens or types into the control, and then only the items near what he typed.
bool ListIsLong(int kind);
// Items of a long list in its order: at most limit from the first whose text is not before
// from (compared as the list is sorted, letter case aside; afterId > 0: from the first after
// the item (from, afterId)), or (before) the limit just before it. Found at once in a
// campaign of any size; empty when they could not be read.
std::vector<ListItem> ListItemsNear(int kind, const QString &from, bool before, int limit, qint64 afterId = 0);
// The one item of a kind with this ID, read alone; nothing when there is none.
std::optional<ListItem> ListItemOfId(int kind, qint64 id, qint64 filterValue = 0);
