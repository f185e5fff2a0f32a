#pragma once

// Inside of the workbook layer: the sheet model, the shared strings, the style table and the
// package. Not for callers: include platform/workbook.h.

#include "platform/workbook.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct zip;

namespace wbk {

enum CellType : std::uint8_t {
    CtBlank,       // format only
    CtNumber,      // num
    CtString,      // idx into the shared strings
    CtBool,        // num 0/1
    CtError,       // idx into SheetData::texts
    CtFormulaText, // a formula's cached text result: idx into SheetData::texts
};

struct Cell
{
    std::int32_t col = 0;
    std::int32_t style = 0;
    std::int32_t formula = -1; // index into SheetData::formulas
    std::uint8_t type = CtBlank;
    union {
        double num;
        std::uint32_t idx;
    };
    Cell() : num(0) {}
};

enum RowFlag : std::uint8_t {
    RowCustomHeight = 1,
    RowCustomFormat = 2,
    RowHidden = 4,
    RowPresent = 8, // had a <row> element or attributes worth writing
};

struct Row
{
    std::vector<Cell> cells; // sorted by column
    double ht = 0;
    std::int32_t style = 0;
    std::int32_t extra = -1; // index into SheetData::rowExtras: further attributes, raw
    std::uint8_t flags = 0;
};

// The rows of a sheet, kept in blocks that exist only where something was written: a cell
// far down costs one block, not a row record for every row above it.
class RowTable
{
public:
    static constexpr std::size_t BlockRows = 256;

    std::size_t size() const { return count; }
    // Row i (0-based): an empty row where none was stored.
    const Row &at(std::size_t i) const
    {
        const Row *r = stored(i);
        return r ? *r : emptyRow();
    }
    Row *stored(std::size_t i)
    {
        Row *b = i < count ? blocks[i / BlockRows].get() : nullptr;
        return b ? b + i % BlockRows : nullptr;
    }
    const Row *stored(std::size_t i) const { return const_cast<RowTable *>(this)->stored(i); }
    Row &edit(std::size_t i); // grows the table to hold row i
    void resize(std::size_t n);
    void insert(std::size_t i, Row &&row); // rows from i move one down
    // Rows going in at once, each at the place it has when all are in (ascending): the rows
    // around them move in one pass, where one insert at a time moves them once per row.
    void insertMany(std::vector<std::pair<std::size_t, Row>> &&rows);
    void erase(std::size_t i);             // rows after i move one up
    void clear();
    // Calls f(i, row) for the stored rows from..to-1, in order (or in reverse until f says
    // true); rows never written are skipped a block at a time.
    template<typename F> void forEach(std::size_t from, std::size_t to, F &&f)
    {
        to = std::min(to, count);
        for (std::size_t i = from; i < to;) {
            Row *b = blocks[i / BlockRows].get();
            const std::size_t end = std::min(to, (i / BlockRows + 1) * BlockRows);
            if (b)
                for (; i < end; ++i)
                    f(i, b[i % BlockRows]);
            i = end;
        }
    }
    template<typename F> void forEach(F &&f) { forEach(0, count, f); }
    template<typename F> void forEach(F &&f) const
    {
        const_cast<RowTable *>(this)->forEach(0, count, [&](std::size_t i, const Row &r) { f(i, r); });
    }
    template<typename F> void findReverse(F &&f) const
    {
        for (std::size_t i = count; i > 0;) {
            const Row *b = blocks[(i - 1) / BlockRows].get();
            const std::size_t begin = (i - 1) / BlockRows * BlockRows;
            if (b) {
                for (; i > begin; --i)
                    if (f(i - 1, b[(i - 1) % BlockRows]))
                        return;
            }
            i = begin;
        }
    }
    // The first row at or after i that may hold something (size() when none).
    std::size_t nextStored(std::size_t i) const
    {
        while (i < count && !blocks[i / BlockRows])
            i = (i / BlockRows + 1) * BlockRows;
        return std::min(i, count);
    }

private:
    static const Row &emptyRow();
    std::vector<std::unique_ptr<Row[]>> blocks;
    std::size_t count = 0;
};

enum ColFlag : std::uint8_t {
    ColCustomWidth = 1,
    ColHidden = 2,
    ColBestFit = 4,
    ColCollapsed = 8,
    ColHasWidth = 16,
};

struct ColSpan
{
    int min = 1, max = 1;
    double width = 0;
    int style = 0;
    std::uint8_t flags = 0;
    std::uint8_t outline = 0;
    std::string extra; // further attributes, raw
};

struct Formula
{
    std::string attrs; // raw attributes of <f> (t, ref, si, ...)
    std::string text;
};

// The workbook's shared string table. Template strings keep their rich-text XML; new strings
// are added once each.
class SharedStrings
{
public:
    std::uint32_t add(std::string_view utf8);
    void addLoaded(std::string text, std::string richXml);
    const std::string &text(std::uint32_t i) const { return texts[i]; }
    std::size_t size() const { return texts.size(); }
    bool dirty() const { return texts.size() != loadedCount || changed; }
    void markChanged() { changed = true; }
    // Writes the whole part.
    std::string toXml(std::size_t referenceCount) const;
    void clear();
    // Prefixed namespace declarations of the loaded part, which its rich texts may use.
    std::string namespaces;
    // Per text, kept for the sheet's legibility passes (a text never changes once added): the
    // sum of its characters' em widths, NaN until asked for, -1 for text of several lines.
    mutable std::vector<double> lineEms;

private:
    std::deque<std::string> texts;
    std::unordered_map<std::uint32_t, std::string> rich;
    // Built at the first add: a workbook only read never needs it. Open addressing, at most
    // half full: per slot a text's hash (its low half) and its index plus one, 0 for none; a
    // large printout looks up millions of texts, which a table of nodes serves far slower.
    std::vector<std::uint64_t> lookup;
    std::size_t lookupCount = 0;
    bool lookupBuilt = false;
    std::uint64_t *slotOf(std::string_view utf8, std::uint32_t hash); // its text's slot, or the empty one
    void grow();
    std::size_t loadedCount = 0;
    bool changed = false;
};

// One change to a cell format; a range operation turns each distinct old format into one new
// format, so a format applied to many cells adds one style.
struct StyleChange
{
    enum Kind { Bold, FontSize, HAlign, VAlign, Rotation, Wrap, NumFmt, Borders, Shrink } kind = Bold;
    int ival = 0;
    double dval = 0;
    std::string sval;
    // Borders: left, right, top, bottom, diagonal-down, diagonal-up. 0 unchanged, 1 removed,
    // 2 set to sideStyle.
    std::uint8_t side[6] = {0, 0, 0, 0, 0, 0};
    std::string sideStyle[6];
    std::string key() const;
};

class Styles
{
public:
    bool load(char *data, std::size_t size, QString *error);
    void makeDefault();
    std::string toXml() const;
    bool dirty() const { return changed; }

