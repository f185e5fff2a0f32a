// Times the refresh of the applicants window (all directions, both sexes) on generated
// campaigns of 10,000, 50,000 and 200,000 applicants (or the sizes given), in the stored order
// and with a column sorted, and fetching the same rows in the same order (the statement with
// its ORDER BY ... COLLATE RU_NOCASE) through SQLite's own interface, every column read as
// text, on a connection of its own set up as the program sets up its own (cache sized to the
// file, exclusive locking). Prints the figures per size and, last, the worst ratio.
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

namespace {

double measure(int n, int repeat)
{
    const QString source = AnnouncedCampaign(n);

    QTemporaryDir dir;
    const auto [rawPath, workPath] = CopyCampaign(source, dir);

    const RowSource rows = ListRowSource(KindAbitList, QString(), FilterChoice{0, 0}, FilterChoice{0, 0});

    // The baseline: the same statement on a connection of its own.
    sqlite3 *raw = RawOpen(rawPath, RawConnection::ProgramSettings);
    if (!raw)
        return 1e9;
    size_t bytes = 0;
    long long rawRows = 0;
    const QByteArray sql = rows.orderedSql().toUtf8(); // the rows in the order the window shows

    if (!OpenWorkingCopy(workPath))
        return 1e9;
    Hand().TipSpr = KindAbitList;
    std::unique_ptr<frmSprav> owned = std::make_unique<frmSprav>();
    frmSprav &window = *owned;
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
    owned.reset();
    DbClose();
    return std::max(refreshMs, sortedMs) / rawMs;
}

} // namespace

int main(int argc, char *argv[])
{
    return RunWindowBench(argc, argv, 3, [](int n) { return measure(n, n >= 200000 ? 3 : 7); });
}
