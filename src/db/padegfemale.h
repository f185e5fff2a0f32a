#pragma once

#include <QString>

// The sex guessed from a full name in the Russian manner: 1 female, 0 male. The
// patronymic decides, or failing it the surname, or failing that the given name; a text
// ending in "А" (either case) is a woman's. All three empty: 1.
int PadegFemale(const QString &surname, const QString &name, const QString &patronymic);
