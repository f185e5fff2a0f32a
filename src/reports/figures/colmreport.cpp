/*
 * Builds the admission-plan printout for one year and form of study. ColmPlanReport asks for the
 * year and the form, then reads the plan rows with ReadPlanRecords and, in exam mode, the test
 * rows with ReadPlanTests. BuildPlan arranges the rows, WritePlanSheet fills the template's sheet,
 * and FinishPrintout saves and shows the result. PartText reuses a cell text across consecutive
 * rows whose value repeats. WritePlanSheet first widens the template's heading to the number of
 * financing kinds by inserting columns, and only then writes lines, spans, borders and page breaks
 * at column indices that depend on that width.
 */
#include "reports/figures/colmreport.h"

#include "base/globals.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "db/planrows.h"
#include "db/sqlrows.h"
#include "platform/messages.h"
#include "platform/status.h"
#include "reports/common/pagebreaks.h"
#include "reports/common/printout.h"
#include "reports/common/reportseams.h"
#include "reports/common/xlhelpers.h"

#include <QFileInfo>
#include <QHash>
#include <QSqlQuery>

namespace {

// A plan's rows repeat their qualification, faculty, direction and kind row after row: a
// part's text is made once while it stays the same, one line as PrintText gives it.
class PartText
{
public:
    // Compares the incoming view with the previous raw text and returns the cached PrintTextOf
    // result when they are equal, so a run of rows with one faculty builds its text once. A new
    // value replaces both the raw text and the cache.
    const QString &of(QStringView seen)
    {
        if (m_made && seen == m_seen)
            return m_text;
        m_seen = seen.toString();
        m_made = true;
        m_text = PrintTextOf(m_seen);
        return m_text;
    }

private:
    // m_seen holds the raw text last given and m_text its one-line printed form; m_made marks that
    // the cache holds a value.
    QString m_seen, m_text;
    bool m_made = false;
};

} // namespace

std::vector<PlanRecord> ReadPlanRecords(int year, qint64 foId)
{
    std::vector<PlanRecord> out;
    // Joins each Colm row of the form of study to its qualification, direction, faculty (through
    // the direction), profile and financing kind. The LEFT JOINs keep rows whose links are
    // missing, and their names then come back null. The year clause comes from PlanRowInYear for
    // alias c, and the parameters are bound in the order foId, year.
    SqlRows q(Db(),
              QStringLiteral("SELECT st.ID, st.Naim, f.ID, f.Naim, c.idSpec, sp.Naim, pr.ID, pr.Naim, b.Naim, b.sort, c.cmest "
                             "FROM Colm AS c LEFT JOIN Step AS st ON c.idStep = st.ID LEFT JOIN Spec AS sp ON c.idSpec = sp.ID "
                             "LEFT JOIN Fac AS f ON sp.idFac = f.ID LEFT JOIN Profile AS pr ON c.idProf = pr.ID "
                             "LEFT JOIN Budget AS b ON c.idBudget = b.ID WHERE c.idFO = ? AND %1")
                  .arg(PlanRowInYear(QStringLiteral("c"))),
              {foId, year});
    // One cache per column, because each column repeats on its own.
    PartText step, fac, spec, prof, kind;
    // spare is handed to every text() call of the loop; each result is turned into a QString by
    // of() before the next call.
    QString spare;
    while (q.next()) {
        PlanRecord r;
        r.stepId = q.integer(0);
        r.step = step.of(q.text(1, spare));
        r.facId = q.integer(2);
        r.fac = fac.of(q.text(3, spare));
        r.specId = q.integer(4);
        r.spec = spec.of(q.text(5, spare));
        r.profId = q.integer(6);
        r.prof = prof.of(q.text(7, spare));
        // A null financing kind gets a fixed label rather than an empty name, so all such rows
        // gather under one kind column in BuildPlan.
        r.kind = q.isNull(8) ? QStringLiteral("Финансирование не указано") : kind.of(q.text(8, spare));
        r.kindSort = q.integer(9);
        r.places = q.integer(10);
        out.push_back(std::move(r));
    }
    return out;
}

std::vector<PlanTestRecord> ReadPlanTests()
{
    std::vector<PlanTestRecord> out;
    // COALESCE turns a missing profile, qualification or year into 0, so these compare as numbers
    // in PlanTestsText, where year 0 serves any year that has no entry of its own.
    SqlRows q(Db(), QStringLiteral("SELECT t.idSpec, COALESCE(t.idprof, 0), COALESCE(t.idstep, 0), COALESCE(t.year, 0), t.sort, "
                                   "p.ID, p.Naim, p.zachet FROM SpPr AS t INNER JOIN Predm AS p ON t.idPredm = p.ID"));
    // A few disciplines recur over every direction: each one's name is made once.
    QHash<qint64, QString> names;
    QString spare;
    while (q.next()) {
        const qint64 predmId = q.integer(5);
        // The cache is keyed by discipline ID: the first sighting stores PrintTextOf of the name,
        // and later rows reuse it through the iterator that insert returns.
        auto name = names.constFind(predmId);
        if (name == names.constEnd())
            name = names.insert(predmId, PrintTextOf(q.text(6, spare)));
        // The record is filled in member order, with the year narrowed to int and a nonzero zachet
        // read as true.
        out.push_back({q.integer(0), q.integer(1), q.integer(2), int(q.integer(3)), q.integer(4), predmId, *name,
                       q.integer(7) != 0});
    }
    return out;
}

