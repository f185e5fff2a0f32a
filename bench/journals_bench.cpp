// Journals and reports over generated campaigns of 10,000, 50,000 and 200,000 applicants
// (one size when given), each measured in the same run against its reference, the
// statements it ran caught on the program's connection and read raw through sqlite3's own
// interface:
//  - the journals window's refreshes (both journals, brief and detailed), drawn, against
//    their statements read raw;
//  - printing the registration journal (all directions and years, one form of study) and
//    every report of the reports menu, against their statements read raw plus our workbook
//    layer writing the same cells on the same template.
// Goals: a refresh within 3 times its statements, a printout within 2 times its reference.
// The last line is the worst ratio as a share of its goal (goal <= 1).
// Usage: bench_journals [applicants [picture folder]]
#include "base/globals.h"
#include "common/campaign.h"
#include "common/journalwindow.h"
#include "common/offscreen.h"
#include "common/printref.h"
#include "common/rawsql.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "platform/messages.h"
#include "platform/workbook.h"
#include "reports/common/printout.h"
#include "reports/common/reportseams.h"
#include "reports/common/xlhelpers.h"
#include "reports/figures/colmreport.h"
#include "reports/figures/reportfigures.h"
#include "reports/journals/frmpfm.h"
#include "reports/journals/journalprint.h"
#include "platform/memory.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeView>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

struct Shown
{
    QString last;
};

// The goals: a window refresh, a journal printout and a report, each against its reference.
constexpr double WindowGoal = 3;
constexpr double PrintGoal = 2;
constexpr double ReportGoal = 2;
constexpr double QuickReportMs = 50; // below it a report is timed over QuickReportRuns runs
constexpr int QuickReportRuns = 15;

} // namespace

