#pragma once

#include <QString>

#include <optional>

// The sex guessed from a full name in the Russian manner: 1 female, 0 male. The
// patronymic decides, or failing it the surname, or failing that the given name; a text
// ending in "А" (either case) is a woman's. All three empty: 1. Declension needs an answer
// for every name, so this one always gives one.
int PadegFemale(const QString &surname, const QString &name, const QString &patronymic);

// The sex a name states, for storing: true female, false male, nothing when the name does
// not tell. A patronymic tells by its ending (-вна, -чна, кызы; -ич, оглы, улы), failing
// it a given name that only women or only men bear; a surname never tells (Мюллер Анна,
// Ким Ю), nor a name of either sex (Саша, Женя).
std::optional<bool> SexOfName(const QString &surname, const QString &name, const QString &patronymic);

// A given name borne by women and men alike (Саша, Ника, Габриэль, Ян): it states no sex, so
// the sex stored with the person decides, and nobody is asked to change it.
bool NameOfEitherSex(const QString &name);
