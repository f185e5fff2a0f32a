#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// Spreadsheet workbooks without a spreadsheet program: .xlsx/.xltx are edited in place (every
// part the layer does not touch is copied as it was), .xls is read. Rows and columns count
// from 1, row first, as in the spreadsheet's own automation interface.

// Constants of the spreadsheet automation interface, so that calling code reads like the
// automation it stands in for.
enum XlHAlign : int {
    xlHAlignGeneral = 1,
    xlHAlignLeft = -4131,
    xlHAlignCenter = -4108,
    xlHAlignRight = -4152,
    xlHAlignJustify = -4130,
    xlHAlignFill = 5,
    xlHAlignCenterAcrossSelection = 7,
    xlHAlignDistributed = -4117,
};
enum XlVAlign : int {
    xlVAlignTop = -4160,
    xlVAlignCenter = -4108,
    xlVAlignBottom = -4107,
    xlVAlignJustify = -4130,
    xlVAlignDistributed = -4117,
};
constexpr int xlCenter = -4108;
constexpr int xlRight = -4152;
constexpr int xlLeft = -4131;
constexpr int xlShiftToRight = -4161;
constexpr int xlShiftDown = -4121;
constexpr int xlHorizontal = -4128; // orientation 0
constexpr int xlUpward = -4171;     // orientation 90

enum XlBordersIndex : int {
    xlDiagonalDown = 5,
    xlDiagonalUp = 6,
    xlEdgeLeft = 7,
    xlEdgeTop = 8,
    xlEdgeBottom = 9,
    xlEdgeRight = 10,
    xlInsideVertical = 11,
    xlInsideHorizontal = 12,
};
enum XlLineStyle : int {
    xlContinuous = 1,
    xlDash = -4115,
    xlDot = -4118,
    xlDouble = -4119,
    xlLineStyleNone = -4142,
};
enum XlBorderWeight : int {
    xlHairline = 1,
    xlThin = 2,
    xlMedium = -4138,
    xlThick = 4,
};
constexpr int xlColorIndexAutomatic = -4105;

// A failure as the automation reports it: a number and a description (Russian).
// 1004 stands for a file that cannot be opened, read or written, 13 for a cell value
// that cannot be turned into text (an error value such as #Н/Д).
struct WorkbookError
{
    int number = 0;
    QString description;

    bool isError() const { return number != 0; }
    void clear() { number = 0; description.clear(); }
};

// A block of cells: rows row1..row2, columns col1..col2 (inclusive). A whole row spans the
// columns 1..MaxColumns, a whole column the rows 1..MaxRows.
struct CellRange
{
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;

    int row1 = 0, col1 = 0, row2 = 0, col2 = 0;

    CellRange() = default;
    CellRange(int row, int col) : row1(row), col1(col), row2(row), col2(col) {}
    CellRange(int r1, int c1, int r2, int c2);

    // "A1", "$B$3:D10", "3:5" (whole rows), "C:E" (whole columns); invalid when unparsable.
    static CellRange A1(const QString &reference);
    static CellRange Row(int row) { return CellRange(row, 1, row, MaxColumns); }
    static CellRange Column(int col) { return CellRange(1, col, MaxRows, col); }

    bool isValid() const;
    bool isSingleCell() const { return row1 == row2 && col1 == col2; }
    bool isWholeRows() const { return col1 == 1 && col2 == MaxColumns; }
    bool isWholeColumns() const { return row1 == 1 && row2 == MaxRows; }
    bool contains(int row, int col) const
    {
        return row >= row1 && row <= row2 && col >= col1 && col <= col2;
    }
    bool intersects(const CellRange &o) const
    {
        return row1 <= o.row2 && o.row1 <= row2 && col1 <= o.col2 && o.col1 <= col2;
    }
    int rowCount() const { return row2 - row1 + 1; }
    int columnCount() const { return col2 - col1 + 1; }
    QString a1() const; // "A1" or "A1:D5"
    bool operator==(const CellRange &o) const = default;
};

QString ColumnLetters(int col); // 1 -> "A", 28 -> "AB"
QString CellAddress(int row, int col); // (2, 3) -> "C2"

enum class CellKind { Empty, Text, Number, Date, Boolean, Error };

// A cell's value as stored. A date is a number shown in a date format; `number` then holds
// its serial and `dateTime` the moment it stands for.
struct CellValue
{
    CellKind kind = CellKind::Empty;
    QString text;       // Text: the text; Error: the error code such as "#N/A"
    double number = 0;  // Number, Date (serial), Boolean (0/1)
    QDateTime dateTime; // Date: the calendar moment, kept in UTC (no time zone applies)
    bool hasFormula = false;
};

