#include "enrolment/personlines.h"

#include "db/applicantname.h"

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
    if (name.trimmed().isEmpty())
        name = QStringLiteral("№ ") + QString::number(id);
    return name;
}

QString NamedPeople(const NameOf &nameOf, const std::vector<qint64> &applicants, const std::map<qint64, QString> &notes)
{
    constexpr size_t Shown = 5;
    QStringList names;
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
