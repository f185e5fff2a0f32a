// The page set-up of the sheet and the one step that makes a printout readable on paper.

#include "platform/workbook.h"
#include "platform/workbook_data.h"
#include "platform/workbook_xml.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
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
struct TextLook
{
    double points = 11;
    bool bold = false;
    bool wrap = false;
    bool rotated = false;
};

// Em widths of a Times or Calibri face, near enough to decide wraps and widths.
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

struct Measure
{
    std::vector<double> words; // widths of the words, in column units
    double whole = 0;          // the widest line as written (its own line breaks), in units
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

double UnitsPerEm(const TextLook &look) { return look.points * (96.0 / 72.0) / PixelsPerUnit * (look.bold ? 1.08 : 1.0); }

Measure MeasureText(std::string_view utf8, const TextLook &look)
{
    Measure m;
    // One allocation for the words: a long text otherwise grows its list several times.
    std::size_t breaks = 1;
    for (char ch : utf8)
        breaks += ch == ' ' ? 1 : ch == '\n' || ch == '\r' ? 2 : 0;
    m.words.reserve(breaks);
    const double unitsPerEm = UnitsPerEm(look);
    double word = 0, line = 0;
    auto endWord = [&] {
        if (word > 0)
            m.words.push_back(word * unitsPerEm);
        word = 0;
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
        const double w = EmWidth(c);
        line += w;
        if (c == U' ')
            endWord();
        else
            word += w;
    }
    endWord();
    m.whole = std::max(m.whole, line * unitsPerEm);
    return m;
}

// A text's Measure::whole, without listing its words; NaN for text of several lines. Most
// texts of a sheet fit their cells and need no closer look, and a sheet made legible twice
// (its pages laid out between) adds the widths of its texts' characters once.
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
            line = c == U'\n' || c == U'\r' ? -1 : line + EmWidth(c);
        }
    }
    return line >= 0 ? line * unitsPerEm : std::numeric_limits<double>::quiet_NaN();
}

// Lines the text takes in a cell `width` units wide, words wrapped at blanks.
int LinesIn(const Measure &m, double width, double unitsPerEm)
{
    const double space = 0.25 * unitsPerEm;
    int lines = 1;
    double used = 0;
    for (double w : m.words) {
        if (w < 0) {
            ++lines;
            used = 0;
            continue;
        }
        if (used > 0 && used + space + w > width) {
            ++lines;
            used = w;
        } else {
            used += (used > 0 ? space : 0) + w;
        }
        // A word wider than the cell breaks over as many lines as it needs.
        while (used > width && width > 0) {
            ++lines;
            used -= width;
        }
    }
    return lines;
}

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

double TextWidthUnits(const QString &text, double points, bool bold)
{
    TextLook look;
    look.points = points;
    look.bold = bold;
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
    const pugi::xml_node margins = Child(FirstElement(d->sheet.doc), "pageMargins");
    const double ends = (margins.attribute("top").as_double(0.75) + margins.attribute("bottom").as_double(0.75)) * 72;
    return (landscape ? A4WidthPoints : A4HeightPoints) - ends;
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
    auto spanWidth = [&](const CellRange &span) {
        double w = 0;
        for (int c = span.col1; c <= span.col2; ++c)
            w += (c <= lastCol ? columnWidth[std::size_t(c)] : ColumnWidth(c)) + (c > span.col1 ? PaddingPixels / PixelsPerUnit : 0);
        return w - 0.3; // the cell's own margins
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
    // Kept by the text's number: a text mostly shows in one look, and a map over the many long
    // texts of a large list costs more than measuring them.
    struct Measured
    {
        std::uint32_t look = 0; // the look's key plus one; 0: not measured yet
        std::uint32_t at = 0;   // in measures
    };
    std::vector<Measured> measuredAt(d->strings.size());
    std::deque<Measure> measures;
    std::unordered_map<std::uint64_t, std::uint32_t> otherLooks; // a text measured in a second look
    auto measure = [&](const Cell &cell, const TextLook &look) -> const Measure & {
        const std::uint32_t lookKey = ((std::uint32_t(look.points * 4) << 1) | std::uint32_t(look.bold)) + 1;
        if (cell.idx >= measuredAt.size())
            measuredAt.resize(std::size_t(cell.idx) + 1);
        Measured &slot = measuredAt[cell.idx];
        if (slot.look == lookKey)
            return measures[slot.at];
        if (slot.look == 0) {
            slot = {lookKey, std::uint32_t(measures.size())};
            measures.push_back(MeasureText(d->strings.text(cell.idx), look));
            return measures.back();
        }
        const std::uint64_t key = (std::uint64_t(cell.idx) << 32) | lookKey;
        auto it = otherLooks.find(key);
        if (it == otherLooks.end()) {
            it = otherLooks.emplace(key, std::uint32_t(measures.size())).first;
            measures.push_back(MeasureText(d->strings.text(cell.idx), look));
        }
        return measures[it->second];
    };

    // 1. Every column holds the longest word of the texts in it.
    takeWidths();
    std::vector<double> widen(std::size_t(lastCol) + 1, 0);
    for (int r = 1; r <= lastRow; ++r) {
        const Row *row = s.rowIfAny(r);
        if (!row)
            continue;
        for (const Cell &cell : row->cells) {
            if (cell.type != CtString || cell.col > lastCol)
                continue;
            const TextLook &look = lookOf(cell.style);
            if (look.rotated)
                continue;
            const CellRange span = spanOf(r, cell.col);
            // A text as wide as its cell at most has no longer word.
            if (OneLineWidth(d->strings, cell.idx, UnitsPerEm(look)) + 0.6 <= spanWidth(span) || (fewMerges && isCovered(r, cell.col)))
                continue;
            const Measure &m = measure(cell, look);
            double longest = 0;
            for (double w : m.words)
                longest = std::max(longest, w);
            longest = std::min(longest + 0.6, LongestWordUnits);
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
                    for (double w : m.words)
                        f = std::max(f, std::min(w + 0.6, LongestWordUnits));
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
        Row *row = s.rowIfAny(r) ? s.row(r) : nullptr;
        if (!row)
            continue;
        double height = 0;
        for (std::size_t i = 0; i < row->cells.size(); ++i) {
            Cell &cell = row->cells[i];
            if (cell.type != CtString || cell.col > lastCol)
                continue;
            const TextLook look = lookOf(cell.style);
            if (look.rotated)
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
                    looks.emplace(cell.style, TextLook{look.points, look.bold, true, false});
                }
            }
            if (!wrap || span.rowCount() > 1)
                continue;
            const int lines = LinesIn(m, width, UnitsPerEm(look));
            if (lines > 1)
                height = std::max(height, lines * look.points * 1.25 + 3);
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
