#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <functional>
#include <map>
#include <optional>
#include <vector>

// The sentences about people that the check, the enrolment, the order window and the printed
// lists say: who is named and how. Each names exactly the applicants it is true of.

// " человек(a)" after a number, a Latin a, as the office always saw it.
inline const QString PeopleWord = QStringLiteral(" человек(a)");

struct PersonName
{
    QString fam, name, otch;
};

// "Фамилия И. О."; "№ 12" when the applicant has no name.
QString ShortName(const PersonName *person, qint64 id);

// Whether the person is a woman, as her name is declined: what the name states outweighs the
// sex stored with her (Abit.pol); nothing for a person with neither.
std::optional<bool> IsFemale(const PersonName &person, const QVariant &storedSex);

// A word said of one person, in her sex: "зачислен", "зачислена", or with both endings
// ("зачислен(а)") when it is not known.
QString OfSex(std::optional<bool> female, const QString &his, const QString &hers, const QString &either);

// Finds an applicant's name, nullptr when it is not known.
using NameOf = std::function<const PersonName *(qint64)>;

// A text ended by one full stop, whether or not it ends with an initial's.
QString Sentence(const QString &text);

// The first few people by name, each with its note after a dash, then how many more.
QString NamedPeople(const NameOf &nameOf, const std::vector<qint64> &applicants, const std::map<qint64, QString> &notes = {});
// "N человек(a) (their names)".
QString CountedPeople(const NameOf &nameOf, const std::vector<qint64> &applicants,
                      const std::map<qint64, QString> &notes = {});