void WritePlanSheet(Worksheet &sheet, const PlanLayout &plan, const std::vector<PlanTestRecord> &tests, int year,
                    const QString &foName, bool exams)
{
    // Column 8 holds the total and the kinds follow from column 9, so last is the column of the
    // last kind. For example, 3 kinds give a last of 11, and the tests go in column 12.
    const int kinds = int(plan.kinds.size());
    const int last = 8 + kinds;
    sheet.SetText(2, 1, InstitutionName());
    sheet.SetText(6, 1, AcademicYearText(year));
    if (!foName.isEmpty())
        sheet.SetText(8, 7, foName);

    // The total and the kinds take the columns from 8 on. The columns missing go in after
    // column 8, inside the span of the "Количество мест" heading, which widens with them,
    // and push the tests' heading to their right.
    const int heading = sheet.MergeArea(10, 8).col2 - 7;
    for (int k = heading; k < kinds + 1; ++k)
        sheet.InsertColumn(9);
    sheet.SetText(11, 8, QStringLiteral("Всего"));
    for (int k = 0; k < kinds; ++k)
        sheet.SetText(11, 9 + k, plan.kinds.at(k));
    const CellRange heads(11, 8, 11, last);
    // One width is set for the full height of columns 8 to last: 5 in exam mode, where the heads
    // are turned 90 degrees, and 20 otherwise.
    sheet.SetColumnWidth(CellRange(1, 8, CellRange::MaxRows, last), exams ? 5 : 20);
    sheet.SetWrapText(heads);
    sheet.SetOrientation(heads, exams ? 90 : 0);
    sheet.SetHorizontalAlignment(heads, xlHAlignCenter);
    sheet.SetVerticalAlignment(heads, xlVAlignCenter);
    // The heading row gets its borders and merge only when there is at least one kind; with none,
    // last is 8 and the template's heading is left as it is.
    if (kinds > 0) {
        sheet.Select(heads);
        XlBordersThin(sheet, false);
        sheet.Merge(CellRange(10, 8, 10, last));
    }

    // Data rows start at row 12, below the heads at row 11.
    const int first = 12;
    for (int i = 0; i < plan.lines.size(); ++i) {
        const PlanLine &line = plan.lines.at(i);
        const int r = first + i;
        // A faculty total gets its label merged over columns 2 to 7. An ordinary line merges
        // columns 6 and 7 for the profile and, in exam mode, writes its tests in the column after
        // last.
        if (line.facultyTotal) {
            sheet.Merge(CellRange(r, 2, r, 7));
            sheet.SetText(r, 2, QStringLiteral("Итого по факультету\\отделению"));
            sheet.SetHorizontalAlignment(CellRange(r, 2, r, 7), xlHAlignRight);
        } else {
            sheet.Merge(CellRange(r, 6, r, 7));
            if (!line.prof.isEmpty())
                sheet.SetText(r, 6, line.prof);
            sheet.SetVerticalAlignment(CellRange(r, 6), xlVAlignCenter);
            if (exams) {
                const QString t = PlanTestsText(tests, year, line.specId, line.profId, line.stepId);
                if (!t.isEmpty())
                    sheet.SetText(r, last + 1, t);
            }
        }
        // Each line gets its total in column 8 and its places per kind from column 9; BuildPlan
        // sizes places to the kind count, so at(k) stays in range.
        sheet.SetNumber(r, 8, double(line.total));
        for (int k = 0; k < kinds; ++k)
            sheet.SetNumber(r, 9 + k, double(line.places.at(k)));
        if (line.facultyTotal) {
            sheet.SetBold(CellRange(r, 2, r, last));
            sheet.SetFontSize(CellRange(r, 2, r, last), 11);
        }
    }
    // The figures of every line centred, the totals bold: once for the whole block.
    if (!plan.lines.isEmpty()) {
        const CellRange figures(first, 8, first + int(plan.lines.size()) - 1, last);
        sheet.SetHorizontalAlignment(figures, xlHAlignCenter);
        sheet.SetVerticalAlignment(figures, xlVAlignCenter);
        // Column 8 is bold on every line, in addition to the faculty-total lines made bold above.
        sheet.SetBold(CellRange(figures.row1, 8, figures.row2, 8));
    }
    // Each span's text is written in its first row, and the cell is merged down count rows over
    // col1 to col2. Spans with no rows are skipped, because a zero count would give a range ending
    // one row above its start.
    auto spanCells = [&sheet, first](const QList<PlanSpan> &spans, int col1, int col2) {
        for (const PlanSpan &s : spans) {
            if (s.count <= 0)
                continue;
            sheet.SetText(first + s.first, col1, s.text);
            const CellRange range(first + s.first, col1, first + s.first + s.count - 1, col2);
            sheet.Merge(range);
            sheet.SetVerticalAlignment(range, xlVAlignCenter);
            sheet.SetWrapText(range);
        }
    };
    spanCells(plan.stepSpans, 1, 1);
    spanCells(plan.facSpans, 2, 3);
    spanCells(plan.specSpans, 4, 5);

    // end is the last data row; with no lines it is 11, one above first, and the blocks that need
    // lines are skipped.
    const int end = first + int(plan.lines.size()) - 1;
    if (exams) {
        sheet.SetColumnWidth(last + 1, 25);
        if (end >= first) {
            sheet.SetWrapText(CellRange(first, last + 1, end, last + 1));
            sheet.Select(CellRange(first, 1, end, last + 1));
            XlBordersMedium(sheet, false);
        }
    } else {
        // Without exams, the frame runs from heading row 10 to at least row 11, so the heading is
        // framed even with no lines. Header rows 1, 2, 5 and 6, and the form of study at row 8,
        // are merged out to last.
        sheet.Select(CellRange(10, 1, qMax(end, 11), last));
        XlBordersMedium(sheet, false);
        if (end >= first) {
            sheet.Select(CellRange(first, 1, end, last));
            XlBordersMedium(sheet, false);
        }
        for (int row : {1, 2, 5, 6})
            sheet.Merge(CellRange(row, 1, row, last));
        sheet.Merge(CellRange(8, 7, 8, last));
    }
    // The pages are broken where they fill, so that a qualification's, a faculty's or a
    // direction's name crossing a break is printed on each page it covers. A faculty's total
    // goes onto the page of its last direction's rows, which go over with it where they do
    // not fit: a total alone at a page's top sums up nothing the reader sees.
    std::vector<PagedBlock> closings;
    for (const PlanSpan &fac : plan.facSpans) {
        const int total = fac.first + fac.count;
        int from = fac.first;
        for (const PlanSpan &spec : plan.specSpans)
            if (spec.first >= fac.first && spec.first < total)
                from = spec.first;
        closings.push_back({first + from, first + total, 0, false, {}});
    }
    BreakIntoPages(sheet, closings);
    // Leaves the selection at the first cell rather than at the last bordered range.
    sheet.Select(1, 1);
}

