#include "shell/textwidth.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QString>

int TextWidth(const QFont &font, const QString &text)
{
    static QHash<QFont, QHash<QString, int>> widths;
    QHash<QString, int> &known = widths[font];
    if (const auto it = known.constFind(text); it != known.cend())
        return it.value();
    // Lists of applicants pass through here too: the store is bounded.
    if (known.size() >= 50000)
        known.clear();
    const int w = QFontMetrics(font).horizontalAdvance(text);
    known.insert(text, w);
    return w;
}
