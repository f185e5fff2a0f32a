// Deletes a tenth of the applicants of a generated campaign (10,000, 50,000 and 200,000, or
// the sizes given) through the list window's deletion (reference checks, documents, declined
// names, one transaction with its progress shown) and, on an identical copy, the same rows by
// plain set-based DELETE statements in one transaction. The applicants chosen have had their
// applications, certificates, languages, results and list rows removed first (not timed), so
// that the window deletes them all. Then one applicant who has documents, applications,
// results, certificates, languages and rows in an order's list is deleted as a clerk does it:
// his rows of the order's list (the order window's command), then in the applicants window
// (offscreen, shown, its list of every applicant) his rows on each tab, all selected and
// deleted, then himself, chosen in the main list and deleted, each deletion refreshing what
// the window shows; against the same rows deleted by plain DELETE statements, one transaction
// a step. The ratio counts the delete commands (each with its question answered, its checks,
// its transaction and the list read again); the tab switches and paints between them are
// printed apart, as no raw DELETE has a window to show. Both sides first do the same for
// another applicant, untimed: the window has worked a while, as a clerk's has. Prints both per
// size, the worst ratios and how the one-applicant deletion grows from the smallest size.
#include "common/campaign.h"
#include "common/offscreen.h"
#include "common/rawsql.h"
#include "common/timing.h"
#include "db/database.h"
#include "db/dbcreate.h"
#include "documents/docheader.h"
#include "base/globals.h"
#include "lists/frmsprav.h"
#include "lists/listmodel.h"
#include "lists/rowdelete.h"
#include "platform/messages.h"
#include "base/sprkinds.h"
#include "platform/memory.h"

#include <QApplication>
#include <QTreeView>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace {


class AnswerYes : public MessageSink
{
public:
    MsgAnswer show(MsgIcon, const QString &, MsgButtons, MsgAnswer) override { return MsgAnswer::Yes; }
};

bool runAll(sqlite3 *db, const QString &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(sql.left(80)), err);
        sqlite3_free(err);
        return false;
    }
    return true;
}

// A copy of the campaign, opened and upgraded as the program opens it, with the chosen
// applicants freed of everything that would refuse their deletion.
bool prepareCopy(const QString &campaign, const QString &path, const QString &idList)
{
    QFile::remove(path);
    if (!QFile::copy(campaign, path) || !DbCreate(path))
        return false;
    DbClose();
    sqlite3 *db = RawOpen(path, RawConnection::ProgramSettings);
    bool ok = db != nullptr;
    const QString in = QStringLiteral(" IN (") + idList + QLatin1Char(')');
    ok = ok && runAll(db, QStringLiteral("BEGIN"))
         && runAll(db, QStringLiteral("DELETE FROM SPZACHBALLS WHERE IdSpZach IN (SELECT ID FROM SpZach WHERE idAb") + in + ")");
    for (const char *t : {"Exam", "PriorSpec", "Svid", "YazAb", "SpZach"})
        ok = ok && runAll(db, QStringLiteral("DELETE FROM %1 WHERE idAb").arg(QLatin1String(t)) + in);
    ok = ok && runAll(db, QStringLiteral("COMMIT"));
    sqlite3_close(db);
    return ok;
}

double ours(const QString &path, const QList<ShownRow> &rows, int chosen)
{
    if (!DbCreate(path))
        return -1;
    QElapsedTimer t;
    t.start();
    const DeleteOutcome out = SprDelRows(KindAbitList, 0, rows);
    const double ms = t.nsecsElapsed() / 1e6;
    DbClose();
    return out.deleted == chosen ? ms : -1;
}

double raw(const QString &path, const QString &idList)
{
    sqlite3 *db = RawOpen(path, RawConnection::ProgramSettings);
    if (!db)
        return -1;
    const QString in = QStringLiteral(" IN (") + idList + QLatin1Char(')');
    QElapsedTimer t;
    t.start();
    const bool ok = runAll(db, QStringLiteral("BEGIN; DELETE FROM SdDoc WHERE idAb%1; DELETE FROM Abit WHERE ID%1; "
                                              "DELETE FROM PADEG WHERE idab%1; COMMIT")
                                   .arg(in));
    const double ms = t.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return ok ? ms : -1;
}

