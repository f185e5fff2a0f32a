#pragma once

#include <QString>
#include <QVariant>

// Reading numbers out of list keys and typed text.

// The number at the start of a text, read the old way: an optional sign, digits, an
// optional point with more digits and an optional exponent (E or D); blanks, tabs and
// line feeds inside the number are skipped; anything else ends it. 0 when nothing numeric
// starts the text.
double ValText(QStringView text);

// The number in a list key such as "R15": every capital "R" removed, "0" put in front
// (so a sign ends the number), read by ValText. Null and empty give 0.
double ValR(const QVariant &value);

// Whether a typed text is exactly the written form of a number of the kind asked for:
// mode 1 an integer, 2 an integer not below 0, 3 an integer above 0, anything else any
// number. Blanks around it and a comma for the point are allowed, as are leading zeros,
// trailing zeros after the point, a point with nothing after it and ".5" for "0.5".
bool IsNum(const QString &text, int mode = 0);
