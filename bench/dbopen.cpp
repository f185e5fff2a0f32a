// Times preparing the working file at start-up on a generated campaign: the check and
// upgrade of a current file (its pages read through once), the exclusive open, and the
// upgrade of a file from an earlier release (appended fields and later tables missing, the
// applicants' sex to be guessed). The reference is work of the same kind done plainly: open
// the file, read the columns of every table and the version row, check its pages with
// SQLite's quick check, close; the plain open without the page check is shown beside, and so
// is the preparation against the two seconds the splash is shown in any case. The whole
// start-up includes the look for applicants without declined names, which reads the campaign
// only when it changed since the last start (its full search is shown beside). Run at 10,000,
// 50,000 and 200,000 applicants (or the sizes given); the last line is the worst ratio.
#include "common/campaign.h"
#include "common/timing.h"
#include "db/database.h"
#include "db/dbcheck.h"
#include "db/dbcreate.h"
#include "declension/padegsave.h"
#include "platform/memory.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QTemporaryDir>

#include <cstdio>

namespace {

double measure(int n)
{
    const QString source = AnnouncedCampaign(n);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vuz.db"));
    QFile::copy(source, path);

    const double rawOpen = BestMs([&] {
        auto db = OpenConnection(QStringLiteral("raw"), path, false, nullptr);
        {
            QSqlQuery q(*db);
            QStringList tables;
            q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table'"));
            while (q.next())
                tables << q.value(0).toString();
            int columns = 0;
            for (const QString &table : std::as_const(tables)) {
                q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
                while (q.next())
                    columns += q.value(1).toString().isEmpty() ? 0 : 1;
            }
            q.exec(QStringLiteral("SELECT * FROM \"Setting\" ORDER BY rowid LIMIT 1"));
            q.next();
            q.finish();
            if (columns == 0)
                std::fprintf(stderr, "no columns read\n");
        }
        db.reset();
        CloseConnection(QStringLiteral("raw"));
    });
    // The same page check as the start-up's, plainly.
    const double rawPages = BestMs([&] {
        auto db = OpenConnection(QStringLiteral("raw"), path, false, nullptr);
        {
            QSqlQuery q(*db);
            if (!q.exec(QStringLiteral("PRAGMA quick_check(1)")) || !q.next() || q.value(0).toString() != QLatin1String("ok"))
                std::fprintf(stderr, "the pages did not check\n");
        }
        db.reset();
        CloseConnection(QStringLiteral("raw"));
    }, 3);
    const double reference = rawOpen + rawPages;
    const double check = BestMs([&] { DbCheck(path, false); }, 3);
    const double open = BestMs([&] {
        DbOpenWorking(path, nullptr);
        DbClose();
    });
    // The first start after the campaign changed searches; the later ones see the file's marker.
    double search = 1e18, mend = 1e18;
    {
        DbCreate(path);
        search = BestMs([&] { PadegSaveMissing(); }, 3);
        mend = BestMs([&] { PadegMendEarlierRules(0); }, 3);
        PadegBringUpToDate();
        DbClose();
    }
    const double startup = BestMs([&] {
        DbCreate(path);
        PadegBringUpToDate();
        DbClose();
    });

    // A file as an earlier release left it.
    const QString older = dir.filePath(QStringLiteral("older.db"));
    auto makeOlder = [&] {
        QFile::remove(older);
        QFile::copy(source, older);
        auto db = OpenConnection(QStringLiteral("older"), older, false, nullptr);
        for (const char *sql : {"ALTER TABLE Abit DROP COLUMN pol", "ALTER TABLE Abit DROP COLUMN email",
                                "ALTER TABLE SpPr DROP COLUMN sort", "DROP TABLE COURCE", "DROP TABLE SPZACHBALLS"})
            Exec(*db, QString::fromLatin1(sql));
        db.reset();
        CloseConnection(QStringLiteral("older"));
    };
    double upgrade = 1e18;
    for (int i = 0; i < 3; ++i) {
        makeOlder();
        upgrade = std::min(upgrade, BestMs([&] { DbCheck(older, false); }, 1));
    }

    constexpr double SplashMs = 2000; // the splash closes itself after two seconds
    std::printf("raw open + schema + version %8.1f ms\n", rawOpen);
    std::printf("raw page check (quick)      %8.1f ms\n", rawPages);
    std::printf("check of a current file     %8.1f ms  (%.1fx raw open and page check)\n", check, check / reference);
    std::printf("exclusive open              %8.1f ms\n", open);
    std::printf("whole start-up preparation  %8.1f ms  (%.1fx raw open and page check; %.1fx raw open alone; "
                "%.0f%% of the splash's %.0f ms)\n",
                startup, startup / reference, startup / rawOpen, 100 * startup / SplashMs, SplashMs);
    std::printf("upgrade of an older file    %8.1f ms  (sex of %d applicants guessed)\n", upgrade, n);
    std::printf("declined names: full search %8.1f ms  (skipped while the campaign is unchanged)\n", search);
    std::printf("declined names: mend look   %8.1f ms  (once per file and edition of the rules)\n", mend);
    return startup / reference;
}

} // namespace

int main(int argc, char *argv[])
{
    KeepFreedMemory(); // as the program does from its start
    QCoreApplication app(argc, argv);
    double worst = 0;
    for (int n : BenchSizes(argc, argv))
        worst = std::max(worst, measure(n));
    std::printf("ratio %.2f (goal <= 3)\n", worst);
    return 0;
}
