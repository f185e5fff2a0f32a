/*
 * Installs Russian-aware text handling into each SQLite connection: a collation, LIKE, lower and
 * upper, date parts, a packed-row function, a sort-key function and plainblanks. It exposes the
 * same comparison, sort keys and LIKE to C++ code so that sorting and searching in the program
 * agree with SQL. Every text comparison decodes UTF-8 with decode, maps each code point through
 * RuPrimaryWeight, and breaks a full tie by where ё stands. listrow packs a row into a blob of
 * UTF-16 units that ListRowCells unpacks, so the tags and layout must stay the same on both sides.
 */
#include "db/sqlfunctions.h"

#include "base/textvalues.h"

#include <algorithm>

#include <QChar>
#include <QList>

#include <sqlite3.h>

#include <cstring>
#include <string>

#include <vector>

namespace {

// Decodes one UTF-8 sequence; a malformed byte stands for itself in a private range, so
// that broken text still compares consistently instead of stopping the comparison.
char32_t decode(const unsigned char *&p, const unsigned char *end)
{
    unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra = 0;
    char32_t cp = 0;
    // The lead byte's high bits give the number of continuation bytes (1, 2 or 3), and its low
    // bits start the code point.
    if ((c & 0xE0) == 0xC0) {
        extra = 1;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        extra = 2;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        extra = 3;
        cp = c & 0x07;
    } else {
        // A continuation byte or 0xF8–0xFF in lead position gives 0xDC00 plus the byte (0xFF
        // becomes 0xDCFF), and only that one byte is consumed.
        return 0xDC00 + c;
    }
    // A sequence cut off by the end of the text, or one with a bad continuation byte below, also
    // maps only its lead byte. The following bytes are read again as fresh leads on the next call.
    if (end - p < extra)
        return 0xDC00 + c;
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0xDC00 + c;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    // p is advanced only after all continuation bytes have been checked, so a rejected sequence
    // consumes just its lead byte.
    p += extra;
    return cp;
}

inline char32_t primary(char32_t c) { return RuPrimaryWeight(c); }
inline bool isYo(char32_t c) { return RuIsYo(c); }

// Returns <0, 0 or >0. Primary weights decide at the first position where they differ. If one text
// runs out first, the shorter text sorts first. Only when all weights match does tie decide.
int compareUtf8(const unsigned char *a, const unsigned char *aEnd, const unsigned char *b,
                const unsigned char *bEnd)
{
    int tie = 0; // ё after е when the texts are otherwise equal
    while (a < aEnd && b < bEnd) {
        char32_t ca = decode(a, aEnd);
        char32_t cb = decode(b, bEnd);
        char32_t pa = primary(ca), pb = primary(cb);
        if (pa != pb)
            return pa < pb ? -1 : 1;
        // Only the first position where exactly one side has a yo-letter counts, and the side that
        // has it sorts after.
        if (tie == 0 && isYo(ca) != isYo(cb))
            tie = isYo(ca) ? 1 : -1;
    }
    if (a < aEnd)
        return 1;
    if (b < bEnd)
        return -1;
    return tie;
}

// SQLite's collation callback: the lengths are in bytes and the texts are not null-terminated, so
// the end pointers bound decoding.
int collate(void *, int aLen, const void *a, int bLen, const void *b)
{
    auto pa = static_cast<const unsigned char *>(a);
    auto pb = static_cast<const unsigned char *>(b);
    return compareUtf8(pa, pa + aLen, pb, pb + bLen);
}

// Each code point takes at least one byte, so reserving len entries is always enough.
std::vector<char32_t> foldedCodePoints(const unsigned char *p, int len)
{
    std::vector<char32_t> out;
    out.reserve(len);
    const unsigned char *end = p + len;
    while (p < end)
        out.push_back(primary(decode(p, end)));
    return out;
}

// Pattern and text are already mapped to primary weights, so characters that the weights equate
// match each other. The wildcards are compared as weights too.
bool likeMatch(const std::vector<char32_t> &pat, const std::vector<char32_t> &txt, char32_t esc,
               bool hasEsc)
{
    // Iterative wildcard matching with one backtrack point for the last '%'.
    size_t p = 0, t = 0, starP = SIZE_MAX, starT = 0;
    while (t < txt.size()) {
        if (p < pat.size()) {
            char32_t pc = pat[p];
            // An escape as the pattern's last character is not treated as an escape and falls
            // through to the ordinary tests below. An escaped character that does not match goes
            // to backtracking.
            if (hasEsc && pc == esc && p + 1 < pat.size()) {
                if (pat[p + 1] == txt[t]) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (pc == '%') {
                // Remembers this % and where in the text it started, so that a later mismatch can
                // retry with the % taking one more character.
                starP = p++;
                starT = t;
                continue;
            } else if (pc == '_' || pc == txt[t]) {
                ++p;
                ++t;
                continue;
            }
        }
        // With no % seen yet, a mismatch fails the whole match.
        if (starP == SIZE_MAX)
            return false;
        // Example: pattern "a%c" against "abc". The 'c' meets 'b' and fails, so the % takes "b", t
        // moves to 2, and 'c' then matches.
        p = starP + 1;
        t = ++starT;
    }
    // With the text used up, only trailing % signs may remain. "ab%%" matches "ab", while "ab_"
    // does not.
    while (p < pat.size() && pat[p] == '%')
        ++p;
    return p == pat.size();
}

// SQLite calls like(pattern, text[, escape]) for `text LIKE pattern`, so argv[0] is the pattern. A
// NULL pattern or text gives NULL.
void sqlLike(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    auto pat = sqlite3_value_text(argv[0]);
    int patLen = sqlite3_value_bytes(argv[0]);
    auto txt = sqlite3_value_text(argv[1]);
    int txtLen = sqlite3_value_bytes(argv[1]);
    char32_t esc = 0;
    bool hasEsc = false;
    if (argc == 3 && sqlite3_value_type(argv[2]) != SQLITE_NULL) {
        auto e = foldedCodePoints(sqlite3_value_text(argv[2]), sqlite3_value_bytes(argv[2]));
        // The escape is folded like the pattern and must come to exactly one code point. Otherwise
        // the statement fails with this error.
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        esc = e[0];
        hasEsc = true;
    }
    sqlite3_result_int(ctx, likeMatch(foldedCodePoints(pat, patLen), foldedCodePoints(txt, txtLen),
                                      esc, hasEsc));
}

// Qt's full Unicode case mapping is applied, so Cyrillic changes case too. SQLITE_TRANSIENT makes
// SQLite copy the bytes before `out` is destroyed.
void sqlCase(sqlite3_context *ctx, int, sqlite3_value **argv, bool upper)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    auto txt = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    QString s = QString::fromUtf8(txt, sqlite3_value_bytes(argv[0]));
    QByteArray out = (upper ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

void sqlLower(sqlite3_context *ctx, int argc, sqlite3_value **argv) { sqlCase(ctx, argc, argv, false); }
void sqlUpper(sqlite3_context *ctx, int argc, sqlite3_value **argv) { sqlCase(ctx, argc, argv, true); }

// Dates are stored as ISO text, "yyyy-MM-dd" with an optional time after it.
void sqlDatePart(sqlite3_context *ctx, sqlite3_value **argv, int part)
{
    // Only TEXT values are read; numbers, blobs and NULL all give NULL.
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_null(ctx);
        return;
    }
    auto t = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    int n = sqlite3_value_bytes(argv[0]);
    auto digits = [&](int from, int count) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return -1;
            v = v * 10 + (t[i] - '0');
        }
        return v;
    };
    // At least ten bytes with '-' at offsets 4 and 7. This also makes offsets 0–9 readable by
    // digits; anything after the tenth byte, such as a time, is ignored.
    if (n < 10 || t[4] != '-' || t[7] != '-') {
        sqlite3_result_null(ctx);
        return;
    }
    int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    // A non-digit makes digits return -1, which fails these checks. Month must be 1–12 and day
    // 1–31, so month 13 or day 00 gives NULL.
    if (y < 0 || m < 1 || m > 12 || d < 1 || d > 31) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, part == 0 ? y : part == 1 ? m : d);
}

