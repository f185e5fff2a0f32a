#pragma once

#include "platform/workbook.h"
#include "reports/common/pagebreaks.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <vector>

// A printed form drawn row by row on a workbook's sheet: titles, labelled lines and framed
// tables, over a fixed number of columns.
class FormSheet
{
public:
    FormSheet(Worksheet &sheet, const QList<double> &columnWidths);

    int row() const { return m_row; }   // the last row written
    int columns() const { return m_columns; }
    void skip(int rows = 1) { m_row += rows; }

    void title(const QString &text, double size = 14);
    void centred(const QString &text, bool bold = false, double size = 11);
    // "label value" across the width: the label in the first labelColumns columns.
    void line(const QString &label, const QString &value, int labelColumns = 2);
    // The same with a number (a total, an average), left-aligned as the other values, in the
    // format given.
    void numberLine(const QString &label, double value, int labelColumns = 2, const QString &format = {});
    // The same with a day: a date cell (dd.mm.yyyy) where the value's text stands; blank
    // when the day is not known.
    void dateLine(const QString &label, const QDate &day, int labelColumns = 2);
    // A framed table: a bold heading row, then the rows; every cell is text as given, but
    // in the table columns numberColumns (scores, counts) a number is a number, right-aligned,
    // in one format per column, and in dateColumns a day (dd.MM.yyyy) is a date cell, centred.
    // spans: how many sheet columns each table column takes (1 each when empty); numberFormats:
    // a number column's own format, by its place in numberColumns (the rows' decimals where
    // none is given), one for every form whatever its rows hold.
    void table(const QStringList &headers, const QList<QStringList> &rows, const QList<int> &spans = {},
               const QList<int> &numberColumns = {}, const QList<int> &dateColumns = {},
               const QStringList &numberFormats = {});
    void signature(const QString &label, const QString &name);
    // A signature line whose label is a day: "Дата: 01.07.2026", a date cell.
    void datedSignature(const QString &label, const QDate &day, const QString &name);

    // Puts the page breaks of a form of several tables: a table's caption (the centred line
    // right above it) and heading go with its first rows, never alone at a page's foot, and a
    // page a table runs onto starts with copies of them. The form's last step before saving.
    void breakIntoPages();

private:
    // The table's heading row and its key columns (number to name) repeat on every printed
    // page, as long as the sheet's tables share their headings.
    void repeatOnEveryPage(int headRow, const QStringList &headers, const QList<int> &spans);

    Worksheet &m_sheet;
    QStringList m_titles;
    std::vector<PagedBlock> m_blocks; // each table with its caption
    int m_centredRow = 0;             // the last centred line
    QList<double> m_widths;
    int m_row = 0;
    int m_columns = 0;
};

// Starts a form from its template (the page set-up); a missing one asks "Шаблон <genitive>
// не найден! …", No gives false.
bool StartForm(Workbook &book, const QString &templateName, const QString &genitive);

// The top of a printed form: the institution, the title and a subtitle.
void FormHeading(FormSheet &f, const QString &title, const QString &subtitle = {});
// Saves, reports and shows a form drawn on a blank workbook, seen from its first cell.
QString FinishForm(Workbook &book, const QString &base, const QString &subject);
// A field of a query row as a cell shows it; a stored date as dd.MM.yyyy.
QString FieldText(const QVariantMap &row, const char *field);
QString FieldDate(const QVariantMap &row, const char *field);

// The applicant's name as "Фамилия Имя Отчество" (trimmed parts, one blank between).
QString FullName(const QString &fam, const QString &name, const QString &otch);
QString FullName(QStringView fam, QStringView name, QStringView otch);
