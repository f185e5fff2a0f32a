#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class Worksheet;

// A report of the reports menu as a table: a title line under the template's title, column
// headings (a column may sit under a group heading shared with its neighbours), and rows
// of data, group headings, subtotals and a grand total. Figures are numbers; a null cell
// stays empty.
struct ReportColumn
{
    ReportColumn(QString caption, QString group = {}, double width = 12, bool text = false, QString numberFormat = {})
        : caption(std::move(caption)), group(std::move(group)), width(width), text(text), numberFormat(std::move(numberFormat))
    {}

    QString caption;
    QString group;       // upper heading over neighbouring columns of the same group; "" for none
    double width = 12;   // characters
    bool text = false;   // left-aligned text rather than a centred figure
    QString numberFormat; // "0.00" for averages and ratios; "" keeps the general format
};

struct ReportRow
{
    enum Kind { Data, Heading, Subtotal, Total };
    Kind kind = Data;
    QVariantList cells; // Heading: one text spanning the table
};

struct ReportTable
{
    QString name;      // template and saved file: "Итоги приема"
    QString subtitle;  // under the title: year, discipline, date
    QList<ReportColumn> columns;
    QList<ReportRow> rows;

    int dataRows() const;
};

// Halves go away from zero everywhere in the reports, as the office's spreadsheet rounds:
// 72.5 -> 73, 73.5 -> 74; at two decimals 369/8 = 46.125 -> 46.13.
double RoundHalfUp(double value, int decimals = 0);

// Where the headings and the rows start on the sheet.
constexpr int ReportHeadRow = 7;
constexpr int ReportFirstRow = 9;

// Writes the table into the sheet made from the report's template.
void WriteReportTable(Worksheet &sheet, const ReportTable &table);

// The whole printout: the template (or the missing-template question), the status line,
// the sheet, saving under "<name>" plus the year part, the messages and showing. year 0
// leaves the year out of the file's name.
void ProduceReportTable(const ReportTable &table, int year = 0);
