#pragma once

#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

// Sort keys of list columns. A list orders its rows by comparing key texts code unit by
// code unit (QString::compare, the order QTreeWidget and QStandardItemModel use), so each
// column kind gets a key whose plain order is the order the office expects: Russian text
// alphabetically without regard to case (as COLLATE RU_NOCASE), numbers by value, dates
// by date. The keys are pure functions of the cell, so a window may build them for a
// widget's items or inside its own model alike.

enum class SortKind : int {
    Text = 0,
    Number = 1,
    Date = 2,
    Weekday = 3, // "Пн" … "Вс"
    // Registration numbers: those of digits alone by value (a number's leading zeros
    // aside), then every other text alphabetically.
    RegNumber = 4,
};

// The upper-cased cell reads "ИТОГО:".
bool IsTotalsText(const QString &cell);

class SortKeyMaker
{
public:
    // The number cells are read by locale (and then in the C form with a point).
    SortKeyMaker(SortKind kind, bool descending, const QLocale &locale = QLocale());

    // The key of one row, or nothing when the cell cannot be read as the column's kind:
    // the row then keeps the key it had. A totals row gets a key that keeps it last in
    // either order.
    std::optional<QString> key(const QString &cell, bool totals) const;

    SortKind kind() const { return m_kind; }
    bool descending() const { return m_descending; }

private:
    SortKind m_kind;
    bool m_descending;
    QLocale m_locale;
    QString m_numberMarks; // the locale's own characters of a number (a number column's)
};

// Number and date keys on their own.
QString NumberSortKey(double value);
QString DateSortKey(int year, int month, int day);

// The row order that sorts the keys (stable; equal keys keep their order).
std::vector<int> SortOrder(const std::vector<QString> &keys, bool descending);