// What a cell looks like, as far as the layer sets it (read back for checks).
struct WbCellFormat
{
    bool bold = false;
    double fontSize = 0;
    QString fontName;
    int horizontalAlignment = xlHAlignGeneral;
    int verticalAlignment = xlVAlignBottom;
    int orientation = 0;
    bool wrapText = false;
    bool shrinkToFit = false;
    QString numberFormat; // "General", "dd.mm.yyyy", ...
    // Line style names as the file stores them: "" none, "thin", "medium", ...
    QString borderLeft, borderTop, borderBottom, borderRight;
    bool diagonalUp = false, diagonalDown = false;
};

// How a sheet goes onto A4 paper: the orientation, fitted to the page's width (as many pages
// down as needed) or printed at a fixed scale, and the rows and columns repeated on every
// page (the print titles, kept as the workbook's defined name).
struct PageLayout
{
    bool landscape = false;
    bool fitToWidth = false;
    int scale = 100; // per cent, when not fitted
    int firstTitleRow = 0, lastTitleRow = 0;       // 0: no rows repeated
    int firstTitleColumn = 0, lastTitleColumn = 0; // 0: no columns repeated
    // The pages of a sheet continuing to the right go over, then down: a table's right-hand
    // part follows its left-hand part instead of coming after the whole sheet's left halves.
    bool overThenDown = false;
    bool operator==(const PageLayout &o) const = default;
};

// Below this scale a printed sheet's ten-point text is too small to read.
constexpr int LegibleScale = 70;

// The width a text takes on one line in a font of that size and face (the blank workbook's
// when none is named), in column units, as the layer measures it when it makes a sheet
// legible: what a column needs to hold it unwrapped.
double TextWidthUnits(const QString &text, double points = 11, bool bold = false, const QString &face = {});

// A row whose height does not follow the lines of its texts as the office's reader draws
// them, by the measure that made the sheet legible: lower than the reader's lines of them
// (the text cut), or, in a table (a framed cell), taller than the height made for them by a
// line or more (an empty line under a text of one). A form's free lines may leave room to
// write by hand.
struct RowOffItsText
{
    int row = 0;
    double height = 0; // points
    int lines = 0;     // of its tallest text
    double points = 0; // that text's size
    bool cut = false;
    double linesHeight() const; // the height made for them, points
};

// Bounds for reading files from anywhere: a file over them is refused with a clear message.
struct WorkbookLimits
{
    qint64 maxFileBytes = 256LL << 20;       // the file itself
    qint64 maxPartBytes = 512LL << 20;       // one part of a package, unpacked
    qint64 maxTotalBytes = 1024LL << 20;     // all parts read, unpacked
    qint64 maxCompressionRatio = 200;        // unpacked / packed, for parts over 16 MiB
    qint64 maxCells = 5000000;               // cells of the sheet read
    int maxEntries = 20000;                  // parts of a package
};

namespace wbk {
class WorkbookData;
}

// One sheet of a workbook: the active sheet, the one the callers read and write.
class Worksheet
{
public:
    QString Name() const;

    // --- Reading -------------------------------------------------------------------------
    // The last used cell (value or format), 0/0 on an empty sheet.
    int LastRow() const;
    int LastColumn() const;
    // The first row after `after` with a cell holding a value (0 when none), and the columns
    // of a row's values, in order: readers go over these, not over every row of the used area,
    // which one stray cell far down makes a million rows long.
    int NextValueRow(int after) const;
    QList<int> ValueColumns(int row) const;
    CellValue Value(int row, int col) const;
    // The value as text in the Russian regional form: dates dd.MM.yyyy (with H:mm:ss when a
    // time is held), decimal comma, numbers with at most 15 significant digits. False with
    // error 13 for an error value; an empty cell gives "".
    bool Text(int row, int col, QString *text, WorkbookError *error = nullptr) const;
    QString Text(int row, int col) const; // "" where the other form fails
    bool MergeCells(int row, int col) const;   // the cell belongs to a merged range
    CellRange MergeArea(int row, int col) const; // the merged range, or the cell itself
    QList<CellRange> MergedRanges() const;
    WbCellFormat Format(int row, int col) const;
    double ColumnWidth(int col) const; // characters; the sheet default when not set
    double RowHeight(int row) const;   // points; 0 when the row keeps the default

