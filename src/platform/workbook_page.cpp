// The page set-up of the sheet and the one step that makes a printout readable on paper.

#include "platform/progress.h"
#include "platform/workbook.h"
#include "platform/workbook_data.h"
#include "platform/workbook_xml.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <iterator>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

using namespace wbk;

namespace {

constexpr double A4WidthPoints = 595.3;
constexpr double A4HeightPoints = 841.9;
// The columns' unit is the width of a digit of the default font (Calibri 11: 7 pixels);
// a column has 5 pixels of padding besides.
constexpr double PixelsPerUnit = 7;
constexpr double PaddingPixels = 5;
constexpr double PointsPerPixel = 0.75;
// A word of data longer than this (an e-mail address, a code) may break; a heading's or a
// label's words are all shorter.
constexpr double LongestWordUnits = 26;

const char *const TitlesName = "_xlnm.Print_Titles";

// LibreOffice draws a unit as the default font's digit (Calibri 11: 7.44 pixels) and adds no
// padding, a little wider than Excel for a wide column.
constexpr double ReaderDigitPixels = 7.44;
// The room the reader gives a cell's text before it wraps it, as measured on its pages
// (texts of Calibri 11 in columns 6 to 45 units wide): 7.386 pixels a unit less 2.7. It
// places each letter on its own grid, so a text within a few tenths of a pixel of that edge
// may go either way (Carlito 11, Liberation Serif of 9 to 12 points, regular and bold, in
// 14 to 32 units): 0.1 pixel more kept clear let none of 2,135 such texts be cut.
constexpr double ReaderRoomPixels = 7.386;
constexpr double ReaderMarginPixels = 2.7;
constexpr double ReaderClearPixels = 0.1;
// The reader's lines of wrapped text, in ems of the font (Calibri's and Times' alike).
constexpr double LineEms = 1.15;
// A header's or footer's line in its default font (11 points), with the gap to the rows.
constexpr double HeaderFooterLinePoints = 11 * LineEms + 7;
// How far apart it draws them, as measured on its pages (11.1 points for Carlito 11): less
// than the rows made for them, which keep a margin.
constexpr double ReaderLineEms = 1.02;

// A column's width on paper as the wider of the two readers draws it: where its pages across
// end is decided so that both keep a column on the page it is meant for.
double ColumnPoints(double units)
{
    return std::max(units * PixelsPerUnit + PaddingPixels, units * ReaderDigitPixels) * PointsPerPixel;
}

QString QuotedSheet(const QString &name)
{
    return QLatin1Char('\'') + QString(name).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

pugi::xml_node TitlesNode(WorkbookData *d, bool create)
{
    pugi::xml_node wb = FirstElement(d->workbookDoc);
    pugi::xml_node names = Child(wb, "definedNames");
    if (!names && !create)
        return {};
    if (!names)
        names = EnsureWorkbookChild(wb, "definedNames");
    for (auto n : names.children())
        if (n.type() == pugi::node_element && std::string_view(n.attribute("name").value()) == TitlesName
            && n.attribute("localSheetId").as_int(-1) == d->sheet.index)
            return n;
    if (!create)
        return {};
    pugi::xml_node n = names.append_child((Prefix(names) + "definedName").c_str());
    n.append_attribute("name").set_value(TitlesName);
    n.append_attribute("localSheetId").set_value(d->sheet.index);
    return n;
}

// Per style: what the estimate of a text's size needs.
// The faces printouts are set in, by the widths the office's reader draws them with:
// Calibri (Carlito has its widths) and Times New Roman (Liberation Serif); any other face is
// taken as wide as the wider of the two.
enum class Face : std::uint8_t { Calibri, Times, Other };

struct TextLook
{
    double points = 11;
    bool bold = false;
    bool wrap = false;
    bool rotated = false;
    bool shrink = false; // kept on one line, the reader shrinks the text to the cell
    Face face = Face::Calibri;
};

Face FaceOf(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1String("Calibri")) || name.startsWith(QLatin1String("Carlito")))
        return Face::Calibri;
    if (name.startsWith(QLatin1String("Times")) || name == QLatin1String("Liberation Serif"))
        return Face::Times;
    return Face::Other;
}

// Advance widths in thousandths of an em, Calibri then Times, regular then bold: the
// characters from the blank to the tilde, the Cyrillic capitals and small letters, Ё and ё.
constexpr int FaceChars = 95 + 64 + 2;
constexpr std::uint16_t FaceWidths[4][FaceChars] = {
    {226, 326, 401, 498, 507, 715, 682, 221, 303, 303, 498, 498, 250, 306, 252, 386, 507, 507, 507, 507,
     507, 507, 507, 507, 507, 507, 268, 268, 498, 498, 498, 463, 894, 579, 544, 533, 615, 488, 459, 631,
     623, 252, 319, 520, 420, 855, 646, 662, 517, 673, 543, 459, 487, 642, 567, 890, 519, 487, 468, 307,
     386, 307, 498, 498, 291, 479, 525, 423, 525, 498, 305, 471, 525, 229, 239, 455, 229, 799, 525, 527,
     525, 525, 349, 391, 335, 525, 452, 715, 433, 453, 395, 314, 460, 314, 498, 579, 538, 544, 430, 644,
     488, 801, 474, 642, 642, 543, 611, 855, 623, 662, 622, 517, 533, 487, 527, 697, 519, 639, 556, 868,
     890, 615, 762, 531, 548, 879, 555, 479, 533, 479, 346, 558, 498, 689, 423, 541, 541, 464, 510, 676,
     535, 527, 521, 525, 423, 387, 453, 624, 433, 542, 469, 729, 749, 536, 666, 470, 443, 722, 474, 488,
     498},
    {226, 326, 438, 498, 507, 729, 705, 233, 312, 312, 498, 498, 258, 306, 267, 430, 507, 507, 507, 507,
     507, 507, 507, 507, 507, 507, 276, 276, 498, 498, 498, 463, 898, 606, 561, 529, 630, 488, 459, 637,
     631, 267, 331, 547, 423, 874, 659, 676, 532, 686, 563, 473, 495, 653, 591, 906, 551, 520, 478, 325,
     430, 325, 498, 498, 300, 494, 537, 418, 537, 503, 316, 474, 537, 246, 255, 480, 246, 813, 537, 538,
     537, 537, 355, 399, 347, 537, 473, 745, 459, 474, 397, 344, 475, 344, 498, 606, 556, 561, 432, 673,
     488, 833, 482, 652, 652, 563, 629, 874, 631, 676, 630, 532, 529, 495, 547, 724, 551, 658, 569, 897,
     927, 639, 798, 553, 539, 914, 574, 494, 532, 495, 354, 582, 503, 737, 427, 557, 557, 495, 526, 713,
     545, 538, 534, 537, 418, 390, 474, 675, 459, 562, 488, 763, 789, 558, 712, 495, 437, 753, 498, 488,
     503},
    {250, 333, 408, 500, 500, 833, 778, 180, 333, 333, 500, 564, 250, 333, 250, 278, 500, 500, 500, 500,
     500, 500, 500, 500, 500, 500, 278, 278, 564, 564, 564, 444, 921, 722, 667, 667, 722, 611, 556, 722,
     722, 333, 389, 722, 611, 889, 722, 722, 556, 722, 667, 556, 611, 722, 722, 944, 722, 722, 611, 333,
     278, 333, 469, 500, 333, 444, 500, 444, 500, 444, 333, 500, 500, 278, 278, 500, 278, 778, 500, 500,
     500, 500, 333, 389, 278, 500, 500, 722, 500, 500, 444, 480, 200, 480, 541, 722, 574, 667, 578, 682,
     611, 896, 501, 722, 722, 667, 678, 889, 722, 722, 722, 556, 667, 611, 708, 790, 722, 722, 650, 1009,
     1009, 706, 872, 574, 660, 1028, 667, 444, 509, 472, 410, 509, 444, 691, 395, 535, 535, 486, 499, 633,
     535, 500, 535, 500, 444, 437, 500, 648, 500, 535, 503, 770, 770, 517, 672, 456, 429, 747, 460, 611,
     444},
    {250, 333, 555, 500, 500, 1000, 833, 278, 333, 333, 500, 570, 250, 333, 250, 278, 500, 500, 500, 500,
     500, 500, 500, 500, 500, 500, 333, 333, 570, 570, 570, 500, 930, 722, 667, 722, 722, 667, 611, 778,
     778, 389, 500, 778, 667, 944, 722, 778, 611, 778, 722, 556, 667, 722, 722, 1000, 722, 722, 667, 333,
     278, 333, 581, 500, 333, 500, 556, 444, 556, 444, 333, 500, 556, 278, 333, 556, 278, 833, 556, 500,
     556, 556, 444, 389, 333, 556, 500, 722, 500, 500, 444, 394, 220, 394, 520, 722, 661, 667, 636, 688,
     667, 989, 528, 778, 778, 725, 745, 944, 778, 778, 778, 611, 722, 667, 734, 859, 722, 778, 734, 1098,
     1098, 765, 982, 661, 678, 1126, 722, 500, 500, 540, 454, 506, 444, 725, 402, 576, 576, 576, 561, 681,
     576, 500, 576, 556, 444, 491, 500, 692, 500, 576, 564, 844, 844, 583, 781, 529, 432, 764, 541, 667,
     444}};

