#pragma once

#include <QString>

// An applicant as questions and refusals name him: "Иванов И. И. (00003)".
QString ApplicantRowName(const QString &fam, const QString &name, const QString &otch, const QString &regN);
