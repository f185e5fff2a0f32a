#include "shell/sortkeys.h"

#include "db/sqlfunctions.h"

#include <QDate>
#include <QStringList>

#include <algorithm>
#include <numeric>

namespace {

// Every key starts with a class mark, so that a totals row is kept apart from all the
// others whatever its cells hold: "1" an ordinary row, "2" the totals row in ascending
// order, and the empty key (before every other) the totals row in descending order.
const QChar Ordinary = QLatin1Char('1');
const QString TotalsLast = QStringLiteral("2");

std::optional<QDate> readDate(const QString &cell)
{
    // The date before a time of day, if any.
    const QString trimmed = cell.trimmed();
    const qsizetype blank = trimmed.indexOf(QLatin1Char(' '));
    const QStringView t = blank < 0 ? QStringView(trimmed) : QStringView(trimmed).left(blank);
    // The lists' own form, dd.MM.yyyy, read directly: long date columns sort often.
    if (t.size() == 10 && t[2] == QLatin1Char('.') && t[5] == QLatin1Char('.')) {
        int v[8];
        int n = 0;
        for (int i : {0, 1, 3, 4, 6, 7, 8, 9}) {
            const int d = t[i].digitValue();
            if (d < 0 || d > 9)
                break;
            v[n++] = d;
        }
        if (n == 8) {
            const QDate d(v[4] * 1000 + v[5] * 100 + v[6] * 10 + v[7], v[2] * 10 + v[3], v[0] * 10 + v[1]);
            return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
        }
    }
    for (const char *format : {"dd.MM.yyyy", "d.M.yyyy", "yyyy-MM-dd", "dd.MM.yy"}) {
        const QDate d = QDate::fromString(t.toString(), QLatin1String(format));
        if (d.isValid())
            return d;
    }
    return std::nullopt;
}

} // namespace

bool IsTotalsText(const QString &cell) { return cell.toUpper() == QStringLiteral("ИТОГО:"); }

QString NumberSortKey(double value)
{
    // 15 integer digits, 3 decimals, shifted so that numbers above -100000000000 stay
    // positive and fixed-width.
    double shifted = value + 100000000000.0;
    shifted = std::clamp(shifted, 0.0, 999999999999998.0);
    QString s = QString::number(shifted, 'f', 3);
    return s.rightJustified(19, QLatin1Char('0'));
}

