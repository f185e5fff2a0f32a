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
QString initialOf(const QString &word)
{
    for (const QChar c : word)
        if (c.isLetterOrNumber())
            return QString(c.toUpper()) + QLatin1Char('.');
    return word.isEmpty() ? QString() : word.left(1) + QLatin1Char('.');
}

} // namespace

QString NameInitials(const QString &part, bool spaced)
{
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
    QStringList words;
    if (!fam.trimmed().isEmpty())
        words << fam.simplified();
    for (const QString &part : {name, otch})
        if (const QString initials = NameInitials(part); !initials.isEmpty())
            words << initials;
    if (!regN.trimmed().isEmpty())
        words << QLatin1Char('(') + regN.trimmed() + QLatin1Char(')');
    return words.join(QLatin1Char(' '));
}