void ColmPlanReport()
{
    // Exam mode applies unless NoExams is set; it chooses the title, the file base name and
    // whether tests are read.
    const bool exams = !Modes().NoExams;
    const QString title = exams ? QStringLiteral("План приема и вступительные испытания") : QStringLiteral("План приема");
    const QString base = exams ? QStringLiteral("План приема и вступит испытания ВПО") : QStringLiteral("План приема ВПО");
    // The dialog flags are cleared before asking, and ChoiceOk is set only after both choices
    // succeed; a cancel at either step returns with the flags false.
    Hand().ChoiceOk = false;
    Hand().DlgOk = false;
    Modes().YearMode = 1;
    Modes().ReportTitle = title;
    if (!ReportDialogs().askYear())
        return;
    const int year = Modes().PrintYear.toInt();
    qint64 foId = 0;
    bool all = false;
    if (!ReportDialogs().chooseOne(9, &foId, &all))
        return;
    Hand().ChoiceOk = true;
    Hand().ParentId = foId;
    SetStatusText(QStringLiteral("Идет создание печатной формы Отчета..."));

    const std::vector<PlanRecord> records = ReadPlanRecords(year, foId);
    // An empty plan stops the report before any template lookup or workbook is made.
    if (records.empty()) {
        MsgWarning(QStringLiteral("Справочник \"Контрольные цифры\" по данной форме обучения пуст. Заполните справочник, после чего "
                                  "можно будет распечатать отчет."));
        return;
    }
    const QString templatePath = TemplatePath(base);
    // Only a Yes to the missing-template question lets the report continue; the same Add call is
    // then made as when the template exists.
    if (!QFileInfo::exists(templatePath)
        && MsgQuestion(FormMissingQuestion(QStringLiteral("Шаблон отчета \"") + title + QStringLiteral("\" не найден!"), base),
                       MsgButtons::YesNo, MsgAnswer::No, MsgIcon::Warning)
            != MsgAnswer::Yes)
        return;
    Workbook book;
    book.Add(templatePath);
    QString foName;
    // The form of study's name stays empty when the query fails or finds no row, and
    // WritePlanSheet then leaves the template's cell at row 8, column 7 untouched.
    QSqlQuery q(Db());
    if (RunQuery(q, QStringLiteral("SELECT Naim FROM FO WHERE ID = ?"), {foId}) && q.next())
        foName = q.value(0).toString();
    // Tests are read only in exam mode; otherwise an empty list is passed.
    WritePlanSheet(book.ActiveSheet(), BuildPlan(records), exams ? ReadPlanTests() : std::vector<PlanTestRecord>{}, year, foName, exams);
    // The file base name carries the academic year text, such as "в 2012 - 2013 учебном году", and
    // FreePrintoutPath adds " (n)" when that name is taken.
    FinishPrintout(book, base + QLatin1Char(' ') + AcademicYearText(year), {QStringLiteral("Печатная форма отчета")});
}