void sqlYear(sqlite3_context *ctx, int, sqlite3_value **argv) { sqlDatePart(ctx, argv, 0); }
void sqlMonth(sqlite3_context *ctx, int, sqlite3_value **argv) { sqlDatePart(ctx, argv, 1); }
void sqlDay(sqlite3_context *ctx, int, sqlite3_value **argv) { sqlDatePart(ctx, argv, 2); }

// UTF-8 written as UTF-16 from `to`, which has room for n units; returns the end. A byte that
// starts no valid sequence gives U+FFFD.
char16_t *PutUtf8(char16_t *to, const unsigned char *s, int n)
{
    // cont tests that a byte exists inside n and is a continuation byte, so a sequence cut off at
    // the end is never read past n.
    auto cont = [&](int at) { return at < n && (s[at] & 0xC0) == 0x80; };
    for (int i = 0; i < n;) {
        const unsigned c = s[i];
        if (c < 0x80) {
            *to++ = char16_t(c);
            ++i;
        } else if ((c & 0xE0) == 0xC0 && c >= 0xC2 && cont(i + 1)) {
            *to++ = char16_t(((c & 0x1F) << 6) | (s[i + 1] & 0x3F));
            i += 2;
        } else if ((c & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
            // Three-byte results below 0x800 or in the surrogate range become U+FFFD, but all
            // three bytes are still consumed. E2 82 AC gives 0x20AC.
            const unsigned u = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            *to++ = u >= 0x800 && (u < 0xD800 || u > 0xDFFF) ? char16_t(u) : u'\uFFFD';
            i += 3;
        } else if ((c & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            const unsigned u = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
            // Four bytes become a surrogate pair. 0x1F600 gives 0xD83D then 0xDE00, since 0xF600
            // >> 10 is 0x3D and 0xF600 & 0x3FF is 0x200.
            if (u >= 0x10000 && u <= 0x10FFFF) {
                *to++ = char16_t(0xD800 + ((u - 0x10000) >> 10));
                *to++ = char16_t(0xDC00 + ((u - 0x10000) & 0x3FF));
            } else {
                *to++ = u'\uFFFD';
            }
            i += 4;
        } else {
            *to++ = u'\uFFFD';
            ++i;
        }
    }
    return to;
}

// The value is written in four 16-bit units, lowest first; ListRowCells' get64 reads them back in
// the same order.
char16_t *Put64(char16_t *to, quint64 v)
{
    for (int i = 0; i < 4; ++i)
        *to++ = char16_t(v >> (16 * i));
    return to;
}

// listrow(a, b, ...): a row's cells packed into one value, so that a list of a campaign's
// hundreds of thousands of rows comes from the driver as one value a row, not one per cell.
void sqlListRow(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    // Room for the worst case at once (a UTF-8 byte never makes more than one unit), then
    // written straight through: the row is built once for every row a list reads.
    std::size_t room = 0;
    // The bound per cell is 1 unit for NULL, a tag plus 4 for a number, and a tag plus 2 length
    // units plus one unit per byte for text. listrow(NULL, 7, 'ab') needs 1 + 5 + 5 = 11 units,
    // exactly what is written.
    for (int i = 0; i < argc; ++i) {
        const int type = sqlite3_value_type(argv[i]);
        room += type == SQLITE_NULL ? 1 : type == SQLITE_INTEGER || type == SQLITE_FLOAT ? 5
                                                                                        : 3 + std::size_t(sqlite3_value_bytes(argv[i]));
    }
    // Each thread keeps its own buffer, which grows when needed and never shrinks. The result is
    // copied with SQLITE_TRANSIENT, so the next call may overwrite the buffer.
    thread_local std::vector<char16_t> out;
    if (out.size() < room)
        out.resize(room);
    char16_t *to = out.data();
    // Any type other than NULL, INTEGER and FLOAT, blobs included, takes the default branch and is
    // read as text.
    for (int i = 0; i < argc; ++i) {
        switch (sqlite3_value_type(argv[i])) {
        case SQLITE_NULL:
            *to++ = char16_t(ListRowNull);
            break;
        case SQLITE_INTEGER:
            *to++ = char16_t(ListRowInteger);
            to = Put64(to, quint64(sqlite3_value_int64(argv[i])));
            break;
        case SQLITE_FLOAT: {
            const double d = sqlite3_value_double(argv[i]);
            quint64 bits;
            std::memcpy(&bits, &d, sizeof bits);
            *to++ = char16_t(ListRowReal);
            to = Put64(to, bits);
            break;
        }
        default: {
            // The file's text is UTF-8, decoded here straight into the row: several times
            // cheaper than SQLite's own conversion into a buffer of its own per value.
            const auto *t = sqlite3_value_text(argv[i]);
            const int bytes = t ? sqlite3_value_bytes(argv[i]) : 0;
            *to++ = char16_t(ListRowText);
            // Two units are left for the length, which is known only after decoding. The length
            // counts UTF-16 units, not bytes, so 'ab' stores 2 in length[0] and 0 in length[1].
            char16_t *length = to;
            to = PutUtf8(to + 2, t, bytes);
            const auto n = quint32(to - length - 2);
            length[0] = char16_t(n & 0xFFFF);
            length[1] = char16_t(n >> 16);
            break;
        }
        }
    }
    // The blob's size is in bytes, two per unit. The units are in the machine's byte order, which
    // ListRowCells reads back unchanged.
    sqlite3_result_blob(ctx, out.data(), int((to - out.data()) * sizeof(char16_t)), SQLITE_TRANSIENT);
}

} // namespace

// Builds the key's bytes directly from UTF-8: each weight as big-endian UTF-16, then 00 01, then
// the ё mask when any ё appears. For "ёж" that is the two weights, 00 01, then '1' and '0' as 00
// 31 00 30.
void sqlRuKey(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // RuSortKeyBytes(RuSortKey(text)), made from the stored bytes at once: a whole campaign's
    // names pass through here when their session index is made.
    const unsigned char *p = sqlite3_value_text(argv[0]);
    const unsigned char *end = p + sqlite3_value_bytes(argv[0]);
    std::string key, yo;
    key.reserve(size_t(end - p) * 2 + 2);
    bool anyYo = false;
    // High byte first, so SQLite's bytewise comparison of blobs orders keys the same way as their
    // UTF-16 units.
    auto unit = [](std::string &to, char16_t u) {
        to += char(u >> 8);
        to += char(u & 0xFF);
    };
    while (p < end) {
        const char32_t c = decode(p, end);
        const char32_t w = primary(c);
        // A weight above 0xFFFF is stored as a surrogate pair, as the QString key would hold it.
        if (QChar::requiresSurrogates(w)) {
            unit(key, QChar::highSurrogate(w));
            unit(key, QChar::lowSurrogate(w));
        } else {
            unit(key, char16_t(w));
        }
        const bool y = isYo(c);
        anyYo |= y;
        unit(yo, y ? u'1' : u'0');
    }
    // The mask is added only when a ё is present, so keys of texts without one end at the
    // separator.
    unit(key, 0x0001);
    if (anyYo)
        key += yo;
    sqlite3_result_blob(ctx, key.data(), int(key.size()), SQLITE_TRANSIENT);
}

namespace {

// Returns PlainBlanks of the text, re-encoded as UTF-8; NULL stays NULL.
void sqlPlainBlanks(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const char *txt = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const QByteArray out = PlainBlanks(QString::fromUtf8(txt, sqlite3_value_bytes(argv[0]))).toUtf8();
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

} // namespace

QString BlanksSqlSet()
{
    // One constant of their UTF-8 bytes: a lookup evaluates it once, in two steps.
    QString set;
    for (const char16_t c : BlankCodes())
        set += QChar(c);
    // The characters of BlankCodes as an upper-case hex literal of their UTF-8 bytes, cast to
    // text. A set holding only U+00A0 would give CAST(X'C2A0' AS TEXT).
    return QStringLiteral("CAST(X'%1' AS TEXT)").arg(QString::fromLatin1(set.toUtf8().toHex().toUpper()));
}

// Each registration is attempted even after one fails, and the result is false if any failed. A
// null handle registers nothing.
bool RegisterSqlFunctions(sqlite3 *h)
{
    if (!h)
        return false;
    // SQLITE_DETERMINISTIC lets SQLite use these functions in index expressions and partial-index
    // conditions. That is how rukey can back an index.
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    bool ok = sqlite3_create_collation_v2(h, RuCollation, SQLITE_UTF8, nullptr, collate, nullptr) == SQLITE_OK;
    ok &= sqlite3_create_function_v2(h, "lower", 1, flags, nullptr, sqlLower, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok &= sqlite3_create_function_v2(h, "upper", 1, flags, nullptr, sqlUpper, nullptr, nullptr, nullptr) == SQLITE_OK;
    // Registering like with two and three arguments replaces SQLite's built-in LIKE and LIKE ...
    // ESCAPE on this connection.
    ok &= sqlite3_create_function_v2(h, "like", 2, flags, nullptr, sqlLike, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok &= sqlite3_create_function_v2(h, "like", 3, flags, nullptr, sqlLike, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok &= sqlite3_create_function_v2(h, "year", 1, flags, nullptr, sqlYear, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok &= sqlite3_create_function_v2(h, "month", 1, flags, nullptr, sqlMonth, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok &= sqlite3_create_function_v2(h, "day", 1, flags, nullptr, sqlDay, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok &= sqlite3_create_function_v2(h, "listrow", -1, flags, nullptr, sqlListRow, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok &= sqlite3_create_function_v2(h, "rukey", 1, flags, nullptr, sqlRuKey, nullptr, nullptr, nullptr) == SQLITE_OK;
    ok &= sqlite3_create_function_v2(h, "plainblanks", 1, flags, nullptr, sqlPlainBlanks, nullptr, nullptr, nullptr) == SQLITE_OK;
    return ok;
}

// The collation's own comparison, for C++ code that holds UTF-8 bytes; the lengths are in bytes.
int RuCompareUtf8(const char *a, int aLen, const char *b, int bLen)
{
    auto pa = reinterpret_cast<const unsigned char *>(a);
    auto pb = reinterpret_cast<const unsigned char *>(b);
    return compareUtf8(pa, pa + aLen, pb, pb + bLen);
}

namespace {

// The folded letters decide; when they are equal, ё after е decides as the collation does,
// through a mask compared after a separator below every letter. The key of a text's
// beginning is its folded letters alone.
QString sortKeyOf(QStringView text, bool whole)
{
    // Text without surrogates, nearly all the office keeps, is folded unit by unit into one
    // string made once: a list makes a key for each of its rows.
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c.isSurrogate(); })) {
        // Fast path: one pass over the UTF-16 units, appending the mask afterwards. The reserve
        // allows up to two units per weight and one per mask character, plus the separator.
        QString out;
        out.reserve(text.size() * (whole ? 3 : 2) + 1);
        bool anyYo = false;
        for (const QChar ch : text) {
            const char32_t p = primary(ch.unicode());
            if (QChar::requiresSurrogates(p)) {
                out += QChar(QChar::highSurrogate(p));
                out += QChar(QChar::lowSurrogate(p));
            } else {
                out += QChar(char16_t(p));
            }
            anyYo |= isYo(ch.unicode());
        }
        // A prefix key has no separator and no mask, so it is a prefix of the whole key of every
        // text that begins with it. This is what allows range searches by beginning.
        if (!whole)
            return out;
        out += QChar(0x0001);
        if (anyYo)
            for (const QChar ch : text)
                out += isYo(ch.unicode()) ? QLatin1Char('1') : QLatin1Char('0');
        return out;
    }
    // Text with surrogates is handled by code point, so a pair counts as one position in the mask.
    QString folded;
    QString yo;
    folded.reserve(text.size() * 2 + 1);
    yo.reserve(text.size());
    bool anyYo = false;
    for (char32_t c : text.toUcs4()) {
        const char32_t p = primary(c);
        if (QChar::requiresSurrogates(p)) {
            folded += QChar(QChar::highSurrogate(p));
            folded += QChar(QChar::lowSurrogate(p));
        } else {
            folded += QChar(char16_t(p));
        }
        const bool y = isYo(c);
        anyYo |= y;
        yo += y ? QLatin1Char('1') : QLatin1Char('0');
    }
    if (!whole)
        return folded;
    folded += QChar(0x0001);
    if (anyYo)
        folded += yo;
    return folded;
}

} // namespace

QString RuSortKey(QStringView text) { return sortKeyOf(text, true); }

QString RuSortKeyStart(QStringView text) { return sortKeyOf(text, false); }

// Big-endian, two bytes per unit: the bytes compare the same way as the key and equal what rukey
// builds in SQL.
QByteArray RuSortKeyBytes(const QString &key)
{
    QByteArray bytes;
    bytes.reserve(key.size() * 2);
    for (const QChar c : key) {
        bytes += char(c.unicode() >> 8);
        bytes += char(c.unicode() & 0xFF);
    }
    return bytes;
}

// Converts to UTF-8 so that C++ code compares exactly as the SQL collation does.
int RuCompare(const QString &a, const QString &b)
{
    const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
    return RuCompareUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
}

bool RuLike(const QString &pattern, const QString &text, QChar escape)
{
    const QByteArray up = pattern.toUtf8(), ut = text.toUtf8();
    auto p = foldedCodePoints(reinterpret_cast<const unsigned char *>(up.constData()), int(up.size()));
    auto t = foldedCodePoints(reinterpret_cast<const unsigned char *>(ut.constData()), int(ut.size()));
    // The escape is mapped to its weight like the pattern. A null QChar means no escape at all.
    return likeMatch(p, t, primary(escape.unicode()), !escape.isNull());
}

// Reverses listrow. Text cells are views into blob, so the blob must outlive cells. Returns false
// on a malformed blob, leaving in cells the cells read before the fault. An empty blob gives true
// with no cells.
bool ListRowCells(const QByteArray &blob, std::vector<ListRowCell> *cells)
{
    cells->clear();
    // An odd byte count cannot be a sequence of 16-bit units.
    if (blob.size() % 2)
        return false;
    const auto *p = reinterpret_cast<const char16_t *>(blob.constData());
    const auto *end = p + blob.size() / 2;
    auto get64 = [](const char16_t *at) {
        quint64 v = 0;
        for (int i = 0; i < 4; ++i)
            v |= quint64(at[i]) << (16 * i);
        return v;
    };
    while (p < end) {
        ListRowCell c;
        c.tag = ListRowTag(*p++);
        switch (c.tag) {
        case ListRowNull:
            break;
        case ListRowInteger:
        case ListRowReal: {
            // A number needs its four value units after the tag; fewer means the blob was cut
            // short.
            if (end - p < 4)
                return false;
            const quint64 bits = get64(p);
            p += 4;
            if (c.tag == ListRowInteger)
                c.integer = qint64(bits);
            else
                std::memcpy(&c.real, &bits, sizeof bits);
            break;
        }
        case ListRowText: {
            if (end - p < 2)
                return false;
            // The length is two units, low first, counting UTF-16 units of the text.
            const quint32 n = quint32(p[0]) | (quint32(p[1]) << 16);
            p += 2;
            // The comparison is done in 64 bits, so a large stored length cannot wrap the check.
            if (quint64(end - p) < n)
                return false;
            c.text = QStringView(p, qsizetype(n));
            p += n;
            break;
        }
        // An unknown tag stops the parse, because the size of the data that follows it is unknown.
        default:
            return false;
        }
        cells->push_back(c);
    }
    return true;
}
