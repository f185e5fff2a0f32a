#pragma once

#include "platform/workbook.h"

#include <QString>
#include <QVariant>


// What every printed form shares: its template in "Шаблоны ВПО" beside the program, the
// question when the template is missing, cell texts on one line, the first free file name
// in "Документы", and the end of a printout (saved, reported, shown). The border helpers
// and the genitive month names live with the workbook layer (platform/workbook.h).

// The templates' folder: "Шаблоны ВПО" beside the program. Tests point it elsewhere;
// an empty folder restores the default.
QString TemplatesDir();
void SetTemplatesDir(const QString &dir);
// The template file of a name given without extension: .xltx first, then .xlt, .xlsx, .xls;
// "" when none exists.
QString FindTemplate(const QString &name);
// The template's full path: the file FindTemplate finds, else the folder and the base name
// with ".xltx" (which the missing-template question names).
QString TemplatePath(const QString &baseName);
// The extension of saved printouts and of templates, with its dot.
QString PrintoutExtension();
QString TemplateExtension();

// Where printouts are saved: "Документы" beside the program; the program's folder when
// that folder is missing.
QString PrintoutDir();
// Tests put the program's folder elsewhere for printouts; an empty folder restores it.
void SetPrintoutProgramDir(const QString &dir);
// The first free name in the folder: the base name, then nothing or " (n)" for n from 1
// upward, then the printout extension. Returns the full path.
QString FreePrintoutPath(const QString &folder, const QString &baseName);

// A value as a cell receives it: its text, each line break as one blank; null gives "".
// A stored date (asDate) is written dd.MM.yyyy, with H:mm:ss when it holds a time.
QString PrintText(const QVariant &value, bool asDate = false);
// PrintText of a text, taken as it is while it holds no line break: long reads print many.
QString PrintTextOf(QStringView text);
// Cells of phone numbers, written as typed, kept on one line by their own layout: they do
// not wrap, and the reader draws the text smaller where a cell is a little too narrow for it.
// (Signs put in to hold a number together are missing from the print faces, drawn in another.)
// A cell that would be drawn smaller than smallestPoints wraps instead, a line break after a
// comma where the next number would not fit, each number whole.
constexpr double ReadablePoints = 8;
void KeepOnOneLine(Worksheet &sheet, const CellRange &range, double smallestPoints = ReadablePoints);
// An address with its phones after it (", т. +7 (4822) 34-24-52"): the phones go on a line
// of their own in the wrapped cell, where the address's wrapping cannot break a number. Given
// the cell's room (column units) and format, phones too many for one line of it go on lines
// of their own choosing, a break after a comma where the next number would not fit, each
// number whole: the reader breaks a number after its hyphens or at its blanks otherwise.
QString PhonesOnTheirOwnLine(const QString &text, double room = 0, const WbCellFormat &format = {});
// The width a column of dates needs in a font of that size: a date (dd.MM.yyyy, with H:mm:ss
// when withTime) and a margin on each side, so that a centred date touches neither the
// column's frame nor the next column's text.
double DateColumnWidth(double points = 11, bool withTime = false);
// "в 2012 - 2013 учебном году" for 2012.
QString AcademicYearText(int year);
// The institution's name: Name of the first row of Setting, on one line.
QString InstitutionName();

// Starts a workbook from the template. A missing template asks the question (warning,
// Yes/No, No the default); No gives false and leaves the workbook untouched. Yes, or a
// template that cannot be read, gives a blank workbook.
bool StartPrintout(Workbook &book, const QString &templatePath, const QString &missingQuestion);
// The usual question: "Шаблон <what> не найден! Он должен находиться в файле: <path>.
// Выполнить печать без шаблона?"
QString MissingTemplateQuestion(const QString &what, const QString &templatePath);

// The texts that end a printout, made from its subject ("Печатная форма отчета"):
// "<subject> выполнена." and "<subject> выполнена и сохранена в файле "<file>" в папке
// "<folder>"." when saved; "<subject> выполнена, но не сохранена." and "<subject> выполнена, но не
// сохранена в файле." when not.
struct PrintoutTexts
{
    QString subject;
    QString doneStatus() const;
    QString savedMessage(const QString &path) const;
    QString notSavedStatus() const;
    // The file it was to be saved in, and why: the reason the saving gave, a sentence of its
    // own; empty when there is none.
    QString notSavedMessage(const QString &path, const QString &why = QString()) const;
};

// Made at the start of a printout's command and kept to its end: a read of the working file
// that fails meanwhile (a damaged page, a failing disk) stops the printout at its end
// (FinishPrintout, FinishFilePrintout), which says so instead of saving what was read only in
// part; a command that stops before its end says so as the object goes. Nested ones count
// from the outermost.
class PrintoutReads
{
public:
    PrintoutReads();
    ~PrintoutReads();
    PrintoutReads(const PrintoutReads &) = delete;
    PrintoutReads &operator=(const PrintoutReads &) = delete;
};
// A read failed since the outermost PrintoutReads began: says so once (with the subject of
// the printout, "" for none) and gives true.
bool PrintoutReadFailed(const QString &subject = QString());

// Saves the workbook under the first free name of the base name in PrintoutDir(), brings
// the main window forward (reports/reportseams.h), reports the outcome in the status line and a message, then
// shows the saved workbook with the desktop's program. Returns the saved path, "" when
// saving failed (the success words are then never used).
QString FinishPrintout(Workbook &book, const QString &baseName, const PrintoutTexts &texts);

// Shows a saved printout with the desktop's program; when that fails, says so and offers
// to open the printout's folder instead.
void ShowSavedPrintout(const QString &path);
