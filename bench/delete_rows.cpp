// Deletes a tenth of the applicants of a generated campaign (10,000, 50,000 and 200,000, or
// the sizes given) through the list window's deletion (reference checks, documents, declined
// names, one transaction with its progress shown) and, on an identical copy, the same rows by
// plain set-based DELETE statements in one transaction. The applicants chosen have had their
// applications, certificates, languages, results and list rows removed first (not timed), so
// that the window deletes them all. Prints both per size and the worst ratio.
#include "common/campaign.h"
#include "common/rawsql.h"
#include "common/timing.h"
#include "db/database.h"
#include "db/dbcreate.h"
#include "lists/rowdelete.h"
#include "platform/messages.h"
#include "base/sprkinds.h"

#include <QCoreApplication>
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

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    AnswerYes yes;
    SetMessageSink(&yes);
    double worst = 0;
    for (int n : BenchSizes(argc, argv)) {
        double best = 0, bestRaw = 0;
        if (!measure(n, best, bestRaw))
            return 1;
        worst = std::max(worst, best / bestRaw);
    }
    SetMessageSink(nullptr);
    std::printf("ratio %.2f (goal <= 2)\n", worst);
    return 0;
}
