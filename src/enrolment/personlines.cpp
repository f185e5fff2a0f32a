/*
 * Builds the short lines about applicants: a surname with initials (or a number), a list of at
 * most five names with notes and a count of the rest, and a word chosen by sex. CountedPeople
 * wraps NamedPeople, which names each applicant through the caller's lookup and ShortName.
 */
#include "enrolment/personlines.h"

#include "db/applicantname.h"
#include "declension/padeg.h"

#include <QStringList>

QString ShortName(const PersonName *person, qint64 id)
{
    QString name;
    if (person) {
        name = person->fam;
        for (const QString &part : {person->name, person->otch})
            if (const QString initials = NameInitials(part); !initials.isEmpty())
                name += QLatin1Char(' ') + initials;
    }
    // A missing person, or a name of only spaces, falls back to the applicant's number.
    if (name.trimmed().isEmpty())
        name = QStringLiteral("№ ") + QString::number(id);
    return name;
}

QString NamedPeople(const NameOf &nameOf, const std::vector<qint64> &applicants, const std::map<qint64, QString> &notes)
{
    constexpr size_t Shown = 5;
    QStringList names;
    // Seven applicants give five names followed by " и еще 2".
    for (size_t i = 0; i < applicants.size() && i < Shown; ++i) {
        QString name = ShortName(nameOf(applicants[i]), applicants[i]);
        if (const auto n = notes.find(applicants[i]); n != notes.end())
            name += QStringLiteral(" — ") + n->second;
        names << name;
    }
    QString text = names.join(QStringLiteral(", "));
    if (applicants.size() > Shown)
        text += QStringLiteral(" и еще ") + QString::number(applicants.size() - Shown);
    return text;
}

QString CountedPeople(const NameOf &nameOf, const std::vector<qint64> &applicants, const std::map<qint64, QString> &notes)
{
    return QString::number(applicants.size()) + PeopleWord + QStringLiteral(" (") + NamedPeople(nameOf, applicants, notes)
        + QLatin1Char(')');
}

std::optional<bool> IsFemale(const PersonName &person, const QVariant &storedSex)
{
    // Any nonzero stored value means female; a null one means unknown.
    const std::optional<bool> stored = storedSex.isNull() ? std::nullopt : std::optional<bool>(storedSex.toInt() != 0);
    // With no name at all, the declension has nothing to judge, so the stored sex decides.
    if (person.fam.isEmpty() && person.name.isEmpty() && person.otch.isEmpty())
        return stored;
    return PadegIsFemale(person.fam, person.name, person.otch, stored);
}

QString OfSex(std::optional<bool> female, const QString &his, const QString &hers, const QString &either)
{
    // Unknown picks the both-endings form.
    return !female ? either : *female ? hers : his;
}

QString Sentence(const QString &text)
{
    // A text already ending in a full stop, such as one ending with an initial, gets no second
    // one.
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}
