#include "reports/figures/reporttable.h"

#include "platform/messages.h"
#include "platform/progress.h"
#include "platform/status.h"
#include "reports/common/pagebreaks.h"
#include "reports/common/printout.h"
#include "reports/common/xlhelpers.h"

#include <QFileInfo>

#include <cmath>

int ReportTable::dataRows() const
{
    int n = 0;
    for (const ReportRow &r : rows)
        n += r.kind == ReportRow::Data;
    return n;
}

double RoundHalfUp(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const double scaled = value * scale;
    // The scaled value is first cleaned of the binary noise of decimal fractions (2.125 * 100
    // is 212.49999...), so that a half stays a half.
    const double cleaned = std::round(scaled * 1e6) / 1e6;
    return std::round(cleaned) / scale;
}

void WriteReportTable(Worksheet &sheet, const ReportTable &table)
{
    const int columns = int(table.columns.size());
    if (columns == 0)
        return;
    sheet.SetText(2, 1, InstitutionName());
    sheet.SetText(5, 1, table.subtitle);
    // The titles stand centred over the whole table.
    for (int row : {2, 4, 5})
        sheet.Merge(CellRange(row, 1, row, qMax(columns, 8)));

    // Headings: a group over its columns in the upper row, the caption below it; a column
    // without a group has its caption over both rows.
    for (int c = 1; c <= columns; ++c) {
        const ReportColumn &col = table.columns.at(c - 1);
        sheet.SetColumnWidth(c, col.width);
        if (col.group.isEmpty()) {
            sheet.SetText(ReportHeadRow, c, col.caption);
            sheet.Merge(CellRange(ReportHeadRow, c, ReportHeadRow + 1, c));
            continue;
        }
        sheet.SetText(ReportHeadRow + 1, c, col.caption);
        if (c == 1 || table.columns.at(c - 2).group != col.group) {
            int last = c;
            while (last < columns && table.columns.at(last).group == col.group)
                ++last;
            sheet.SetText(ReportHeadRow, c, col.group);
            if (last > c)
                sheet.Merge(CellRange(ReportHeadRow, c, ReportHeadRow, last));
        }
    }
    const CellRange head(ReportHeadRow, 1, ReportHeadRow + 1, columns);
    sheet.SetBold(head);
    sheet.SetWrapText(head);
    sheet.SetHorizontalAlignment(head, xlHAlignCenter);
    sheet.SetVerticalAlignment(head, xlVAlignCenter);
    sheet.SetRowHeight(ReportHeadRow + 1, 42);

    // Every row takes the template's body row format (its font), not only the first.
    sheet.CopyFormatDown(CellRange(ReportFirstRow, 1, ReportFirstRow + std::max(0, int(table.rows.size()) - 1), columns));
    int r = ReportFirstRow;
    // A group under a heading (a direction, a form of study) is one block of the pages: a page
    // it runs onto starts with its heading again, under the sheet's repeated column headings.
    std::vector<PagedBlock> groups;
    auto closeGroup = [&](int last) {
        if (!groups.empty() && groups.back().last == 0)
            groups.back().last = groups.back().tables.front().last = last;
    };
    for (const ReportRow &row : table.rows) {
        ProgressStep();
        if (row.kind == ReportRow::Heading || row.kind == ReportRow::Total)
            closeGroup(r - 1);
        if (row.kind == ReportRow::Heading) {
            PagedBlock &g = groups.emplace_back();
            g.first = r;
            g.tables.push_back({r, r, 0});
            sheet.SetText(r, 1, row.cells.value(0).toString());
            sheet.Merge(CellRange(r, 1, r, columns));
            sheet.SetBold(CellRange(r, 1, r, columns));
            ++r;
            continue;
        }
        for (int c = 1; c <= columns && c <= row.cells.size(); ++c) {
            const QVariant &v = row.cells.at(c - 1);
            if (v.isNull())
                continue;
            const QMetaType::Type type = QMetaType::Type(v.typeId());
            if (type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong)
                sheet.SetNumber(r, c, v.toDouble());
            else
                sheet.SetText(r, c, v.toString());
        }
        if (row.kind != ReportRow::Data)
            sheet.SetBold(CellRange(r, 1, r, columns));
        ++r;
    }
    // Figures centred, texts to the left; averages and ratios with their decimals.
    for (int c = 1; c <= columns; ++c) {
        if (r <= ReportFirstRow)
            break;
        const ReportColumn &col = table.columns.at(c - 1);
        if (!col.text)
            sheet.SetHorizontalAlignment(CellRange(ReportFirstRow, c, r - 1, c), xlHAlignCenter);
        if (!col.numberFormat.isEmpty())
            sheet.SetNumberFormat(CellRange(ReportFirstRow, c, r - 1, c), col.numberFormat);
    }
    closeGroup(r - 1);
    sheet.Select(CellRange(ReportHeadRow, 1, qMax(ReportHeadRow + 1, r - 1), columns));
    XlBordersMedium(sheet, false);
    sheet.Select(1, 1);
    if (!groups.empty())
        BreakIntoPages(sheet, groups);
}

void ProduceReportTable(const ReportTable &table, int year)
{
    const QString templatePath = TemplatePath(table.name);
    if (!QFileInfo::exists(templatePath)
        && MsgQuestion(FormMissingQuestion(QStringLiteral("Шаблон отчета \"") + table.name + QStringLiteral("\" не найден!"), table.name),
                       MsgButtons::YesNo, MsgAnswer::No, MsgIcon::Warning)
            != MsgAnswer::Yes)
        return;
    SetStatusText(QStringLiteral("Идет создание печатной формы Отчета..."));
    Workbook book;
    {
        const WorkProgress progress(QStringLiteral("Идет создание печатной формы Отчета..."));
        book.Add(templatePath);
        WriteReportTable(book.ActiveSheet(), table);
    }
    FinishPrintout(book, year != 0 ? table.name + QLatin1Char(' ') + AcademicYearText(year) : table.name,
                   {QStringLiteral("Печатная форма отчета")});
}