int main(int argc, char *argv[])
{
    KeepFreedMemory(); // as the program does from its start
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const OffscreenRun offscreen;
    QApplication app(argc, argv);
    const QList<int> sizes = argc > 1 ? QList<int>{QString::fromLocal8Bit(argv[1]).toInt()} : QList<int>{10000, 50000, 200000};
    const QString pictures = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    DefaultAnswers answers;
    SetMessageSink(&answers);
    SetTemplatesDir(QStringLiteral(TEMPLATES_DIR));
    Shown shown;
    SetWorkbookOpener([&shown](const QString &path) { shown.last = path; return true; });
    ReportDialogs().chooseDirection = [] { Hand().DlgSpecId = 0; return true; };

    double worstWindow = 0, worstPrint = 0, worstReport = 0;
    for (const int n : sizes) {
        QTemporaryDir dir;
        sqlite3 *raw = OpenPrintoutCampaign(n, dir);
        if (!raw)
            return 1;
        const int repeat = n >= 200000 ? 2 : 3;
        std::printf("campaign: %d applicants\n", n);

        // The journals window's refreshes, drawn, against the statements they ran read raw.
        const auto reg = OpenJournalWindow(1, false, 1000, 600);
        const auto docs = OpenJournalWindow(2, false, 1200, 650);
        const auto brief = OpenJournalWindow(2, true, 1200, 650);
        const struct
        {
            const char *name;
            frmPFM *window;
        } windows[] = {{"registration journal refresh", reg.get()}, {"document journal refresh, detailed", docs.get()},
                       {"document journal refresh, brief", brief.get()}};
        for (const auto &w : windows) {
            frmPFM *win = w.window;
            const Measured m = MeasureStep([win] { win->Ref(); win->list()->viewport()->repaint(); }, repeat, raw);
            worstWindow = std::max(worstWindow, m.ratio());
            std::printf("%-40s %8.1f ms; raw %lld statements %8.1f ms; ratio %.2f\n", w.name, m.ms, qlonglong(m.statements),
                        m.rawMs, m.ratio());
        }
        if (!pictures.isEmpty()) {
            reg->grab().save(QDir(pictures).filePath(QStringLiteral("frmPFM_registration_%1.png").arg(n)));
            docs->grab().save(QDir(pictures).filePath(QStringLiteral("frmPFM_documents_%1.png").arg(n)));
        }

        // Printing the registration journal (all directions and years, one form of study).
        JournalPrintInput in;
        in.kind = 1;
        in.foId = reg->Cm1(0)->currentData().toLongLong();
        in.foText = reg->Cm1(0)->currentText();
        Measured journal = MeasureStep([&] { JournalPrint(in); }, repeat, raw);
        AddWriting(journal, shown.last, QStringLiteral("Журнал регистрации_все спец"), dir.path(), repeat);
        worstPrint = std::max(worstPrint, journal.ratio());
        std::printf("%-40s %8.1f ms; raw %lld statements %8.1f ms + layer writing %zu cells %8.1f ms; ratio %.2f\n",
                    "registration journal printout", journal.ms, qlonglong(journal.statements), journal.rawMs, journal.cells,
                    journal.writeMs, journal.ratio());

        // The reports, each against the statements it ran read raw plus the layer.
        Modes().PrintYear = QStringLiteral("0");
        const int year = FieldVal(QStringLiteral("SELECT MAX(year(dReg)) AS y FROM Abit"), QStringLiteral("y")).toInt();
        ReportDialogs().askYear = [year] { Modes().PrintYear = QString::number(year); return true; };
        ReportDialogs().chooseOne = [](int kind, qint64 *id, bool *all) {
            *id = kind == 9 ? FieldVal(QStringLiteral("SELECT MIN(idFO) AS f FROM Colm"), QStringLiteral("f")).toLongLong() : 0;
            *all = kind == 3;
            return true;
        };
        const QDate today = QDate::currentDate();
        const struct
        {
            const char *name;
            std::function<void()> produce;
        } reports[] = {
            {"Количество заявлений и конкурс", [&] { ProduceReportTable(ColZayvReport(today, year), year); }},
            {"Отчет по свидетельствам ЕГЭ", [&] { ProduceReportTable(EgeReport(today, year, 0), year); }},
            {"Результаты вступительных испытаний", [&] { ProduceReportTable(RezIspReport(today, year), year); }},
            {"Итоги приема", [&] { ProduceReportTable(ItogiReport(today, year), year); }},
            {"Рейтинг по аттестату", [&] { ProduceReportTable(ReitingReport(today, year), year); }},
            {"Отчет по половому признаку", [&] { ProduceReportTable(PolReport(today, year), year); }},
            {"Отчет по возрастному признаку", [&] { ProduceReportTable(VozrastReport(today, year), year); }},
            {"План приема и вступит испытания ВПО", [&] { ColmPlanReport(); }},
        };
        for (const auto &r : reports) {
            Measured m = MeasureStep(r.produce, repeat, raw);
            // A report of a few milliseconds, and its reference, run more often: one busy
            // moment of the machine should not decide its ratio.
            const int runs = m.ms < QuickReportMs ? QuickReportRuns : repeat;
            if (runs > repeat) {
                // In turns with its reference, so that a busy moment of the machine falls on
                // both alike: each side's best of the runs.
                Measured best;
                best.writeMs = 1e18;
                for (int i = 0; i < runs; ++i) {
                    Measured one = MeasureStep(r.produce, 1, raw);
                    AddWriting(one, shown.last, QString::fromUtf8(r.name), dir.path(), 1);
                    best.ms = std::min(best.ms, one.ms);
                    best.rawMs = std::min(best.rawMs, one.rawMs);
                    best.writeMs = std::min(best.writeMs, one.writeMs);
                    best.statements = one.statements;
                    best.cells = one.cells;
                }
                m = best;
            } else {
                AddWriting(m, shown.last, QString::fromUtf8(r.name), dir.path(), runs);
            }
            if (!pictures.isEmpty())
                QFile::copy(shown.last, QDir(pictures).filePath(QString::fromUtf8(r.name) + QStringLiteral(".xlsx")));
            worstReport = std::max(worstReport, m.ratio());
            std::printf("%-40s %8.1f ms; raw %lld statements %8.1f ms + layer writing %zu cells %8.1f ms; ratio %.2f\n", r.name,
                        m.ms, qlonglong(m.statements), m.rawMs, m.cells, m.writeMs, m.ratio());
        }
        sqlite3_close(raw);
    }
    std::printf("window refreshes: worst ratio %.2f (goal <= %g)\n", worstWindow, WindowGoal);
    std::printf("journal printout: worst ratio %.2f (goal <= %g)\n", worstPrint, PrintGoal);
    std::printf("reports: worst ratio %.2f (goal <= %g)\n", worstReport, ReportGoal);
    // Each ratio against its own goal: the last line is the worst ratio as a share of its
    // goal, so that one figure tells whether every goal is met.
    const double worst = std::max({worstWindow / WindowGoal, worstPrint / PrintGoal, worstReport / ReportGoal});
    std::printf("ratio %.2f (goal <= 1)\n", worst);
    return 0;
}
