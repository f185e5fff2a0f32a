#pragma once

#include <QChar>
#include <QByteArray>
#include <QString>
#include <QStringView>

#include <vector>

struct sqlite3;

// Text in the working file is Russian. SQLite's own NOCASE, LIKE, lower and upper fold
// ASCII only, so every connection gets Unicode-aware replacements:
//   COLLATE RU_NOCASE  - alphabetical, case-insensitive ("Очная" = "очная", ё beside е)
//   lower(x), upper(x) - full Unicode case mapping
//   x LIKE p           - '%' and '_' wildcards, case-insensitive in every alphabet
//   year(d), month(d), day(d) - parts of a stored date, Null when it is not a date
//   listrow(a, b, ...) - the cells packed into one blob of 16-bit units (ListRowCells reads it)
//   rukey(x)           - RuSortKeyBytes(RuSortKey(x)) of a text, Null for Null
//   plainblanks(x)     - PlainBlanks(x): the text as numbers and names compare (every blank
//                        a space, none around it), Null for Null
bool RegisterSqlFunctions(sqlite3 *handle);

// The blanks (IsBlank) as a text of SQLite's own making, for trim(x, ...) in what other
// programs read too, such as an index of the file: it cannot call the functions above.
QString BlanksSqlSet();

// One cell of a listrow() blob: a tag unit, then for an integer or a real four units of its
// 64 bits, for a text two units of its length and its UTF-16 units.
enum ListRowTag : char16_t { ListRowNull, ListRowInteger, ListRowReal, ListRowText };
struct ListRowCell
{
    ListRowTag tag = ListRowNull;
    qint64 integer = 0;
    double real = 0;
    QStringView text;
};
// The cells of a listrow() value, in order; false when the blob is not one.
bool ListRowCells(const QByteArray &blob, std::vector<ListRowCell> *cells);

// The same comparison the collation makes, for C++ callers (sorting lists, tests).
int RuCompare(const QString &a, const QString &b);
int RuCompareUtf8(const char *a, int aLen, const char *b, int bLen);

// Key of a text whose plain order equals RuCompare's; the key of a text's beginning, not
// after the key of any text that begins with it; a key as bytes in the same order (memcmp),
// as rukey() gives it to SQL.
QString RuSortKey(QStringView text);
QString RuSortKeyStart(QStringView text);
QByteArray RuSortKeyBytes(const QString &key);

// Case-insensitive wildcard match as the SQL LIKE above does it.
bool RuLike(const QString &pattern, const QString &text, QChar escape = QChar());

inline constexpr const char *RuCollation = "RU_NOCASE";

// The collation's primary weight of one character: case folded, ё taken as е. Cyrillic and
// ASCII are handled inline because they are nearly all the text the office keeps.
inline char32_t RuPrimaryWeight(char32_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    if (c >= 0x0410 && c <= 0x042F)
        return c + 0x20;
    if (c >= 0x0430 && c <= 0x044F)
        return c;
    if (c == 0x0401 || c == 0x0451)
        return 0x0435;
    if (c >= 0x0400 && c <= 0x040F)
        return c + 0x50;
    return QChar::toCaseFolded(c);
}

// Ё and ё: equal to е at first, after it when the texts are otherwise equal.
inline bool RuIsYo(char32_t c) { return c == 0x0401 || c == 0x0451; }