    int xfCount() const { return int(xfs.size()); }
    bool isDate(int xf) const { return xf >= 0 && xf < int(dateXf.size()) && dateXf[xf]; }
    WbCellFormat format(int xf) const;
    int derive(int xf, const StyleChange &change);
    int dateStyle(int xf); // the same format with the short date number format
    void explicitDateFormats(); // built-in date formats written out, before saving
    int dateTimeStyle(int xf);

private:
    int findOrAddFont(pugi::xml_node font);
    int findOrAddBorder(pugi::xml_node border);
    int findOrAddXf(pugi::xml_node xf);
    int findOrAddNumFmt(const std::string &code);
    void indexAll();
    bool computeIsDate(int numFmtId) const;

    pugi::xml_document doc;
    pugi::xml_node numFmtsNode, fontsNode, bordersNode, xfsNode;
    std::vector<pugi::xml_node> fonts, borders, xfs;
    std::unordered_map<std::string, int> fontKeys, borderKeys, xfKeys;
    std::map<int, std::string> numFmtCodes;
    std::vector<std::uint8_t> dateXf;
    std::unordered_map<std::string, int> deriveCache;
    std::unordered_map<int, int> dateCache, dateTimeCache; // the hot path of SetDate
    bool changed = false;
};

std::string NodeKey(pugi::xml_node node);
bool IsDateFormatCode(std::string_view code);

struct SheetData
{
    QString name;
    std::string partPath;     // "xl/worksheets/sheet1.xml"
    int index = 0;            // position among the workbook's sheets (localSheetId)
    pugi::xml_document doc;   // the sheet part with <sheetData> emptied
    RowTable rows;            // row r at r - 1
    std::vector<ColSpan> cols;
    std::vector<CellRange> merges;
    std::vector<Formula> formulas;
    std::vector<std::string> texts;
    std::vector<std::string> rowExtras;
    double defaultColWidth = 8.43;
    double defaultRowHeight = 15;
    CellRange selection{1, 1};
    int topRow = 1;
    bool viewChanged = false;
    bool structureChanged = false; // rows or columns inserted or deleted
    bool hasFormulas = false;
    double dateOffset = 0; // 1462 in workbooks counting dates from 1904

