/*
 * FormSheet writes a printed form downward on one worksheet: each call advances m_row and fills
 * one row whose cells merge across the form's m_columns columns. Centred lines record
 * m_centredRow, so table() can take a centred line right above its heading as that table's
 * caption. Each table() call appends a PagedBlock to m_blocks and sets the sheet's repeated print
 * titles from its heading row. breakIntoPages() hands all blocks to BreakIntoPages once the
 * content is written. The free functions open a form from its template, write the institution
 * heading, save the form and format query fields and names for cells.
 */
#include "reports/common/formsheet.h"

#include "db/dbaccess.h"
#include "reports/common/printout.h"
#include "reports/forms/zayavtags.h"

#include <algorithm>
#include <optional>

// m_columns is fixed here, and every later merge spans columns 1 to m_columns. Sheet columns are
// 1-based, hence c + 1.
FormSheet::FormSheet(Worksheet &sheet, const QList<double> &columnWidths)
    : m_sheet(sheet)
    , m_widths(columnWidths)
    , m_columns(int(columnWidths.size()))
{
    for (int c = 0; c < columnWidths.size(); ++c)
        m_sheet.SetColumnWidth(c + 1, columnWidths.at(c));
}

void FormSheet::title(const QString &text, double size)
{
    centred(text, true, size);
    // centred() has already advanced m_row, so the height lands on the title's own row: a 14-point
    // title gets a 22-point row.
    m_sheet.SetRowHeight(m_row, size + 8);
}

void FormSheet::centred(const QString &text, bool bold, double size)
{
    ++m_row;
    const CellRange r(m_row, 1, m_row, m_columns);
    m_sheet.SetText(m_row, 1, text);
    m_sheet.Merge(r);
    m_sheet.SetHorizontalAlignment(r, xlHAlignCenter);
    m_sheet.SetWrapText(r);
    if (bold)
        m_sheet.SetBold(r);
    m_sheet.SetFontSize(r, size);
    // Remembered so that table() can tell whether this line stands directly above its heading.
    m_centredRow = m_row;
}

void FormSheet::line(const QString &label, const QString &value, int labelColumns)
{
    ++m_row;
    m_sheet.SetText(m_row, 1, label);
    if (labelColumns > 1)
        m_sheet.Merge(CellRange(m_row, 1, m_row, labelColumns));
    // A form of one column puts the value beside it.
    const CellRange v(m_row, labelColumns + 1, m_row, std::max(m_columns, labelColumns + 1));
    m_sheet.SetText(m_row, labelColumns + 1, value.isEmpty() ? QStringLiteral(" ") : value);
    // With labelColumns 2 on a one-column form, v is column 3 alone and is not merged; only a
    // value wider than one column is merged.
    if (v.col2 > v.col1)
        m_sheet.Merge(v);
    m_sheet.SetBold(v);
    // The row takes the height of the value's lines when the sheet is made legible.
    m_sheet.SetWrapText(v);
    m_sheet.SetBorder(v, xlEdgeBottom, xlContinuous, xlThin);
}

void FormSheet::numberLine(const QString &label, double value, int labelColumns, const QString &format)
{
    // line() writes the label, merges, bolds and underlines the value; the placeholder text is
    // then overwritten by the number in the same cell, since m_row now points at that row.
    line(label, QStringLiteral(" "), labelColumns);
    m_sheet.SetNumber(m_row, labelColumns + 1, value);
    // Where the form's other values stand, not at the far edge as a figure would.
    const CellRange v(m_row, labelColumns + 1, m_row, std::max(m_columns, labelColumns + 1));
    m_sheet.SetHorizontalAlignment(v, xlHAlignLeft);
    if (!format.isEmpty())
        m_sheet.SetNumberFormat(v, format);
}

void FormSheet::dateLine(const QString &label, const QDate &day, int labelColumns)
{
    line(label, QStringLiteral(" "), labelColumns);
    // An invalid day leaves line()'s placeholder, so the line stays underlined but blank.
    if (!day.isValid())
        return;
    m_sheet.SetDate(m_row, labelColumns + 1, day);
    m_sheet.SetHorizontalAlignment(CellRange(m_row, labelColumns + 1, m_row, std::max(m_columns, labelColumns + 1)), xlHAlignLeft);
}

