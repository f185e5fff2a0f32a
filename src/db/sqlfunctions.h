#pragma once

#include <QString>

struct sqlite3;

// Text in the working file is Russian. SQLite's own NOCASE, LIKE, lower and upper fold
// ASCII only, so every connection gets Unicode-aware replacements:
//   COLLATE RU_NOCASE  - alphabetical, case-insensitive ("Очная" = "очная", ё beside е)
//   lower(x), upper(x) - full Unicode case mapping
//   x LIKE p           - '%' and '_' wildcards, case-insensitive in every alphabet
//   year(d), month(d), day(d) - parts of a stored date, Null when it is not a date
bool RegisterSqlFunctions(sqlite3 *handle);

// The same comparison the collation makes, for C++ callers (sorting lists, tests).
int RuCompare(const QString &a, const QString &b);
int RuCompareUtf8(const char *a, int aLen, const char *b, int bLen);

// Case-insensitive wildcard match as the SQL LIKE above does it.
bool RuLike(const QString &pattern, const QString &text, QChar escape = QChar());

inline constexpr const char *RuCollation = "RU_NOCASE";
