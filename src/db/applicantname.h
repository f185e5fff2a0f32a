#pragma once

#include <QString>

// An applicant as questions and refusals name him: "Иванов И. И. (00003)".
QString ApplicantRowName(const QString &fam, const QString &name, const QString &otch, const QString &regN);

// The initials of a given name or a patronymic, as the office shortens a name: one for each of
// its words ("Тхи Лан": «Т. Л.») and each part of a double one ("Анна-Мария": «А.-М.»); the
// words that only say "son of" or "daughter of" (оглы, кызы) give none. spaced: «Т. Л.», else
// «Т.Л.». Empty for an empty part.
QString NameInitials(const QString &part, bool spaced = true);