// The best of the runs at one size, the window's deletion and the raw one; false on a failure.
bool measure(int applicants, double &best, double &bestRaw)
{
    const QString campaign = CampaignFile(applicants);
    if (campaign.isEmpty())
        return false;
    QTemporaryDir dir;
    const int chosen = applicants / 10;

    // Every tenth applicant, as a clerk would select a whole group.
    QList<ShownRow> rows;
    QStringList ids;
    {
        if (!DbCreate(campaign))
            return false;
        QSqlQuery q(Db());
        q.exec(QStringLiteral("SELECT ID, Fam FROM Abit ORDER BY Fam, ID"));
        int n = 0;
        while (q.next()) {
            const bool pick = (n++ % 10) == 0 && ids.size() < chosen;
            rows.append({q.value(0).toLongLong(), q.value(1).toString(), pick});
            if (pick)
                ids << q.value(0).toString();
        }
        DbClose();
    }
    const QString idList = ids.join(QLatin1Char(','));

    best = 1e300;
    bestRaw = 1e300;
    // Each run works on fresh copies: a large campaign's are copied once.
    const int runs = applicants >= 200000 ? 1 : 3;
    for (int run = 0; run < runs; ++run) {
        const QString a = dir.filePath(QStringLiteral("ours.db")), b = dir.filePath(QStringLiteral("raw.db"));
        if (!prepareCopy(campaign, a, idList) || !prepareCopy(campaign, b, idList))
            return false;
        const double o = ours(a, rows, chosen);
        const double r = raw(b, idList);
        if (o < 0 || r < 0) {
            std::fprintf(stderr, "a deletion failed\n");
            return false;
        }
        best = std::min(best, o);
        bestRaw = std::min(bestRaw, r);
    }
    std::printf("%10d applicants, %6d deleted: list window %9.1f ms, raw set-based DELETE %9.1f ms, %.2fx\n",
                applicants, chosen, best, bestRaw, best / bestRaw);
    std::fflush(stdout);
    return true;
}

// Two applicants with something in every table that holds their rows, the first by ID.
QList<qint64> fullApplicants()
{
    QSqlQuery q(Db());
    q.exec(QStringLiteral("SELECT a.ID FROM Abit a WHERE EXISTS (SELECT 1 FROM SpZach z WHERE z.idAb=a.ID)"
                          " AND EXISTS (SELECT 1 FROM Exam e WHERE e.idAb=a.ID) AND EXISTS (SELECT 1 FROM SdDoc d WHERE d.idAb=a.ID)"
                          " AND EXISTS (SELECT 1 FROM PriorSpec p WHERE p.idAb=a.ID) ORDER BY a.ID LIMIT 2"));
    QList<qint64> ids;
    while (q.next())
        ids << q.value(0).toLongLong();
    return ids;
}

QList<qint64> rowsOf(const QString &table, qint64 applicant)
{
    QList<qint64> out;
    QSqlQuery q(Db());
    q.prepare(QStringLiteral("SELECT ID FROM %1 WHERE idAb=? ORDER BY ID").arg(table));
    q.addBindValue(applicant);
    q.exec();
    while (q.next())
        out << q.value(0).toLongLong();
    return out;
}

// The clerk's steps on the program's working connection, in its applicants window; false
// when one did not delete what it should. deleting: the delete commands (question answered,
// reference checks, the transaction, the marks put right, the list read again); shown: the
// tab switches and the paints between them, which no raw DELETE has to match.
bool oneByProgram(const QString &path, qint64 warmUp, qint64 applicant, double &deleting, double &shown)
{
    if (!DbCreate(path))
        return false;
    Hand().TipSpr = KindAbitList;
    auto window = std::make_unique<frmSprav>();
    window->resize(1280, 800);
    window->show();
    window->Form_Load();
    QCoreApplication::processEvents();
    const auto count = [](const char *sql, qint64 id) {
        QSqlQuery q(Db());
        q.prepare(QLatin1String(sql));
        q.addBindValue(id);
        return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
    };
    QElapsedTimer t;
    qint64 deleteNs = 0, shownNs = 0;
    // Time since the last lap goes to the deletions or to what the window shows.
    const auto lap = [&](qint64 &to) {
        to += t.nsecsElapsed();
        t.restart();
    };
    const auto steps = [&](qint64 id) {
        const QList<qint64> listRows = rowsOf(QStringLiteral("SpZach"), id);
        t.restart();
        bool ok = DeleteDocRows(KindPrZach, listRows) == int(listRows.size());
        lap(deleteNs);
        window->selectId(window->mainList(), id);
        ok = ok && window->selectedId(window->mainList()) == id;
        for (int tab = 1; ok && tab < 5; ++tab) {
            window->rb_Click(tab);
            if (window->detailModel()->rows() == 0)
                continue;
            window->detailList()->selectAll();
            lap(shownNs);
            window->SprDel(window->detailList());
            lap(deleteNs);
            window->detailList()->viewport()->repaint();
            ok = window->detailModel()->rows() == 0;
        }
        window->mainList()->setFocus();
        ok = ok && window->selectedId(window->mainList()) == id;
        lap(shownNs);
        window->SprDel(window->mainList());
        lap(deleteNs);
        window->mainList()->viewport()->repaint();
        lap(shownNs);
        return ok;
    };
    // Another applicant first, untimed: the window has worked a while, as a clerk's has.
    bool ok = steps(warmUp);
    deleteNs = shownNs = 0;
    ok = steps(applicant) && ok;
    deleting = deleteNs / 1e6;
    shown = shownNs / 1e6;
    for (const char *table : {"SdDoc", "PriorSpec", "Exam", "Svid", "YazAb", "SpZach", "PADEG"})
        ok = ok && count(qPrintable(QStringLiteral("SELECT count(*) FROM %1 WHERE idAb=?").arg(QLatin1String(table))), applicant) == 0;
    ok = ok && count("SELECT count(*) FROM Abit WHERE ID=?", applicant) == 0;
    window.reset();
    DbClose();
    return ok;
}

