// References inside formulas, defined names and range lists, moved when rows or columns of
// the sheet are inserted or deleted.

#include "platform/workbook_data.h"

#include <optional>

namespace wbk {

namespace {

// One end of a reference as parsed: a column and a row number, each with a flag for a '$' written
// before it.
struct RefEnd
{
    int col = 0, row = 0; // 0: the part is absent (whole rows / whole columns)
    bool colAbs = false, rowAbs = false;
};

// Parses one end such as "$B$12", "c7", "AA" or "5". The whole string must be consumed, and
// nullopt is returned for anything else, including an empty string or a number outside the sheet's
// bounds.
std::optional<RefEnd> ParseRefEnd(std::string_view s)
{
    RefEnd e;
    std::size_t i = 0;
    if (i < s.size() && s[i] == '$') {
        e.colAbs = true;
        ++i;
    }
    const std::size_t letters0 = i;
    long col = 0;
    // Letters are read in base 26 with no zero digit and without regard to case, so "AA" gives
    // 1*26+1 = 27.
    while (i < s.size() && ((s[i] >= 'A' && s[i] <= 'Z') || (s[i] >= 'a' && s[i] <= 'z'))) {
        col = col * 26 + ((s[i] & ~0x20) - 'A' + 1);
        // The check runs after the letter at i is counted, so a fourth letter fails; at most three
        // letters are accepted, and likewise at most seven digits below.
        if (i - letters0 >= 3)
            return std::nullopt;
        ++i;
    }
    const bool hasLetters = i > letters0;
    if (!hasLetters && e.colAbs) { // "$5": the '$' belongs to the row
        e.colAbs = false;
        e.rowAbs = true;
    } else if (i < s.size() && s[i] == '$') {
        e.rowAbs = true;
        ++i;
    }
    const std::size_t digits0 = i;
    long row = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        row = row * 10 + (s[i] - '0');
        if (i - digits0 >= 7)
            return std::nullopt;
        ++i;
    }
    const bool hasDigits = i > digits0;
    // Trailing characters, or a string with neither letters nor digits, mean this is not a
    // reference end.
    if (i != s.size() || (!hasLetters && !hasDigits))
        return std::nullopt;
    if ((hasLetters && (col < 1 || col > CellRange::MaxColumns))
        || (hasDigits && (row < 1 || row > CellRange::MaxRows)))
        return std::nullopt;
    if (!hasLetters && e.colAbs)
        return std::nullopt;
    e.col = int(col);
    e.row = int(row);
    return e;
}

// Writes an end back in the form ParseRefEnd reads, skipping an absent part; the row goes through
// std::to_string, so "A01" comes back as "A1".
void AppendEnd(std::string &out, const RefEnd &e)
{
    if (e.col) {
        if (e.colAbs)
            out += '$';
        out += ColumnLetters(e.col).toStdString();
    }
    if (e.row) {
        if (e.rowAbs)
            out += '$';
        out += std::to_string(e.row);
    }
}

// A reference: one end (a cell) or two (a range of cells, rows or columns).
struct Ref
{
    // b is meaningful only when range is set.
    RefEnd a, b;
    bool range = false;
};

// Accepts a single cell, or two ends of the same kind: both cells, both whole rows ("3:5") or both
// whole columns ("B:D"); a mix such as "A1:5" is rejected.
std::optional<Ref> ParseRef(std::string_view s)
{
    Ref r;
    const auto colon = s.find(':');
    if (colon == std::string_view::npos) {
        auto e = ParseRefEnd(s);
        if (!e || !e->col || !e->row)
            return std::nullopt; // a bare number or name
        r.a = *e;
        return r;
    }
    auto a = ParseRefEnd(s.substr(0, colon));
    auto b = ParseRefEnd(s.substr(colon + 1));
    if (!a || !b)
        return std::nullopt;
    const bool cells = a->col && a->row && b->col && b->row;
    const bool wholeRows = !a->col && !b->col && a->row && b->row;
    const bool wholeCols = !a->row && !b->row && a->col && b->col;
    if (!cells && !wholeRows && !wholeCols)
        return std::nullopt;
    r.a = *a;
    r.b = *b;
    r.range = true;
    return r;
}

// Shifts one dimension of a reference; false when what it points to is deleted.
bool ShiftRef(Ref &r, bool rows, int at, int count)
{
    // get returns the coordinate being shifted as a reference, so the edits below write straight
    // into r.
    auto get = [&](RefEnd &e) -> int & { return rows ? e.row : e.col; };
    const int max = rows ? CellRange::MaxRows : CellRange::MaxColumns;
    int &lo = get(r.a);
    // Only a is checked, because ParseRef only accepts two ends of the same kind.
    if (lo == 0)
        return true; // whole columns under a row shift (or the reverse): unchanged
    // For a single cell hi aliases a local copy, so the range-only writes below never touch r.
    int dummy = lo;
    int &hi = r.range ? get(r.b) : dummy;
    // Insertion: ends at or after at move by count, so a reference to row at itself moves down.
    // Inserting 2 rows at 5 turns A3:A10 into A3:A12.
    if (count > 0) {
        if (lo >= at)
            lo += count;
        if (r.range && hi >= at)
            hi += count;
        // The first end pushed past the sheet fails the reference, while the second end is only
        // clamped to max.
        if (lo > max)
            return false;
        if (r.range && hi > max)
            hi = max;
        return true;
    }
    // Deletion removes rows (or columns) at..last. A count of 0 also lands here, with last = at -
    // 1, and leaves the reference unchanged.
    const int del = -count;
    const int last = at + del - 1;
    const int l = std::min(lo, hi), h = std::max(lo, hi);
    // The reference fails only when its whole span lies inside the deleted block.
    if (l >= at && h <= last)
        return false;
    // A deleted low end moves to the first surviving row after the block, which is renumbered at;
    // a deleted high end moves to at - 1. Deleting rows 5..7 turns A6:A10 into A5:A7 and A3:A10
    // into A3:A7.
    const int nl = l < at ? l : (l > last ? l - del : at);
    const int nh = h < at ? h : (h > last ? h - del : at - 1);
    if (nh < nl)
        return false;
    // lo receives the smaller bound, so a reversed range comes back ordered in this dimension.
    lo = nl;
    if (r.range)
        hi = nh;
    return true;
}

// Moves the row of each relative end by delta, leaving absolute rows, whole-column ends and all
// columns as written; fails if a moved row leaves 1..MaxRows.
bool OffsetRef(Ref &r, int delta)
{
    for (RefEnd *e : {&r.a, &r.b}) {
        if (e == &r.b && !r.range)
            break;
        if (!e->row || e->rowAbs)
            continue;
        e->row += delta;
        if (e->row < 1 || e->row > CellRange::MaxRows)
            return false;
    }
    return true;
}

std::string FormatRef(const Ref &r)
{
    std::string out;
    AppendEnd(out, r.a);
    if (r.range) {
        out += ':';
        AppendEnd(out, r.b);
    }
    return out;
}

// Characters that can make up a name or a sheet qualifier; every byte from 0x80 up counts, so a
// UTF-8 name stays one word.
bool IsWordChar(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'
           || c == '$' || c == '.' || c == '\\' || c >= 0x80;
}

bool IsRefChar(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '$';
}

// The qualifier is read as UTF-8 and matched case-insensitively.
bool SameSheet(std::string_view qualifier, const QString &sheetName)
{
    return QString::fromUtf8(qualifier.data(), qsizetype(qualifier.size()))
               .compare(sheetName, Qt::CaseInsensitive)
           == 0;
}

// Walks a formula and lets `edit` rewrite each reference; `own` tells whether the reference
// names the sheet in hand.
template <typename Edit>
std::string RewriteRefs(std::string_view s, const QString &sheetName, bool unqualifiedIsOwn,
                        Edit edit)
{
    // Text is copied through unchanged except where refAt replaces a reference.
    std::string out;
    out.reserve(s.size() + 8);
    std::size_t i = 0;
    const std::size_t n = s.size();
    // A reference at i: one word, or two joined by ':'.
    auto refAt = [&](std::size_t start, bool own) {
        std::size_t j = start;
        while (j < n && IsRefChar(static_cast<unsigned char>(s[j])))
            ++j;
        // The part after ':' is joined only if both words parse together, so in "A1:Total" j stays
        // after "A1".
        if (j < n && s[j] == ':') {
            std::size_t k = j + 1;
            while (k < n && IsRefChar(static_cast<unsigned char>(s[k])))
                ++k;
            if (k > j + 1 && ParseRef(s.substr(start, k - start)))
                j = k;
        }
        const auto text = s.substr(start, j - start);
        auto ref = ParseRef(text);
        // A name such as "LOG10(" or "Итого" is not a reference.
        const bool followedByWord =
            j < n && (IsWordChar(static_cast<unsigned char>(s[j])) || s[j] == '(');
        // Returning start tells the caller that nothing was written for this position.
        if (!ref || followedByWord) {
            return start; // not a reference: the caller copies it
        }
        // A reference that edit rejects is replaced by "#REF!".
        if (!edit(*ref, own))
            out += "#REF!";
        else
            out += FormatRef(*ref);
        return j;
    };
    while (i < n) {
        const char ch = s[i];
        // String literals are copied whole, with "" as an escaped quote, so their text is never
        // taken for a reference; an unclosed literal runs to the end.
        if (ch == '"') {
            std::size_t j = i + 1;
            while (j < n) {
                if (s[j] == '"') {
                    if (j + 1 < n && s[j + 1] == '"') {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            j = std::min(j + 1, n);
            out.append(s.substr(i, j - i));
            i = j;
            continue;
        }
        // Brackets are matched by depth and the bracketed text is copied as is.
        if (ch == '[') { // another workbook, or a table's column
            int depth = 0;
            std::size_t j = i;
            for (; j < n; ++j) {
                if (s[j] == '[')
                    ++depth;
                else if (s[j] == ']' && --depth == 0)
                    break;
            }
            j = std::min(j + 1, n);
            // s[i] is always '[' here, so this only checks that text follows the closing bracket.
            const bool external = j < n && s[i] == '[';
            out.append(s.substr(i, j - i));
            i = j;
            // "[1]Sheet!A1": what follows belongs to another workbook.
            if (external) {
                // A sheet qualifier after the bracket marks the reference as another workbook's,
                // so edit gets own set to false.
                std::size_t k = i;
                while (k < n && IsWordChar(static_cast<unsigned char>(s[k])))
                    ++k;
                if (k < n && s[k] == '!') {
                    out.append(s.substr(i, k + 1 - i));
                    i = k + 1;
                    const std::size_t after = refAt(i, false);
                    i = after;
                }
            }
            continue;
        }
        // A quoted sheet name, in which '' stands for one quote.
        if (ch == '\'') {
            std::size_t j = i + 1;
            std::string name;
            while (j < n) {
                if (s[j] == '\'') {
                    if (j + 1 < n && s[j + 1] == '\'') {
                        name += '\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                name += s[j++];
            }
            // Only a closing quote directly followed by '!' makes a qualifier; otherwise the
            // quoted text is copied through.
            if (j < n && j + 1 < n && s[j + 1] == '!') {
                out.append(s.substr(i, j + 2 - i));
                i = j + 2;
                // A quoted name starting with '[' names another workbook, so it is never own.
                const bool external = !name.empty() && name.front() == '[';
                i = refAt(i, !external && SameSheet(name, sheetName));
                continue;
            }
            j = std::min(j + 1, n);
            out.append(s.substr(i, j - i));
            i = j;
            continue;
        }
        // A word followed by '!' is an unquoted sheet qualifier.
        if (IsWordChar(static_cast<unsigned char>(ch))) {
            std::size_t j = i;
            while (j < n && IsWordChar(static_cast<unsigned char>(s[j])))
                ++j;
            if (j < n && s[j] == '!') {
                out.append(s.substr(i, j + 1 - i));
                const bool own = SameSheet(s.substr(i, j - i), sheetName);
                i = refAt(j + 1, own);
                continue;
            }
            // Otherwise the word may itself be a reference, whose ownership comes from
            // unqualifiedIsOwn.
            const std::size_t after = refAt(i, unqualifiedIsOwn);
            if (after != i) {
                i = after;
                continue;
            }
            // A word that is not a reference is copied whole, so "SUM" or "LOG10" is never split.
            out.append(s.substr(i, j - i));
            i = j;
            continue;
        }
        out += ch;
        ++i;
    }
    return out;
}

} // namespace

// References to other sheets are kept as written; only those naming sheetName, or unqualified ones
// when unqualifiedIsOwn is set, are shifted, and a deleted target becomes "#REF!".
std::string ShiftReferences(std::string_view formula, bool rows, int at, int count,
                            const QString &sheetName, bool unqualifiedIsOwn)
{
    return RewriteRefs(formula, sheetName, unqualifiedIsOwn, [&](Ref &r, bool own) {
        return !own || ShiftRef(r, rows, at, count);
    });
}

// own is ignored, so every reference is offset whatever sheet it names; one moved off the sheet
// becomes "#REF!".
std::string OffsetRelativeRows(std::string_view formula, int delta)
{
    return RewriteRefs(formula, QString(), true,
                       [&](Ref &r, bool) { return OffsetRef(r, delta); });
}

// Shifts each space-separated piece of a range list. Pieces that do not parse are kept, pieces
// whose target is deleted are dropped rather than marked, and the rest are rejoined with single
// spaces: deleting row 5 from "A1:A3 A5" gives "A1:A3".
std::string ShiftSqref(std::string_view sqref, bool rows, int at, int count)
{
    std::string out;
    std::size_t i = 0;
    while (i < sqref.size()) {
        while (i < sqref.size() && sqref[i] == ' ')
            ++i;
        std::size_t j = i;
        while (j < sqref.size() && sqref[j] != ' ')
            ++j;
        if (j > i) {
            const auto piece = sqref.substr(i, j - i);
            auto ref = ParseRef(piece);
            if (!ref) {
                if (!out.empty())
                    out += ' ';
                out.append(piece); // keep what is not understood
            } else if (ShiftRef(*ref, rows, at, count)) {
                if (!out.empty())
                    out += ' ';
                out += FormatRef(*ref);
            }
        }
        i = j;
    }
    return out;
}

} // namespace wbk