int FaceIndex(char32_t c)
{
    if (c >= 0x20 && c <= 0x7E)
        return int(c - 0x20);
    if (c >= 0x410 && c <= 0x44F)
        return 95 + int(c - 0x410);
    if (c == 0x401)
        return 159;
    if (c == 0x451)
        return 160;
    return c == 0xA0 ? 0 : -1;
}

// The signs beyond those letters that texts of the printouts hold ("№", quotes, dashes), by
// the same faces' widths; "№" is as wide as two letters, and a heading with it wraps where
// a guess would keep it on one line.
struct SignWidths
{
    char32_t c;
    std::uint16_t widths[4];
};
constexpr SignWidths Signs[] = {
    {U'\u00A7', {498, 498, 500, 500}},   // §
    {U'\u00AB', {512, 539, 500, 500}},   // «
    {U'\u00B0', {339, 342, 400, 400}},   // °
    {U'\u00B1', {498, 498, 549, 549}},   // ±
    {U'\u00B7', {252, 268, 250, 250}},   // ·
    {U'\u00BB', {512, 539, 500, 500}},   // »
    {U'\u00D7', {498, 498, 564, 570}},   // ×
    {U'\u2013', {498, 498, 500, 500}},   // –
    {U'\u2014', {905, 905, 1000, 1000}}, // —
    {U'\u2018', {250, 258, 333, 333}},   // ‘
    {U'\u2019', {250, 258, 333, 333}},   // ’
    {U'\u201A', {250, 258, 333, 333}},   // ‚
    {U'\u201C', {418, 435, 444, 500}},   // “
    {U'\u201D', {418, 435, 444, 500}},   // ”
    {U'\u201E', {418, 435, 444, 500}},   // „
    {U'\u2022', {498, 498, 350, 350}},   // •
    {U'\u2026', {690, 711, 1000, 1000}}, // …
    {U'\u2030', {1038, 1062, 1000, 1000}}, // ‰
    {U'\u20AC', {507, 507, 500, 500}},   // €
    {U'\u2116', {1025, 1046, 954, 1005}}, // №
    {U'\u2122', {705, 720, 980, 1000}},  // ™
};

const std::uint16_t *SignWidthsOf(char32_t c)
{
    const auto at = std::lower_bound(std::begin(Signs), std::end(Signs), c, [](const SignWidths &s, char32_t x) { return s.c < x; });
    return at != std::end(Signs) && at->c == c ? at->widths : nullptr;
}

// Em widths of a Times or Calibri face for the characters the faces' lists leave out, near
// enough to decide wraps and widths.
double EmWidth(char32_t c)
{
    if (c == U' ')
        return 0.25;
    if (c < 0x80) {
        if (c >= U'A' && c <= U'Z')
            return 0.66;
        if (c >= U'0' && c <= U'9')
            return 0.5;
        if (c == U'.' || c == U',' || c == U':' || c == U';' || c == U'\'' || c == U'!' || c == U'|')
            return 0.28;
        return c == U'm' || c == U'w' ? 0.75 : 0.48;
    }
    if (c >= 0x410 && c <= 0x42F) // capitals
        return c == 0x416 || c == 0x428 || c == 0x429 || c == 0x42E ? 0.9 : 0.68;
    if (c == 0x436 || c == 0x448 || c == 0x449 || c == 0x44E || c == 0x43C || c == 0x44B)
        return 0.72;
    return 0.5;
}

// A character's width in ems as the look's face draws it.
double CharEm(char32_t c, const TextLook &look)
{
    const int i = FaceIndex(c);
    const int b = look.bold ? 1 : 0;
    const std::uint16_t *sign = i < 0 ? SignWidthsOf(c) : nullptr;
    if (i < 0 && !sign)
        return EmWidth(c) * (look.bold ? 1.08 : 1.0);
    const int calibri = sign ? sign[b] : FaceWidths[b][i], times = sign ? sign[2 + b] : FaceWidths[2 + b][i];
    return (look.face == Face::Calibri ? calibri : look.face == Face::Times ? times : std::max(calibri, times)) / 1000.0;
}

