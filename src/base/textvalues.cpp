/*
 * Turns stored values into screen text and cleans typed or imported text. Numbers get a decimal
 * comma and never an exponent, and dates must be a strict dd.mm.yyyy. Control characters are
 * dropped, and Unicode blanks are found through a sorted table, then trimmed or turned into plain
 * spaces. Counts get the Russian noun form that fits the number.
 */
#include "base/textvalues.h"

#include <algorithm>
#include <cmath>

QString NumberText(double value, int significant)
{
    if (!std::isfinite(value))
        return {};
    if (value == 0)
        return QStringLiteral("0"); // -0 too
    QString t = QString::number(value, 'g', significant);
    if (t.contains(QLatin1Char('e'))) {
        // Very large or very small: written out in full, to the same significant digits.
        const int magnitude = int(std::floor(std::log10(std::fabs(value))));
        t = QString::number(value, 'f', std::max(0, significant - 1 - magnitude));
        // Zeros are chopped only after a decimal point, so the integer zeros of a large number
        // stay; 1.5e-7 ends as "0,00000015".
        if (t.contains(QLatin1Char('.'))) {
            while (t.endsWith(QLatin1Char('0')))
                t.chop(1);
            if (t.endsWith(QLatin1Char('.')))
                t.chop(1);
        }
    }
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

QDate TypedDate(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    // Day and month may have one or two digits and the year exactly four: "1.2.2024" passes,
    // "01.02.24" does not.
    if (parts.size() != 3 || parts[0].size() > 2 || parts[1].size() > 2 || parts[2].size() != 4)
        return {};
    int n[3] = {};
    for (int k = 0; k < 3; ++k) {
        // Digits only, so a part such as "+1" is refused, although toInt alone would accept it.
        if (parts[k].isEmpty() || !std::all_of(parts[k].begin(), parts[k].end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return {};
        n[k] = parts[k].toInt();
    }
    if (n[2] < TypedYearMin || n[2] > TypedYearMax)
        return {};
    return QDate(n[2], n[1], n[0]); // null when the day does not exist
}

QString NotADateText(const QString &typed, const QString &caption)
{
    return QStringLiteral("Значение \"%1\" в поле \"%2\" не является датой. Введите существующую дату в виде ДД.ММ.ГГГГ "
                          "(год с %3 по %4).")
        .arg(typed, caption)
        .arg(TypedYearMin)
        .arg(TypedYearMax);
}

QString NotATimeText(const QString &typed, const QString &caption)
{
    return QStringLiteral("Значение \"%1\" в поле \"%2\" не является временем. Введите время в виде ЧЧ:ММ (от 00:00 до 23:59).")
        .arg(typed, caption);
}

QString ValueText(const QVariant &value)
{
    const int type = value.typeId();
    // A float keeps about 7 significant digits, so it gets 7; a null double falls through to
    // toString.
    if (!value.isNull() && (type == QMetaType::Double || type == QMetaType::Float))
        return NumberText(value.toDouble(), type == QMetaType::Float ? 7 : 15);
    return value.toString();
}

QString StripControlChars(const QString &text)
{
    const auto control = [](QChar c) {
        // Control characters here are the C0 codes other than tab, LF and CR, plus DEL (0x7f) and
        // the C1 range 0x80..0x9f.
        return (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
               || c.unicode() == 0x7f || (c.unicode() >= 0x80 && c.unicode() < 0xa0);
    };
    // In the usual case there is nothing to strip, and the original is returned without building a
    // copy.
    if (std::none_of(text.begin(), text.end(), control))
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!control(c))
            out += c;
    return out;
}

QString CountText(qint64 count, const QString &one, const QString &few, const QString &many)
{
    // The absolute value picks the noun, so -21 still takes the singular, while the printed number
    // keeps its sign.
    const qint64 n = count < 0 ? -count : count;
    const qint64 lastTwo = n % 100;
    const qint64 last = n % 10;
    // Worked: 111 has lastTwo 11, so many; 122 has last 2, so few; 101 has last 1, so one.
    const QString &noun = lastTwo >= 11 && lastTwo <= 14 ? many : last == 1 ? one : last >= 2 && last <= 4 ? few : many;
    return QString::number(count) + QLatin1Char(' ') + noun;
}

const std::vector<char16_t> &BlankCodes()
{
    static const std::vector<char16_t> codes{0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,   0x1680, 0x2000,
                                             0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A,
                                             0x200B, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000, 0xFEFF};
    return codes;
}

bool IsBlank(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u == 0x20 || (u >= 0x09 && u <= 0x0D);
    // Below 0x1680 only 0x85 and 0xA0 can be blanks, so most letters return here without a search.
    if (u != 0x85 && u != 0xA0 && u < 0x1680)
        return false;
    const std::vector<char16_t> &codes = BlankCodes();
    // binary_search needs the codes in ascending order, so any code added to BlankCodes must keep
    // the list sorted.
    return std::binary_search(codes.begin(), codes.end(), u);
}

QString TrimBlanks(const QString &text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    return b == 0 && e == text.size() ? text : text.mid(b, e - b);
}

QString PlainBlanks(const QString &text)
{
    QString t = TrimBlanks(text);
    // The rewrite is skipped when every blank left inside is already the plain space.
    if (std::none_of(t.begin(), t.end(), [](QChar c) { return c != QLatin1Char(' ') && IsBlank(c); }))
        return t;
    for (QChar &c : t)
        if (IsBlank(c))
            c = QLatin1Char(' ');
    return t;
}
