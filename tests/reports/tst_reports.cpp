// The reports menu's reports on a hand-counted fixture: the plan's grouping and sums
// without a workbook, its sheet read back by openpyxl, the figures of the seven reports,
// and every command of the menu producing its file.

#include "base/globals.h"
#include "base/sprkinds.h"
#include "common/hiddenwrites.h"
#include "common/fakeform.h"
#include "common/progressseen.h"
#include "common/scriptedmessages.h"
#include "common/tempsettings.h"
#include "cuttexts.h"
#include "db/dbaccess.h"
#include "platform/status.h"
#include "platform/workbook.h"
#include "platform/workbook.h"
#include "printoutsandbox.h"
#include "readback.h"
#include "reportfixture.h"
#include "reports/common/reportseams.h"
#include "reports/common/xlhelpers.h"
#include "reports/figures/colmreport.h"
#include "reports/figures/planreport.h"
#include "reports/figures/reportcommands.h"
#include "reports/figures/reportfigures.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

static TempSettings tempSettings;

namespace {

QString text(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("-");
    const int t = v.typeId();
    // qint64 cells report LongLong, so they take the same numeric path as doubles. Without it, a
    // count and a sum of the same value could print differently.
    if (t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong)
        return QString::number(v.toDouble());
    return v.toString();
}

// Each row as "kind: cell|cell|...", kind D data, H heading, S subtotal, T total.
QStringList rowsOf(const ReportTable &t)
{
    // One string per row, in row order, so a whole table compares as a single list and a mismatch
    // shows the first differing row.
    QStringList out;
    for (const ReportRow &r : t.rows) {
        QStringList cells;
        for (const QVariant &v : r.cells)
            cells << text(v);
        // The row's kind indexes "DHST", so the letters follow the kinds' order from zero. A
        // Subtotal row therefore starts "S: ", and its cells are joined with "|".
        out << QStringLiteral("DHST").mid(r.kind, 1) + QStringLiteral(": ") + cells.join(QLatin1Char('|'));
    }
    return out;
}

// Columns as "group/caption", or the bare caption where there is no group. This keeps the
// financing kind over each trio of figures visible, e.g. "Бюджет субъектов РФ/Мест по плану".
QStringList captionsOf(const ReportTable &t)
{
    QStringList out;
    for (const ReportColumn &c : t.columns)
        out << (c.group.isEmpty() ? c.caption : c.group + QLatin1Char('/') + c.caption);
    return out;
}

// Builds one plan record by hand. A zero step, faculty or profile id leaves that name empty; the
// expected lines in planGrouping show these as their not-given texts. Spec 1 gets one direction
// name and any other id the second.
PlanRecord rec(qint64 step, qint64 fac, qint64 spec, qint64 prof, const char *kind, qint64 sort, qint64 places)
{
    PlanRecord r;
    r.stepId = step;
    r.step = step ? QStringLiteral("Бакалавр") : QString();
    r.facId = fac;
    r.fac = fac ? QStringLiteral("Экономический") : QString();
    r.specId = spec;
    r.spec = spec == 1 ? QStringLiteral("Экономика") : QStringLiteral("Юриспруденция");
    r.profId = prof;
    r.prof = prof ? QStringLiteral("Финансы") : QString();
    r.kind = QString::fromUtf8(kind);
    r.kindSort = sort;
    r.places = places;
    return r;
}

// Flattens a plan line. Faculty totals read "итого <faculty>", and other lines read
// step/fac/spec/prof. Then come the places per kind column, comma-joined, and "=" with the line
// total. For example, places {15,20} with total 35 give ":15,20=35".
QString lineText(const PlanLine &l)
{
    QStringList places;
    for (qint64 p : l.places)
        places << QString::number(p);
    return (l.facultyTotal ? QStringLiteral("итого ") + l.fac : l.step + QLatin1Char('/') + l.fac + QLatin1Char('/') + l.spec + QLatin1Char('/') + l.prof)
        + QLatin1Char(':') + places.join(QLatin1Char(',')) + QLatin1Char('=') + QString::number(l.total);
}

} // namespace

// Each private slot is a test function, or the _data table feeding the slot of the same name. Each
// function runs between init and cleanup, so each starts on a newly built database and printout
// sandbox.
class TestReports : public QObject
{
    Q_OBJECT

private slots:
    // Called by Qt Test before each test function. It rebuilds the whole environment the reports
    // read and write.
    void init()
    {
        // Set first, before anything in the test can reach report code.
        FailOnHiddenCellWrites();
        // emplace destroys the previous database object before building a new one. ok() must hold
        // before the fixture can load into it.
        QVERIFY(m_db.emplace().ok());
        // Loads the hand-counted fixture that every expected figure in this file is worked out
        // from.
        QVERIFY(ReportFixture::load());
        // The sandbox is built after the data. Its shown() list collects every workbook a command
        // opens, which tests read as first() or last().
        QVERIFY(m_out.emplace().ok());
        // Replaces the year dialog. Every command then takes 2012 without asking, as if the dialog
        // were accepted, which is why the file names read "2012 - 2013". Tests needing another
        // year or a cancel replace this lambda.
        ReportDialogs().askYear = [] { Modes().PrintYear = QStringLiteral("2012"); Hand().DlgOk = true; return true; };
        // Replaces the pick-one dialog. It sets id to 2 only for kind 9 and 0 otherwise, sets all
        // only for kind 3, and always reports the choice as made.
        ReportDialogs().chooseOne = [](int kind, qint64 *id, bool *all) {
            *id = kind == 9 ? 2 : 0;
            *all = kind == 3;
            return true;
        };
        // planSheet switches this mode on. Resetting it here keeps one test's mode from carrying
        // into the next.
        Modes().NoExams = false;
    }
    // Tears down what init built, sandbox before database, the reverse of their construction.
    void cleanup()
    {
        // Resetting the optional destroys the object at once rather than at the end of the run.
        m_out.reset();
        m_db.reset();
    }

