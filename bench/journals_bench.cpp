// Journals and reports over a generated campaign of 50,000 applicants, each measured in the
// same run against its reference:
//  - the journals window's refresh (both journals) and a picture of it;
//  - printing the registration journal (all directions and years, one form of study)
//    against python3-xlsxwriter writing the same cells; goal: no more than 2 times;
//  - every report of the reports menu against the raw read of the rows it uses (sqlite3's
//    own interface) plus python3-xlsxwriter writing the same cells; goal: no more than 5.
// The last line is the worst of the reports' ratios.
#include "common/campaign.h"
#include "common/offscreen.h"
#include "common/rawsql.h"
#include "common/timing.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "platform/messages.h"
#include "platform/workbook.h"
#include "reports/colmreport.h"
#include "reports/frmpfm.h"
#include "reports/journalprint.h"
#include "reports/reportfigures.h"
#include "reports/reportseams.h"
#include "reports/xlhelpers.h"
#include "base/globals.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeView>

#include <sqlite3.h>

#include <cstdio>
#include <functional>

namespace {

// Questions take their default answer, silently.
class DefaultAnswers final : public MessageSink
{
public:
    MsgAnswer show(MsgIcon, const QString &, MsgButtons, MsgAnswer defaultButton) override { return defaultButton; }
};

double rawRead(sqlite3 *db, const char *sql)
{
    QElapsedTimer t;
    t.start();
    if (RawFetch(db, QByteArray(sql)) < 0)
        return 0;
    return t.nsecsElapsed() / 1e6;
}

// The cells of a saved printout, for the reference writer; their count.
int dumpCells(const QString &workbook, const QString &out)
{
    Workbook book;
    if (!book.Open(workbook))
        return 0;
    Worksheet &s = book.ActiveSheet();
    QFile f(out);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QTextStream ts(&f);
    int n = 0;
    const int rows = s.LastRow();
    const int columns = s.LastColumn();
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const CellValue v = s.Value(r, c);
            if (v.kind == CellKind::Empty)
                continue;
            ++n;
            ts << r << '\t' << c << '\t';
            if (v.kind == CellKind::Number)
                ts << "n\t" << QString::number(v.number, 'g', 17);
            else if (v.kind == CellKind::Date)
                ts << "d\t" << v.dateTime.date().toString(Qt::ISODate);
            else
                ts << "s\t" << QString(v.text).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            ts << '\n';
        }
    }
    return n;
}

double xlsxwriterMs(const QString &cells, const QString &dir)
{
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral(CELLS_SCRIPT), QDir(dir).filePath(QStringLiteral("reference.xlsx")), cells});
    if (!py.waitForFinished(600000) || py.exitCode() != 0) {
        std::fprintf(stderr, "xlsxwriter failed: %s\n", py.readAllStandardError().constData());
        return 0;
    }
    return QString::fromUtf8(py.readAllStandardOutput()).trimmed().toDouble() * 1000.0;
}

struct Shown
{
    QString last;
};

} // namespace

