#include "reports/journals/journalprint.h"

#include "base/globals.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "db/sqlrows.h"
#include "platform/messages.h"
#include "platform/progress.h"
#include "platform/status.h"
#include "reports/common/reportseams.h"
#include "reports/common/xlhelpers.h"
#include "reports/journals/journalmodel.h"
#include "reports/journals/journals.h"

#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

const QString AllText = QStringLiteral("<ВСЕ>");

bool asked(const QString &question)
{
    return MsgQuestion(question, MsgButtons::YesNo, MsgAnswer::Yes) == MsgAnswer::Yes;
}

// A cell of a packed row as the value the driver would give.
QVariant valueOf(const SqlRows &q, int col)
{
    const ListRowCell &c = q.cell(col);
    switch (c.tag) {
    case ListRowNull: return {};
    case ListRowInteger: return c.integer;
    case ListRowReal: return c.real;
    default: return q.text(col);
    }
}

// A cell as PrintText writes it.
QString lineText(const SqlRows &q, int col)
{
    const ListRowCell &c = q.cell(col);
    return c.tag == ListRowText ? PrintTextOf(c.text) : PrintText(valueOf(q, col));
}

// A day as the journal shows it, "dd.MM.yyyy"; the plain form is read without the format's
// parser, a journal's hundreds of thousands of them.
QDate dayOf(const QString &text)
{
    if (text.size() == 10 && text.at(2) == QLatin1Char('.') && text.at(5) == QLatin1Char('.')) {
        int part[3] = {0, 0, 0};
        const int from[3] = {0, 3, 6}, count[3] = {2, 2, 4};
        bool digits = true;
        for (int p = 0; p < 3 && digits; ++p)
            for (int i = from[p]; i < from[p] + count[p] && digits; ++i) {
                const char16_t c = text.at(i).unicode();
                digits = c >= u'0' && c <= u'9';
                part[p] = part[p] * 10 + (c - u'0');
            }
        if (digits)
            return QDate(part[2], part[1], part[0]);
    }
    return QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
}

// One journal row: registration date, direction name, surname, name, patronymic.
struct RegRow
{
    QDate date;
    QString spec, fam, name, otch;
};

void printRegistration(const JournalPrintInput &in)
{
    Hand().ChoiceOk = false;
    Modes().PrintYear = QString::number(in.year);
    Modes().DlgFOId = in.foId;
    if (!asked(QStringLiteral("Печатать Журнал регистрации в Excel?")))
        return;
    Hand().TipSpr = 37;
    Hand().SelMode = false;
    Hand().DlgSpecId = 0;
    if (!ReportDialogs().chooseDirection())
        return;
    Hand().ChoiceOk = true;
    const qint64 specId = Hand().DlgSpecId;

    QString title;
    if (specId != 0) {
        QSqlQuery t(Db());
        if (RunQuery(t, QStringLiteral("SELECT Code, Naim FROM Spec WHERE ID = ?"), {specId}) && t.next())
            title = PrintText(t.value(0)) + QLatin1Char(' ') + PrintText(t.value(1));
    }
    const bool one = !title.isEmpty();
    const QString templatePath
        = TemplatePath(one ? QStringLiteral("Журнал регистрации") : QStringLiteral("Журнал регистрации_все спец"));
    if (!QFileInfo::exists(templatePath)
        && MsgQuestion(MissingTemplateQuestion(QStringLiteral("Журнал регистрации"), templatePath), MsgButtons::YesNo,
                       MsgAnswer::No, MsgIcon::Warning)
            != MsgAnswer::Yes)
        return;

    // One row per application, and one for an applicant without any; newest first.
    QString sql = QStringLiteral("SELECT a.dReg, s.Naim, a.Fam, a.Name, a.Otch FROM Abit AS a "
                                 "LEFT JOIN PriorSpec AS ps ON ps.idAb = a.ID LEFT JOIN Spec AS s ON ps.idSpec = s.ID WHERE 1 = 1");
    QVariantList params;
    if (in.year != 0) {
        sql += QStringLiteral(" AND year(a.dReg) = ?");
        params << in.year;
    }
    if (one) {
        sql += QStringLiteral(" AND ps.idSpec = ?");
        params << specId;
    }
    if (in.foId != 0) {
        sql += QStringLiteral(" AND ps.idFO = ?");
        params << in.foId;
    }
    sql += QStringLiteral(" ORDER BY a.dReg DESC, a.ID, ps.ID");
    // A campaign's rows read packed; a direction's name, repeated row after row, is made
    // once while it stays.
    std::vector<RegRow> rows;
    {
        const WorkProgress reading(QStringLiteral("Идет создание печатной формы журнала..."));
        SqlRows q(Db(), sql, params);
        QString spare, specSeen, specText;
        while (q.next()) {
            ProgressStep();
            const QStringView spec = q.text(1, spare);
            if (rows.empty() || spec != specSeen) {
                specSeen = spec.toString();
                specText = lineText(q, 1);
            }
            rows.push_back({DateFromDb(valueOf(q, 0)), specText, lineText(q, 2), lineText(q, 3), lineText(q, 4)});
        }
    }
    if (rows.empty()) {
        MsgWarning(QStringLiteral("Абитуриенты при выбранных условиях не найдены. Печать Журнала регистрации невозможна."));
        return;
    }

    SetStatusText(QStringLiteral("Идет создание печатной формы журнала..."));
    std::optional<WorkProgress> progress(std::in_place, QStringLiteral("Идет создание печатной формы журнала..."));
    Workbook book;
    book.Add(templatePath); // blank when the template is missing or unreadable
    Worksheet &sheet = book.ActiveSheet();
    const int valueCol = one ? 2 : 3;
    sheet.SetText(2, 1, InstitutionName());
    sheet.SetText(6, valueCol, in.year != 0 ? QString::number(in.year) : AllText);
    sheet.SetText(7, valueCol, in.foText);
    if (one)
        sheet.SetText(8, 2, title);
    const int first = one ? 12 : 11;
    // Every row takes the template's body row format (its font), not only the first.
    sheet.CopyFormatDown(CellRange(first, 1, first + int(rows.size()) - 1, one ? 4 : 5));
    int r = first;
    for (const RegRow &row : rows) {
        ProgressStep();
        int c = 1;
        if (row.date.isValid())
            sheet.SetDate(r, c, row.date);
        ++c;
        if (!one) {
            sheet.SetText(r, c, row.spec);
            ++c;
        }
        for (const QString *v : {&row.fam, &row.name, &row.otch}) {
            if (!v->isEmpty())
                sheet.SetText(r, c, *v);
            ++c;
        }
        ++r;
    }
    // Flush right a date touched its frame and the next column's text: centred, in a column
    // wide enough for a margin on each side in the body's font.
    const CellRange dates(first, 1, r - 1, 1);
    sheet.SetNumberFormat(dates, QStringLiteral("dd.mm.yyyy"));
    sheet.SetHorizontalAlignment(dates, xlHAlignCenter);
    sheet.SetColumnWidth(1, std::max(sheet.ColumnWidth(1), DateColumnWidth(sheet.Format(first, 1).fontSize)));
    sheet.Select(CellRange(first, 1, r - 1, one ? 4 : 5));
    XlBordersMedium(sheet, false);
    sheet.Select(1, 1);
    progress.reset();
    FinishPrintout(book, JournalFileBase(RegistrationJournal, false, in.year), {QStringLiteral("Печатная форма Журнала регистрации")});
}