namespace {

// A score or a count as the table holds it ("65,5", "88"): a number, or nothing.
std::optional<double> NumberOf(const QString &text)
{
    bool ok = false;
    // The comma becomes a point before parsing, so "65,5" gives 65.5; an empty or non-numeric text
    // gives nullopt.
    const double v = QString(text).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace

void FormSheet::table(const QStringList &headers, const QList<QStringList> &rows, const QList<int> &spans,
                      const QList<int> &numberColumns, const QList<int> &dateColumns, const QStringList &numberFormats)
{
    // A table column beyond the spans list takes one sheet column.
    auto span = [&](int i) { return i < spans.size() ? spans.at(i) : 1; };
    bool heading = true;
    // Writes one row and returns its range from column 1 to the last sheet column used: with spans
    // {1,2,1} that is 1..4. heading is true only on the first call, so heading texts are never
    // converted.
    auto writeRow = [&](const QStringList &cells) {
        ++m_row;
        int col = 1;
        for (int i = 0; i < headers.size(); ++i) {
            const int w = span(i);
            // A number column's parsable cell becomes a number; otherwise a date column's
            // dd.MM.yyyy text becomes a date. Anything else, including a cell missing from a short
            // row, is written as text, and a column in both lists tries the number first.
            const std::optional<double> number = heading || !numberColumns.contains(i)
                                                     ? std::nullopt : NumberOf(cells.value(i));
            const QDate day = heading || !dateColumns.contains(i)
                                  ? QDate() : QDate::fromString(cells.value(i).trimmed(), QStringLiteral("dd.MM.yyyy"));
            if (number)
                m_sheet.SetNumber(m_row, col, *number);
            else if (day.isValid())
                m_sheet.SetDate(m_row, col, day);
            else
                m_sheet.SetText(m_row, col, cells.value(i));
            if (w > 1)
                m_sheet.Merge(CellRange(m_row, col, m_row, col + w - 1));
            col += w;
        }
        heading = false;
        return CellRange(m_row, 1, m_row, col - 1);
    };
    const CellRange head = writeRow(headers);
    repeatOnEveryPage(head.row1, headers, spans);
    m_sheet.SetBold(head);
    m_sheet.SetHorizontalAlignment(head, xlHAlignCenter);
    m_sheet.SetVerticalAlignment(head, xlVAlignCenter);
    const int first = head.row1;
    int lastCol = head.col2;
    for (const QStringList &r : rows)
        writeRow(r);
    const CellRange all(first, 1, m_row, lastCol);
    PagedBlock &block = m_blocks.emplace_back();
    // A centred line directly above the heading becomes the block's caption: centred at row 5 and
    // heading at row 6 give first 5 and captionRows 1; otherwise captionRows is 0.
    block.first = m_centredRow == first - 1 ? m_centredRow : first;
    block.last = m_row;
    block.captionRows = first - block.first;
    // No lead-in rows: the table's first row is its heading row.
    block.tables.push_back({first, first, m_row});
    m_sheet.SetWrapText(all);
    // Only when body rows exist; with none, first + 1..m_row would be an inverted range.
    if (m_row > first)
        for (qsizetype k = 0; k < numberColumns.size(); ++k) {
            const int i = numberColumns.at(k);
            int col = 1;
            // A table column's sheet column is 1 plus the spans before it: with spans {1,2,1},
            // column 2 starts at sheet column 4.
            for (int j = 0; j < i; ++j)
                col += span(j);
            const CellRange body(first + 1, col, m_row, col + span(i) - 1);
            m_sheet.SetHorizontalAlignment(body, xlHAlignRight);
            if (!numberFormats.value(k).isEmpty()) {
                // A given format gets the same "_)" gap as the derived ones.
                m_sheet.SetNumberFormat(body, numberFormats.at(k) + QStringLiteral("_)"));
                continue;
            }
            // One format for the column: its figures with as many decimals as its most
            // precise one shows, two at most ("4,00" beside "4,61", not "4" beside "4,61"),
            // and a gap before the next column's text ("_)": "1" does not run into "01.03.06").
            int decimals = 0;
            for (const QStringList &r : rows) {
                const QString t = r.value(i).trimmed();
                // The separator's position, whichever of comma or point occurs; -1 when the text
                // has neither.
                const qsizetype point = std::max(t.indexOf(QLatin1Char(',')), t.indexOf(QLatin1Char('.')));
                if (point >= 0 && NumberOf(t))
                    decimals = std::max(decimals, int(std::min<qsizetype>(2, t.size() - point - 1)));
            }
            m_sheet.SetNumberFormat(body, decimals > 0 ? QStringLiteral("0.") + QString(decimals, QLatin1Char('0')) + QStringLiteral("_)")
                                                       : QStringLiteral("0_)"));
        }
    if (m_row > first)
        for (int i : dateColumns) {
            int col = 1;
            for (int j = 0; j < i; ++j)
                col += span(j);
            m_sheet.SetHorizontalAlignment(CellRange(first + 1, col, m_row, col + span(i) - 1), xlHAlignCenter);
        }
    // The whole table, heading included, is selected before XlBordersThin, which gets only the
    // sheet.
    m_sheet.Select(all);
    XlBordersThin(m_sheet, false);
}

void FormSheet::breakIntoPages()
{
    // The tables' own headings go with them page by page; rows repeated sheet-wide would
    // stand above every table's.
    const PageLayout page = m_sheet.Page();
    // Repeated rows are cleared but the key columns kept, since BreakIntoPages copies each table's
    // heading onto the pages the table runs onto.
    m_sheet.SetPrintTitles(0, 0, page.firstTitleColumn, page.lastTitleColumn);
    BreakIntoPages(m_sheet, m_blocks);
}

void FormSheet::repeatOnEveryPage(int headRow, const QStringList &headers, const QList<int> &spans)
{
    // The key columns run from the first to the one with the name, so that a sheet continued
    // to the right still says whose row it is.
    int keyEnd = 0, col = 0;
    // Only the first four headings are searched. With spans {1,1} and headings "№", "Фамилия…",
    // keyEnd is 2 and columns 1..2 repeat; without a name heading no columns repeat.
    for (int i = 0; i < headers.size() && i < 4; ++i) {
        col += i < spans.size() ? spans.at(i) : 1;
        const QString h = headers.at(i);
        if (h.startsWith(QStringLiteral("Фамилия")) || h.startsWith(QStringLiteral("ФИО")) || h.startsWith(QStringLiteral("Ф.И.О"))) {
            keyEnd = col;
            break;
        }
    }
    const PageLayout page = m_sheet.Page();
    // No title row yet means this is the first table, whose heading row becomes the repeated one.
    if (page.firstTitleRow == 0)
        m_sheet.SetPrintTitles(headRow, headRow, keyEnd > 0 ? 1 : 0, keyEnd);
    else if (headers != m_titles)
        // A table under other headings starts a page of its own; the first one's headings
        // stay the repeated ones only while every table has them.
        m_sheet.SetPrintTitles(0, 0, page.firstTitleColumn, page.lastTitleColumn);
    // m_titles keeps the first table's headings, the ones later tables are compared with.
    if (m_titles.isEmpty())
        m_titles = headers;
}

void FormSheet::signature(const QString &label, const QString &name)
{
    ++m_row;
    // On a five-column form half is 2: the label takes columns 1..2 and the name 3..5.
    const int half = std::max(1, m_columns / 2);
    m_sheet.SetText(m_row, 1, label);
    if (half > 1)
        m_sheet.Merge(CellRange(m_row, 1, m_row, half));
    const CellRange sign(m_row, half + 1, m_row, m_columns);
    m_sheet.SetText(m_row, half + 1, name.isEmpty() ? QStringLiteral("_______________") : QStringLiteral("_______________ ") + name);
    if (sign.col2 > sign.col1)
        m_sheet.Merge(sign);
    m_sheet.SetHorizontalAlignment(sign, xlHAlignRight);
}

void FormSheet::datedSignature(const QString &label, const QDate &day, const QString &name)
{
    signature(label, name);
    if (!day.isValid())
        return;
    const CellRange at(m_row, 1, m_row, std::max(1, m_columns / 2));
    m_sheet.SetDate(m_row, 1, day);
    // The label becomes a quoted literal ahead of the date, so "Дата:" shows as "Дата: 01.07.2026"
    // while the cell holds a date.
    m_sheet.SetNumberFormat(at, QLatin1Char('"') + label.trimmed() + QStringLiteral(" \"dd.mm.yyyy"));
    m_sheet.SetHorizontalAlignment(at, xlHAlignLeft);
}

QString FullName(const QString &fam, const QString &name, const QString &otch)
{
    return FullName(QStringView(fam), QStringView(name), QStringView(otch));
}

QString FullName(QStringView fam, QStringView name, QStringView otch)
{
    // Built in one piece: a sheet of a whole campaign names every applicant.
    const QStringView parts[] = {fam.trimmed(), name.trimmed(), otch.trimmed()};
    QString out;
    // Room for the three parts and at most two blanks.
    out.reserve(parts[0].size() + parts[1].size() + parts[2].size() + 2);
    for (QStringView p : parts)
        if (!p.isEmpty()) {
            if (!out.isEmpty())
                out += QLatin1Char(' ');
            out += p;
        }
    return out;
}

bool StartForm(Workbook &book, const QString &templateName, const QString &genitive)
{
    return StartFormPrintout(book, templateName, QStringLiteral("Шаблон ") + genitive + QStringLiteral(" не найден!"));
}

void FormHeading(FormSheet &f, const QString &title, const QString &subtitle)
{
    const QString inst = InstitutionName();
    // The institution line is written only when a name is known.
    if (!inst.isEmpty())
        f.centred(inst, true, 11);
    f.skip();
    f.title(title);
    if (!subtitle.isEmpty())
        f.centred(subtitle);
    f.skip();
}

QString FinishForm(Workbook &book, const QString &base, const QString &subject)
{
    // Saving makes the sheet legible.
    book.ActiveSheet().Select(1, 1);
    return FinishFormPrintout(book, base, PrintoutTexts{subject});
}

QString FieldText(const QVariantMap &row, const char *field) { return PrintText(row.value(QLatin1String(field))); }

QString FieldDate(const QVariantMap &row, const char *field)
{
    // The stored value is converted by DateFromDb, then shown as ShortDate formats it.
    return ShortDate(DateFromDb(row.value(QLatin1String(field))));
}