// The widest any of the faces draws it: the quick look at whether a text fits its cell holds
// for every face.
double WidestEm(char32_t c)
{
    const int i = FaceIndex(c);
    if (i >= 0)
        return std::max({FaceWidths[0][i], FaceWidths[1][i], FaceWidths[2][i], FaceWidths[3][i]}) / 1000.0;
    if (const std::uint16_t *sign = SignWidthsOf(c))
        return *std::max_element(sign, sign + 4) / 1000.0;
    return EmWidth(c) * 1.08;
}

struct Measure
{
    std::vector<double> words; // widths of the words, in column units; a hyphenated word in its parts
    std::vector<bool> joined;  // a part after a hyphen, no blank before it (empty: no such part)
    double whole = 0;          // the widest line as written (its own line breaks), in units
    double space = 0;          // a blank's width, in units

    bool joinedAt(std::size_t i) const { return i < joined.size() && joined[i]; }
    // The widest word, a hyphenated one whole.
    double longestWord() const
    {
        double longest = 0, word = 0;
        for (std::size_t i = 0; i < words.size(); ++i) {
            word = joinedAt(i) ? word + words[i] : words[i];
            longest = std::max(longest, word);
        }
        return longest;
    }
};

// The next character of UTF-8 text at i, i moved past it.
char32_t NextChar(std::string_view utf8, std::size_t &i)
{
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    char32_t c = b;
    int len = 1;
    if (b >= 0xF0 && i + 3 < utf8.size()) {
        c = ((b & 0x07) << 18) | ((utf8[i + 1] & 0x3F) << 12) | ((utf8[i + 2] & 0x3F) << 6) | (utf8[i + 3] & 0x3F);
        len = 4;
    } else if (b >= 0xE0 && i + 2 < utf8.size()) {
        c = ((b & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F);
        len = 3;
    } else if (b >= 0xC0 && i + 1 < utf8.size()) {
        c = ((b & 0x1F) << 6) | (utf8[i + 1] & 0x3F);
        len = 2;
    }
    i += std::size_t(len);
    return c;
}

double UnitsPerEm(const TextLook &look) { return look.points * (96.0 / 72.0) / PixelsPerUnit; }

// A span of columns' room for a text before the reader wraps it, in the units texts are
// measured in.
double ReaderRoomUnits(double columnUnits)
{
    return (columnUnits * ReaderRoomPixels - ReaderMarginPixels - ReaderClearPixels) / PixelsPerUnit;
}

// The reader's words of a text as MeasureText splits them, measured by a measure of words in
// points: a check's reading of the reader's fonts.
Measure MeasureWords(std::string_view utf8, const TextLook &look, const QString &face, const Worksheet::WordPoints &points)
{
    Measure m;
    const double unitsPerPoint = 1.0 / (PointsPerPixel * PixelsPerUnit);
    auto width = [&](const QString &w) { return points(w, look.points, look.bold, face) * unitsPerPoint; };
    m.space = width(QStringLiteral(" "));
    const QString text = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    double line = 0;
    QString word;
    bool afterHyphen = false;
    auto endWord = [&] {
        if (!word.isEmpty()) {
            m.words.push_back(width(word));
            if (afterHyphen || !m.joined.empty())
                m.joined.resize(m.words.size(), false);
            if (afterHyphen)
                m.joined.back() = true;
            line += (line > 0 && !afterHyphen ? m.space : 0) + m.words.back();
        }
        word.clear();
        afterHyphen = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
            endWord();
            m.whole = std::max(m.whole, line);
            line = 0;
            m.words.push_back(-1);
            continue;
        }
        if (c == QLatin1Char(' ')) {
            endWord();
            continue;
        }
        word += c;
        const bool next = i + 1 < text.size() && text.at(i + 1) != QLatin1Char(' ') && text.at(i + 1) != QLatin1Char('\n')
                          && text.at(i + 1) != QLatin1Char('\r');
        if ((c == QLatin1Char('-') || c == QChar(0x2010)) && word.size() > 1 && next) {
            endWord();
            afterHyphen = true;
        }
    }
    endWord();
    m.whole = std::max(m.whole, line);
    return m;
}

Measure MeasureText(std::string_view utf8, const TextLook &look)
{
    Measure m;
    // One allocation for the words: a long text otherwise grows its list several times.
    std::size_t breaks = 1;
    for (char ch : utf8)
        breaks += ch == ' ' ? 1 : ch == '\n' || ch == '\r' ? 2 : 0;
    m.words.reserve(breaks);
    const double unitsPerEm = UnitsPerEm(look);
    m.space = CharEm(U' ', look) * unitsPerEm;
    double word = 0, line = 0;
    bool afterHyphen = false;
    auto endWord = [&] {
        if (word > 0) {
            m.words.push_back(word * unitsPerEm);
            if (afterHyphen || !m.joined.empty())
                m.joined.resize(m.words.size(), false);
            if (afterHyphen)
                m.joined.back() = true;
        }
        word = 0;
        afterHyphen = false;
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = NextChar(utf8, i);
        if (c == U'\n' || c == U'\r') {
            endWord();
            m.whole = std::max(m.whole, line * unitsPerEm);
            line = 0;
            m.words.push_back(-1); // a forced break
            continue;
        }
        // The reader sets the letters at their own widths: it kerns no pair of them.
        const double w = CharEm(c, look);
        line += w;
        if (c == U' ') {
            endWord();
            continue;
        }
        word += w;
        // The reader may break a line after a hyphen inside a word, figures' too
        // ("Петрова-Водкина", "34-24-52", "7-10"), not after a hyphen that starts the word.
        if ((c == U'-' || c == U'\u2010') && word > w && i < utf8.size() && utf8[i] != ' ' && utf8[i] != '\n'
            && utf8[i] != '\r') {
            endWord();
            afterHyphen = true;
        }
    }
    endWord();
    m.whole = std::max(m.whole, line * unitsPerEm);
    return m;
}

// A text's Measure::whole at most, in the widest face, without listing its words; NaN for
// text of several lines. Most texts of a sheet fit their cells and need no closer look, and a
// sheet made legible twice (its pages laid out between) adds the widths of its texts'
// characters once.
double OneLineWidth(const SharedStrings &strings, std::uint32_t idx, double unitsPerEm)
{
    std::vector<double> &ems = strings.lineEms;
    if (ems.size() < strings.size())
        ems.resize(strings.size(), std::numeric_limits<double>::quiet_NaN());
    double &line = ems[idx];
    if (std::isnan(line)) {
        const std::string_view utf8 = strings.text(idx);
        line = 0;
        for (std::size_t i = 0; i < utf8.size() && line >= 0;) {
            const char32_t c = NextChar(utf8, i);
            line = c == U'\n' || c == U'\r' ? -1 : line + WidestEm(c);
        }
    }
    return line >= 0 ? line * unitsPerEm : std::numeric_limits<double>::quiet_NaN();
}

