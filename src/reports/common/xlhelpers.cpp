/*
 * Gives printed forms their shared folders, cell texts and closing steps. Templates are looked up
 * in TemplatesDir and printouts get a free name in PrintoutDir; both folders can be redirected
 * through process-wide overrides held in function-local statics. PrintText flattens line breaks in
 * cell texts, and KeepOnOneLine and PhonesOnTheirOwnLine choose between shrinking and wrapping by
 * measured text width. A printout's command keeps a PrintoutReads object alive from its start.
 * FinishPrintout first checks PrintoutReadFailed, then lays out, saves, reports and opens the
 * file, handing opener failures to PrintoutNotOpened.
 */
#include "reports/common/xlhelpers.h"

#include "base/textvalues.h"
#include "db/dbaccess.h"
#include "platform/messages.h"
#include "platform/progress.h"
#include "platform/status.h"
#include "reports/common/reportseams.h"
#include "shell/appfolders.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

// A function-local static, so the override exists before its first use; an empty string means no
// override.
QString &templatesOverride()
{
    static QString dir;
    return dir;
}

QString &programOverride()
{
    static QString dir;
    return dir;
}

} // namespace

// An empty override falls back to the folder beside ProgramDir(), so SetTemplatesDir("") restores
// the default.
QString TemplatesDir()
{
    if (!templatesOverride().isEmpty())
        return templatesOverride();
    return QDir(ProgramDir()).filePath(QStringLiteral("Шаблоны ВПО"));
}

void SetTemplatesDir(const QString &dir) { templatesOverride() = dir; }

QString PrintoutExtension() { return QStringLiteral(".xlsx"); }
QString TemplateExtension() { return QStringLiteral(".xltx"); }