int main(int argc, char *argv[])
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const OffscreenRun offscreen;
    QApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    const QString pictures = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    const QString source = CampaignFile(n);
    QTemporaryDir dir;
    const auto [rawPath, workPath] = CopyCampaign(source, dir);
    if (!OpenWorkingCopy(workPath))
        return 1;
    sqlite3 *raw = RawOpen(rawPath, RawConnection::ReadOnly);
    if (!raw)
        return 1;

    DefaultAnswers answers;
    SetMessageSink(&answers);
    QDir(dir.path()).mkdir(QStringLiteral("Документы"));
    SetPrintoutProgramDir(dir.path());
    SetTemplatesDir(QStringLiteral(TEMPLATES_DIR));
    Shown shown;
    SetWorkbookOpener([&shown](const QString &path) { shown.last = path; return true; });
    ReportDialogs().chooseDirection = [] { Hand().DlgSpecId = 0; return true; };

    // The journals window on the whole campaign.
    std::printf("campaign: %d applicants\n", n);
    Modes().JurnKind = 1;
    frmPFM reg;
    reg.resize(1000, 600);
    reg.show();
    QCoreApplication::processEvents();
    const double regRef = BestMs([&] { reg.Ref(); reg.list()->viewport()->repaint(); }, 3);
    Modes().JurnKind = 2;
    frmPFM docs;
    docs.resize(1200, 650);
    docs.show();
    QCoreApplication::processEvents();
    const double docRef = BestMs([&] { docs.Ref(); docs.list()->viewport()->repaint(); }, 3);
    Modes().JurnBrief = 1;
    frmPFM brief;
    brief.resize(1200, 650);
    brief.show();
    QCoreApplication::processEvents();
    const double briefRef = BestMs([&] { brief.Ref(); brief.list()->viewport()->repaint(); }, 3);
    std::printf("registration journal refresh      %9.1f ms\n", regRef);
    std::printf("document journal refresh, detailed %8.1f ms\n", docRef);
    std::printf("document journal refresh, brief   %9.1f ms\n", briefRef);
    if (!pictures.isEmpty()) {
        reg.grab().save(QDir(pictures).filePath(QStringLiteral("frmPFM_registration_50000.png")));
        docs.grab().save(QDir(pictures).filePath(QStringLiteral("frmPFM_documents_50000.png")));
    }

    // Printing the registration journal.
    JournalPrintInput in;
    in.kind = 1;
    in.foId = reg.Cm1(0)->currentData().toLongLong();
    in.foText = reg.Cm1(0)->currentText();
    double printMs = 1e18;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        JournalPrint(in);
        printMs = std::min(printMs, t.nsecsElapsed() / 1e6);
        if (!pictures.isEmpty() && i == 0)
            QFile::copy(shown.last, QDir(pictures).filePath(QStringLiteral("Журнал регистрации.xlsx")));
        if (i < 2)
            QFile::remove(shown.last);
    }
    const QString cells = dir.filePath(QStringLiteral("cells.tsv"));
    const int printed = dumpCells(shown.last, cells);
    const double refMs = xlsxwriterMs(cells, dir.path());
    std::printf("registration journal printout     %9.1f ms (%d cells)\n", printMs, printed);
    std::printf("python3-xlsxwriter, same cells    %9.1f ms\n", refMs);
    std::printf("journal ratio                     %9.2f (goal <= 2)\n", refMs > 0 ? printMs / refMs : 0.0);

    // The reports: each against the raw read of the rows it uses plus xlsxwriter.
    struct Report
    {
        const char *name;
        std::function<void()> produce;
        const char *rawSql;
    };
    Modes().PrintYear = QStringLiteral("0");
    const int year = FieldVal(QStringLiteral("SELECT MAX(year(dReg)) AS y FROM Abit"), QStringLiteral("y")).toInt();
    ReportDialogs().askYear = [year] { Modes().PrintYear = QString::number(year); return true; };
    ReportDialogs().chooseOne = [](int kind, qint64 *id, bool *all) {
        *id = kind == 9 ? FieldVal(QStringLiteral("SELECT MIN(idFO) AS f FROM Colm"), QStringLiteral("f")).toLongLong() : 0;
        *all = kind == 3;
        return true;
    };
    const QDate today = QDate::currentDate();
    const QList<Report> reports{
        {"Количество заявлений и конкурс", [&] { ProduceReportTable(ColZayvReport(today)); },
         "SELECT ps.idFO, ps.idSpec, ps.idBudget, b.Naim FROM PriorSpec ps LEFT JOIN Budget b ON ps.idBudget = b.ID"},
        {"Отчет по свидетельствам ЕГЭ", [&] { ProduceReportTable(EgeReport(year, 0), year); },
         "SELECT sv.idPredm, sv.point, a.dReg FROM Svid sv JOIN Abit a ON sv.idAb = a.ID WHERE sv.idTip = 1"},
        {"Результаты вступительных испытаний", [&] { ProduceReportTable(RezIspReport(today)); },
         "SELECT v.idPredm, e.zpoint FROM Exam e JOIN Vedom v ON e.idVedom = v.ID"},
        {"Итоги приема", [&] { ProduceReportTable(ItogiReport(today)); },
         "SELECT pz.idFO, pz.idSpec, sz.idBudget, sz.idAb FROM SpZach sz JOIN PrZach pz ON sz.idPrz = pz.ID WHERE sz.Abzach <> 0"},
        {"Рейтинг по аттестату", [&] { ProduceReportTable(ReitingReport(today)); },
         "SELECT ps.idFO, ps.idSpec, a.RegN, a.Fam, a.Name, a.Otch, a.SrBall, ps.idBudget, a.Zach FROM PriorSpec ps "
         "JOIN Abit a ON ps.idAb = a.ID"},
        {"Отчет по половому признаку", [&] { ProduceReportTable(PolReport(today)); },
         "SELECT ps.idFO, ps.idSpec, a.ID, a.pol FROM PriorSpec ps JOIN Abit a ON ps.idAb = a.ID"},
        {"Отчет по возрастному признаку", [&] { ProduceReportTable(VozrastReport(today)); },
         "SELECT ps.idFO, ps.idSpec, a.ID, a.dReg, a.dBirth FROM PriorSpec ps JOIN Abit a ON ps.idAb = a.ID"},
        {"План приема и вступительные испытания", [&] { ColmPlanReport(); },
         "SELECT c.idStep, c.idSpec, c.idProf, c.idBudget, c.cmest FROM Colm c"},
    };
    double worst = 0;
    for (const Report &r : reports) {
        double ms = 1e18, rawMs = 1e18;
        for (int i = 0; i < 3; ++i) {
            rawMs = std::min(rawMs, rawRead(raw, r.rawSql));
            QElapsedTimer t;
            t.start();
            r.produce();
            ms = std::min(ms, t.nsecsElapsed() / 1e6);
            if (!pictures.isEmpty() && i == 0)
                QFile::copy(shown.last, QDir(pictures).filePath(QString::fromUtf8(r.name) + QStringLiteral(".xlsx")));
            if (i < 2)
                QFile::remove(shown.last);
        }
        const int count = dumpCells(shown.last, cells);
        const double ref = rawMs + xlsxwriterMs(cells, dir.path());
        const double ratio = ref > 0 ? ms / ref : 0;
        worst = std::max(worst, ratio);
        std::printf("%-40s %8.1f ms; raw read %7.1f ms + xlsxwriter (%d cells) = %7.1f ms; ratio %.2f\n", r.name, ms, rawMs, count,
                    ref, ratio);
    }
    sqlite3_close(raw);
    std::printf("ratio %.2f (goal <= 5)\n", worst);
    return 0;
}