// Lines the text takes in a cell `width` units wide, words wrapped at blanks and after
// their hyphens, as the reader wraps them.
int LinesIn(const Measure &m, double width)
{
    const double space = m.space;
    int lines = 1;
    double used = 0;
    for (std::size_t i = 0; i < m.words.size(); ++i) {
        const double w = m.words[i];
        if (w < 0) {
            ++lines;
            used = 0;
            continue;
        }
        const double gap = used > 0 && !m.joinedAt(i) ? space : 0;
        if (used > 0 && used + gap + w > width) {
            ++lines;
            used = w;
        } else {
            used += gap + w;
        }
        // A word wider than the cell breaks over as many lines as it needs.
        while (used > width && width > 0) {
            ++lines;
            used -= width;
        }
    }
    return lines;
}

// The key of a look among a sheet's: its size, face and weight.
std::uint32_t LookKey(const TextLook &look)
{
    return (std::uint32_t(look.points * 4) << 3) | (std::uint32_t(look.face) << 1) | std::uint32_t(look.bold);
}

// The sheet's texts measured, each once in a look, and their lines counted, each once in a
// width: a long list shows its names in one look and one column, and asks for their lines on
// every pass over its rows. Kept by the text's number: a map over the many texts of a large
// list costs more than measuring them.
class TextLines
{
public:
    explicit TextLines(const SharedStrings &strings)
        : m_strings(strings)
        , m_slots(strings.size())
    {
    }

    const Measure &measure(std::uint32_t idx, const TextLook &look) { return m_measures[slotOf(idx, look).at]; }

    // Lines the text takes in a cell `width` units wide; one, unmeasured, where it fits in
    // the widest face.
    int lines(std::uint32_t idx, const TextLook &look, double width)
    {
        if (OneLineWidth(m_strings, idx, UnitsPerEm(look)) <= width)
            return 1;
        Slot &slot = slotOf(idx, look);
        if (slot.width != width) {
            slot.width = width;
            slot.lines = LinesIn(m_measures[slot.at], width);
        }
        return slot.lines;
    }

private:
    struct Slot
    {
        std::uint32_t look = 0; // the look's key plus one; 0: not measured yet
        std::uint32_t at = 0;   // in m_measures
        double width = -1;      // the width its lines were last counted in
        int lines = 0;
    };

    Slot &slotOf(std::uint32_t idx, const TextLook &look)
    {
        const std::uint32_t key = LookKey(look) + 1;
        if (idx >= m_slots.size())
            m_slots.resize(std::size_t(idx) + 1);
        Slot &slot = m_slots[idx];
        if (slot.look == key)
            return slot;
        if (slot.look == 0) {
            slot = {key, std::uint32_t(m_measures.size())};
            m_measures.push_back(MeasureText(m_strings.text(idx), look));
            return slot;
        }
        // A text shown in a second look (a heading's word in a row of data) keeps a slot of its own.
        auto it = m_otherLooks.find((std::uint64_t(idx) << 32) | key);
        if (it == m_otherLooks.end()) {
            it = m_otherLooks.emplace((std::uint64_t(idx) << 32) | key, Slot{key, std::uint32_t(m_measures.size())}).first;
            m_measures.push_back(MeasureText(m_strings.text(idx), look));
        }
        return it->second;
    }

    const SharedStrings &m_strings;
    std::vector<Slot> m_slots;
    std::deque<Measure> m_measures;
    std::unordered_map<std::uint64_t, Slot> m_otherLooks;
};

// Where columns of these widths (points, index 1 on) continue onto further pages across, on
// pages `page` points wide that repeat the title columns: the first column of each page
// after the first. A column wider than a page keeps a page of its own.
std::vector<int> ColumnBands(const std::vector<double> &width, double page, int titleFirst, int titleLast)
{
    std::vector<int> starts;
    double titles = 0;
    for (int c = std::max(1, titleFirst); titleFirst > 0 && c <= titleLast && c < int(width.size()); ++c)
        titles += width[std::size_t(c)];
    double left = page;
    bool holdsOne = false; // the page has a column of its own besides the titles
    for (int c = 1; c < int(width.size()); ++c) {
        const double w = width[std::size_t(c)];
        if (w <= 0)
            continue;
        if (w > left + 0.01 && holdsOne) {
            starts.push_back(c);
            left = page - titles;
            holdsOne = false;
        }
        left -= w;
        if (c < titleFirst || c > titleLast || titleFirst == 0)
            holdsOne = true;
    }
    return starts;
}

} // namespace

double TextWidthUnits(const QString &text, double points, bool bold, const QString &face)
{
    TextLook look;
    look.points = points;
    look.bold = bold;
    look.face = FaceOf(face);
    const QByteArray utf8 = text.toUtf8();
    return MeasureText(std::string_view(utf8.constData(), std::size_t(utf8.size())), look).whole;
}

PageLayout Worksheet::Page() const
{
    PageLayout p;
    pugi::xml_node root = FirstElement(d->sheet.doc);
    pugi::xml_node setup = Child(root, "pageSetup");
    p.landscape = std::string_view(setup.attribute("orientation").value()) == "landscape";
    p.scale = setup.attribute("scale").as_int(100);
    p.overThenDown = std::string_view(setup.attribute("pageOrder").value()) == "overThenDown";
    const pugi::xml_node pr = Child(Child(root, "sheetPr"), "pageSetUpPr");
    p.fitToWidth = pr.attribute("fitToPage").as_bool(false) && setup.attribute("fitToWidth").as_int(1) == 1
                   && setup.attribute("fitToHeight").as_int(1) == 0;
    if (pugi::xml_node titles = TitlesNode(d, false)) {
        for (const QString &part : QString::fromUtf8(titles.child_value()).split(QLatin1Char(','))) {
            const CellRange r = CellRange::A1(part);
            if (!r.isValid())
                continue;
            if (r.isWholeRows()) {
                p.firstTitleRow = r.row1;
                p.lastTitleRow = r.row2;
            } else if (r.isWholeColumns()) {
                p.firstTitleColumn = r.col1;
                p.lastTitleColumn = r.col2;
            }
        }
    }
    return p;
}

