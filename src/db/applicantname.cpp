#include "db/applicantname.h"

#include "base/textvalues.h"

#include <QStringList>

namespace {

// The words of a Turkic patronymic that follow the father's name.
bool sonOrDaughterOf(const QString &word)
{
    static const QStringList words{QStringLiteral("оглы"), QStringLiteral("огли"), QStringLiteral("улы"), QStringLiteral("уулу"),
                                   QStringLiteral("кызы"), QStringLiteral("гызы"), QStringLiteral("кизи"), QStringLiteral("кыз")};
    return words.contains(word.toLower());
}

// A word's initial: its first letter in capitals (a quote or a bracket before it passed by).
QString initialOf(QStringView word)
{
    for (const QChar c : word)
        if (c.isLetterOrNumber())
            return QString(c.toUpper()) + QLatin1Char('.');
    return word.isEmpty() ? QString() : word.left(1).toString() + QLatin1Char('.');
}

} // namespace

QString NameInitials(const QString &part, bool spaced)
{
    // Most names are one plain word: its initial, without taking it apart. A list of every
    // enrolled names tens of thousands.
    qsizetype from = 0, to = part.size();
    while (from < to && IsBlank(part[from]))
        ++from;
    while (to > from && IsBlank(part[to - 1]))
        --to;
    bool plain = true;
    for (qsizetype i = from; plain && i < to; ++i)
        plain = part[i] != QLatin1Char('-') && !IsBlank(part[i]);
    if (plain)
        return initialOf(QStringView(part).mid(from, to - from));
    QStringList words;
    QString word;
    for (const QChar c : part + QLatin1Char(' ')) {
        if (!IsBlank(c)) {
            word += c;
        } else if (!word.isEmpty()) {
            words << word;
            word.clear();
        }
    }
    QStringList initials;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i > 0 && sonOrDaughterOf(words[i]))
            continue;
        QStringList pieces;
        for (const QString &piece : words[i].split(QLatin1Char('-'), Qt::SkipEmptyParts))
            pieces << initialOf(piece);
        if (!pieces.isEmpty())
            initials << pieces.join(QLatin1Char('-'));
    }
    return initials.join(spaced ? QStringLiteral(" ") : QString());
}

QString ApplicantRowName(const QString &fam, const QString &name, const QString &otch, const QString &regN)
{
    QString out = fam.simplified();
    const auto add = [&out](const QString &word) {
        if (!out.isEmpty())
            out += QLatin1Char(' ');
        out += word;
    };
    for (const QString &part : {name, otch})
        if (const QString initials = NameInitials(part); !initials.isEmpty())
            add(initials);
    if (const QString reg = regN.trimmed(); !reg.isEmpty())
        add(QLatin1Char('(') + reg + QLatin1Char(')'));
    return out;
}