    // --- Writing cells ---------------------------------------------------------------------
    // As if typed: a leading apostrophe keeps the rest as text, an integer or decimal
    // (comma or point) becomes a number, dd.MM.yyyy a date; anything else, a leading "="
    // included, is text. A formula is never made. Digits that a number would change ("0412",
    // "12E3", more than fifteen before the decimal sign) stay text.
    void SetValue(int row, int col, const QString &value);
    void SetValue(const QString &a1, const QString &value);
    void SetText(int row, int col, const QString &text); // always text
    void SetNumber(int row, int col, double value);
    void SetDate(int row, int col, const QDate &date);
    void SetDateTime(int row, int col, const QDateTime &dateTime);
    void ClearContents(const CellRange &range);

    // --- Selection and view ----------------------------------------------------------------
    // The selection is also what the sheet shows selected when the saved file is opened; a
    // selection above the first row shown scrolls back up to it.
    void Select(const CellRange &range);
    void Select(int row, int col) { Select(CellRange(row, col)); }
    void SelectRow(int row) { Select(CellRange::Row(row)); }
    CellRange Selection() const;
    // ActiveWindow.SmallScroll Down:=rows — the first row shown moves down (or up).
    void SmallScroll(int downRows);
    int ScrollRow() const; // the first row shown

    // --- Format ----------------------------------------------------------------------------
    void SetBold(const CellRange &range, bool bold = true);
    void SetFontSize(const CellRange &range, double points);
    void SetHorizontalAlignment(const CellRange &range, int xlHAlign);
    void SetVerticalAlignment(const CellRange &range, int xlVAlign);
    void SetOrientation(const CellRange &range, int degrees); // 0 horizontal, 90 upward
    void SetWrapText(const CellRange &range, bool wrap = true);
    // Kept on one line whatever its width: the reader draws the text smaller where the cell is
    // too narrow for it, instead of wrapping it.
    void SetShrinkToFit(const CellRange &range, bool shrink = true);
    void SetNumberFormat(const CellRange &range, const QString &format);
    // Borders(index).LineStyle/Weight on a range, one border item at a time.
    void SetBorder(const CellRange &range, XlBordersIndex index, XlLineStyle lineStyle,
                   XlBorderWeight weight = xlThin);
    struct BorderItem
    {
        XlBordersIndex index;
        XlLineStyle lineStyle;
        XlBorderWeight weight = xlThin;
    };
    // Several border items at once, applied in order: each cell gets one new format.
    void SetBorders(const CellRange &range, const QList<BorderItem> &items);
    // The first row of the range is the model: the other rows' cells in its columns take
    // the format of its cell in their column (a template's body row over all data rows);
    // columns right of its last cell take that cell's format, in the model row too.
    void CopyFormatDown(const CellRange &range);
    // Merges the range with any merged ranges it touches; the top-left value stays.
    void Merge(const CellRange &range);
    void UnMerge(const CellRange &range);
    void SetColumnWidth(int col, double characters);
    void SetColumnWidth(const CellRange &columns, double characters);
    void SetRowHeight(int row, double points);

    // --- Rows and columns ------------------------------------------------------------------
    // Rows(row).Copy + Rows(row).Insert: a copy of the row (values, formats, height, merges
    // inside the row) goes in at `row`; the row and everything below move down by one.
    void CopyInsertRow(int row);
    // Rows(from).Copy + Rows(at).Insert: a copy of row `from` goes in at `at`.
    void CopyInsertRow(int from, int at);
    // Many copies at once, each `from` and `at` a row of the sheet as it stands before any
    // goes in; copies at one `at` go in in the order given. A long sheet repeating its
    // headings page by page moves its rows once, not once a page.
    struct RowCopy
    {
        int from, at;
    };
    void CopyInsertRows(const std::vector<RowCopy> &copies);
    void DeleteRow(int row);
    // Columns(col).Insert Shift:=xlShiftToRight: the new column takes the format and width
    // of the column to its left; cells, merges, widths and the print area move right.
    void InsertColumn(int col);