    // The last used cell, kept between calls: a cell written beyond it is noted and looked
    // at on the next question; anything that may empty or move cells makes it found again.
    mutable bool extentKnown = false;
    mutable int extentRow = 0, extentCol = 0;
    mutable std::vector<std::pair<int, int>> extentNew;
    void extentChanged() const
    {
        extentKnown = false;
        extentNew.clear();
    }
    void extentUpdate() const;

    // The merge covering a cell, found through an index by row that is built at the first
    // question after the merges changed: a long list writes many cells between changes.
    const CellRange *mergeAt(int r, int c) const;
    void mergesChanged() const { mergeIndexValid = false; }
    void mergeAdded() const; // the last merge is new and none was removed
    mutable bool mergeIndexValid = false;
    mutable std::unordered_map<int, std::vector<std::uint32_t>> mergeRows;
    mutable std::vector<std::uint32_t> tallMerges; // too many rows to list row by row

    Row *row(int r); // grows the table
    const Row *rowIfAny(int r) const
    {
        return r >= 1 ? rows.stored(std::size_t(r - 1)) : nullptr;
    }
    Cell *cell(int r, int c); // creates a blank cell
    const Cell *cellIfAny(int r, int c) const;
    const ColSpan *colSpan(int c) const;
    ColSpan &colForEdit(int c); // splits spans so that column c has its own
    std::int64_t cellCount() const;
};

// Shifts the references of a formula or a defined name when rows or columns are inserted
// (count > 0) or deleted (count < 0) at `at`. Only references to the sheet `sheetName` move;
// unqualified ones count as the sheet's own when `unqualifiedIsOwn`.
std::string ShiftReferences(std::string_view formula, bool rows, int at, int count,
                            const QString &sheetName, bool unqualifiedIsOwn);
// Moves the relative row references of a formula by `delta` (a copied row).
std::string OffsetRelativeRows(std::string_view formula, int delta);
// A space-separated list of ranges ("A1:B2 D4") shifted the same way; "" when all are gone.
std::string ShiftSqref(std::string_view sqref, bool rows, int at, int count);

// The whole state of an open workbook.
class WorkbookData
{
public:
    WorkbookData();
    ~WorkbookData();

    void reset();
    bool fail(int number, const QString &description);

    bool openXlsx(const QString &path, const QByteArray &bytes, bool readOnly);
    bool openXls(const QString &path, const QByteArray &bytes);
    void makeBlank();
    bool saveXlsx(const QString &path);

    // The package the workbook came from, kept for copying the untouched parts.
    QByteArray packageBytes;
    zip *package = nullptr;
    std::string workbookPart;   // "xl/workbook.xml"
    std::string stylesPart;     // "" when the package has none
    std::string sharedStringsPart;
    pugi::xml_document workbookDoc;
    pugi::xml_document contentTypesDoc;
    pugi::xml_document workbookRelsDoc;
    std::string workbookRelsPart;
    QStringList sheetNames;
    std::vector<std::string> droppedParts; // left out when saving (calculation chain, macros)

    SharedStrings strings;
    Styles styles;
    SheetData sheet;

    WorkbookError error;
    QString path;
    bool open = false;
    bool readOnly = false;
    bool definedNamesChanged = false;
};

// The child `name` of a sheet part's (a workbook part's) root, created at its place in the
// schema's order when missing.
pugi::xml_node EnsureSheetChild(pugi::xml_node root, const char *name);
pugi::xml_node EnsureWorkbookChild(pugi::xml_node root, const char *name);

// «name.xlsx», for messages.
QString FileLabel(const QString &path);
// Why a file operation failed (an errno value), in the program's own words; `dir` is the
// folder written to.
QString SystemReason(int err, const QString &dir = QString());

} // namespace wbk