// Returns the first regular file in the listed order; a directory with a template's name is
// skipped because isFile() is false for it. Gives an empty string when nothing matches.
QString FindTemplate(const QString &name)
{
    const QDir dir(TemplatesDir());
    for (const char *ext : {".xltx", ".xlt", ".xlsx", ".xls"}) {
        const QString path = dir.filePath(name + QLatin1String(ext));
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

// The fallback .xltx path need not exist, so callers check existence themselves, as StartPrintout
// and ColmPlanReport do.
QString TemplatePath(const QString &baseName)
{
    const QString found = FindTemplate(baseName);
    return found.isEmpty() ? QDir(TemplatesDir()).filePath(baseName + TemplateExtension()) : found;
}

// With an override, its Документы subfolder is preferred and the override folder is the fallback;
// without one, DocumentsDir() is preferred over ProgramDir().
QString PrintoutDir()
{
    if (!programOverride().isEmpty()) {
        const QString documents = QDir(programOverride()).filePath(QStringLiteral("Документы"));
        return QFileInfo(documents).isDir() ? documents : programOverride();
    }
    const QString documents = DocumentsDir();
    return QFileInfo(documents).isDir() ? documents : ProgramDir();
}

void SetPrintoutProgramDir(const QString &dir) { programOverride() = dir; }

// Tries the base name, then "base (1)", "base (2)" and so on, until no file or folder of that name
// exists. For example, with Report.xlsx and Report (1).xlsx present, it returns Report (2).xlsx.
QString FreePrintoutPath(const QString &folder, const QString &baseName)
{
    const QDir dir(folder);
    QString path = dir.filePath(baseName + PrintoutExtension());
    for (int n = 1; QFileInfo::exists(path); ++n)
        path = dir.filePath(baseName + QStringLiteral(" (%1)").arg(n) + PrintoutExtension());
    return path;
}

QString PrintText(const QVariant &value, bool asDate)
{
    // A null value gives empty text before any date parsing.
    if (value.isNull())
        return {};
    QString text;
    // Applies only when the value parses as a valid date-time; otherwise the value falls through
    // to ValueText like any other.
    if (asDate) {
        const QDateTime moment = DateTimeFromDb(value);
        if (moment.isValid()) {
            text = moment.date().toString(QStringLiteral("dd.MM.yyyy"));
            // Midnight counts as no time: 05.03.2012 00:00 prints as 05.03.2012, while 05.03.2012
            // 9:05 prints as 05.03.2012 9:05:00.
            if (moment.time() != QTime(0, 0))
                text += QLatin1Char(' ') + moment.time().toString(QStringLiteral("H:mm:ss"));
            return text;
        }
    }
    text = ValueText(value);
    // Text without CR or LF is returned as it is.
    if (!text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')))
        return text;
    // CRLF pairs are replaced first, so each pair becomes one blank rather than two; lone CR and
    // LF then become one blank each.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Scanning the view first means the common case copies once and skips the QVariant conversion of
// PrintText.
QString PrintTextOf(QStringView text)
{
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return c == u'\r' || c == u'\n'; }))
        return text.toString();
    return PrintText(text.toString());
}

double DateColumnWidth(double points, bool withTime)
{
    // Digits are equally wide in the print fonts: the widest date is as wide as any.
    const QString widest = withTime ? QStringLiteral("00.00.0000 00:00:00") : QStringLiteral("00.00.0000");
    // A non-positive size falls back to 11 points; the measured width is rounded up, and 2 units
    // are added for the margins on both sides.
    return std::ceil(TextWidthUnits(widest, points > 0 ? points : 11)) + 2;
}

QString AcademicYearText(int year)
{
    return QStringLiteral("в %1 - %2 учебном году").arg(year).arg(year + 1);
}

// Reads Name from the lowest-ID row of Setting, unwraps FieldVal's result with value() and
// flattens it to one line.
QString InstitutionName()
{
    return PrintText(FieldVal(QStringLiteral("SELECT Name FROM Setting ORDER BY ID LIMIT 1"), QStringLiteral("Name")).value());
}

namespace {

// The numbers of a cell packed into lines as wide as the cell, each number whole: "a, b" with
// the blank after the comma made a line break where the next one would not fit.
QString PackedLines(const QString &text, double room, const WbCellFormat &f)
{
    const double points = f.fontSize > 0 ? f.fontSize : 11;
    const QStringList items = text.split(QStringLiteral(", "));
    QString out, line;
    for (const QString &item : items) {
        const QString longer = line.isEmpty() ? item : line + QStringLiteral(", ") + item;
        // A line is broken only when it already holds an item, so an item wider than the room gets
        // a line of its own rather than an empty one. The width includes the trailing comma the
        // broken line would carry. With items A, B and C, where "A, B," fits and "A, B, C," does
        // not, the result is "A, B,\nC".
        if (!line.isEmpty() && TextWidthUnits(longer + QLatin1Char(','), points, f.bold, f.fontName) > room) {
            out += line + QStringLiteral(",\n");
            line = item;
        } else {
            line = longer;
        }
    }
    // The last line carries no trailing comma.
    return out + line;
}

} // namespace

void KeepOnOneLine(Worksheet &sheet, const CellRange &range, double smallestPoints)
{
    // Starting at -1 takes one unit off the summed widths: columns of 10 and 15 give a room of 24.
    double room = -1; // of the range's columns, less what the reader keeps clear
    for (int c = range.col1; c <= range.col2; ++c)
        room += sheet.ColumnWidth(c);
    for (int r = range.row1; r <= range.row2; ++r) {
        const CellRange cell(r, range.col1, r, range.col2);
        const QString text = sheet.Text(r, range.col1);
        const WbCellFormat f = sheet.Format(r, range.col1);
        const double points = f.fontSize > 0 ? f.fontSize : 11;
        // Blank text counts as width 0, so it takes the shrink branch.
        const double width = text.trimmed().isEmpty() ? 0 : TextWidthUnits(text, points, f.bold, f.fontName);
        // Shrinking is kept when the text fits or when scaling the font by room/width stays at or
        // above smallestPoints. For 11 pt text of width 30 in a room of 24, the text shrinks to
        // 8.8 pt, which passes the default of 8. A width of 40 would give 6.6 pt, so that cell
        // wraps instead.
        if (width <= room || points * room / width >= smallestPoints) {
            sheet.SetWrapText(cell, false);
            sheet.SetShrinkToFit(cell);
        } else {
            // The text is rewritten with PackedLines breaks, and shrinking is turned off so the
            // cell carries only wrapping.
            sheet.SetText(r, range.col1, PackedLines(text, room, f));
            sheet.SetShrinkToFit(cell, false);
            sheet.SetWrapText(cell);
        }
    }
}

QString PhonesOnTheirOwnLine(const QString &text, double room, const WbCellFormat &format)
{
    const QString joint = QStringLiteral(", т. ");
    // The last occurrence of the joint is taken, so an earlier ", т. " inside the address is left
    // alone. When the joint is missing or sits at 0, the text is returned unchanged, so a text of
    // phones alone gets no leading break.
    const qsizetype at = text.lastIndexOf(joint);
    if (at <= 0)
        return text;
    // mid(at + 2) drops the comma and the blank but keeps "т. " at the head of the phones line.
    const QString phones = text.mid(at + 2);
    // The phones are packed only when a positive room is given; otherwise they stay on one line.
    return text.left(at) + QLatin1Char('\n') + (room > 0 ? PackedLines(phones, room, format) : phones);
}

QString MissingTemplateQuestion(const QString &what, const QString &templatePath)
{
    return QStringLiteral("Шаблон ") + what + QStringLiteral(" не найден! Он должен находиться в файле: ")
        + QDir::toNativeSeparators(templatePath) + QStringLiteral(". Выполнить печать без шаблона?");
}

bool StartPrintout(Workbook &book, const QString &templatePath, const QString &missingQuestion)
{
    // Any answer but Yes returns false before the workbook is touched; Yes starts a blank
    // workbook.
    if (!QFileInfo::exists(templatePath)) {
        if (MsgQuestion(missingQuestion, MsgButtons::YesNo, MsgAnswer::No, MsgIcon::Warning) != MsgAnswer::Yes)
            return false;
        book.AddBlank();
        return true;
    }
    // A template that cannot be read gives a blank workbook, as the spreadsheet program does.
    book.Add(templatePath);
    return true;
}

QString PrintoutTexts::doneStatus() const { return subject + QStringLiteral(" выполнена."); }

// The message names the bare file name and the absolute folder with native separators.
QString PrintoutTexts::savedMessage(const QString &path) const
{
    const QFileInfo file(path);
    return subject + QStringLiteral(" выполнена и сохранена в файле \"") + file.fileName() + QStringLiteral("\" в папке \"")
           + QDir::toNativeSeparators(file.absolutePath()) + QStringLiteral("\".");
}

namespace {

// What is said when the desktop could not open a printout (at once or later): for a file,
// the offer of its folder; for the folder itself, that it is to be opened by hand.
void PrintoutNotOpened(const QString &path)
{
    const QFileInfo file(path);
    // For a folder, only a warning is given and no further offer is made. This also ends the
    // recursion below when the folder itself fails to open.
    if (file.isDir()) {
        MsgWarning(QStringLiteral("Не удалось открыть папку \"") + QDir::toNativeSeparators(path)
                   + QStringLiteral("\". Откройте ее в файловом менеджере."));
        return;
    }
    const QString folder = QDir::toNativeSeparators(file.absolutePath());
    // The suggested program is chosen by suffix alone: .docx names the text editor, and anything
    // else names the spreadsheet.
    const QString program = file.suffix().compare(QLatin1String("docx"), Qt::CaseInsensitive) == 0
                                ? QStringLiteral("LibreOffice Writer")
                                : QStringLiteral("LibreOffice Calc");
    const QString question = QStringLiteral("Не удалось открыть файл \"") + file.fileName()
                             + QStringLiteral("\": на компьютере не нашлось программы для таких файлов (например, ")
                             + program + QStringLiteral("). Открыть папку \"") + folder
                             + QStringLiteral("\", где он сохранен?");
    if (MsgQuestion(question, MsgButtons::YesNo, MsgAnswer::Yes, MsgIcon::Warning) != MsgAnswer::Yes)
        return;
    // The folder is opened through ShowWorkbook too. If that fails, this function is called again
    // with the folder, which takes the isDir branch and stops.
    if (!ShowWorkbook(file.absolutePath()))
        PrintoutNotOpened(file.absolutePath());
}

} // namespace

void ShowSavedPrintout(const QString &path)
{
    // The desktop's opener may tell only later that nothing took the file.
    SetWorkbookNotOpenedHandler(PrintoutNotOpened);
    // The handler is registered before opening, so failures reported later reach
    // PrintoutNotOpened. An immediate failure is reported here only while
    // WorkbookOpenerInstalled() is true.
    if (!ShowWorkbook(path) && WorkbookOpenerInstalled())
        PrintoutNotOpened(path);
}

QString PrintoutTexts::notSavedStatus() const { return subject + QStringLiteral(" выполнена, но не сохранена."); }

// A non-empty reason is appended after a blank as a sentence of its own.
QString PrintoutTexts::notSavedMessage(const QString &path, const QString &why) const
{
    const QFileInfo file(path);
    return subject + QStringLiteral(" выполнена, но не сохранена в файле \"") + file.fileName()
           + QStringLiteral("\" в папке \"") + QDir::toNativeSeparators(file.absolutePath()) + QStringLiteral("\".")
           + (why.isEmpty() ? QString() : QLatin1Char(' ') + why);
}

namespace {

// State shared by all PrintoutReads objects: the nesting depth, the DbReadFaults() count when the
// outermost object began, and whether a failure was already reported.
struct ReadsOfCommand
{
    int depth = 0;
    int from = 0;
    bool said = false;
};
ReadsOfCommand &readsOfCommand()
{
    static ReadsOfCommand r;
    return r;
}

} // namespace

PrintoutReads::PrintoutReads()
{
    ReadsOfCommand &r = readsOfCommand();
    // Only the outermost object records the fault baseline and clears said; inner objects only
    // deepen the count.
    if (r.depth++ == 0) {
        r.from = DbReadFaults();
        r.said = false;
    }
}

PrintoutReads::~PrintoutReads()
{
    // The outermost object reports, without a subject, any read failure not yet reported, so a
    // command that leaves early still warns. Once FinishPrintout has reported, said keeps this
    // call silent.
    if (readsOfCommand().depth == 1)
        PrintoutReadFailed();
    --readsOfCommand().depth;
}

bool PrintoutReadFailed(const QString &subject)
{
    ReadsOfCommand &r = readsOfCommand();
    // Outside every PrintoutReads, or with the fault count unchanged since the outermost began,
    // nothing has failed.
    if (r.depth == 0 || DbReadFaults() == r.from)
        return false;
    // Repeated calls keep returning true but warn only once per outermost scope; the status line
    // is set only when a subject is given.
    if (!r.said) {
        r.said = true;
        if (!subject.isEmpty())
            SetStatusText(subject + QStringLiteral(" не выполнена."));
        MsgWarning((subject.isEmpty() ? QString() : subject + QStringLiteral(" не выполнена. ")) + DbLastReadFaultText());
    }
    return true;
}

QString FinishPrintout(Workbook &book, const QString &baseName, const PrintoutTexts &texts)
{
    // A read failure stops the printout here, before a path is chosen or anything is saved.
    if (PrintoutReadFailed(texts.subject))
        return {};
    const QString path = FreePrintoutPath(PrintoutDir(), baseName);
    bool saved = false;
    {
        // A printout of a large campaign takes seconds to lay out and pack: a step a row in each
        // of the two passes that lay it out and in its packing.
        const WorkProgress progress(QStringLiteral("Идет сохранение печатной формы..."), 3 * book.ActiveSheet().LastRow() + 3);
        book.ActiveSheet().MakeLegible();
        saved = book.SaveAs(path);
    }
    // The main window is brought forward before the status line and the messages, whether or not
    // saving worked.
    ReportDialogs().bringMainWindowForward();
    // On failure, the success texts stay unused and an empty path is returned; the reason comes
    // from LastError().
    if (!saved) {
        SetStatusText(texts.notSavedStatus());
        MsgWarning(texts.notSavedMessage(path, book.LastError().description));
        return {};
    }
    SetStatusText(texts.doneStatus());
    MsgInfo(texts.savedMessage(path));
    ShowSavedPrintout(path);
    return path;
}