void Worksheet::SetPage(const PageLayout &layout)
{
    pugi::xml_node root = FirstElement(d->sheet.doc);
    pugi::xml_node sheetPr = EnsureSheetChild(root, "sheetPr");
    pugi::xml_node pr = Child(sheetPr, "pageSetUpPr");
    if (!pr)
        pr = sheetPr.append_child((Prefix(root) + "pageSetUpPr").c_str());
    auto set = [](pugi::xml_node n, const char *name, const char *value) {
        auto a = n.attribute(name);
        if (!a)
            a = n.append_attribute(name);
        a.set_value(value);
    };
    set(pr, "fitToPage", layout.fitToWidth ? "1" : "0");
    pugi::xml_node setup = EnsureSheetChild(root, "pageSetup");
    set(setup, "paperSize", "9");
    set(setup, "orientation", layout.landscape ? "landscape" : "portrait");
    set(setup, "scale", std::to_string(std::clamp(layout.scale, 10, 400)).c_str());
    set(setup, "fitToWidth", "1");
    set(setup, "fitToHeight", "0");
    if (layout.overThenDown)
        set(setup, "pageOrder", "overThenDown");
    else
        setup.remove_attribute("pageOrder");
    // A page set-up read from another printer's settings would override ours.
    setup.remove_attribute("r:id");

    QStringList parts;
    const QString sheet = QuotedSheet(d->sheet.name) + QLatin1Char('!');
    if (layout.firstTitleColumn > 0)
        parts << sheet + QStringLiteral("$%1:$%2").arg(ColumnLetters(layout.firstTitleColumn),
                                                        ColumnLetters(std::max(layout.firstTitleColumn, layout.lastTitleColumn)));
    if (layout.firstTitleRow > 0)
        parts << sheet + QStringLiteral("$%1:$%2").arg(layout.firstTitleRow).arg(std::max(layout.firstTitleRow, layout.lastTitleRow));
    if (parts.isEmpty()) {
        if (pugi::xml_node n = TitlesNode(d, false))
            n.parent().remove_child(n);
    } else {
        TitlesNode(d, true).text().set(parts.join(QLatin1Char(',')).toUtf8().constData());
    }
    d->definedNamesChanged = true;
}

void Worksheet::SetPrintTitles(int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    PageLayout p = Page();
    p.firstTitleRow = firstRow;
    p.lastTitleRow = firstRow > 0 ? std::max(firstRow, lastRow) : 0;
    p.firstTitleColumn = firstColumn;
    p.lastTitleColumn = firstColumn > 0 ? std::max(firstColumn, lastColumn) : 0;
    SetPage(p);
}

double Worksheet::UsedWidthPoints() const
{
    double width = 0;
    for (int c = 1; c <= LastColumn(); ++c) {
        const ColSpan *span = d->sheet.colSpan(c);
        if (!span || !(span->flags & ColHidden))
            width += ColumnPoints(ColumnWidth(c));
    }
    return width;
}

double Worksheet::PageWidthPoints(bool landscape) const
{
    const pugi::xml_node margins = Child(FirstElement(d->sheet.doc), "pageMargins");
    const double sides = (margins.attribute("left").as_double(0.7) + margins.attribute("right").as_double(0.7)) * 72;
    return (landscape ? A4HeightPoints : A4WidthPoints) - sides;
}

double Worksheet::PageHeightPoints(bool landscape) const
{
    const pugi::xml_node sheet = FirstElement(d->sheet.doc);
    const pugi::xml_node margins = Child(sheet, "pageMargins");
    const pugi::xml_node headerFooter = Child(sheet, "headerFooter");
    // A header or a footer takes its line from its distance to the paper's edge on: where that
    // line reaches past the margin, the office suite draws the rows below it (and Excel over it).
    auto end = [&](const char *margin, const char *distance, const char *text) {
        const double inches = margins.attribute(margin).as_double(0.75);
        if (std::string_view(Child(headerFooter, text).text().get()).empty())
            return inches * 72;
        return std::max(inches * 72, margins.attribute(distance).as_double(0.3) * 72 + HeaderFooterLinePoints);
    };
    return (landscape ? A4WidthPoints : A4HeightPoints) - end("top", "header", "oddHeader") - end("bottom", "footer", "oddFooter");
}

void Worksheet::AddPageBreak(int row)
{
    AddPageBreaks({row});
}

void Worksheet::AddPageBreaks(const std::vector<int> &rows)
{
    // The file counts a break by the row it follows.
    std::unordered_set<int> there;
    int count = 0;
    for (pugi::xml_node n = FirstElement(Child(FirstElement(d->sheet.doc), "rowBreaks")); n; n = n.next_sibling())
        if (n.type() == pugi::node_element) {
            there.insert(n.attribute("id").as_int());
            ++count;
        }
    std::vector<int> adding;
    for (int row : rows)
        if (row > 1 && there.insert(row - 1).second)
            adding.push_back(row);
    if (adding.empty())
        return; // a sheet without breaks gets no empty list of them
    pugi::xml_node breaks = EnsureSheetChild(FirstElement(d->sheet.doc), "rowBreaks");
    const std::string tag = Prefix(FirstElement(d->sheet.doc)) + "brk";
    for (int row : adding) {
        pugi::xml_node brk = breaks.append_child(tag.c_str());
        brk.append_attribute("id").set_value(row - 1);
        brk.append_attribute("max").set_value(16383);
        brk.append_attribute("man").set_value(1);
        ++count;
    }
    for (const char *name : {"count", "manualBreakCount"}) {
        pugi::xml_attribute a = breaks.attribute(name);
        if (!a)
            a = breaks.append_attribute(name);
        a.set_value(count);
    }
}

void Worksheet::SplitMergesAtPageBreaks()
{
    const QList<int> breaks = RowBreaks();
    if (breaks.isEmpty())
        return;
    // The pieces replace their blocks in one go; the labels are written into the pieces after
    // (the cells they go to were covered, and so are empty).
    std::vector<CellRange> merges;
    std::vector<std::pair<CellRange, CellValue>> labels; // a piece's first cell, the block's value
    for (const CellRange &m : d->sheet.merges) {
        std::vector<int> cuts;
        for (auto b = std::upper_bound(breaks.begin(), breaks.end(), m.row1); b != breaks.end() && *b <= m.row2; ++b)
            cuts.push_back(*b);
        if (cuts.empty()) {
            merges.push_back(m);
            continue;
        }
        const CellValue label = Value(m.row1, m.col1);
        cuts.push_back(m.row2 + 1);
        int from = m.row1;
        for (int to : cuts) {
            const CellRange piece(from, m.col1, to - 1, m.col2);
            if (!piece.isSingleCell())
                merges.push_back(piece);
            if (from != m.row1)
                labels.push_back({CellRange(from, m.col1), label});
            from = to;
        }
    }
    d->sheet.merges = std::move(merges);
    d->sheet.mergesChanged();
    for (const auto &[cell, label] : labels) {
        switch (label.kind) {
        case CellKind::Text: SetText(cell.row1, cell.col1, label.text); break;
        case CellKind::Number: SetNumber(cell.row1, cell.col1, label.number); break;
        case CellKind::Date: SetDateTime(cell.row1, cell.col1, label.dateTime); break;
        default: break;
        }
    }
}

QList<int> Worksheet::RowBreaks() const
{
    QList<int> out;
    for (pugi::xml_node n = FirstElement(Child(FirstElement(d->sheet.doc), "rowBreaks")); n; n = n.next_sibling())
        if (n.type() == pugi::node_element)
            out << n.attribute("id").as_int() + 1;
    std::sort(out.begin(), out.end());
    return out;
}