    // --- Paper ---------------------------------------------------------------------------------
    PageLayout Page() const;
    void SetPage(const PageLayout &layout);
    // The rows (and columns) repeated on every printed page; 0 leaves none.
    void SetPrintTitles(int firstRow, int lastRow, int firstColumn = 0, int lastColumn = 0);
    // The scale the sheet prints at: the fitted one when fitted to the width.
    int PrintScale() const;
    // Width of the columns 1..LastColumn, in points; of A4 between the margins.
    double UsedWidthPoints() const;
    double PageWidthPoints(bool landscape) const;
    // Of A4 between the top and bottom margins, or a header's or footer's line where it reaches further.
    double PageHeightPoints(bool landscape) const;
    // A sheet printed at a fixed scale that continues to the right: the first column of each
    // page across after the first (the title columns repeated before it); empty when it fits.
    QList<int> ColumnBreaks() const;
    // A manual page break above the row; RowBreaks lists them, rows after a break, ascending.
    void AddPageBreak(int row);
    void AddPageBreaks(const std::vector<int> &rows); // a long sheet's, at once
    QList<int> RowBreaks() const;
    // A merged block that a manual page break crosses is split there: each page it covers
    // gets a merged piece of its own with the block's value (a label printed on every page).
    void SplitMergesAtPageBreaks();
    // Makes the sheet readable on paper, the last step of a printout: a text cell wider than
    // its cell wraps (an overflow into an empty neighbour is left alone), a column (the last
    // of a merged cell) is widened to the longest word of the texts in it, a row of wrapped
    // texts gets the height of its lines; then a sheet too wide for portrait at minScale goes
    // landscape, and one too wide for that is printed at minScale, continuing to the right
    // with its title columns repeated and its pages over, then down: its title above them is
    // kept within the first page across, and a last page across that would hold one column alone is
    // avoided by narrowing the columns of wrapping texts. The print titles set before stay.
    void MakeLegible(int minScale = LegibleScale);
    // The rows off the lines of their texts, in order: a printout's rows are none of these.
    // By the layer's own measure, or by the one given (a word's width on one line in points,
    // as the reader's fonts draw it: a check's reading of the reader): then a row is cut only
    // where its text takes more lines even in a room a little wider than the reader's, and a
    // line too tall only where it takes fewer even in one a little narrower, the reader's
    // placing of letters varying by a fraction of a point.
    using WordPoints = std::function<double(const QString &word, double points, bool bold, const QString &face)>;
    std::vector<RowOffItsText> RowsOffTheirText(const WordPoints &measure = {}) const;

private:
    std::vector<double> ColumnPointsList() const; // widths in points, index 1 on; hidden ones 0
    friend class Workbook;
    explicit Worksheet(wbk::WorkbookData *d) : d(d) {}
    wbk::WorkbookData *d;
};

class Workbook
{
public:
    Workbook();
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    // Workbooks.Open ReadOnly:=True, UpdateLinks:=0 — .xlsx/.xlsm/.xltx or .xls, whatever the
    // extension says. Only the active sheet is read. False with LastError() on failure.
    bool Open(const QString &path);
    // Workbooks.Add Template:=path. When the template is missing or cannot be read a blank
    // workbook is made instead and false comes back (LastError() says why), as error 1004.
    bool Add(const QString &templatePath);
    void AddBlank(); // one empty sheet "Лист1"

    // Saves as .xlsx under the path, atomically: a temporary file beside it, then a rename.
    // The file under the path is left untouched when saving fails.
    bool SaveAs(const QString &path);

    bool IsOpen() const;
    bool IsReadOnly() const;
    QString Path() const;      // the file opened or the template used; "" for a blank one
    QStringList SheetNames() const;
    Worksheet &ActiveSheet();
    const WorkbookError &LastError() const;

    static const WorkbookLimits &Limits();
    static void SetLimits(const WorkbookLimits &limits); // tests lower them

private:
    bool OpenUnguarded(const QString &path);
    bool AddUnguarded(const QString &templatePath);

    std::unique_ptr<wbk::WorkbookData> d;
    std::unique_ptr<Worksheet> sheet;
};

// Selection.Borders as the report generators draw them: diagonals removed, the four outer
// edges continuous (medium for XlBordersMedium, thin for XlBordersThin) and, unless
// skipInside, thin inside lines. Acts on the sheet's current selection.
void XlBordersMedium(Worksheet &sheet, bool skipInside);
void XlBordersThin(Worksheet &sheet, bool skipInside);

// The month's name in the genitive ("января" for 1); any other value comes back unchanged.
QVariant MonthGen(const QVariant &month);
QString MonthGen(int month);

// Showing a saved workbook: opens it with the desktop's associated program. The GUI installs
// the real opener (InstallDesktopWorkbookOpener); tests install their own. Without one,
// nothing is opened and false comes back.
void SetWorkbookOpener(std::function<bool(const QString &path)> opener);
bool ShowWorkbook(const QString &path);
bool WorkbookOpenerInstalled();
// An opener that hands the file on may learn only later that nothing could open it; it then
// calls WorkbookNotOpened, which passes the path to the handler the printouts put in place.
void SetWorkbookNotOpenedHandler(std::function<void(const QString &path)> handler);
void WorkbookNotOpened(const QString &path);
