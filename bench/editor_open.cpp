// Times opening the record editor of every kind (a new row and an existing one) on a
// generated campaign, offscreen and until it is painted, against fetching the rows of its
// lists with the same queries through SQLite's own interface on a connection of its own.
// Prints both per kind, the totals and their ratio.
#include "common/campaign.h"
#include "common/offscreen.h"
#include "common/rawsql.h"
#include "common/timing.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "editor/layout/edfields.h"
#include "editor/layout/frmsd1.h"
#include "base/globals.h"
#include "shell/listsource.h"
#include "base/sprkinds.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

namespace {

// The lists of a kind's editor as its load fills them.
long long rawKind(sqlite3 *db, int kind)
{
    long long rows = 0;
    for (const FieldDef &d : EdFieldDefs(kind, 0))
        if (d.ctl == FkList)
            if (const ListSourceDef src = ListSource(d.list); !src.sql.isEmpty())
                rows += RawFetch(db, src.sql.toUtf8(), src.params);
    return rows;
}

} // namespace

int main(int argc, char *argv[])
{
    const OffscreenRun offscreen;
    QApplication app(argc, argv);

    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    const int repeat = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5;
    const QString source = CampaignFile(n);
    std::printf("campaign file: %s (%.1f MB, %d applicants)\n", qPrintable(source), QFileInfo(source).size() / 1e6, n);

    QTemporaryDir dir;
    const auto [rawPath, workPath] = CopyCampaign(source, dir);
    sqlite3 *raw = RawOpen(rawPath, RawConnection::ReadOnly);
    if (!raw)
        return 1;
    if (!OpenWorkingCopy(workPath))
        return 1;

    // An enrolment order's lists are those of its direction and year.
    {
        ListFilterGlobals &g = ListGlobals();
        const QString order = QStringLiteral("SELECT ID, idSpec, idStep, idFO, coalesce(idProf,0) AS p, year(dZach) AS y FROM PrZach ORDER BY ID");
        g.OrderSpecId = FieldVal(order, QStringLiteral("idSpec")).toLongLong();
        g.OrderStepId = FieldVal(order, QStringLiteral("idStep")).toLongLong();
        g.OrderFOId = FieldVal(order, QStringLiteral("idFO")).toLongLong();
        g.OrderProfId = FieldVal(order, QStringLiteral("p")).toLongLong();
        g.AdmYear = FieldVal(order, QStringLiteral("y")).toInt();
    }

    const int kinds[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 21, 22, 23, 24, 26, 28, 29, 30, 34, 38};
    double rawTotal = 0;
    double openTotal = 0;
    std::printf("%-6s %10s %12s %12s\n", "kind", "list rows", "raw ms", "editor ms");
    for (int tip : kinds) {
        const int kind = EdKindOf(tip);
        const QString table = EdTable(kind);
        const qint64 first = table.isEmpty() ? 0
                                             : FieldVal(QStringLiteral("SELECT ID FROM %1 ORDER BY ID LIMIT 1").arg(table), QStringLiteral("ID"))
                                                   .toLongLong();
        long long rows = 0;
        double rawMs = 1e18, openMs = 1e18;
        for (int r = 0; r < repeat; ++r) {
            rawMs = std::min(rawMs, BestMs([&] { rows = rawKind(raw, kind); }, 1));
            // A new row and an existing one, each until painted and closed.
            openMs = std::min(openMs, BestMs(
                                          [&] {
                                              for (qint64 id : {qint64(0), first}) {
                                                  ResetHandOver();
                                                  Hand().TipSpr = tip;
                                                  Hand().CurId = id;
                                                  Hand().SelMode = true;
                                                  frmSD1 ed;
                                                  ed.show();
                                                  ed.repaint();
                                                  ed.hide();
                                              }
                                          },
                                          1) / 2);
        }
        std::printf("%-6d %10lld %12.2f %12.2f\n", tip, rows, rawMs, openMs);
        rawTotal += rawMs;
        openTotal += openMs;
    }
    sqlite3_close(raw);
    std::printf("raw sqlite3 fetch of the lists  %8.1f ms\n", rawTotal);
    std::printf("editor opened (every kind)      %8.1f ms\n", openTotal);
    std::printf("ratio %.2f (goal <= 3)\n", openTotal / rawTotal);
    return 0;
}