int Worksheet::PrintScale() const
{
    const PageLayout p = Page();
    if (!p.fitToWidth)
        return p.scale;
    const double used = UsedWidthPoints();
    if (used <= 0)
        return 100;
    return std::min(100, int(std::floor(100 * PageWidthPoints(p.landscape) / used)));
}

std::vector<double> Worksheet::ColumnPointsList() const
{
    std::vector<double> width(std::size_t(LastColumn()) + 1, 0);
    for (int c = 1; c <= LastColumn(); ++c) {
        const ColSpan *span = d->sheet.colSpan(c);
        if (!span || !(span->flags & ColHidden))
            width[std::size_t(c)] = ColumnPoints(ColumnWidth(c));
    }
    return width;
}

QList<int> Worksheet::ColumnBreaks() const
{
    const PageLayout p = Page();
    if (p.fitToWidth)
        return {};
    const std::vector<int> starts = ColumnBands(ColumnPointsList(), PageWidthPoints(p.landscape) * 100.0 / std::max(10, p.scale),
                                                p.firstTitleColumn, p.lastTitleColumn);
    return QList<int>(starts.begin(), starts.end());
}

void Worksheet::MakeLegible(int minScale)
{
    SheetData &s = d->sheet;
    s.extentChanged();
    const int lastRow = LastRow();
    const int lastCol = LastColumn();

    // The merged cells by their first cell; the cells they cover say nothing of their own.
    std::unordered_map<std::int64_t, CellRange> mergeAt;
    std::vector<bool> rowHasMerge(std::size_t(lastRow) + 2, false);
    auto key = [](int r, int c) { return (std::int64_t(r) << 16) | c; };
    for (const CellRange &m : s.merges) {
        mergeAt.emplace(key(m.row1, m.col1), m);
        if (m.row1 >= 1 && m.row1 <= lastRow)
            rowHasMerge[std::size_t(m.row1)] = true;
    }

    // A sheet's cells share a few styles: the last one asked for is kept at hand.
    std::unordered_map<int, TextLook> looks;
    int lastStyle = -1;
    const TextLook *lastLook = nullptr;
    auto lookOf = [&](int style) -> const TextLook & {
        if (style == lastStyle && lastLook)
            return *lastLook;
        auto it = looks.find(style);
        if (it == looks.end()) {
            const WbCellFormat f = d->styles.format(style);
            TextLook l;
            l.points = f.fontSize > 0 ? f.fontSize : 11;
            l.bold = f.bold;
            l.wrap = f.wrapText;
            l.rotated = f.orientation != 0;
            l.shrink = f.shrinkToFit && !f.wrapText;
            l.face = FaceOf(f.fontName);
            it = looks.emplace(style, l).first;
        }
        lastStyle = style;
        lastLook = &it->second;
        return it->second;
    };
    auto spanOf = [&](int r, int c) {
        if (!rowHasMerge[std::size_t(r)])
            return CellRange(r, c);
        auto it = mergeAt.find(key(r, c));
        return it != mergeAt.end() ? it->second : CellRange(r, c);
    };
    // The columns' widths, taken again after the first pass widens some.
    std::vector<double> columnWidth;
    auto takeWidths = [&] {
        columnWidth.assign(std::size_t(lastCol) + 1, 0);
        for (int c = 1; c <= lastCol; ++c)
            columnWidth[std::size_t(c)] = ColumnWidth(c);
    };
    // A cell's room for a text as the office's reader lays it out.
    auto spanWidth = [&](const CellRange &span) {
        double w = 0;
        for (int c = span.col1; c <= span.col2; ++c)
            w += c <= lastCol ? columnWidth[std::size_t(c)] : ColumnWidth(c);
        return ReaderRoomUnits(w);
    };
    auto isCovered = [&](int r, int c) {
        for (const CellRange &m : s.merges)
            if (m.contains(r, c) && !(m.row1 == r && m.col1 == c))
                return true;
        return false;
    };
    const bool fewMerges = s.merges.size() < 64;
    // A text is measured once for both passes below: a long list measures every name twice
    // otherwise.
    TextLines texts(d->strings);
    auto measure = [&](const Cell &cell, const TextLook &look) -> const Measure & { return texts.measure(cell.idx, look); };

    // 1. Every column holds the longest word of the texts in it.
    takeWidths();
    std::vector<double> widen(std::size_t(lastCol) + 1, 0);
    for (int r = 1; r <= lastRow; ++r) {
        ProgressStep();
        const Row *row = s.rowIfAny(r);
        if (!row)
            continue;
        for (const Cell &cell : row->cells) {
            if (cell.type != CtString || cell.col > lastCol)
                continue;
            const TextLook &look = lookOf(cell.style);
            if (look.rotated || look.shrink)
                continue;
            const CellRange span = spanOf(r, cell.col);
            // A text as wide as its cell at most has no longer word.
            if (OneLineWidth(d->strings, cell.idx, UnitsPerEm(look)) + 0.6 <= spanWidth(span) || (fewMerges && isCovered(r, cell.col)))
                continue;
            const Measure &m = measure(cell, look);
            const double longest = std::min(m.longestWord() + 0.6, LongestWordUnits);
            const double missing = longest - spanWidth(span);
            if (missing > 0)
                widen[std::size_t(span.col2)] = std::max(widen[std::size_t(span.col2)], missing);
        }
    }
    for (int c = 1; c <= lastCol; ++c)
        if (widen[std::size_t(c)] > 0)
            SetColumnWidth(c, std::ceil((ColumnWidth(c) + widen[std::size_t(c)]) * 2) / 2);

    // The paper: portrait while it fits at the legible scale, then landscape, never below it.
    PageLayout p = Page();
    {
        const double used = UsedWidthPoints();
        if (!p.landscape && used * minScale / 100.0 > PageWidthPoints(false))
            p.landscape = true;
        const double page = PageWidthPoints(p.landscape);
        const int fitted = used > 0 ? std::min(100, int(std::floor(100 * page / used))) : 100;
        p.fitToWidth = fitted >= minScale;
        p.scale = p.fitToWidth ? fitted : minScale;
        p.overThenDown = !p.fitToWidth;
    }
    if (!p.fitToWidth) {
        const double page = PageWidthPoints(p.landscape) * 100.0 / minScale;
        // A last page across that would hold one column alone: the columns of texts give up
        // what only their few longest texts need (these wrap), never below their longest
        // words, so that it goes.
        std::vector<int> bands = ColumnBands(ColumnPointsList(), page, p.firstTitleColumn, p.lastTitleColumn);
        if (bands.size() > 0 && bands.back() == lastCol) {
            std::vector<double> floor(std::size_t(lastCol) + 1, 0), original(std::size_t(lastCol) + 1, 0);
            std::vector<std::vector<double>> lines(std::size_t(lastCol) + 1); // one-line widths of plain texts
            for (int c = 1; c <= lastCol; ++c)
                original[std::size_t(c)] = ColumnWidth(c);
            for (int c = p.firstTitleColumn; c > 0 && c <= p.lastTitleColumn && c <= lastCol; ++c)
                floor[std::size_t(c)] = original[std::size_t(c)];
            for (int r = 1; r <= lastRow; ++r) {
                const Row *row = s.rowIfAny(r);
                if (!row)
                    continue;
                for (const Cell &cell : row->cells) {
                    if (cell.col > lastCol || cell.type == CtBlank)
                        continue;
                    double &f = floor[std::size_t(cell.col)];
                    const CellRange span = spanOf(r, cell.col);
                    if (cell.type != CtString) {
                        f = original[std::size_t(cell.col)]; // a figure is never broken
                        continue;
                    }
                    const TextLook &look = lookOf(cell.style);
                    if (look.rotated || !span.isSingleCell() || (fewMerges && isCovered(r, cell.col)))
                        continue;
                    const Measure &m = measure(cell, look);
                    f = std::max(f, std::min(m.longestWord() + 0.6, LongestWordUnits));
                    if (!look.bold) // headings wrap anyway
                        lines[std::size_t(cell.col)].push_back(m.whole + 0.6);
                }
            }
            // Nine texts of ten keep their one line.
            for (int c = 1; c <= lastCol; ++c) {
                std::vector<double> &w = lines[std::size_t(c)];
                if (w.empty())
                    continue;
                const auto at = w.begin() + std::ptrdiff_t(w.size() * 9 / 10);
                std::nth_element(w.begin(), at, w.end());
                floor[std::size_t(c)] = std::max(floor[std::size_t(c)], *at);
            }
            for (int step = 1; step <= 10; ++step) {
                std::vector<double> units(std::size_t(lastCol) + 1, 0), width(std::size_t(lastCol) + 1, 0);
                const double share = 1.0 - 0.05 * step;
                for (int c = 1; c <= lastCol; ++c) {
                    const double o = original[std::size_t(c)];
                    const double n = std::max(std::max(floor[std::size_t(c)], 6.0), std::ceil(o * share * 2) / 2);
                    units[std::size_t(c)] = std::min(o, n);
                    width[std::size_t(c)] = ColumnPoints(units[std::size_t(c)]);
                }
                const std::vector<int> narrowed = ColumnBands(width, page, p.firstTitleColumn, p.lastTitleColumn);
                if (narrowed.size() < bands.size()) {
                    for (int c = 1; c <= lastCol; ++c)
                        if (units[std::size_t(c)] < original[std::size_t(c)])
                            SetColumnWidth(c, units[std::size_t(c)]);
                    bands = narrowed;
                    break;
                }
            }
        }
        // The sheet's title above its headings is not cut where the columns continue onto
        // the next page: it stays within the first page across, which the rest follows.
        const int firstTitle = p.firstTitleRow > 0 ? p.firstTitleRow : lastRow + 1;
        const int lastOnPage = bands.empty() ? lastCol : bands.front() - 1;
        for (CellRange &m : s.merges)
            if (m.row2 < firstTitle && m.col1 <= lastOnPage && m.col2 > lastOnPage)
                m.col2 = lastOnPage;
        // A title centred so wide that it reaches into the columns every page across repeats
        // would show there cut on each further page: it starts after them instead, and so do
        // the title's other lines, all centred on the one span.
        const int keysEnd = p.lastTitleColumn;
        takeWidths();
        auto crossesKeys = [&](const CellRange &m) {
            return keysEnd > 0 && m.row2 < firstTitle && m.col1 >= p.firstTitleColumn && m.col1 <= keysEnd && m.col2 > keysEnd;
        };
        auto titleText = [&](const CellRange &m) -> Cell * {
            if (!s.rowIfAny(m.row1))
                return nullptr;
            std::vector<Cell> &cells = s.row(m.row1)->cells;
            auto at = std::find_if(cells.begin(), cells.end(), [&](const Cell &c) { return c.col == m.col1; });
            return at == cells.end() || at->type != CtString ? nullptr : &*at;
        };
        const bool titlesMove = std::any_of(s.merges.begin(), s.merges.end(), [&](const CellRange &m) {
            const Cell *at = crossesKeys(m) ? titleText(m) : nullptr;
            if (!at)
                return false;
            const double keys = spanWidth(CellRange(m.row1, m.col1, m.row1, keysEnd));
            const double text = OneLineWidth(d->strings, at->idx, UnitsPerEm(lookOf(at->style)));
            return (spanWidth(m) - text) / 2 < keys;
        });
        for (CellRange &m : s.merges) {
            if (!titlesMove || !crossesKeys(m))
                continue;
            Cell *at = titleText(m);
            if (!at) {
                m.col1 = keysEnd + 1; // an empty line of the title keeps its span
                continue;
            }
            std::vector<Cell> &cells = s.row(m.row1)->cells;
            Cell title = *at;
            title.col = keysEnd + 1;
            at->type = CtBlank; // the key columns keep the title's look, not its text
            at->num = 0;
            cells.erase(std::remove_if(cells.begin(), cells.end(), [&](const Cell &c) { return c.col == title.col; }), cells.end());
            cells.insert(std::upper_bound(cells.begin(), cells.end(), title.col, [](int col, const Cell &c) { return col < c.col; }),
                         title);
            m.col1 = title.col;
        }
        s.merges.erase(std::remove_if(s.merges.begin(), s.merges.end(), [](const CellRange &m) { return m.isSingleCell(); }),
                       s.merges.end());
        mergeAt.clear();
        for (const CellRange &m : s.merges)
            mergeAt.emplace(key(m.row1, m.col1), m);
    }

    // 2. Texts wider than their cells wrap, and their rows take the height of their lines.
    takeWidths();
    const int titleRow = Page().firstTitleRow;
    const int tableFrom = titleRow > 0 ? titleRow : lastRow + 1;
    std::unordered_map<int, int> wrapped;
    for (int r = 1; r <= lastRow; ++r) {
        ProgressStep();
        Row *row = s.rowIfAny(r) ? s.row(r) : nullptr;
        if (!row)
            continue;
        double height = 0;
        for (std::size_t i = 0; i < row->cells.size(); ++i) {
            Cell &cell = row->cells[i];
            if (cell.type != CtString || cell.col > lastCol)
                continue;
            const TextLook look = lookOf(cell.style);
            if (look.rotated || look.shrink)
                continue;
            const CellRange span = spanOf(r, cell.col);
            const double width = spanWidth(span);
            if (OneLineWidth(d->strings, cell.idx, UnitsPerEm(look)) <= width || (fewMerges && isCovered(r, cell.col)))
                continue;
            const Measure &m = measure(cell, look);
            bool wrap = look.wrap;
            if (!wrap && m.whole > width) {
                // A lone cell overflows into an empty neighbour, as the reader shows it; not
                // in a table under repeated headings, whose neighbour may be on the next page.
                const bool neighbourFree = span.isSingleCell() && cell.col < lastCol && r < tableFrom
                                           && (i + 1 >= row->cells.size() || row->cells[i + 1].col > cell.col + 1
                                               || row->cells[i + 1].type == CtBlank);
                wrap = !neighbourFree;
                if (wrap) {
                    auto it = wrapped.find(cell.style);
                    if (it == wrapped.end()) {
                        StyleChange ch;
                        ch.kind = StyleChange::Wrap;
                        ch.ival = 1;
                        it = wrapped.emplace(cell.style, d->styles.derive(cell.style, ch)).first;
                    }
                    cell.style = it->second;
                    TextLook wrappedLook = look;
                    wrappedLook.wrap = true;
                    looks.emplace(cell.style, wrappedLook);
                }
            }
            if (!wrap || span.rowCount() > 1)
                continue;
            const int lines = texts.lines(cell.idx, look, width);
            if (lines > 1)
                height = std::max(height, lines * look.points * LineEms + 3);
        }
        const double current = (row->flags & RowCustomHeight) ? row->ht : s.defaultRowHeight;
        if (height > current) {
            row->ht = std::ceil(height);
            row->flags |= RowCustomHeight | RowPresent;
        }
    }

    // 3. The paper as decided above.
    SetPage(p);
}

