// Times the refresh of the applicants window (all directions, both sexes) on a generated
// campaign, in the stored order and with a column sorted, and fetching the same rows with the
// same query through SQLite's own interface, every column read as text, on a connection of
// its own set up as the program sets up its own (cache size, exclusive locking). Prints the
// figures and, last, the worse of the two ratios.
#include "common/campaign.h"
#include "common/offscreen.h"
#include "common/rawsql.h"
#include "common/timing.h"
#include "db/database.h"
#include "lists/frmsprav.h"
#include "lists/listdefs.h"
#include "lists/listmodel.h"
#include "base/globals.h"
#include "base/sprkinds.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeView>

#include <sqlite3.h>

#include <cstdio>
#include <functional>

int main(int argc, char *argv[])
{
    const OffscreenRun offscreen;
    QApplication app(argc, argv);

    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    const int repeat = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 7;
    const QString source = CampaignFile(n);
    std::printf("campaign file: %s (%.1f MB, %d applicants)\n", qPrintable(source), QFileInfo(source).size() / 1e6, n);

    QTemporaryDir dir;
    const auto [rawPath, workPath] = CopyCampaign(source, dir);

    const RowSource rows = ListRowSource(KindAbitList, QString(), FilterChoice{0, 0}, FilterChoice{0, 0});

    // The baseline: the same statement on a connection of its own.
    sqlite3 *raw = RawOpen(rawPath, RawConnection::ProgramSettings);
    if (!raw)
        return 1;
    size_t bytes = 0;
    long long rawRows = 0;
    const QByteArray sql = rows.orderedSql().toUtf8(); // the rows in the order the window shows

    if (!OpenWorkingCopy(workPath))
        return 1;
    Hand().TipSpr = KindAbitList;
    frmSprav window;
    window.resize(1280, 800);
    window.show();
    QCoreApplication::processEvents();

    // The two are timed in turns, so that a busy moment of the machine falls on both alike.
    double rawMs = 1e18;
    double refreshMs = 1e18;
    for (int i = 0; i < repeat; ++i) {
        rawMs = std::min(rawMs, BestMs([&] { rawRows = RawFetch(raw, sql, {}, &bytes); }, 1));
        refreshMs = std::min(refreshMs, BestMs(
                                            [&] {
                                                window.Ref();
                                                // Until the rows are on the screen.
                                                window.mainList()->viewport()->repaint();
                                            },
                                            1));
    }
    const int listed = window.mainModel()->rows();

    // A header click on a text column and on a date column of the whole list.
    const double sortText = BestMs([&] { window.ColumnClick(window.mainList(), 3); }, repeat);
    const double sortDate = BestMs([&] { window.ColumnClick(window.mainList(), 10); }, repeat);

    // The refresh while the list is sorted by surname: the rows are fetched and sorted again.
    window.ColumnClick(window.mainList(), 3);
    double sortedMs = 1e18;
    double raw2Ms = 1e18;
    for (int i = 0; i < repeat; ++i) {
        raw2Ms = std::min(raw2Ms, BestMs([&] { rawRows = RawFetch(raw, sql, {}, &bytes); }, 1));
        sortedMs = std::min(sortedMs, BestMs(
                                          [&] {
                                              window.Ref();
                                              window.mainList()->viewport()->repaint();
                                          },
                                          1));
    }
    sqlite3_close(raw);
    rawMs = std::min(rawMs, raw2Ms);

    std::printf("rows: %lld fetched raw, %d listed (%.1f MB of text)\n", rawRows, listed, bytes / 1e6);
    std::printf("raw sqlite3 fetch            %8.1f ms\n", rawMs);
    std::printf("applicants window refresh    %8.1f ms  (%.2fx raw)\n", refreshMs, refreshMs / rawMs);
    std::printf("refresh sorted by surname    %8.1f ms  (%.2fx raw)\n", sortedMs, sortedMs / rawMs);
    std::printf("sort by surname (header)     %8.1f ms\n", sortText);
    std::printf("sort by date of birth        %8.1f ms\n", sortDate);
    std::printf("ratio %.2f (goal <= 3)\n", std::max(refreshMs, sortedMs) / rawMs);
    return 0;
}