double oneRaw(const QString &path, qint64 warmUp, qint64 applicant)
{
    sqlite3 *db = RawOpen(path, RawConnection::ProgramSettings);
    if (!db)
        return -1;
    const QString statements = QStringLiteral("BEGIN; DELETE FROM SPZACHBALLS WHERE IdSpZach IN (SELECT ID FROM SpZach WHERE idAb=%1);"
                                              " DELETE FROM SpZach WHERE idAb=%1; COMMIT;"
                                              " BEGIN; DELETE FROM PriorSpec WHERE idAb=%1; COMMIT;"
                                              " BEGIN; DELETE FROM Exam WHERE idAb=%1; COMMIT;"
                                              " BEGIN; DELETE FROM Svid WHERE idAb=%1; COMMIT;"
                                              " BEGIN; DELETE FROM YazAb WHERE idAb=%1; COMMIT;"
                                              " BEGIN; DELETE FROM SdDoc WHERE idAb=%1; DELETE FROM Abit WHERE ID=%1;"
                                              " DELETE FROM PADEG WHERE idab=%1; COMMIT");
    // The same untimed first for another applicant, as the program's side.
    bool ok = runAll(db, statements.arg(warmUp));
    QElapsedTimer t;
    t.start();
    ok = runAll(db, statements.arg(applicant)) && ok;
    const double ms = t.nsecsElapsed() / 1e6;
    sqlite3_close(db);
    return ok ? ms : -1;
}

// One applicant deleted with everything of his, best of three on fresh copies; the program's
// deletions in ms (ratio: against the raw ones), or a negative number on a failure.
double measureOne(int applicants, double &ratio)
{
    const QString campaign = CampaignFile(applicants);
    if (campaign.isEmpty() || !DbCreate(campaign))
        return -1;
    const QList<qint64> chosen = fullApplicants();
    DbClose();
    if (chosen.size() < 2)
        return -1;
    QTemporaryDir dir;
    double best = 1e300, bestRaw = 1e300, bestShown = 1e300;
    for (int run = 0; run < 3; ++run) {
        const QString a = dir.filePath(QStringLiteral("one.db")), b = dir.filePath(QStringLiteral("oneraw.db"));
        QFile::remove(a);
        QFile::remove(b);
        if (!QFile::copy(campaign, a) || !QFile::copy(campaign, b))
            return -1;
        // The raw side's file is opened once as the program opens it, as the program's is.
        if (!DbCreate(b))
            return -1;
        DbClose();
        double ms = 0, shown = 0;
        if (!oneByProgram(a, chosen.at(0), chosen.at(1), ms, shown))
            return -1;
        const double r = oneRaw(b, chosen.at(0), chosen.at(1));
        if (r < 0)
            return -1;
        best = std::min(best, ms);
        bestRaw = std::min(bestRaw, r);
        bestShown = std::min(bestShown, shown);
    }
    std::printf("%10d applicants, one applicant with all his rows: program's deletions %6.1f ms, raw DELETE %6.1f ms, %.2fx"
                " (tab switches and paints %.1f ms more)\n",
                applicants, best, bestRaw, best / bestRaw, bestShown);
    std::fflush(stdout);
    ratio = best / bestRaw;
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    KeepFreedMemory(); // as the program does from its start
    const OffscreenRun offscreen;
    QApplication app(argc, argv);
    AnswerYes yes;
    SetMessageSink(&yes);
    double worst = 0, worstOne = 0, firstOne = 0, lastOne = 0;
    for (int n : BenchSizes(argc, argv)) {
        double best = 0, bestRaw = 0;
        if (!measure(n, best, bestRaw))
            return 1;
        worst = std::max(worst, best / bestRaw);
        double ratio = 0;
        const double one = measureOne(n, ratio);
        if (one < 0) {
            std::fprintf(stderr, "deleting one applicant failed\n");
            return 1;
        }
        worstOne = std::max(worstOne, ratio);
        if (firstOne == 0)
            firstOne = one;
        lastOne = one;
    }
    SetMessageSink(nullptr);
    std::printf("a tenth of the applicants: ratio %.2f (goal <= 2)\n", worst);
    std::printf("one applicant at the largest size against the smallest: %.2fx\n", lastOne / firstOne);
    std::printf("ratio %.2f (goal <= 3)\n", worstOne);
    return 0;
}
