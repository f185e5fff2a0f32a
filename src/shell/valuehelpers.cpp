#include "shell/valuehelpers.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

bool skippable(QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n'); }
bool digit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// The canonical text of a value: at most 15 significant digits, a point, no trailing
// zeros, "0" before the point below 1, and the exponent form only beyond that range.
QString canonical(double v)
{
    QString t = QString::number(v, 'g', 15);
    const qsizetype e = t.indexOf(QLatin1Char('e'));
    if (e >= 0)
        t[e] = QLatin1Char('E');
    return t;
}

} // namespace

double ValText(QStringView text)
{
    std::string num; // ASCII form of the number read so far
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto skip = [&] {
        while (i < n && skippable(text[i]))
            ++i;
    };
    auto sign = [&](std::string &out) {
        if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
            out += char(text[i].unicode());
            ++i;
        }
    };
    // Whether any digit was read.
    auto digits = [&](std::string &out) {
        bool any = false;
        for (skip(); i < n && digit(text[i]); ++i, skip()) {
            out += char(text[i].unicode());
            any = true;
        }
        return any;
    };
    skip();
    sign(num);
    bool anyDigit = digits(num);
    if (i < n && text[i] == QLatin1Char('.')) {
        num += '.';
        ++i;
        if (digits(num))
            anyDigit = true;
    }
    if (!anyDigit)
        return 0.0;
    if (i < n && (text[i] == QLatin1Char('E') || text[i] == QLatin1Char('e') || text[i] == QLatin1Char('D')
                  || text[i] == QLatin1Char('d'))) {
        std::string exp = "e";
        ++i;
        skip();
        sign(exp);
        if (digits(exp))
            num += exp;
    }
    // from_chars reads the C form whatever the process locale says the point is.
    const char *first = num.c_str();
    if (*first == '+')
        ++first;
    double v = 0.0;
    const auto [ptr, ec] = std::from_chars(first, num.c_str() + num.size(), v);
    if (ec != std::errc() || !std::isfinite(v) || v == 0.0)
        return 0.0; // -0 reads as 0 as well
    return v;
}

double ValR(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return 0.0;
    QString s = value.toString();
    s.remove(QLatin1Char('R'));
    return ValText(QString(QLatin1Char('0') + s));
}

bool IsNum(const QString &text, int mode)
{
    QString s = text.trimmed();
    s.replace(QLatin1Char(','), QLatin1Char('.'));

    const qsizetype p = s.indexOf(QLatin1Char('.'));
    const bool sHasPoint = p >= 0;
    const qsizetype intLen = sHasPoint ? p : s.size();
    const qsizetype fracLen = sHasPoint ? s.size() - p - 1 : 0;

    // The text must start with what a number reader takes; anything it skips or leaves
    // over makes the canonical text differ below.
    const double v = ValText(s);
    QString t = canonical(v);
    if (sHasPoint && !t.contains(QLatin1Char('.')))
        t += QLatin1Char('.');

    const bool integerMode = mode == 1 || mode == 2 || mode == 3;
    if (t.contains(QLatin1Char('.')) && integerMode)
        return false;
    if (mode == 2 && v < 0)
        return false;
    if (mode == 3 && v <= 0)
        return false;

    if (s.size() != t.size()) {
        const qsizetype tp = t.indexOf(QLatin1Char('.'));
        if (tp >= 0) {
            if (intLen == 0 && t.startsWith(QLatin1String("0.")))
                t.remove(0, 1);
            const qsizetype before = t.indexOf(QLatin1Char('.'));
            if (before < intLen)
                t.prepend(QString(intLen - before, QLatin1Char('0')));
            const qsizetype after = t.size() - t.indexOf(QLatin1Char('.')) - 1;
            if (after < fracLen)
                t.append(QString(fracLen - after, QLatin1Char('0')));
        } else if (t.size() < intLen) {
            t.prepend(QString(intLen - t.size(), QLatin1Char('0')));
        }
    }
    return s == t;
}
