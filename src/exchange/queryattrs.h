#pragma once

#include "base/globals.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>

// The applicant query: its twenty attributes, the condition of one attribute kept as data,
// and the statements built from the conditions. Every value the user gives reaches SQL as a
// bound parameter; the fragments name the applicant's fields as "a." + field, the alias of
// the applicants list's own statement that the result windows are built on.

enum class AttrKind { Text, Number, List, Date };

struct QueryAttrDef
{
    int row;             // 1 to 20, the position in the query window's list
    const char *caption; // UTF-8
    const char *field;   // of Abit
    AttrKind kind;
    int lenOrList;       // entry length (text, number) or list kind (list)
    bool flag;           // a list of "Да"/"Нет" or of the sexes: the field is a stored flag
    bool blankIsNeither = false; // an empty flag matches no item (a sex never given), not "Нет"
};

const std::array<QueryAttrDef, 20> &AttrTable();
// The attribute of a row, nullptr outside 1 to 20.
const QueryAttrDef *AttrOf(int row);
QString AttrCaption(int row);

enum class DateOp { Exact, Before, After, Range };

// One value chosen in a list condition: the item's text and the value compared.
struct ListChoice
{
    QString text;
    qint64 value = 0;
    friend bool operator==(const ListChoice &, const ListChoice &) = default;
};

// The condition of one attribute row, as data: what the dialog reopens and the statement
// is built from. An attribute of 0 is no condition.
struct QueryCond
{
    int attr = 0;
    QString entry;             // text: as typed; number: the entry with a decimal point
    double number = 0;         // number: the value compared
    QList<ListChoice> choices; // list: the values, in list order
    DateOp dateOp = DateOp::Exact;
    QDate from, to;            // date: the date (from) or the range, both ends included

    bool isEmpty() const { return attr == 0; }
    friend bool operator==(const QueryCond &, const QueryCond &) = default;
};

// The display text and the fragment of a condition ("" and an empty statement for none).
QString CondText(const QueryCond &c);
BoundSql CondSql(const QueryCond &c);

// Builders of the four forms. A text condition with an empty entry is no condition.
QueryCond TextCond(int attr, const QString &entry);
QueryCond ListCond(int attr, const QList<ListChoice> &choices);
QueryCond DateCond(int attr, DateOp op, const QDate &from, const QDate &to = {});

// The check of a number entry: a comma becomes a point (in entry), and the whole entry,
// blanks around it aside, must be a number above 0; the year of graduation a whole number
// not after the current year.
enum class NumberCheck { Ok, NotNumber, YearAhead };
NumberCheck CheckNumberEntry(int attr, QString &entry, double *value, int currentYear);
QueryCond NumberCond(int attr, const QString &entry, double value);

// The value of a list item as the condition compares it: the flag rows read "Да" as 1 and
// "Нет" as 0, the sexes any value but 0 as female; the others the item's data (the ID).
qint64 ListItemValue(int attr, const QString &text, qint64 data);

// Which items of a reopened list are marked and which is current, from the values kept:
// one value makes its item the current one, unmarked; several are marked and the item after
// the last one found is current. A value no longer listed leaves the last item current.
struct ListReopen
{
    QList<int> marked;
    int current = -1;
};
ListReopen ReopenList(const QList<qint64> &itemValues, const QList<qint64> &kept);

// The conditions of all rows joined with AND in row order, each in parentheses; rows is
// indexed 0..19 for the attribute rows 1..20.
BoundSql QueryWhere(const QList<QueryCond> &rows);
// The count statement (one column "Count-ID") and the selection statement of the result
// windows (the applicants list's columns, each applicant once, by surname, name, patronymic).
BoundSql QueryCountSql(const QList<QueryCond> &rows);
BoundSql QuerySelectSql(const QList<QueryCond> &rows);
// The number of applicants the conditions select; 0 when the statement cannot be run.
qint64 QueryCountOf(const QList<QueryCond> &rows);

// Dates in display texts: dd.MM.yyyy.
QString QueryDateText(const QDate &d);
