// Times opening the result window of an applicant query of three conditions (a surname
// part, the sex and a range of registration dates) on generated campaigns of 10,000, 50,000
// and 200,000 applicants (or the sizes given), against fetching the same rows with the same
// statement and values through SQLite's own interface, every column read as text, on a
// connection of its own set up as the program's. Prints both per size and the worst ratio.
#include "common/campaign.h"
#include "common/offscreen.h"
#include "common/rawsql.h"
#include "common/timing.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "exchange/queryattrs.h"
#include "lists/frmsprav.h"
#include "lists/listmodel.h"
#include "base/globals.h"
#include "base/sprkinds.h"
#include "platform/memory.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeView>

#include <sqlite3.h>

#include <cstdio>

namespace {

double measure(int n, int repeat)
{
    const QString source = AnnouncedCampaign(n);

    QTemporaryDir dir;
    const auto [rawPath, workPath] = CopyCampaign(source, dir);

    if (!OpenWorkingCopy(workPath))
        return 1e9;
    const QDate first = DateFromDb(FieldVal(QStringLiteral("SELECT min(dReg) AS d FROM Abit"), QStringLiteral("d")).value());
    QList<QueryCond> rows(20);
    rows[3] = TextCond(4, QStringLiteral("ов"));
    rows[6] = ListCond(7, {{QStringLiteral("Женский"), 1}});
    rows[1] = DateCond(2, DateOp::Range, first, first.addDays(20));
    const BoundSql select = QuerySelectSql(rows);
    std::printf("conditions: surname contains \"ов\", female, registered %s to %s\n",
                qPrintable(first.toString(QStringLiteral("dd.MM.yyyy"))),
                qPrintable(first.addDays(20).toString(QStringLiteral("dd.MM.yyyy"))));

    // The program's own connection settings, so both read on equal terms.
    sqlite3 *raw = RawOpen(rawPath, RawConnection::ProgramSettings);
    if (!raw)
        return 1e9;
    const QByteArray selectSql = select.sql.toUtf8();

    // Each opening is a new window: load, list, first paint; it is closed afterwards.
    int listed = 0;
    auto openWindow = [&] {
        Hand().TipSpr = KindAbitList;
        auto *w = new frmSprav;
        w->sql2 = select;
        w->resize(1280, 800);
        w->show();
        w->mainList()->viewport()->repaint();
        listed = w->mainModel()->rows();
        delete w;
    };
    openWindow(); // warm both caches alike
    size_t bytes = 0;
    long long rawRows = RawFetch(raw, selectSql, select.params, &bytes);

    double rawMs = 1e18;
    double openMs = 1e18;
    double refreshMs = 1e18;
    for (int i = 0; i < repeat; ++i) {
        rawMs = std::min(rawMs, BestMs([&] { rawRows = RawFetch(raw, selectSql, select.params, &bytes); }, 1));
        openMs = std::min(openMs, BestMs(openWindow, 1));
    }
    {
        Hand().TipSpr = KindAbitList;
        frmSprav w;
        w.sql2 = select;
        w.resize(1280, 800);
        w.show();
        QCoreApplication::processEvents();
        refreshMs = BestMs(
            [&] {
                w.Ref();
                w.mainList()->viewport()->repaint();
            },
            repeat);
    }
    sqlite3_close(raw);

    std::printf("rows: %lld fetched raw, %d listed (%.1f MB of text)\n", rawRows, listed, bytes / 1e6);
    std::printf("raw sqlite3 fetch            %8.1f ms\n", rawMs);
    std::printf("result window opened         %8.1f ms\n", openMs);
    std::printf("result window refresh (F5)   %8.1f ms\n", refreshMs);
    DbClose();
    if (rawRows != listed)
        std::printf("the window listed other rows than the statement gives\n");
    return rawRows == listed ? openMs / rawMs : 1e9;
}

} // namespace

int main(int argc, char *argv[])
{
    KeepFreedMemory(); // as the program does from its start
    return RunWindowBench(argc, argv, 3, [](int n) { return measure(n, n >= 200000 ? 5 : 11); });
}