    // Halves must go away from zero: 72.5 gives 73 and 73.5 gives 74, where rounding to even would
    // give 72 for the first. 2.125 and 369/8 = 46.125 are exact halves in binary. 2.135 has no
    // exact double, yet must still round up to 2.14. 13.3333 at one decimal stays 13.3, and -0.5
    // gives -1.
    void roundingHalves_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("rounded");
        QTest::newRow("72.5") << 72.5 << 0 << 73.0;
        QTest::newRow("73.5") << 73.5 << 0 << 74.0;
        QTest::newRow("2.125") << 2.125 << 2 << 2.13;
        QTest::newRow("369/8") << 369.0 / 8 << 2 << 46.13;
        QTest::newRow("2.135") << 2.135 << 2 << 2.14;
        QTest::newRow("13.333") << 13.3333 << 1 << 13.3;
        QTest::newRow("-0.5") << -0.5 << 0 << -1.0;
    }
    // Each row of the table above runs this body once with its three values.
    void roundingHalves()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, rounded);
        // QCOMPARE on doubles is fuzzy, so 2.13 need not match bit for bit.
        QCOMPARE(RoundHalfUp(value, decimals), rounded);
    }

    // Groups, kind columns (two kinds of one name are one column, by their lowest sort),
    // rows without a faculty or a qualification in groups of their own, faculty totals.
    void planGrouping()
    {
        // Worked by hand: the two budget rows of sorts 1 and 4 share a name, so their 10 + 5 = 15
        // fall in one column. The paid 20 sits beside them and gives 35. The profile row holds 4,
        // the faculty-less row 7, and the step-less row 3, for 49 places in all.
        const std::vector<PlanRecord> records{
            rec(0, 1, 1, 0, "Оплата стоимости обучения", 3, 3),      rec(1, 1, 1, 0, "Бюджет субъектов РФ", 1, 10),
            rec(1, 1, 1, 0, "Бюджет субъектов РФ", 4, 5),           rec(1, 1, 1, 0, "Оплата стоимости обучения", 3, 20),
            rec(1, 1, 1, 1, "Оплата стоимости обучения", 3, 4),      rec(1, 0, 2, 0, "Бюджет субъектов РФ", 1, 7),
        };
        // BuildPlan needs no workbook, so grouping and sums are checked on plain data.
        const PlanLayout plan = BuildPlan(records);
        // Kinds are ordered by each name's lowest sort. Budget's 1, and not its 4, puts it before
        // payment's 3.
        QCOMPARE(plan.kinds, (QStringList{"Бюджет субъектов РФ", "Оплата стоимости обучения"}));
        QStringList lines;
        for (const PlanLine &l : plan.lines)
            lines << lineText(l);
        // The faculty's total 15,24 = 39 adds its profile line (0,4) and its no-profile line
        // (15,20). A line with a profile comes before the one without in the same direction.
        // Missing faculty and missing step each form groups of their own, each with its own total.
        QCOMPARE(lines, (QStringList{
                            "Бакалавр/Экономический/Экономика/Финансы:0,4=4",
                            "Бакалавр/Экономический/Экономика/:15,20=35",
                            "итого Экономический:15,24=39",
                            "Бакалавр/Факультет не указан/Юриспруденция/:7,0=7",
                            "итого Факультет не указан:7,0=7",
                            "Квалификация не указана/Экономический/Экономика/:0,3=3",
                            "итого Экономический:0,3=3",
                        }));
        // Formats spans as "first+count text", where first is an index into plan.lines.
        auto spans = [](const QList<PlanSpan> &s) {
            QStringList out;
            for (const PlanSpan &p : s)
                out << QStringLiteral("%1+%2 %3").arg(p.first).arg(p.count).arg(p.text);
            return out;
        };
        QCOMPARE(spans(plan.stepSpans), (QStringList{"0+5 Бакалавр", "5+2 Квалификация не указана"}));
        QCOMPARE(spans(plan.facSpans), (QStringList{"0+2 Экономический", "3+1 Факультет не указан", "5+1 Экономический"}));
        // Direction spans match the faculty spans here, since each faculty holds one direction.
        QCOMPARE(spans(plan.specSpans), (QStringList{"0+2 Экономика", "3+1 Юриспруденция", "5+1 Экономика"}));
        // Every place of the plan is in exactly one faculty total.
        qint64 sum = 0;
        // Only faculty totals are summed, so each place is counted once: 39 + 7 + 3 = 49. This
        // equals the six records' 3+10+5+20+4+7.
        for (const PlanLine &l : plan.lines)
            sum += l.facultyTotal ? l.total : 0;
        QCOMPARE(sum, qint64(49));
    }

    void planTests()
    {
        // By the expected texts, a record counts where its first three values equal the last three
        // arguments of PlanTestsText. Its fourth value is the year, with 0 for any year. Its fifth
        // orders the texts, and the flag adds " (зачетная система)".
        std::vector<PlanTestRecord> t{
            {1, 0, 1, 2012, 2, 10, "Математика", false}, {1, 0, 1, 0, 1, 11, "Русский язык", false},
            {1, 0, 1, 0, 3, 10, "Математика", false},    {1, 0, 1, 2012, 5, 12, "Иностранный язык", true},
            {1, 1, 1, 2012, 1, 13, "История", false},    {1, 0, 1, 2011, 0, 14, "Химия", false},
        };
        // For 2012 the dated and undated records mix by their order value (1, 2, 5), joined with
        // ";\n". Математика appears once although two records name it. The 2011 record and the one
        // with a different second value stay out.
        QCOMPARE(PlanTestsText(t, 2012, 1, 0, 1), QStringLiteral("Русский язык;\nМатематика;\nИностранный язык (зачетная система)"));
        // Only the record whose second value is 1 matches this query.
        QCOMPARE(PlanTestsText(t, 2012, 1, 1, 1), QStringLiteral("История"));
        // In 2013 the 2012-dated records drop out, leaving the two undated ones.
        QCOMPARE(PlanTestsText(t, 2013, 1, 0, 1), QStringLiteral("Русский язык;\nМатематика"));
    }

    // The plan's workbook: header, kinds after "Всего", rows and totals, tests column.
    void planSheet()
    {
        // Tests for the fixture's direction. Математика has a null profile and year 2012, and
        // Русский язык has profile 0 and a null year. Both reach the profile-less row 13, ordered
        // by sort with 1 before 2.
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO SpPr (idSpec, idPredm, idprof, idstep, year, sort) VALUES (1, ")
                             + JournalFixture::predm("Математика") + QStringLiteral(", NULL, 1, 2012, 2), (1, ")
                             + JournalFixture::predm("Русский язык") + QStringLiteral(", 0, 1, NULL, 1)")));
        // Gives the profile a name too long for its cell. The wrap and row-height checks further
        // down depend on it.
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Profile SET Naim = 'Финансы и кредит в государственном и муниципальном "
                                            "секторе экономики' WHERE Naim = 'Финансы'")));
        // Records every message box and answers it. texts() keeps them in order.
        ScriptedMessages msgs;
        // The full command path: year dialog, question, figures, template, save and final message.
        ReportColm();
        // The first message is the question asked before anything is produced.
        QCOMPARE(msgs.texts().first(), QStringLiteral("Печатать отчет \"План приема и вступительные испытания\"?"));
        QCOMPARE(Modes().ReportTitle, QStringLiteral("План приема и вступительные испытания"));
        // Exactly one workbook is shown, so first() is the plan's.
        QCOMPARE(m_out->shown().size(), 1);
        // The year 2012 from the dialog stub becomes "2012 - 2013" in the name.
        QCOMPARE(QFileInfo(m_out->shown().first()).fileName(),
                 QStringLiteral("План приема и вступит испытания ВПО в 2012 - 2013 учебном году.xlsx"));
        // The final message names the file and the printout folder, in the platform's native
        // separators.
        QCOMPARE(msgs.last(), QStringLiteral("Печатная форма отчета выполнена и сохранена в файле "
                                             "\"План приема и вступит испытания ВПО в 2012 - 2013 учебном году.xlsx\" в папке \"")
                                 + QDir::toNativeSeparators(PrintoutDir()) + QStringLiteral("\"."));
        // rows holds each sheet row as a list from column A, indexed from 0. cell(row, col) counts
        // both from 1, so rows.value(11).mid(7) starts at H11, the same cell as cell(11, 8).
        const ReadBack rb = ReadBack::of(m_out->shown().first());
        QVERIFY(rb.ok);
        QCOMPARE(CutTexts(m_out->shown().first()), QStringList());
        // The year line under the title takes its text from the dialog's year.
        QCOMPARE(rb.cell(6, 1), QStringLiteral("в 2012 - 2013 учебном году"));
        QCOMPARE(rb.cell(8, 7), QStringLiteral("Очная"));
        // The places block starts at H with "Всего", then one column per kind in the plan's kind
        // order.
        QCOMPARE(rb.rows.value(11).mid(7), (QStringList{"Всего", "Бюджет субъектов РФ", "Оплата стоимости обучения"}));
        // K10 is the tests heading, just right of the three places columns.
        QCOMPARE(rb.cell(10, 11), QStringLiteral("Вступительные испытания"));
        QCOMPARE(rb.cell(12, 1), QStringLiteral("Бакалавр"));
        QCOMPARE(rb.cell(12, 4), QStringLiteral("Экономика"));
        QCOMPARE(rb.cell(12, 6), QStringLiteral("Финансы и кредит в государственном и муниципальном секторе экономики"));
        // Row 12 is the profile line: 4 in all, 0 budget, 4 paid. These are the figures
        // planGrouping gave as 0,4=4, with the total moved first.
        QCOMPARE(rb.rows.value(12).mid(7, 3), (QStringList{"4", "0", "4"}));
        // Row 13 is the no-profile line: 35 = 15 + 20, and in K the two tests of the SpPr rows
        // inserted above.
        QCOMPARE(rb.rows.value(13).mid(7), (QStringList{"35", "15", "20", "Русский язык;\nМатематика"}));
        // Row 14 is the faculty total, labelled in column B.
        QCOMPARE(rb.cell(14, 2), QStringLiteral("Итого по факультету\\отделению"));
        // 39 = 35 + 4; the paid 24 is 20 + 4.
        QCOMPARE(rb.rows.value(14).mid(7), (QStringList{"39", "15", "24"}));
        // Rows 15 and 16 hold the faculty-less line and its total. Row 17 opens the step-less
        // group.
        QCOMPARE(rb.cell(17, 1), QStringLiteral("Квалификация не указана"));
        // Row 18 is the step-less group's total: 3 paid places.
        QCOMPARE(rb.rows.value(18).mid(7), (QStringList{"3", "0", "3"}));
        // Nothing is written after the last total.
        QVERIFY(!rb.rows.contains(19));
        // The step spans five lines, 12 to 16, and its name is merged down column A over them.
        QVERIFY(rb.merged.contains(QStringLiteral("A12:A16")));
        // The direction spans rows 12 and 13 and is merged over columns D and E.
        QVERIFY(rb.merged.contains(QStringLiteral("D12:E13")));
        // The places heading is merged over "Всего" plus the two kinds, H to J. A third kind would
        // have to widen it.
        QVERIFY(rb.merged.contains(QStringLiteral("H10:J10")));
        // The heading over the places stays over the columns inserted under it.
        QCOMPARE(rb.cell(10, 8), QStringLiteral("Количество мест"));
        // Rows 10 and 11, the two heading rows, repeat at the top of each printed page.
        QCOMPARE(rb.titles, QStringLiteral("10:11"));
        {
            // Reopened with the platform's Workbook to read formats that ReadBack does not return.
            Workbook book;
            QVERIFY(book.Open(m_out->shown().first()));
            Worksheet &sheet = book.ActiveSheet();
            // Two tests on two lines: the row is as high as its lines, not the header's box.
            QVERIFY2(sheet.RowHeight(13) >= 2 * 12, qPrintable(QString::number(sheet.RowHeight(13))));
            QVERIFY(sheet.Format(13, 11).wrapText);
            // A long profile name wraps in its cell, and its row grows to its lines.
            QVERIFY(sheet.Format(12, 6).wrapText);
            // The long profile name needs at least three lines, hence 3 × 12.
            QVERIFY2(sheet.RowHeight(12) >= 3 * 12, qPrintable(QString::number(sheet.RowHeight(12))));
            // The sheet may be shrunk to fit a page, but no further than LegibleScale.
            QVERIFY(sheet.PrintScale() >= LegibleScale);
        }

        // Average-score mode: no tests column, the other template and name.
        Modes().NoExams = true;
        // A second run adds a second file, which last() picks.
        ReportColm();
        QCOMPARE(QFileInfo(m_out->shown().last()).fileName(), QStringLiteral("План приема ВПО в 2012 - 2013 учебном году.xlsx"));
        const ReadBack avg = ReadBack::of(m_out->shown().last());
        // Without the tests column, row 13 ends at J: ten cells, A to J.
        QCOMPARE(avg.rows.value(13).size(), 10);
        // The places heading keeps its place and merge in this layout too.
        QCOMPARE(avg.cell(10, 8), QStringLiteral("Количество мест"));
        QVERIFY(avg.merged.contains(QStringLiteral("H10:J10")));
    }

    // A plan row without a date holds in every year: a Null date and a blank one add to the
    // dated rows of their line, of other kinds of financing, as the orders count them.
    void planRowsOfEveryYear()
    {
        // Two undated plan rows on the profile line: 2 places with a null date and 1 with a blank
        // one, under budget ids 1 and 10. The profile line so far had only a dated paid row.
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Colm (idFO, idSpec, idStep, idBudget, idProf, cmest, dateColm) VALUES "
                                            "(2, 1, 1, 1, 1, 2, NULL), (2, 1, 1, 10, 1, 1, '  ')")));
        ScriptedMessages msgs;
        ReportColm();
        QCOMPARE(m_out->shown().size(), 1);
        const ReadBack rb = ReadBack::of(m_out->shown().first());
        QVERIFY(rb.ok);
        // Both undated rows count under budget: 0 + 2 + 1 = 3. The paid 4 is unchanged, and the
        // line total goes from 4 to 7.
        QCOMPARE(rb.rows.value(12).mid(7, 3), (QStringList{"7", "3", "4"}));
        // The no-profile line gets none of it.
        QCOMPARE(rb.rows.value(13).mid(7, 3), (QStringList{"35", "15", "20"}));
        // The faculty total rises by the same 3: 39 to 42, budget 15 to 18.
        QCOMPARE(rb.rows.value(14).mid(7), (QStringList{"42", "18", "24"}));
    }

    // A file holding a competition's plan twice, dated in the year and without a date (this
    // year's rows copied for every year, or last year's plan left undated): every report
    // counts the dated rows of the year alone, as if the others were not there.
    void planCountedOnce_data()
    {
        // An SQL expression over the dated row's places. It becomes the places of its undated
        // copy.
        QTest::addColumn<QString>("copies"); // the places of each copy without a date, from the dated row's
        QTest::newRow("the same plan for every year") << "cmest";
        // A different count from the dated row, so a wrongly counted copy would change the figures
        // rather than possibly match them.
        QTest::newRow("last year's plan left undated") << "cmest * 2 + 1";
    }
    void planCountedOnce()
    {
        QFETCH(QString, copies);
        ScriptedMessages msgs;
        ReportColm();
        QCOMPARE(m_out->shown().size(), 1);
        const ReadBack once = ReadBack::of(m_out->shown().first());
        QVERIFY(once.ok);
        // Figures of two other reports, taken before the copies exist.
        const QStringList colZayv = rowsOf(ColZayvReport(QDate(2012, 7, 1), 2012));
        const QStringList itogi = rowsOf(ItogiReport(QDate(2012, 9, 1), 2012));
        // Copies each 2012-dated plan row as an undated row of the same competition.
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Colm (idFO, idSpec, idStep, idBudget, idProf, cmest, dateColm) "
                                            "SELECT idFO, idSpec, idStep, idBudget, idProf, %1, NULL FROM Colm "
                                            "WHERE dateColm LIKE '2012%'")
                                 .arg(copies)));
        ReportColm();
        QCOMPARE(m_out->shown().size(), 2);
        const ReadBack both = ReadBack::of(m_out->shown().last());
        QVERIFY(both.ok);
        // Every cell of every row must be the same as without the copies.
        QCOMPARE(both.rows, once.rows);
        // The no-profile line still reads 35,15,20, not doubled.
        QCOMPARE(both.rows.value(13).mid(7, 3), (QStringList{"35", "15", "20"}));
        QCOMPARE(rowsOf(ColZayvReport(QDate(2012, 7, 1), 2012)), colZayv);
        QCOMPARE(rowsOf(ItogiReport(QDate(2012, 9, 1), 2012)), itogi);
    }

    // An office that kept its plan without dates enters next year's figure of one
    // competition: the card saves it beside the undated row; this year's reports stay as they
    // were, and next year's plan differs by the two places added alone.
    void nextYearsPlanBesideAnUndatedOne()
    {
        // Leaves the whole fixture plan undated, so it holds for any year asked.
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Colm SET dateColm = NULL WHERE dateColm LIKE '2012%'")));
        ScriptedMessages msgs;
        // Points the year dialog at the given year, runs the plan command and reads back the
        // newest file. The replaced stub stays in force for the rest of this test.
        const auto plan = [this](int year) {
            ReportDialogs().askYear = [year] {
                Modes().PrintYear = QString::number(year);
                Hand().DlgOk = true;
                return true;
            };
            ReportColm();
            return ReadBack::of(m_out->shown().last());
        };
        // The two declarators run in order, 2012 first and 2013 second. Each adds one file.
        const ReadBack thisYear = plan(2012), nextYear = plan(2013);
        QVERIFY(thisYear.ok && nextYear.ok);
        // These two reports take their year as an argument, not from the year dialog.
        const QStringList colZayv = rowsOf(ColZayvReport(QDate(2012, 7, 1), 2012));
        const QStringList itogi = rowsOf(ItogiReport(QDate(2012, 9, 1), 2012));

        // Юриспруденция, Бакалавр, Очная, Бюджет: 7 places every year, 9 in 2013.
        FakeForm f(KindColm);
        f.choose("Квалификация (степень)", 1, QStringLiteral("Бакалавр")).choose("Форма обучения", 2, QStringLiteral("Очная"))
            .choose("Направление подготовки (специальность)", 2, QStringLiteral("Юриспруденция"))
            .choose("Вид финансирования", 1, QStringLiteral("Бюджет субъектов РФ")).set("Количество мест", QStringLiteral("9"));
        // The date is set directly in the form's date slots, found by caption. A 2013 date makes
        // it next year's row.
        f.dates[f.at("Дата зачисления")] = QDate(2013, 3, 1);
        // Cleared so the count below holds only what saving says.
        msgs.clear();
        // The save goes through with no question about the undated row already there for that
        // competition.
        QCOMPARE(EdSave(contextOf(f, KindColm), f).result, EdSaveResult::Saved);
        QCOMPARE(msgs.count(), 0);

        const ReadBack thisYearAfter = plan(2012), nextYearAfter = plan(2013);
        // The 2013-dated row leaves 2012 as it was, where the undated 7 still counts.
        QCOMPARE(thisYearAfter.rows, thisYear.rows);
        QCOMPARE(rowsOf(ColZayvReport(QDate(2012, 7, 1), 2012)), colZayv);
        QCOMPARE(rowsOf(ItogiReport(QDate(2012, 9, 1), 2012)), itogi);
        // Next year: the competition's cell and the totals over it, two more each; nothing else.
        int changed = 0;
        // Same row numbers: saving must neither add nor drop a plan line.
        QCOMPARE(nextYearAfter.rows.keys(), nextYear.rows.keys());
        for (auto r = nextYear.rows.cbegin(); r != nextYear.rows.cend(); ++r) {
            const QStringList after = nextYearAfter.rows.value(r.key());
            // Same width per row, so the cell-by-cell loop compares like with like.
            QCOMPARE(after.size(), r->size());
            for (int c = 0; c < r->size(); ++c) {
                if (after.at(c) == r->at(c))
                    continue;
                ++changed;
                // Cells are compared as numbers. A label cell that changed would give a difference
                // other than 2 and fail here.
                QVERIFY2(after.at(c).toDouble() - r->at(c).toDouble() == 2,
                         qPrintable(QStringLiteral("%1:%2 %3 -> %4").arg(r.key()).arg(c).arg(r->at(c), after.at(c))));
            }
        }
        // At least the competition's own cell and one total over it must have changed.
        QVERIFY(changed >= 2);
    }

    // A plan longer than a page: the pages are broken where they fill, and the names of the
    // qualification, the faculty and the direction that run over a break are printed on each
    // page they cover, none of them merged across it.
    void planLabelsOnEveryPage()
    {
        QString values;
        // Sixty profiles, ids 10 to 69, each with 5 dated places on the fixture's direction. The
        // first tuple gets no leading comma.
        for (int p = 10; p < 70; ++p) {
            QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Profile (ID, idSpec, Naim) VALUES (%1, 1, 'Профиль %1')").arg(p)));
            values += QStringLiteral("%1(2, 1, 1, 1, %2, 5, '2012-03-01')").arg(values.isEmpty() ? "" : ",").arg(p);
        }
        // All sixty plan rows go in with one INSERT.
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Colm (idFO, idSpec, idStep, idBudget, idProf, cmest, dateColm) VALUES ")
                             + values));
        ScriptedMessages msgs;
        ReportColm();
        QCOMPARE(m_out->shown().size(), 1);
        const ReadBack rb = ReadBack::of(m_out->shown().first());
        QVERIFY(rb.ok);
        // Sixty more lines must run past at least two page breaks.
        QVERIFY(rb.breaks.size() >= 2);
        // A break row begins a new page, so it must carry the step, faculty and direction names
        // again.
        for (int b : rb.breaks) {
            QCOMPARE(rb.cell(b, 1), QStringLiteral("Бакалавр"));
            QCOMPARE(rb.cell(b, 2), QStringLiteral("Экономический"));
            QCOMPARE(rb.cell(b, 4), QStringLiteral("Экономика"));
        }
        // A merge fails if a break falls inside it below its first row, row1 < b ≤ row2. A merge
        // may start at a break row.
        for (const QString &m : rb.merged) {
            const CellRange r = CellRange::A1(m);
            for (int b : rb.breaks)
                QVERIFY2(!(r.row1 < b && b <= r.row2), qPrintable(m));
        }
    }

    // However many directions push the faculties' totals down, none begins a page: a total
    // prints on the page of (some of) the rows it sums up, the heading rows above them; so
    // too where the first faculty's last direction has more profiles than a page holds.
    void planTotalsWithTheirRows_data()
    {
        // First, 1, 4, … 40 directions per faculty with no profiles. Then two directions, the
        // second given 30 to 60 profiles.
        QTest::addColumn<int>("directions");
        QTest::addColumn<int>("profiles");
        for (int n = 1; n <= 40; n += 3)
            QTest::newRow(qPrintable(QStringLiteral("%1 per faculty").arg(n))) << n << 0;
        for (int p = 30; p <= 60; p += 3)
            QTest::newRow(qPrintable(QStringLiteral("2 per faculty, %1 profiles").arg(p))) << 2 << p;
    }
    void planTotalsWithTheirRows()
    {
        QFETCH(int, directions);
        QFETCH(int, profiles);
        QString values;
        // Appends one dated plan tuple of 5 places for a direction and a profile id, or the text
        // NULL.
        auto add = [&values](int spec, const QString &prof) {
            values += QStringLiteral("%1(2, %2, 1, 1, %3, 5, '2012-03-01')").arg(values.isEmpty() ? "" : ",").arg(spec).arg(prof);
        };
        // Three more faculties, ids 2 to 4, beside the fixture's first.
        for (int f = 2; f <= 4; ++f) {
            QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Fac (ID, Naim) VALUES (?, ?)"), {f, QStringLiteral("Факультет %1").arg(f)}));
            for (int d = 0; d < directions; ++d) {
                // Direction ids are faculty × 100 + index: faculty 3, index 5 gives 305.
                const int spec = f * 100 + d;
                QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Spec (ID, Naim, Code, idFac) VALUES (?, ?, ?, ?)"),
                                     {spec, QStringLiteral("Направление %1").arg(spec), QString::number(spec), f}));
                add(spec, QStringLiteral("NULL"));
            }
        }
        // All profiles go to 200 + directions − 1, the last direction of faculty 2, the first
        // faculty added here.
        for (int p = 0; p < profiles; ++p) {
            QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Profile (ID, idSpec, Naim) VALUES (?, ?, ?)"),
                                 {1000 + p, 200 + directions - 1, QStringLiteral("Профиль %1").arg(100 + p)}));
            add(200 + directions - 1, QString::number(1000 + p));
        }
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Colm (idFO, idSpec, idStep, idBudget, idProf, cmest, dateColm) VALUES ")
                             + values));
        ScriptedMessages msgs;
        ReportColm();
        QCOMPARE(m_out->shown().size(), 1);
        Workbook book;
        QVERIFY(book.Open(m_out->shown().first()));
        const Worksheet &ws = book.ActiveSheet();
        const PageLayout page = ws.Page();
        // The repeated heading rows start at row 10, as in planSheet.
        QCOMPARE(page.firstTitleRow, 10);
        // A row with no height set is counted at 15 points.
        auto height = [&ws](int r) { return ws.RowHeight(r) > 0 ? ws.RowHeight(r) : 15.0; };
        // Height of the repeated heading rows, which every page after the first starts with.
        double titles = 0;
        for (int r = page.firstTitleRow; r <= page.lastTitleRow; ++r)
            titles += height(r);
        // The pages as the paper takes them: a row that no longer fits starts one, as does a
        // break put in; every page after the first starts under the heading rows.
        const double paper = ws.PageHeightPoints(page.landscape) * 100.0 / std::max(1, ws.PrintScale());
        // Breaks set in the sheet. The loop below adds the ones the paper makes by itself.
        const QList<int> breaks = ws.RowBreaks();
        QList<int> starts;
        double used = 0;
        for (int r = 1; r <= ws.LastRow(); ++r) {
            // A row starts a page at a set break, or when it does not fit. The used > titles guard
            // keeps a row taller than a page from starting page after page.
            if (breaks.contains(r) || (used > titles && used + height(r) > paper)) {
                starts << r;
                // Each new page begins with the headings' height already used.
                used = titles;
            }
            used += height(r);
        }
        // Only with ten or more directions per faculty must the plan need a second page.
        QVERIFY(!starts.isEmpty() || directions < 10);
        // A page may not begin with a faculty total, which must stay with some of the rows it
        // sums.
        for (int r : starts)
            QVERIFY2(ws.Text(r, 2) != QStringLiteral("Итого по факультету\\отделению"),
                     qPrintable(QStringLiteral("a total alone on the page from row %1").arg(r)));
        int totals = 0;
        // Counts the total labels from row 12, the first plan row.
        for (int r = 12; r <= ws.LastRow(); ++r)
            totals += ws.Text(r, 2) == QStringLiteral("Итого по факультету\\отделению");
        // Three totals come from the fixture, as in planSheet's rows 14, 16 and 18, and one from
        // each added faculty.
        QCOMPARE(totals, 3 + 3); // the fixture's and the three faculties'
    }

    // The plan's missing template is named as the other printouts name theirs: with ".xlt".
    void planMissingTemplate()
    {
        // An empty folder, deleted when the test ends, serves as the templates folder.
        QTemporaryDir empty;
        SetTemplatesDir(empty.path());
        ScriptedMessages msgs;
        // Answers are used in order: Yes to the print question, No to printing without a template.
        msgs.answer(MsgAnswer::Yes);
        msgs.answer(MsgAnswer::No);
        ReportColm();
        // The last message names the template's file and folder and asks whether to print without
        // it.
        QCOMPARE(msgs.last(), QStringLiteral("Шаблон отчета \"План приема и вступительные испытания\" не найден! Он должен находиться "
                                             "в файле \"План приема и вступит испытания ВПО.xltx\" в папке \"Шаблоны ВПО\". "
                                             "Выполнить печать без шаблона?"));
        // After the No, no workbook is opened.
        QVERIFY(m_out->shown().isEmpty());
    }

    void planStops()
    {
        ScriptedMessages msgs;
        // A year the fixture has no plan for. This stub sets no DlgOk.
        ReportDialogs().askYear = [] { Modes().PrintYear = QStringLiteral("2013"); return true; };
        ReportColm();
        // The command stops with this message instead of a file.
        QCOMPARE(msgs.last(), QStringLiteral("Справочник \"Контрольные цифры\" по данной форме обучения пуст. Заполните справочник, "
                                             "после чего можно будет распечатать отчет."));
        // A cancelled year dialog.
        ReportDialogs().askYear = [] { return false; };
        msgs.clear();
        ReportColm();
        // Only the print question was asked; no second message follows.
        QCOMPARE(msgs.count(), 1); // the question only
        QVERIFY(m_out->shown().isEmpty());
    }

    void applicationsAndCompetition()
    {
        // The date fixes the "as of" day, and 2012 the intake counted.
        const ReportTable t = ColZayvReport(QDate(2012, 7, 1), 2012);
        QCOMPARE(t.subtitle, QStringLiteral("абитуриенты 2012 года поступления, по состоянию на 01.07.2012"));
        // After code and name come three columns per kind: places, applications, and their ratio.
        QCOMPARE(captionsOf(t).mid(2, 3), (QStringList{"Бюджет субъектов РФ/Мест по плану", "Бюджет субъектов РФ/Подано заявлений",
                                                       "Бюджет субъектов РФ/Конкурс, заявл. на место"}));
        // The ratio is applications per place at two decimals: 2/15 = 0.133 gives 0.13, and 1/7 =
        // 0.142 gives 0.14. Zero places show "-". Totals divide their own sums: 2/22 = 0.09, 3/49
        // = 0.061 gives 0.06, and 4/49 = 0.082 gives 0.08.
        QCOMPARE(rowsOf(t), (QStringList{
                                "H: Форма обучения: Заочная",
                                "D: 080100|Экономика|0|1|-|0|0|-|0|1|-",
                                "S: |Итого: Заочная|0|1|-|0|0|-|0|1|-",
                                "H: Форма обучения: Очная",
                                "D: 030501|Юриспруденция|7|0|0|0|1|-|7|1|0.14",
                                "D: 080100|Экономика|15|2|0.13|27|0|0|42|2|0.05",
                                "S: |Итого: Очная|22|2|0.09|27|1|0.04|49|3|0.06",
                                "T: |Всего|22|3|0.14|27|1|0.04|49|4|0.08",
                            }));
    }

    void admissionResults()
    {
        // Results two months on, for the same intake.
        const ReportTable t = ItogiReport(QDate(2012, 9, 1), 2012);
        QCOMPARE(t.subtitle, QStringLiteral("абитуриенты 2012 года поступления, по состоянию на 01.09.2012"));
        // The third figure per kind is a percentage at one decimal: 2/15 = 13.3, 2/22 = 9.1, 2/42
        // = 4.8, 2/49 = 4.1. Zero places again give "-".
        QCOMPARE(rowsOf(t), (QStringList{
                                "H: Форма обучения: Очная",
                                "D: 030501|Юриспруденция|7|0|0|0|0|-|7|0|0",
                                "D: 080100|Экономика|15|2|13.3|27|0|0|42|2|4.8",
                                "S: |Итого: Очная|22|2|9.1|27|0|0|49|2|4.1",
                                "T: |Всего|22|2|9.1|27|0|0|49|2|4.1",
                            }));
    }

    void stateExamCertificates()
    {
        // A discipline id of 0 takes every discipline. Later calls pass one id to narrow it.
        ReportTable t = EgeReport(QDate(2012, 8, 1), 2012, 0);
        // The day the figures stand on, as every report says it.
        QCOMPARE(t.subtitle, QStringLiteral("абитуриентов 2012 года поступления, по состоянию на 01.08.2012"));
        // The average is at two decimals: Математика's 61 and 74 give 67.5, and the total (61 + 74
        // + 72.5)/3 = 69.1667 gives 69.17.
        QCOMPARE(rowsOf(t), (QStringList{
                                "D: 1|Математика|2|67.5|61|74|0|0|0|2|0",
                                "D: 2|Русский язык|1|72.5|72.5|72.5|0|0|0|1|0",
                                "T: -|Всего|3|69.17|61|74|0|0|0|3|0",
                            }));
        // The lowest and highest points: a column that holds a half point shows a tenth in every row.
        QCOMPARE(t.columns.at(4).caption, QStringLiteral("Наименьший балл"));
        // The lowest-points column takes a tenths format because 72.5 is in it.
        QCOMPARE(t.columns.at(4).numberFormat, QStringLiteral("0.0"));
        // The highest-points column follows the same rule.
        QCOMPARE(t.columns.at(5).numberFormat, QStringLiteral("0.0"));
        // The 2011 intake has only 50 points.
        t = EgeReport(QDate(2012, 8, 1), 2011, 0);
        QCOMPARE(rowsOf(t), (QStringList{"D: 1|Математика|1|50|50|50|1|0|1|0|0", "T: -|Всего|1|50|50|50|1|0|1|0|0"}));
        // With no half point, the format stays empty.
        QCOMPARE(t.columns.at(4).numberFormat, QString());
        // Looks up the discipline's id by name, since the fixture gives no fixed id.
        const qint64 russian = FieldVal(QStringLiteral("SELECT MIN(ID) AS ID FROM Predm WHERE Naim = 'Русский язык'"),
                                        QStringLiteral("ID")).toLongLong();
        // One discipline leaves its row and the total row, and its name goes into the subtitle.
        t = EgeReport(QDate(2012, 8, 1), 2012, russian);
        QCOMPARE(t.rows.size(), 2);
        QVERIFY(t.subtitle.endsWith(QStringLiteral("дисциплина: Русский язык")));
    }

    void entranceTestResults()
    {
        // No "as of" day check here; only the figures are compared.
        const ReportTable t = RezIspReport(QDate(2012, 8, 1), 2012);
        // Average and extremes are taken over the results counted in the fifth cell: (40 + 70)/2 =
        // 55, not over all three of the third cell. The total gives (40 + 70 + 90)/3 = 66.67.
        QCOMPARE(rowsOf(t), (QStringList{
                                "D: 1|Математика|3|1|2|55|40|70|1|0|1|1|0",
                                "D: 2|Русский язык|1|0|1|90|90|90|0|0|0|0|1",
                                "T: -|Всего|4|1|3|66.67|40|90|1|0|1|1|1",
                            }));
    }

    // "Зачислен" is the enrolment on the row's direction and form: Иванов, enrolled on economics
    // full-time, is not enrolled on law; Петрова is enrolled by the order whatever her flag says.
    // The directions of a form of study come in the order of their codes, as in the other
    // reports.
    void ratingByCertificate()
    {
        // Each application is a row in its direction's group.
        const ReportTable t = ReitingReport(QDate(2012, 8, 1), 2012);
        // One applicant appears under two directions. The total therefore counts applications: 1 +
        // 1 + 2 = 4.
        QCOMPARE(rowsOf(t), (QStringList{
                                "H: 080100 Экономика (заочная форма обучения)",
                                "D: 1|3|Сидоров Пётр|5|Бюджет субъектов РФ|",
                                "S: -|-|Итого абитуриентов: 1|5|-|-",
                                "H: 030501 Юриспруденция (очная форма обучения)",
                                "D: 1|1|Иванов Иван Иванович|4.5|Оплата стоимости обучения|",
                                "S: -|-|Итого абитуриентов: 1|4.5|-|-",
                                "H: 080100 Экономика (очная форма обучения)",
                                "D: 1|1|Иванов Иван Иванович|4.5|Бюджет субъектов РФ|Да",
                                "D: 2|2|Петрова Анна Сергеевна|4.13|Бюджет субъектов РФ|Да",
                                "S: -|-|Итого абитуриентов: 2|4.31|-|-",
                                "T: -|-|Всего заявлений в рейтинге: 4",
                            }));
    }

    // The applications counted per direction and kind on cases a campaign's file may hold: a
    // form of study, a direction or a kind of financing not given or not in the books.
    void applicationsCountedOnGapsInTheBooks()
    {
        // Applicants 30 and 31 belong to 2012 and 32 to 2011. Their applications lack a financing
        // kind (null or 999), a direction (77 or null), or a form (null or 555).
        const QStringList more{
            "INSERT INTO Abit (ID, RegN, dReg, Fam) VALUES (30, '30', '2012-07-01', 'А'), (31, '31', '2012-07-01', 'Б'),"
            "(32, '32', '2011-07-01', 'В')",
            "INSERT INTO PriorSpec (idAb, idSpec, idBudget, idFO) VALUES "
            "(30, 1, NULL, " + JournalFixture::fo("Очная") + "), (30, 1, 999, " + JournalFixture::fo("Очная") + "),"
            "(30, 77, 1, " + JournalFixture::fo("Очная") + "), (31, 1, 1, NULL), (31, 1, 10, 555), (31, NULL, 2, NULL),"
            "(32, 1, 1, " + JournalFixture::fo("Очная") + ")",
        };
        // The statement that fails is printed in the message.
        for (const QString &sql : more)
            QVERIFY2(TestSql::run(sql), qPrintable(sql));
        // A "Финансирование не указано" trio appears only because an application has a missing or
        // unknown kind.
        const ReportTable t = ColZayvReport(QDate(2012, 8, 1), 2012);
        QCOMPARE(captionsOf(t).mid(2, 9),
                 (QStringList{"Бюджет субъектов РФ/Мест по плану", "Бюджет субъектов РФ/Подано заявлений",
                              "Бюджет субъектов РФ/Конкурс, заявл. на место", "Оплата стоимости обучения/Мест по плану",
                              "Оплата стоимости обучения/Подано заявлений", "Оплата стоимости обучения/Конкурс, заявл. на место",
                              "Финансирование не указано/Мест по плану", "Финансирование не указано/Подано заявлений",
                              "Финансирование не указано/Конкурс, заявл. на место"}));
        // Unknown or null forms open two groups with the same heading, kept apart. Applicant 32's
        // 2011 application is not counted. Totals are worked from sums: 6/22 = 0.27, 2/27 = 0.07,
        // 4/42 = 0.095 gives 0.1, and 10/49 = 0.204 prints as 0.2.
        QCOMPARE(rowsOf(t), (QStringList{
                                "H: Форма обучения: Заочная",
                                "D: 080100|Экономика|0|1|-|0|0|-|0|0|-|0|1|-",
                                "S: |Итого: Заочная|0|1|-|0|0|-|0|0|-|0|1|-",
                                "H: Форма обучения: Очная",
                                "D: 030501|Юриспруденция|7|0|0|0|1|-|0|0|-|7|1|0.14",
                                "D: 080100|Экономика|15|2|0.13|27|0|0|0|2|-|42|4|0.1",
                                "D: |Направление не указано|0|1|-|0|0|-|0|0|-|0|1|-",
                                "S: |Итого: Очная|22|3|0.14|27|1|0.04|0|2|-|49|6|0.12",
                                "H: Форма обучения: Форма обучения не указана",
                                "D: 080100|Экономика|0|1|-|0|0|-|0|0|-|0|1|-",
                                "S: |Итого: Форма обучения не указана|0|1|-|0|0|-|0|0|-|0|1|-",
                                "H: Форма обучения: Форма обучения не указана",
                                "D: 080100|Экономика|0|1|-|0|0|-|0|0|-|0|1|-",
                                "D: |Направление не указано|0|0|-|0|1|-|0|0|-|0|1|-",
                                "S: |Итого: Форма обучения не указана|0|1|-|0|1|-|0|0|-|0|2|-",
                                "T: |Всего|22|6|0.27|27|2|0.07|0|2|-|49|10|0.2",
                            }));
    }

    // The rating's rows and their order on cases a campaign's file may hold: no average, equal
    // averages and names, a name missing, a form of study, a direction or a kind of financing
    // not given or not in the books, one applicant's two applications to one direction.
    void ratingRowsAndOrder()
    {
        // New 2012 applicants cover: no average, equal averages with names differing only by case
        // or е/ё, no surname, direction 77, null financing, financing 999, null form, two
        // applications to one direction, plus one of 2011.
        const QStringList more{
            "INSERT INTO Abit (ID, RegN, dReg, Fam, Name, Otch, SrBall) VALUES "
            "(20, '20', '2012-07-01', 'Яковлев', 'Ян', NULL, NULL), (21, '21', '2012-07-01', 'ёлкина', 'Ева', NULL, 4),"
            "(22, '22', '2012-07-01', 'Елкина', 'Ева', NULL, 4), (23, '23', '2012-07-01', 'Ёлкина', 'Ева', NULL, 4),"
            "(24, '24', '2012-07-01', NULL, 'Безымянный', NULL, 3), (25, '25', '2012-07-01', 'Ёлкина', 'Ева', NULL, 4),"
            "(26, '26', '2011-07-01', 'Прошлогодний', 'Пётр', NULL, 5)",
            "INSERT INTO PriorSpec (ID, idAb, idSpec, idBudget, idFO) VALUES "
            "(120, 20, 1, 1, " + JournalFixture::fo("Очная") + "), (121, 21, 1, 1, " + JournalFixture::fo("Очная") + "),"
            "(122, 22, 1, NULL, " + JournalFixture::fo("Очная") + "), (123, 23, 1, 999, " + JournalFixture::fo("Очная") + "),"
            "(124, 24, 77, 1, " + JournalFixture::fo("Очная") + "), (125, 25, 1, 1, NULL), (126, 25, 1, 10, NULL),"
            "(127, 23, 1, 1, " + JournalFixture::fo("Очная") + "), (128, 26, 1, 1, " + JournalFixture::fo("Очная") + ")",
        };
        // The statement that fails is printed in the message.
        for (const QString &sql : more)
            QVERIFY2(TestSql::run(sql), qPrintable(sql));
        // The no-average row comes last, shown as "-". It stays out of its group's mean: six
        // averages of about 24.6 in sum give 4.1, while seven would give about 3.5. The total
        // counts applications: 1 + 1 + 7 + 1 + 2 = 12. The 2011 applicant is absent.
        QCOMPARE(rowsOf(ReitingReport(QDate(2012, 8, 1), 2012)), (QStringList{
                                "H: 080100 Экономика (заочная форма обучения)",
                                "D: 1|3|Сидоров Пётр|5|Бюджет субъектов РФ|",
                                "S: -|-|Итого абитуриентов: 1|5|-|-",
                                "H: 030501 Юриспруденция (очная форма обучения)",
                                "D: 1|1|Иванов Иван Иванович|4.5|Оплата стоимости обучения|",
                                "S: -|-|Итого абитуриентов: 1|4.5|-|-",
                                "H: 080100 Экономика (очная форма обучения)",
                                "D: 1|1|Иванов Иван Иванович|4.5|Бюджет субъектов РФ|Да",
                                "D: 2|2|Петрова Анна Сергеевна|4.13|Бюджет субъектов РФ|Да",
                                "D: 3|22|Елкина Ева|4||",
                                "D: 4|21|ёлкина Ева|4|Бюджет субъектов РФ|",
                                "D: 5|23|Ёлкина Ева|4||",
                                "D: 6|23|Ёлкина Ева|4|Бюджет субъектов РФ|",
                                "D: 7|20|Яковлев Ян|-|Бюджет субъектов РФ|",
                                "S: -|-|Итого абитуриентов: 7|4.1|-|-",
                                "H: Направление не указано (очная форма обучения)",
                                "D: 1|24|Безымянный|3|Бюджет субъектов РФ|",
                                "S: -|-|Итого абитуриентов: 1|3|-|-",
                                "H: 080100 Экономика (форма обучения не указана форма обучения)",
                                "D: 1|25|Ёлкина Ева|4|Бюджет субъектов РФ|",
                                "D: 2|25|Ёлкина Ева|4|Бюджет субъектов РФ|",
                                "S: -|-|Итого абитуриентов: 2|4|-|-",
                                "T: -|-|Всего заявлений в рейтинге: 12",
                            }));
    }

    // A report's group running onto a new page starts it with its heading (the direction, the
    // form of study) under the repeated column headings; a group's heading never stands alone
    // at a page's foot, and every row is printed once.
    void groupHeadingsOnEveryPage_data()
    {
        // The report's name, and the heading text each group starts with.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("heading");
        QTest::newRow("rating") << "Рейтинг по аттестату" << "080100 Экономика (очная форма обучения)";
        QTest::newRow("results") << "Итоги приема" << "Форма обучения: очная";
    }
    void groupHeadingsOnEveryPage()
    {
        QFETCH(QString, name);
        QFETCH(QString, heading);
        // A table built by hand, so the layout can be checked with no database figures.
        ReportTable t;
        t.name = name;
        t.columns << ReportColumn{QStringLiteral("№"), {}, 7} << ReportColumn{QStringLiteral("Фамилия, имя, отчество"), {}, 36, true};
        for (int g = 1; g <= 2; ++g) {
            // Two groups, each heading suffixed with its number 1 or 2.
            t.rows << ReportRow{ReportRow::Heading, {heading + QString::number(g)}};
            for (int n = 1; n <= 90; ++n)
                t.rows << ReportRow{ReportRow::Data, {qint64(g * 1000 + n), QStringLiteral("Абитуриент %1").arg(n)}};
            t.rows << ReportRow{ReportRow::Subtotal, {qint64(90), QStringLiteral("Итого")}};
        }
        t.rows << ReportRow{ReportRow::Total, {qint64(180), QStringLiteral("Всего")}};
        ScriptedMessages msgs;
        // Writes the table through the same path the report commands use.
        ProduceReportTable(t);
        QCOMPARE(m_out->shown().size(), 1);
        const ReadBack rb = ReadBack::of(m_out->shown().first());
        QVERIFY(rb.ok);
        // Rows 7 and 8 repeat as column headings on each page.
        QCOMPARE(rb.titles, QStringLiteral("7:8"));
        // 180 rows plus headings need at least three breaks.
        QVERIFY2(rb.breaks.size() >= 3, qPrintable(QString::number(rb.breaks.size())));
        for (int b : rb.breaks) {
            // The page's first row under the heading says its group: a thousand per group.
            const int first = rb.cell(b + 1, 1).toInt();
            QVERIFY2(first > 1000, qPrintable(QString::number(b)));
            // The heading at the break must name the group of that first row: 2045 / 1000 gives 2.
            QCOMPARE(rb.cell(b, 1), heading + QString::number(first / 1000));
        }
        QList<int> listed;
        for (auto it = rb.rows.cbegin(); it != rb.rows.cend(); ++it)
            if (it.key() >= ReportFirstRow && it.value().value(0).toInt() > 1000)
                listed << it.value().value(0).toInt();
        // 180 values, in order and all distinct: no row lost or printed twice across a page break.
        QCOMPARE(listed.size(), 180);
        QVERIFY(std::is_sorted(listed.begin(), listed.end()));
        QCOMPARE(QSet<int>(listed.begin(), listed.end()).size(), 180);
    }

    // Disciplines and names stand in the program's Russian order: case aside, ё beside е (a
    // byte order put Ё before every other letter and small letters after all capitals).
    void russianOrder()
    {
        using JournalFixture::predm;
        // One discipline starting with Ё and one starting with a small letter.
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Predm (Naim) VALUES ('Ёжиковедение'), ('обществоведение')")));
        // Certificates for applicant 1 in the two new disciplines and in Биология.
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Svid (idAb, idPredm, idTip, point) VALUES (1, ") + predm("Ёжиковедение")
                             + QStringLiteral(", 1, 60), (1, ") + predm("обществоведение") + QStringLiteral(", 1, 70), (1, ")
                             + predm("Биология") + QStringLiteral(", 1, 65)")));
        // Two exam sheets, so two of the three new disciplines also reach the test-results report.
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Vedom (ID, nVedom, idPredm) VALUES (4, '4', ") + predm("Ёжиковедение")
                             + QStringLiteral("), (5, '5', ") + predm("Биология") + QStringLiteral(")")));
        // Exam points on those two sheets.
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Exam (idVedom, idAb, zpoint) VALUES (4, 1, 60), (5, 1, 65)")));
        auto disciplines = [](const ReportTable &t) {
            QStringList out;
            for (const ReportRow &r : t.rows)
                if (r.kind == ReportRow::Data)
                    out << r.cells.value(1).toString();
            return out;
        };
        // Ё sorts as Е, between Б and М, and the small о sorts as О, between М and Р.
        QCOMPARE(disciplines(EgeReport(QDate(2012, 8, 1), 2012, 0)),
                 (QStringList{"Биология", "Ёжиковедение", "Математика", "обществоведение", "Русский язык"}));
        // обществоведение has no exam, so it is missing here.
        QCOMPARE(disciplines(RezIspReport(QDate(2012, 8, 1), 2012)), (QStringList{"Биология", "Ёжиковедение", "Математика", "Русский язык"}));

        // Equal averages go by name.
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Abit (ID, RegN, dReg, Fam, Name, SrBall) VALUES "
                                            "(6, '6', '2012-06-22', 'Ёлкин', 'Егор', 4.5), (7, '7', '2012-06-22', 'Абрамов', 'Антон', 4.5)")));
        // Both new applicants apply to the fixture's economics direction, full-time, on budget.
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO PriorSpec (idAb, idSpec, idBudget, idFO) VALUES (6, 1, 1, ")
                             + JournalFixture::fo("Очная") + QStringLiteral("), (7, 1, 1, ") + JournalFixture::fo("Очная")
                             + QStringLiteral(")")));
        QStringList names;
        // Only rows with an average of 4.5, in report order.
        for (const ReportRow &r : ReitingReport(QDate(2012, 8, 1), 2012).rows)
            if (r.kind == ReportRow::Data && r.cells.value(3).toDouble() == 4.5)
                names << r.cells.value(2).toString();
        // The first name comes from the law group. Within economics the two new applicants sort by
        // surname before the fixture's one of equal average, with Ё as Е before И.
        QCOMPARE(names, (QStringList{"Иванов Иван Иванович", "Абрамов Антон", "Ёлкин Егор", "Иванов Иван Иванович"}));
    }

    // A file of two campaigns: a report of one intake counts its year alone (its plan, its
    // applicants, their applications and results) and says the year under its title.
    void reportsOfOneIntake_data()
    {
        QTest::addColumn<int>("report");
        QTest::newRow("applications") << 0;
        QTest::newRow("tests") << 1;
        QTest::newRow("rating") << 2;
        QTest::newRow("sex") << 3;
        QTest::newRow("age") << 4;
        QTest::newRow("results") << 5;
    }
    void reportsOfOneIntake()
    {
        QFETCH(int, report);
        // The six reports in the data rows' order, so the data column's index picks one.
        ReportTable (*const reports[])(const QDate &, int) = {ColZayvReport, RezIspReport, ReitingReport, PolReport, VozrastReport,
                                                              ItogiReport};
        // Figures before a second campaign is added.
        const ReportTable before = reports[report](QDate(2012, 8, 1), 2012);
        // More than one row, so an empty report cannot pass the comparison below.
        QVERIFY(before.rows.size() > 1);
        QVERIFY2(before.subtitle.startsWith(QStringLiteral("абитуриенты 2012 года поступления, по состоянию на 01.08.2012")),
                 qPrintable(before.subtitle));
        // The campaign of 2011 as full as that of 2012.
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Colm (idFO, idSpec, idStep, idBudget, cmest, dateColm) VALUES (?, 1, 1, 1, 15,"
                                            " '2011-03-01')"),
                             {JournalFixture::fo("Очная")}));
        // A 2011 applicant with sex, average and birth date, so each report has something to count
        // for that year.
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Abit (ID, RegN, dReg, Fam, Name, pol, SrBall, dBirth) VALUES"
                                            " (8, '8', '2011-06-20', 'Зайцева', 'Зоя', 1, 4, '1993-01-01')")));
        // Two applications for that applicant.
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO PriorSpec (idAb, idSpec, idBudget, idFO) VALUES (8, 1, 1, ?), (8, 2, 1, ?)"),
                             {JournalFixture::fo("Очная"), JournalFixture::fo("Очная")}));
        // Results on two of the fixture's exam sheets.
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Exam (idVedom, idAb, zpoint) VALUES (1, 8, 30), (3, 8, 95)")));
        // An enrolment order of 2011, and the 2011 applicant enrolled by it.
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO PrZach (ID, prikaz, dZach, idFO, idSpec, idStep) VALUES (2, '9-к', '2011-08-01', ?, 1, 1)"),
                             {JournalFixture::fo("Очная")}));
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO SpZach (idAb, idPrz, idBudget, Abzach) VALUES (8, 2, 1, 1)")));
        const ReportTable after = reports[report](QDate(2012, 8, 1), 2012);
        // The 2012 report must not change at all.
        QCOMPARE(rowsOf(after), rowsOf(before));
        // The 2011 report must differ, showing the added rows do count for their own year.
        QVERIFY(rowsOf(reports[report](QDate(2012, 8, 1), 2011)) != rowsOf(before));
    }

    void bySex()
    {
        // Columns: count, then three split counts, then the second count's share as a percentage
        // at one decimal.
        const ReportTable t = PolReport(QDate(2012, 8, 1), 2012);
        // 1 of 2 gives 50, 1 of 3 gives 33.3, 1 of 4 gives 25. The per-direction total counts
        // applications (4). The last row counts applicants once (3), since one applies to two
        // directions.
        QCOMPARE(rowsOf(t), (QStringList{
                                "H: Форма обучения: Заочная",
                                "D: 080100|Экономика|1|1|0|0|0",
                                "S: |Итого: Заочная|1|1|0|0|0",
                                "H: Форма обучения: Очная",
                                "D: 030501|Юриспруденция|1|1|0|0|0",
                                "D: 080100|Экономика|2|1|1|0|50",
                                "S: |Итого: Очная|3|2|1|0|33.3",
                                "T: |Всего по направлениям|4|3|1|0|25",
                                "T: |Абитуриентов (каждый один раз)|3|2|1|0|33.3",
                            }));
        // A sex never given is neither a man's nor a woman's.
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Abit (ID, RegN, dReg, Fam, Name, pol) VALUES (9, '9', '2012-06-22', 'Ким', 'Саша', NULL)")));
        // A 2012 applicant with no sex given, on the economics full-time budget competition.
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO PriorSpec (idAb, idSpec, idBudget, idFO) VALUES (9, 1, 1, ")
                             + JournalFixture::fo("Очная") + QStringLiteral(")")));
        // Row 5 of the list is that competition. The new applicant goes to the fourth cell alone,
        // and the percentage becomes 1/3.
        QCOMPARE(rowsOf(PolReport(QDate(2012, 8, 1), 2012)).value(5), QStringLiteral("D: 080100|Экономика|3|1|1|1|33.3"));
    }

    // Directions by code, as the office files them, not by name. The sheet says that an age
    // is counted on the applicant's day of registration, not on the report's date.
    void byAge()
    {
        // Counted on registration day, not on the report's date.
        const ReportTable t = VozrastReport(QDate(2012, 8, 1), 2012);
        QCOMPARE(t.subtitle, QStringLiteral("абитуриенты 2012 года поступления, по состоянию на 01.08.2012; возраст — полных лет на день регистрации абитуриента"));
        // The two bottom rows differ in one band only, 2 against 1. That applicant has two
        // directions and is counted once in the last row.
        QCOMPARE(rowsOf(t), (QStringList{
                                "H: Форма обучения: Заочная",
                                "D: 080100|Экономика|1|0|0|0|0|0|0|1|0",
                                "S: |Итого: Заочная|1|0|0|0|0|0|0|1|0",
                                "H: Форма обучения: Очная",
                                "D: 030501|Юриспруденция|1|0|0|1|0|0|0|0|0",
                                "D: 080100|Экономика|2|0|1|1|0|0|0|0|0",
                                "S: |Итого: Очная|3|0|1|2|0|0|0|0|0",
                                "T: |Всего по направлениям|4|0|1|2|0|0|0|1|0",
                                "T: |Абитуриентов (каждый один раз)|3|0|1|1|0|0|0|1|0",
                            }));
    }

    // Every command of the menu asks, produces its workbook on its template, names it and
    // reports it; openpyxl reads back its title and its grand total.
    void commandsProduceReports_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("title");
        QTest::newRow("applications") << 0 << "Количество заявлений и конкурс в 2012 - 2013 учебном году.xlsx" << "КОЛИЧЕСТВО ЗАЯВЛЕНИЙ И КОНКУРС";
        QTest::newRow("certificates") << 1 << "Отчет по свидетельствам ЕГЭ в 2012 - 2013 учебном году.xlsx" << "ОТЧЕТ ПО СВИДЕТЕЛЬСТВАМ ЕГЭ";
        QTest::newRow("tests") << 2 << "Результаты вступительных испытаний в 2012 - 2013 учебном году.xlsx" << "РЕЗУЛЬТАТЫ ВСТУПИТЕЛЬНЫХ ИСПЫТАНИЙ";
        QTest::newRow("results") << 3 << "Итоги приема в 2012 - 2013 учебном году.xlsx" << "ИТОГИ ПРИЕМА";
        QTest::newRow("rating") << 4 << "Рейтинг по аттестату в 2012 - 2013 учебном году.xlsx" << "РЕЙТИНГ ПО СРЕДНЕМУ БАЛЛУ АТТЕСТАТА";
        QTest::newRow("sex") << 5 << "Отчет по половому признаку в 2012 - 2013 учебном году.xlsx" << "СОСТАВ ПОСТУПАЮЩИХ ПО ПОЛУ";
        QTest::newRow("age") << 6 << "Отчет по возрастному признаку в 2012 - 2013 учебном году.xlsx" << "СОСТАВ ПОСТУПАЮЩИХ ПО ВОЗРАСТУ";
    }
    void commandsProduceReports()
    {
        QFETCH(int, command);
        QFETCH(QString, file);
        QFETCH(QString, title);
        // The seven commands in the data rows' order, indexed by command.
        void (*const commands[])() = {ReportColZayv, ReportEGE, ReportRezIsp, ReportItogi, ReportReiting, ReportPol, ReportVozrast};
        ScriptedMessages msgs;
        // Watches progress windows opened and messages shown during the command.
        const ProgressSeen progress;
        // Runs the command end to end with the dialog stubs from init.
        commands[command]();
        // The figures worked out, the sheet written and saved, each behind a progress closed
        // before any message.
        QCOMPARE(progress.begun, QStringList({QStringLiteral("Идет создание печатной формы Отчета..."),
                                              QStringLiteral("Идет создание печатной формы Отчета..."),
                                              QStringLiteral("Идет сохранение печатной формы...")}));
        // Some progress step must have been reported.
        QVERIFY(progress.told > 0);
        // No message was shown while a progress window was open.
        QCOMPARE(progress.messages.over, QStringList());
        QCOMPARE(m_out->shown().size(), 1);
        QCOMPARE(QFileInfo(m_out->shown().first()).fileName(), file);
        QCOMPARE(msgs.last(), QStringLiteral("Печатная форма отчета выполнена и сохранена в файле \"") + file
                                 + QStringLiteral("\" в папке \"") + QDir::toNativeSeparators(PrintoutDir()) + QStringLiteral("\"."));
        // The status line ends on the completion text.
        QCOMPARE(CurrentStatusText(), QStringLiteral("Печатная форма отчета выполнена."));
        const ReadBack rb = ReadBack::of(m_out->shown().first());
        QVERIFY(rb.ok);
        QCOMPARE(CutTexts(m_out->shown().first()), QStringList());
        // The title sits in A4 and the organisation line in A2.
        QCOMPARE(rb.cell(4, 1), title);
        QCOMPARE(rb.cell(2, 1), QStringLiteral("ГОУ ВПО \"Университет\""));
        QCOMPARE(rb.titles, QStringLiteral("7:8"));
        // The last written row must hold the grand total. Reports by sex and age end on the
        // applicants-once row.
        const int lastRow = rb.rows.lastKey();
        QVERIFY(rb.rows.value(lastRow).join(QLatin1Char('|')).contains(QStringLiteral("Всего"))
                || rb.rows.value(lastRow).join(QLatin1Char('|')).contains(QStringLiteral("каждый один раз")));
        // Every body row has the template's body font, not only the first.
        Workbook back;
        QVERIFY(back.Open(m_out->shown().first()));
        // Checks column B of every row from the first body row to the last, so a font set only on
        // the first row fails.
        for (int r = ReportFirstRow; r <= lastRow; ++r)
            QCOMPARE(back.ActiveSheet().Format(r, 2).fontName, QStringLiteral("Times New Roman"));
    }

    void certificatesDialogsCancelled()
    {
        ScriptedMessages msgs;
        // Picks neither one discipline (id 0) nor all. The dialog still reports a choice made.
        ReportDialogs().chooseOne = [](int, qint64 *id, bool *all) { *id = 0; *all = false; return true; };
        ReportEGE();
        // Only the question is shown; nothing is produced.
        QCOMPARE(msgs.count(), 1);
        QVERIFY(m_out->shown().isEmpty());
    }

private:
    // Optional, so init can build a fresh database each time and cleanup can destroy it at a set
    // point.
    std::optional<TestDb> m_db;
    // Declared after the database, so at the end of the run it is destroyed first.
    std::optional<PrintoutSandbox> m_out;
};

// Runs the tests under a QCoreApplication, with no GUI application.
QTEST_GUILESS_MAIN(TestReports)
#include "tst_reports.moc"
