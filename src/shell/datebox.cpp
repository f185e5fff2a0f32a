/*
 * Fills a date or time box from the keys typed since it was entered, laying them over what the box
 * already shows and placing the cursor after them. A format containing "yyyy" gives date parts of
 * 2, 2 and 4 digits joined by '.'; any other format gives time parts of 2 and 2 joined by ':'.
 * whole() checks only the shape of a value, and real() checks whether it names an actual day or
 * time.
 */
#include "shell/datebox.h"

#include "base/textvalues.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTime>

#include <vector>

namespace {

struct Parts
{
    std::vector<int> lengths; // of each part, in the order typed
    QChar separator;
};

Parts partsOf(const QString &format)
{
    if (format.contains(QLatin1String("yyyy")))
        return {{2, 2, 4}, QLatin1Char('.')};
    return {{2, 2}, QLatin1Char(':')};
}

// The keys typed so far over what the box shows: each part ends at a separator or when
// full; parts not typed yet keep what shown holds. Returns the text to show and where the
// cursor stands in it.
QString typedValue(const QString &typed, const QString &shown, const Parts &p, int &cursor)
{
    const int n = int(p.lengths.size());
    QStringList parts;
    QString cur;
    // Example (date): typed "1.2" over shown "15.03.2020". The dot pads "1" to part "01", and "2"
    // stays pending. The result is "01.2.2020" with the cursor at 2+1+1 = 4.
    for (QChar c : typed) {
        if (parts.size() == n)
            break;
        if (c == p.separator) {
            // A separator right after a full part, or one typed first, adds no empty part.
            if (!cur.isEmpty())
                parts << cur.rightJustified(p.lengths[size_t(parts.size())], QLatin1Char('0'));
            cur.clear();
            continue;
        }
        cur += c;
        if (cur.size() == p.lengths[size_t(parts.size())]) {
            parts << cur;
            cur.clear();
        }
    }
    // A shown text with fewer parts, such as the blank " ", is padded with empty parts, so every
    // index up to n exists.
    QStringList out = shown.split(p.separator);
    while (out.size() < n)
        out << QString();
    for (int i = 0; i < parts.size(); ++i)
        out[i] = parts[i];
    if (parts.size() < n && !cur.isEmpty())
        out[parts.size()] = cur;
    cursor = 0;
    for (int i = 0; i < parts.size(); ++i)
        cursor += int(out[i].size()) + (i < n - 1 ? 1 : 0);
    cursor += int(cur.size());
    return out.mid(0, n).join(p.separator);
}

} // namespace

bool DateTyping::type(QLineEdit *inner, const QString &format, const QKeyEvent *k)
{
    const QString t = k->text();
    // Any of . , / - : counts as a separator; it is stored as the format's own separator below.
    const bool typing = !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && t.size() == 1
                        && (t[0].isDigit() || QStringLiteral(".,/-:").contains(t[0]));
    if (!typing || !inner)
        return false;
    const Parts p = partsOf(format);
    // The length of a whole value with its separators: 10 for a date, 5 for a time.
    int full = int(p.lengths.size()) - 1;
    for (int len : p.lengths)
        full += len;
    int cursor = 0;
    // This call only measures how far the earlier keys reach. Once they fill the value (for
    // example "01022016" reaches 10), the new key starts another value.
    typedValue(keys, inner->text(), p, cursor);
    if (cursor >= full)
        keys.clear(); // a whole value was typed: the next key starts another
    keys += t[0].isDigit() ? t[0] : p.separator;
    inner->setText(typedValue(keys, inner->text(), p, cursor));
    inner->setCursorPosition(cursor);
    return true;
}

bool DateTyping::whole(const QString &text, const QString &format)
{
    static const QRegularExpression date(QStringLiteral("^\\s*\\d{1,2}\\.\\d{1,2}\\.\\d{4}\\s*$"));
    static const QRegularExpression time(QStringLiteral("^\\s*\\d{1,2}:\\d{2}\\s*$"));
    return (partsOf(format).separator == QLatin1Char('.') ? date : time).match(text).hasMatch();
}

bool DateTyping::real(const QString &text, const QString &format)
{
    if (partsOf(format).separator == QLatin1Char('.'))
        return TypedDate(text).isValid();
    const QStringList hm = text.trimmed().split(QLatin1Char(':'));
    // A part that is not a number reads as 0, so "ab:cd" passes as 00:00.
    return hm.size() == 2 && QTime(hm[0].toInt(), hm[1].toInt()).isValid();
}

bool DateTyping::modifierOnly(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Mode_switch:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}