double RowOffItsText::linesHeight() const { return std::ceil(lines * points * LineEms + 3); }

std::vector<RowOffItsText> Worksheet::RowsOffTheirText(const WordPoints &measure) const
{
    const SheetData &s = d->sheet;
    const int lastRow = LastRow();
    const int lastCol = LastColumn();
    // The merges by the rows they cross: a cell of one that begins in another row, or runs
    // over several, is no text of its row alone, and such a row's height serves it.
    std::unordered_map<int, std::vector<const CellRange *>> mergesOf;
    for (const CellRange &m : s.merges)
        for (int r = m.row1; r <= m.row2; ++r)
            mergesOf[r].push_back(&m);
    // What a row's check needs of a style, read once per style: a large sheet has a few.
    struct StyleLook
    {
        TextLook look;
        QString face;
        bool known = false, wraps = false, rotated = false, framed = false;
    };
    std::vector<StyleLook> styles;
    auto styleOf = [&](int style) -> const StyleLook & {
        if (style < 0)
            style = 0;
        if (std::size_t(style) >= styles.size())
            styles.resize(std::size_t(style) + 1);
        StyleLook &l = styles[std::size_t(style)];
        if (!l.known) {
            const WbCellFormat f = d->styles.format(style);
            l.known = true;
            l.look.points = f.fontSize > 0 ? f.fontSize : 11;
            l.look.bold = f.bold;
            l.look.face = FaceOf(f.fontName);
            l.face = f.fontName;
            l.wraps = f.wrapText && !f.shrinkToFit;
            l.rotated = f.orientation != 0;
            l.framed = !f.borderLeft.isEmpty() || !f.borderRight.isEmpty();
        }
        return l;
    };
    std::vector<double> columnWidth(std::size_t(lastCol) + 1, 0);
    for (int c = 1; c <= lastCol; ++c)
        columnWidth[std::size_t(c)] = ColumnWidth(c);
    TextLines texts(d->strings);
    // By the measure given: each text's words measured once, its lines in the reader's room as
    // the layer takes it, with no tolerance either way: a row the reader draws a line taller
    // than its text, or cuts, is found however close its text comes to the edge.
    std::unordered_map<std::uint64_t, Measure> measured;
    auto linesOf = [&](const Cell &cell, const StyleLook &style, double units) {
        if (!measure)
            return texts.lines(cell.idx, style.look, ReaderRoomUnits(units));
        const std::uint64_t key = (std::uint64_t(cell.idx) << 32) | LookKey(style.look);
        auto it = measured.find(key);
        if (it == measured.end())
            it = measured.emplace(key, MeasureWords(d->strings.text(cell.idx), style.look, style.face, measure)).first;
        return LinesIn(it->second, ReaderRoomUnits(units));
    };
    std::vector<RowOffItsText> out;
    for (int r = 1; r <= lastRow; ++r) {
        ProgressStep();
        const Row *row = s.rowIfAny(r);
        if (!row || (row->flags & RowHidden))
            continue;
        int fewest = 0; // lines of the tallest text, in quarter points
        const auto merges = mergesOf.find(r);
        // A text over several rows, or set across, has its own height: the row may be taller.
        bool heldByOther = false, framed = false;
        if (merges != mergesOf.end())
            for (const CellRange *m : merges->second)
                heldByOther = heldByOther || m->rowCount() > 1;
        RowOffItsText fit;
        fit.row = r;
        fit.height = (row->flags & RowCustomHeight) ? row->ht : s.defaultRowHeight;
        for (const Cell &cell : row->cells) {
            if (cell.type != CtString && cell.type != CtNumber)
                continue;
            CellRange span(r, cell.col);
            if (merges != mergesOf.end())
                for (const CellRange *m : merges->second)
                    if (m->contains(r, cell.col))
                        span = *m;
            if (span.row1 != r || span.col1 != cell.col)
                continue; // covered: what shows is the merge's first cell
            const StyleLook &style = styleOf(cell.style);
            if (style.rotated || span.rowCount() > 1) {
                heldByOther = true;
                continue;
            }
            int lines = 1;
            if (cell.type == CtString) {
                const std::string_view text = d->strings.text(cell.idx);
                if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
                    continue;
                if (style.wraps) {
                    double w = 0;
                    for (int c = span.col1; c <= span.col2; ++c)
                        w += c <= lastCol ? columnWidth[std::size_t(c)] : ColumnWidth(c);
                    lines = linesOf(cell, style, w);
                }
            }
            framed = framed || style.framed;
            if (lines * style.look.points > fit.lines * fit.points) {
                fit.lines = lines;
                fit.points = style.look.points;
            }
            fewest = std::max(fewest, lines * int(style.look.points * 4));
        }
        if (fit.lines == 0)
            continue;
        // Cut where the reader's own lines do not fit (it draws them closer than the height
        // made for them); a whole line more than that height is an empty one.
        fit.cut = fit.height < fewest / 4.0 * ReaderLineEms - 0.5;
        if (fit.cut || (framed && !heldByOther && fit.height >= fit.linesHeight() + fit.points * LineEms - 0.5))
            out.push_back(fit);
    }
    return out;
}
