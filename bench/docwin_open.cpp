// Times opening an enrolment order of a fifth as many applications as the campaign has
// applicants (three tests each) in the document window on generated campaigns of 10,000,
// 50,000 and 200,000 applicants (or the sizes given), until its rows are on the screen,
// against fetching the same rows, points and documents through SQLite's own interface, every
// column read as text, on a connection of its own: the first open after a write the year's
// placement does not read (a phone), whose ratio counts, and the first after a mark of the
// list changed, whose grey rows wait for the placement worked out anew. Prints both per size,
// the open after the work done ahead while the clerk is idle, and the worst ratio of the first.
#include "common/campaign.h"
#include "common/offscreen.h"
#include "common/rawsql.h"
#include "common/timing.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "documents/docgridmodel.h"
#include "documents/frmpfsch.h"
#include "enrolment/entrancetests.h"
#include "enrolment/stalelists.h"
#include "enrolment/yearplacement.h"
#include "enrolment/zachlist.h"
#include "base/globals.h"
#include "base/sprkinds.h"
#include "platform/status.h"
#include "platform/memory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTreeView>

#include <sqlite3.h>

#include <cstdio>

namespace {

// An order of n applications of the campaign's first direction, with three tests each.
qint64 addLargeOrder(int n)
{
    QSqlDatabase db = Db();
    DbTransaction t(db);
    const qint64 spec = FieldVal(QStringLiteral("SELECT min(ID) AS m FROM Spec"), QStringLiteral("m")).toLongLong();
    const qint64 prof = FieldVal(QStringLiteral("SELECT min(ID) AS m FROM Profile WHERE idSpec=?"), QStringLiteral("m"), {spec}).toLongLong();
    Exec(db, QStringLiteral("INSERT INTO PrZach (prikaz, dZach, idFO, idStep, idSpec, idProf) VALUES ('10000-к', '2026-08-04', 2, 1, ?, ?)"),
         {spec, prof});
    const qint64 order = FieldVal(QStringLiteral("SELECT max(ID) AS m FROM PrZach"), QStringLiteral("m")).toLongLong();
    QSqlQuery row(db), points(db);
    row.prepare(QStringLiteral("INSERT INTO SpZach (idAb, idPrz, idBudget, Itogo, sort, Abzach) VALUES (?,?,?,?,?,0)"));
    points.prepare(QStringLiteral("INSERT INTO SPZACHBALLS (IDPredm, IdSpZach, zp, sort) VALUES (?,?,?,?)"));
    for (int i = 1; i <= n; ++i) {
        row.addBindValue(i);
        row.addBindValue(order);
        row.addBindValue(i % 5 == 0 ? 2 : 1);
        row.addBindValue(90 + (i * 37) % 210);
        row.addBindValue(12);
        row.exec();
        const qint64 id = row.lastInsertId().toLongLong();
        int k = 0;
        for (int predm : {2, 1, 3}) {
            points.addBindValue(predm);
            points.addBindValue(id);
            points.addBindValue(30 + (i * (7 + predm)) % 70);
            points.addBindValue(++k);
            points.exec();
        }
    }
    t.commit();
    return order;
}

double measure(int n, int repeat)
{
    const int applications = n / 5;
    const QString source = CampaignFile(n);
    std::printf("campaign file: %s (%.1f MB), an order of %d applications\n", qPrintable(source),
                QFileInfo(source).size() / 1e6, applications);

    QTemporaryDir dir;
    const QString workPath = dir.filePath(QStringLiteral("vuz.db"));
    const QString rawPath = dir.filePath(QStringLiteral("raw.db"));
    QFile::copy(source, workPath);
    if (!OpenWorkingCopy(workPath))
        return 1e9;
    const qint64 order = addLargeOrder(applications);
    DbClose();
    QFile::copy(workPath, rawPath);
    if (!OpenWorkingCopy(workPath))
        return 1e9;

    sqlite3 *raw = RawOpen(rawPath, RawConnection::ReadOnly);
    if (!raw)
        return 1e9;
    // The same rows the window shows: the list rows with applicant, kind and ground, and their points.
    const QByteArray rowsSql =
        "SELECT sz.ID, sz.idAb, sz.idBudget, sz.Abzach, sz.sort, sz.Itogo, a.Fam, a.Name, a.Otch, a.RegN, a.SrBall, a.dReg,"
        " b.Naim, zg.Naim FROM SpZach sz JOIN Abit a ON a.ID=sz.idAb LEFT JOIN Budget b ON b.ID=sz.idBudget"
        " LEFT JOIN Priv pv ON pv.ID=a.idPriv LEFT JOIN ZachGr zg ON zg.ID=pv.idZachGr WHERE sz.idPrz=?";
    const QByteArray pointsSql = "SELECT b.ID, b.IDPredm, b.IdSpZach, b.zp, b.sort FROM SPZACHBALLS b"
                                 " JOIN SpZach sz ON sz.ID=b.IdSpZach WHERE sz.idPrz=?";
    // and the applicants' documents, whose education document the list shows
    const QByteArray docsSql = "SELECT idAb, idDoc, Copy FROM SdDoc WHERE idAb IN (SELECT idAb FROM SpZach WHERE idPrz=?)";

    const QString placing = QStringLiteral("Идет расчет мест по приоритетам...");
    int shown = 0;
    // The window opened until its rows are on the screen, as the list benchmark counts it;
    // settled: and until its grey rows are there too (ms from the start, in *greyMs).
    auto open = [&](bool settled, double *greyMs, bool *computed) {
        QElapsedTimer t;
        t.start();
        ResetHandOver();
        Hand().TipSpr = KindPrZach;
        Hand().CurId = order;
        Hand().SelMode = true;
        frmPFSch w;
        w.show();
        w.grid()->viewport()->repaint();
        const double rowsMs = t.nsecsElapsed() / 1e6;
        shown = w.gridModel()->rowCount();
        if (computed)
            *computed = CurrentStatusText() == placing;
        while (settled && CurrentStatusText() == placing && t.elapsed() < 600000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (greyMs)
            *greyMs = t.nsecsElapsed() / 1e6;
        return rowsMs;
    };
    // A write the placement does not read (an applicant's phone), and one it does (a mark of
    // the list), each through the program's connection as a card or an editor writes it.
    const qint64 listed = FieldVal(QStringLiteral("SELECT min(idAb) AS m FROM SpZach WHERE idPrz=?"), QStringLiteral("m"), {order})
                              .toLongLong();
    const qint64 mark = FieldVal(QStringLiteral("SELECT min(b.ID) AS m FROM SPZACHBALLS b JOIN SpZach s ON s.ID=b.IdSpZach"
                                                " WHERE s.idPrz=?"),
                                 QStringLiteral("m"), {order})
                            .toLongLong();

    double rawMs = 1e18, phoneMs = 1e18, markMs = 1e18, markGreyMs = 1e18, firstMs = 0, firstGreyMs = 0;
    long long rawRows = 0;
    int phoneComputed = 0;
    firstMs = open(true, &firstGreyMs, nullptr);
    for (int i = 0; i < repeat; ++i) {
        rawMs = std::min(rawMs, BestMs([&] { rawRows = RawFetch(raw, rowsSql, {order}) + RawFetch(raw, pointsSql, {order}) + RawFetch(raw, docsSql, {order}); }, 1));
        Exec(Db(), QStringLiteral("UPDATE Abit SET Tel=? WHERE ID=?"), {QStringLiteral("+7 900 000-00-%1").arg(i, 2, 10, QLatin1Char('0')), listed});
        bool computed = false;
        phoneMs = std::min(phoneMs, open(true, nullptr, &computed));
        phoneComputed += computed ? 1 : 0;
        Exec(Db(), QStringLiteral("UPDATE SPZACHBALLS SET zp = zp % 100 + 1 WHERE ID=?"), {mark});
        double greyMs = 0;
        markMs = std::min(markMs, open(true, &greyMs, nullptr));
        markGreyMs = std::min(markGreyMs, greyMs);
    }
    sqlite3_close(raw);

    // As the program opens it after the clerk was idle a while: the lists judged and what the
    // placement reads read ahead, a slice at a time, only the places left to work out.
    ForgetStaleLists();
    ForgetKeptYears();
    Exec(Db(), QStringLiteral("UPDATE SPZACHBALLS SET zp = zp % 100 + 1 WHERE ID=?"), {mark});
    const int year = ReadOrderKey(Db(), order)->year;
    int slices = 0;
    QElapsedTimer aheadTimer;
    aheadTimer.start();
    while (!(StaleListsAhead(Db(), year, CurrentZachMode()) && YearPlacementAhead(Db(), year, CurrentZachMode())))
        ++slices;
    const double aheadMs = aheadTimer.nsecsElapsed() / 1e6;
    double aheadGreyMs = 0;
    const double aheadRowsMs = open(true, &aheadGreyMs, nullptr);

    // Scrolling through the whole list a page at a time.
    ResetHandOver();
    Hand().TipSpr = KindPrZach;
    Hand().CurId = order;
    frmPFSch w;
    w.show();
    const double scrollMs = BestMs(
        [&] {
            QTreeView *g = w.grid();
            for (int r = 0; r < shown; r += 40) {
                g->scrollTo(w.gridModel()->index(r, 1));
                g->viewport()->grab();
            }
        },
        1);

    std::printf("rows: %lld fetched raw (list rows, points, documents), %d shown\n", rawRows, shown);
    std::printf("raw sqlite3 fetch                             %8.1f ms\n", rawMs);
    std::printf("the run's first open: rows %8.1f ms, grey rows (the placement worked out) %8.1f ms\n", firstMs, firstGreyMs);
    std::printf("first open after a phone changed             %8.1f ms (%.2fx; the placement worked out anew %d of %d times)\n",
                phoneMs, phoneMs / rawMs, phoneComputed, repeat);
    std::printf("first open after a mark of the list changed  %8.1f ms (%.2fx), its grey rows after %8.1f ms\n", markMs,
                markMs / rawMs, markGreyMs);
    std::printf("first open after the work done ahead (%d slices, %.0f ms while idle): rows %8.1f ms, grey rows %8.1f ms\n",
                slices + 1, aheadMs, aheadRowsMs, aheadGreyMs);
    std::printf("scroll the whole list by pages               %8.1f ms (%d pages)\n", scrollMs, shown / 40 + 1);
    std::fflush(stdout);
    return phoneMs / rawMs;
}

} // namespace

int main(int argc, char *argv[])
{
    KeepFreedMemory(); // as the program does from its start
    return RunWindowBench(argc, argv, 3, [](int n) { return measure(n, n >= 200000 ? 3 : 7); });
}
