// The two long printouts over generated campaigns of 10,000, 50,000 and 200,000 applicants,
// each measured in the same run against its reference:
//  - the rating (summary) sheet: the statements it ran, read raw through sqlite3's own
//    interface, plus our workbook layer writing the same cells;
//  - the detailed document journal, printed from the journals window that holds it: the
//    statements of the journal's refresh read raw, plus the layer writing the same cells.
// Goal: no printout takes more than twice its reference. The last line is the worst ratio.
// Usage: bench_printouts [applicants…]
#include "base/globals.h"
#include "common/campaign.h"
#include "common/journalwindow.h"
#include "common/offscreen.h"
#include "common/printref.h"
#include "common/rawsql.h"
#include "platform/messages.h"
#include "platform/workbook.h"
#include "reports/common/printout.h"
#include "reports/common/xlhelpers.h"
#include "reports/journals/frmpfm.h"
#include "reports/sheets/listprints.h"
#include "platform/memory.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The rating sheet's printout as the program makes it, called here only.
QString ratingSheetPrintout() { return PrintSummarySheet(); }

// A folder named in ABITORIUM_KEEP_PRINTOUTS keeps each size's printouts, to be read on paper.
void keep(const QString &path, int n)
{
    const QString folder = qEnvironmentVariable("ABITORIUM_KEEP_PRINTOUTS");
    if (!folder.isEmpty())
        QFile::copy(path, QDir(folder).filePath(QStringLiteral("%1 %2").arg(n).arg(QFileInfo(path).fileName())));
}

void print(const char *what, int n, const Measured &f)
{
    std::printf("%-34s %7d: %9.1f ms; raw %lld statements %8.1f ms + layer writing %zu cells %8.1f ms; ratio %.2f\n", what,
                n, f.ms, qlonglong(f.statements), f.rawMs, f.cells, f.writeMs, f.ratio());
}

} // namespace

int main(int argc, char *argv[])
{
    KeepFreedMemory(); // as the program does from its start
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const OffscreenRun offscreen;
    QApplication app(argc, argv);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << QString::fromLocal8Bit(argv[i]).toInt();
    if (sizes.isEmpty())
        sizes = {10000, 50000, 200000};

    DefaultAnswers answers;
    SetMessageSink(&answers);
    SetTemplatesDir(QStringLiteral(TEMPLATES_DIR));
    QString shown;
    SetWorkbookOpener([&shown](const QString &path) { shown = path; return true; });

    double worst = 0;
    for (int n : sizes) {
        QTemporaryDir dir;
        sqlite3 *raw = OpenPrintoutCampaign(n, dir);
        if (!raw)
            return 1;
        // Each printout's best of two runs, its reference's too; the detailed journal, many
        // seconds long at the largest size, runs once there.
        const int repeat = n >= 200000 ? 1 : 2;

        // The rating sheet, a quarter of a second at the smallest size, is taken at its best of
        // five there: two runs leave it to the machine's moods.
        const int ratingRepeat = n <= 20000 ? 5 : 2;
        Measured rating = MeasureStep([] { ratingSheetPrintout(); }, ratingRepeat, raw);
        AddWriting(rating, shown, QStringLiteral("Рейтинговая ведомость"), dir.path(), ratingRepeat);
        print("rating sheet printout", n, rating);
        keep(shown, n);

        // The journals window holds the detailed document journal; its refresh's statements
        // are the journal's raw work.
        const auto docs = OpenJournalWindow(2, false, 1200, 650);
        QList<QByteArray> journal;
        {
            StatementLog log;
            docs->Ref();
            journal = log.statements();
        }
        Measured documents = MeasureStep([&docs] { docs->bPrint_Click(); }, repeat, raw, journal);
        AddWriting(documents, shown, QStringLiteral("Журнал учета документов_подробно"), dir.path(), repeat);
        print("detailed document journal printout", n, documents);
        keep(shown, n);
        worst = std::max({worst, rating.ratio(), documents.ratio()});
        sqlite3_close(raw);
    }
    std::printf("ratio %.2f (goal <= 2)\n", worst);
    return 0;
}