// The document journal prints what the window shows: its brief or detailed columns, for
// the same year and enrolment choice, with a running number in front.
void printDocuments(const JournalPrintInput &in)
{
    const QString templatePath
        = TemplatePath(in.detailed ? QStringLiteral("Журнал учета документов_подробно") : QStringLiteral("Журнал учета документов"));
    if (!QFileInfo::exists(templatePath)
        && MsgQuestion(MissingTemplateQuestion(QStringLiteral("Журнал учета документов"), templatePath), MsgButtons::YesNo,
                       MsgAnswer::No, MsgIcon::Warning)
            != MsgAnswer::Yes)
        return;
    if (!asked(QStringLiteral("Печатать Журнал учета документов в Excel?")))
        return;

    SetStatusText(QStringLiteral("Идет создание печатной формы журнала..."));
    // Closed before the printout is saved and said: a message never stands behind it.
    std::optional<WorkProgress> progress(std::in_place, QStringLiteral("Идет создание печатной формы журнала..."));
    // The window already holds the journal; only without one is it read again.
    JournalListModel own;
    const JournalListModel *shown = in.shown;
    if (!shown) {
        JournalFilter filter;
        filter.kind = DocumentJournal;
        filter.year = in.year;
        filter.enrolled = in.enrolled;
        filter.detailed = in.detailed;
        filter.compact = true;
        JournalData data = BuildJournal(filter);
        own.load(data);
        shown = &own;
    }
    const LvColumnSet &set = shown->columnSet();

    Workbook book;
    book.Add(templatePath);
    Worksheet &sheet = book.ActiveSheet();
    sheet.SetText(2, 1, InstitutionName());
    QString subtitle = in.year != 0 ? AcademicYearText(in.year) : QStringLiteral("за все годы");
    if (in.enrolled == 1)
        subtitle += QStringLiteral(", зачисленные");
    else if (in.enrolled == 2)
        subtitle += QStringLiteral(", не зачисленные");
    sheet.SetText(5, 1, subtitle);

    const int headRow = 7;
    const int columns = set.columnCount(); // header columns 2..columns are printed
    sheet.SetText(headRow, 1, QStringLiteral("№ п/п"));
    for (int c = 2; c <= columns; ++c) {
        const LvEntry *e = set.column(c);
        sheet.SetText(headRow, c, e ? e->caption : QString());
        const bool wide = e && e->divisor > 0 && e->divisor <= 4;
        sheet.SetColumnWidth(c, set.isPivotColumn(c) ? 14 : wide ? 30 : c <= 5 ? 16 : 12);
    }
    sheet.SetColumnWidth(1, 6);
    sheet.SetColumnWidth(2, 10);
    const CellRange head(headRow, 1, headRow, columns);
    sheet.SetBold(head);
    sheet.SetWrapText(head);
    sheet.SetHorizontalAlignment(head, xlHAlignCenter);
    sheet.SetVerticalAlignment(head, xlVAlignCenter);

    // Dates are dates, the average and the state-exam points numbers; the addresses keep
    // their phone numbers whole.
    enum class Cell { Text, Date, Number, Phones };
    std::vector<Cell> kinds(size_t(columns) + 1, Cell::Text);
    for (int c = 2; c <= columns; ++c) {
        const LvEntry *e = set.column(c);
        if (!e)
            continue;
        if (e->sort == SortKind::Date)
            kinds[size_t(c)] = Cell::Date;
        else if (e->field == QLatin1String("SrBall") || set.entryIndex(c) >= FirstSubjectEntry)
            kinds[size_t(c)] = Cell::Number;
        else if (e->caption.endsWith(QStringLiteral("Телефон")))
            kinds[size_t(c)] = Cell::Phones;
    }
    std::vector<int> places(size_t(columns) + 1, 0); // decimals a number column shows
    int r = headRow + 1;
    const int rows = shown->rows();
    sheet.CopyFormatDown(CellRange(r, 1, r + rows - 1, columns));
    // The phones' lines in their column's room as the reader leaves it, a unit less.
    std::vector<double> rooms(size_t(columns) + 1, 0);
    std::vector<WbCellFormat> looks(size_t(columns) + 1);
    for (int c = 2; c <= columns; ++c)
        if (kinds[size_t(c)] == Cell::Phones) {
            rooms[size_t(c)] = sheet.ColumnWidth(c) - 1;
            looks[size_t(c)] = sheet.Format(r, c);
        }
    for (int row = 0; row < rows; ++row, ++r) {
        ProgressStep();
        sheet.SetNumber(r, 1, r - headRow);
        for (int c = 2; c <= columns; ++c) {
            const QString v = shown->cell(row, c - 1).trimmed();
            if (v.isEmpty())
                continue;
            bool number = false;
            switch (kinds[size_t(c)]) {
            case Cell::Date:
                if (const QDate d = dayOf(v); d.isValid()) {
                    sheet.SetDate(r, c, d);
                    continue;
                }
                break;
            case Cell::Number:
                if (const double n = QString(v).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&number); number) {
                    sheet.SetNumber(r, c, n);
                    if (const qsizetype point = std::max(v.indexOf(QLatin1Char(',')), v.indexOf(QLatin1Char('.'))); point >= 0)
                        places[size_t(c)] = std::max(places[size_t(c)], int(std::min<qsizetype>(2, v.size() - point - 1)));
                    continue;
                }
                break;
            case Cell::Phones:
                sheet.SetText(r, c, PhonesOnTheirOwnLine(v, rooms[size_t(c)], looks[size_t(c)]));
                continue;
            case Cell::Text:
                break;
            }
            sheet.SetText(r, c, v);
        }
    }
    // Right-aligned figures keep a gap before the text of the next column ("_)"); the
    // average has two decimals, the points as many as their most precise one.
    for (int c = 1; c <= columns && rows > 0; ++c) {
        const CellRange body(headRow + 1, c, headRow + rows, c);
        const LvEntry *e = c > 1 ? set.column(c) : nullptr;
        if (c == 1) {
            sheet.SetNumberFormat(body, QStringLiteral("0_)"));
        } else if (kinds[size_t(c)] == Cell::Date) {
            sheet.SetNumberFormat(body, QStringLiteral("dd.mm.yyyy_)"));
        } else if (kinds[size_t(c)] == Cell::Number) {
            const int decimals = e && e->field == QLatin1String("SrBall") ? 2 : places[size_t(c)];
            sheet.SetNumberFormat(body, decimals > 0 ? QStringLiteral("0.") + QString(decimals, QLatin1Char('0')) + QStringLiteral("_)")
                                                     : QStringLiteral("0_)"));
        } else {
            continue;
        }
        sheet.SetHorizontalAlignment(body, xlHAlignRight);
    }
    // The number and the applicant's name go on every page the journal continues onto.
    sheet.SetPrintTitles(headRow, headRow, 1, std::min(columns, 5));
    sheet.Select(CellRange(headRow, 1, qMax(headRow, r - 1), columns));
    XlBordersMedium(sheet, false);
    sheet.Select(1, 1);
    progress.reset();
    FinishPrintout(book, JournalFileBase(DocumentJournal, in.detailed, in.year),
                   {QStringLiteral("Печатная форма Журнала учета документов")});
}

} // namespace

QString JournalFileBase(int kind, bool detailed, int year)
{
    QString base = kind == DocumentJournal
        ? (detailed ? QStringLiteral("Журнал учета документов_подробно") : QStringLiteral("Журнал учета документов"))
        : QStringLiteral("Журнал регистрации");
    if (year != 0)
        base += QLatin1Char(' ') + AcademicYearText(year);
    return base;
}

void JournalPrint(const JournalPrintInput &in)
{
    Hand().CurId = 0;
    if (in.kind == DocumentJournal)
        printDocuments(in);
    else
        printRegistration(in);
}
