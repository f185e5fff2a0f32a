#include "db/applicantname.h"

#include <QStringList>

QString ApplicantRowName(const QString &fam, const QString &name, const QString &otch, const QString &regN)
{
    QStringList words;
    if (!fam.trimmed().isEmpty())
        words << fam.simplified();
    for (const QString &part : {name, otch})
        if (!part.trimmed().isEmpty())
            words << part.trimmed().left(1).toUpper() + QLatin1Char('.');
    if (!regN.trimmed().isEmpty())
        words << QLatin1Char('(') + regN.trimmed() + QLatin1Char(')');
    return words.join(QLatin1Char(' '));
}