QString DateSortKey(int year, int month, int day)
{
    // Written digit by digit where each part has its width: a date column makes one a row.
    if (year >= 0 && year <= 9999 && month >= 0 && month <= 99 && day >= 0 && day <= 99) {
        QString out(8, Qt::Uninitialized);
        QChar *o = out.data();
        for (int unit = 1000; unit > 0; unit /= 10)
            *o++ = QLatin1Char(char('0' + year / unit % 10));
        *o++ = QLatin1Char(char('0' + month / 10));
        *o++ = QLatin1Char(char('0' + month % 10));
        *o++ = QLatin1Char(char('0' + day / 10));
        *o = QLatin1Char(char('0' + day % 10));
        return out;
    }
    return QStringLiteral("%1%2%3")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

SortKeyMaker::SortKeyMaker(SortKind kind, bool descending, const QLocale &locale)
    : m_kind(kind)
    , m_descending(descending)
    , m_locale(locale)
{
    if (kind == SortKind::Number) {
        m_numberMarks = locale.decimalPoint() + locale.groupSeparator() + locale.negativeSign() + locale.positiveSign()
                        + locale.exponential() + locale.zeroDigit();
        // A plain blank is taken where the locale groups digits by a blank of its own.
        if (m_numberMarks.contains(QChar(0x00A0)) || m_numberMarks.contains(QChar(0x202F)))
            m_numberMarks += QLatin1Char(' ');
    }
}

std::optional<QString> SortKeyMaker::key(const QString &cell, bool totals) const
{
    if (totals)
        return m_descending ? QString() : TotalsLast;

    switch (m_kind) {
    case SortKind::Text:
        return Ordinary + RuSortKey(cell);
    case SortKind::Number: {
        const QString t = cell.trimmed();
        if (t.isEmpty())
            return Ordinary + NumberSortKey(0.0);
        // A cell with a character no reading of a number takes (a telephone's brackets or
        // blanks) is none: a column of them is not read twice a cell in vain.
        const bool impossible = std::any_of(t.begin(), t.end(), [this](QChar c) {
            const char16_t u = c.unicode();
            return u >= 0x20 && u < 0x7F && !(u >= u'0' && u <= u'9')
                   && !QLatin1StringView("+-.,eEiInNfFaA").contains(QLatin1Char(char(u))) && !m_numberMarks.contains(c);
        });
        if (impossible)
            return std::nullopt;
        // Lists show decimals with a comma; a point is read too, and neither is ever
        // taken for a thousands separator.
        bool ok = false;
        static const QLocale plain = [] {
            QLocale c = QLocale::c();
            c.setNumberOptions(QLocale::RejectGroupSeparator);
            return c;
        }();
        double v = plain.toDouble(QString(t).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
        if (!ok)
            v = m_locale.toDouble(t, &ok);
        if (!ok)
            return std::nullopt;
        return Ordinary + NumberSortKey(v);
    }
    case SortKind::Date: {
        const QString t = cell.trimmed();
        if (t.isEmpty())
            return QString(Ordinary);
        if (t.startsWith(QStringLiteral("Нед")))
            return Ordinary + cell;
        const auto d = readDate(t);
        if (!d)
            return std::nullopt;
        return Ordinary + DateSortKey(d->year(), d->month(), d->day());
    }
    case SortKind::RegNumber: {
        const bool digits = !cell.isEmpty() && std::all_of(cell.begin(), cell.end(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        if (!digits)
            return Ordinary + QLatin1Char('1') + RuSortKey(cell);
        // A longer number is the larger; equal lengths compare digit by digit. Equal values
        // ("007", "7") keep the order of their texts.
        qsizetype zeros = 0;
        while (zeros < cell.size() && cell.at(zeros) == QLatin1Char('0'))
            ++zeros;
        const QStringView value = QStringView(cell).mid(zeros);
        if (value.size() > 9999)
            return Ordinary + QLatin1Char('0') + QStringLiteral("%1").arg(value.size(), 4, 10, QLatin1Char('0'))
                   + value.toString() + QLatin1Char(' ') + RuSortKey(cell);
        // Written in one string made once, a list of a campaign making one for every row:
        // the text's own key is its digits and the end mark, digits being their own letters.
        QString out(2 + 4 + value.size() + 1 + cell.size() + 1, Qt::Uninitialized);
        QChar *o = out.data();
        *o++ = Ordinary;
        *o++ = QLatin1Char('0');
        for (qsizetype unit = 1000, n = value.size(); unit > 0; unit /= 10)
            *o++ = QLatin1Char(char('0' + (n / unit) % 10));
        o = std::copy(value.begin(), value.end(), o);
        *o++ = QLatin1Char(' ');
        o = std::copy(cell.begin(), cell.end(), o);
        *o = QChar(0x0001);
        return out;
    }
    case SortKind::Weekday: {
        static const QStringList days{QStringLiteral("Пн"), QStringLiteral("Вт"), QStringLiteral("Ср"),
                                      QStringLiteral("Чт"), QStringLiteral("Пт"), QStringLiteral("Сб"),
                                      QStringLiteral("Вс")};
        const qsizetype i = days.indexOf(cell.trimmed());
        if (i < 0)
            return std::nullopt;
        return Ordinary + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    }
    }
    return std::nullopt;
}

std::vector<int> SortOrder(const std::vector<QString> &keys, bool descending)
{
    // The first eight code units of each key packed into two numbers, which compare as the
    // units do (a shorter key padded below every unit): most comparisons never leave this
    // array for the keys' own storage, scattered over the heap.
    struct Entry
    {
        quint64 head[2];
        int row;
    };
    // The units every key begins with (a class mark, a number's length) decide nothing: the
    // eight after them are packed.
    qsizetype common = keys.empty() ? 0 : keys.front().size();
    for (size_t i = 1; i < keys.size() && common > 0; ++i) {
        const QChar *a = keys.front().constData();
        const QChar *b = keys[i].constData();
        const qsizetype n = std::min(common, keys[i].size());
        qsizetype j = 0;
        while (j < n && a[j] == b[j])
            ++j;
        common = j;
    }
    std::vector<Entry> entries(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        const QString &k = keys[i];
        const qsizetype n = k.size();
        Entry &e = entries[i];
        for (int half = 0; half < 2; ++half) {
            quint64 h = 0;
            for (qsizetype j = common + half * 4; j < common + half * 4 + 4; ++j)
                h = (h << 16) | (j < n ? k.at(j).unicode() : 0u);
            e.head[half] = h;
        }
        e.row = int(i);
    }
    auto less = [&keys](const Entry &a, const Entry &b) {
        if (a.head[0] != b.head[0])
            return a.head[0] < b.head[0];
        if (a.head[1] != b.head[1])
            return a.head[1] < b.head[1];
        return keys[size_t(a.row)] < keys[size_t(b.row)];
    };
    if (descending)
        std::stable_sort(entries.begin(), entries.end(), [&](const Entry &a, const Entry &b) { return less(b, a); });
    else
        std::stable_sort(entries.begin(), entries.end(), less);
    std::vector<int> order;
    order.reserve(entries.size());
    for (const Entry &e : entries)
        order.push_back(e.row);
    return order;
}
