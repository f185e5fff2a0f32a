// Builds, checks and enrols the recommended list of the campaign's popular order in both
// modes at 10,000, 50,000 and 200,000 applicants (or the sizes given), each run on a fresh
// copy of the file, with every question answered "OK"/"Да"; and times the placement of the
// whole year (every other order's list) against the same rows read plainly with sqlite3.
// The reference does the same work plainly through SQLite's own interface, on a fresh copy
// opened as the program opens its file: it reads the rows those commands judge (the order's
// applications with their applicants, and those applicants' certificates, exam results and
// documents), writes the list (as many rows as the program listed), commits, reads twice the
// rows of the year's placement (the check's and the enrolment's: the removals the check makes
// change it) and once those that tell whether the year's lists are current (every application
// with its applicant, every certificate and exam result, the originals: the enrolment carries
// the check's judgement over its removals), marks as many rows and applicants enrolled as the
// program did, and commits. In average-score mode the other lists are built first (untimed)
// as that mode builds them, so that both modes meet current lists. Also printed: the first
// question of the next check, after one listed applicant's result was corrected (the clerk's
// day: the lists judged before, judged again for him). And the order with the most enrolled
// rows, its enrolment set back, enrolled again against its plain reads and writes
// (measureAgain). Prints both per size and, last, the worst ratio.
#include "common/campaign.h"
#include "common/rawsql.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "enrolment/entrancetests.h"
#include "enrolment/stalelists.h"
#include "enrolment/yearplacement.h"
#include "enrolment/zachlist.h"
#include "platform/messages.h"
#include "platform/memory.h"
#include "platform/textreport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Says yes to everything and keeps the last information text.
class Agreeing final : public MessageSink
{
public:
    MsgAnswer show(MsgIcon icon, const QString &text, MsgButtons buttons, MsgAnswer) override
    {
        if (icon == MsgIcon::Information)
            last = text;
        if (icon == MsgIcon::Warning || icon == MsgIcon::Error)
            std::fprintf(stderr, "%s\n", qPrintable(text));
        ++count;
        if (firstMs < 0)
            firstMs = since.nsecsElapsed() / 1e6;
        return buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel ? MsgAnswer::Yes : MsgAnswer::Ok;
    }
    // The time from the command's start to its first box (the clerk's first question).
    void start()
    {
        since.start();
        firstMs = -1;
    }
    QString last;
    int count = 0;
    QElapsedTimer since;
    double firstMs = -1;
};

const char *const Applications =
    "SELECT p.ID, p.idAb, p.idBudget, a.Zach, a.idPriv, a.SrBall, a.dReg FROM PriorSpec p JOIN Abit a ON a.ID = p.idAb "
    "WHERE p.idSpec = ?1 AND p.idStep = 1 AND p.idFO = 2 AND IFNULL(p.idProf,0) = 0";
const char *const Applicants = "(SELECT idAb FROM PriorSpec WHERE idSpec = ?1 AND idStep = 1 AND idFO = 2 AND IFNULL(idProf,0) = 0)";

// Work done ahead in slices: how many, the longest, all of them.
struct Slices
{
    double longest = 1e18, all = 1e18;
    int count = 0;
};

struct Run
{
    double fill = 1e18, check = 1e18, enrol = 1e18, total = 1e18, checkAsks = 1e18, enrolAsks = 1e18, againAsks = 1e18;
    double aheadAsks = 1e18, aheadCheck = 1e18, aheadAgainAsks = 1e18;
    Slices judgedAhead, readAhead, afterBuild, afterEnrol;
    int rows = 0, enrolled = 0;
};

double elapsedMs(QElapsedTimer &t)
{
    const double ms = t.nsecsElapsed() / 1e6;
    t.restart();
    return ms;
}

// The rows the placement of the year reads, read plainly: the orders, their lists, the
// listed applicants with their documents and applications, the points, the plan and the tests.
const char *const PlacementReads[] = {
    "SELECT ID, idSpec, idStep, idFO, IFNULL(idProf,0), dZach FROM PrZach",
    "SELECT ID, idAb, idPrz, IFNULL(idBudget,0), Itogo, sort, Abzach FROM SpZach WHERE idPrz IN (SELECT ID FROM PrZach)",
    "SELECT ID, Zach, SrBall, dReg, idPriv FROM Abit WHERE ID IN (SELECT idAb FROM SpZach)",
    "SELECT DISTINCT idAb FROM SdDoc WHERE IFNULL(Copy,0)=0 AND idDoc IN (SELECT ID FROM Doc) AND idAb IN (SELECT idAb FROM SpZach)",
    "SELECT idAb, idSpec, idStep, idFO, IFNULL(idProf,0), IFNULL(idBudget,0), Sort, ID FROM PriorSpec "
    "WHERE idAb IN (SELECT idAb FROM SpZach)",
    "SELECT IdSpZach, ID, IDPredm, sort, zp FROM SPZACHBALLS WHERE IdSpZach IN (SELECT ID FROM SpZach)",
    "SELECT idSpec, idStep, idFO, IFNULL(idProf,0), idBudget, SUM(cmest) FROM Colm GROUP BY 1, 2, 3, 4, 5",
    "SELECT * FROM SpPr",
};

// The rows the judgement of the year's lists reads besides the placement's, read plainly: what
// a build of every list would write comes from every application of the year with its
// applicant, and from the applicants' certificates and exam results; and who brought an original.
const char *const JudgementReads[] = {
    "SELECT p.ID, p.idAb, p.idBudget, a.idPriv, p.idSpec, p.idStep, p.idFO, IFNULL(p.idProf,0), a.dReg "
    "FROM PriorSpec p JOIN Abit a ON a.ID = p.idAb",
    "SELECT idAb, idPredm, zpoint FROM Svid",
    "SELECT e.idAb, v.idPredm, e.zpoint FROM Exam e JOIN Vedom v ON v.ID = e.idVedom",
    "SELECT DISTINCT idAb FROM SdDoc WHERE IFNULL(Copy,0)=0 AND idDoc IN (SELECT ID FROM Doc)",
};

// The marks of as many rows of the order as the program enrolled, and of their applicants,
// written plainly and committed.
void plainMarks(sqlite3 *db, qint64 orderId, int enrolled)
{
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    RawFetch(db, "UPDATE SpZach SET Abzach=1 WHERE ID IN (SELECT ID FROM SpZach WHERE idPrz = ?1 ORDER BY sort LIMIT ?2)",
             {orderId, enrolled});
    RawFetch(db, "UPDATE Abit SET Zach=1 WHERE ID IN (SELECT idAb FROM SpZach WHERE idPrz = ?1 AND Abzach<>0)", {orderId});
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// The plain work of the order: reads, the list written, the year's placement read twice (the
// check's and the enrolment's: the removals the check makes change it), the judgement of its
// lists read once, the marks written, two commits.
double plainEnrolment(sqlite3 *db, const QByteArray (&reads)[4], qint64 spec, qint64 orderId, int listed, int enrolled,
                      long long &applications, long long &rawRows)
{
    QElapsedTimer t;
    t.start();
    rawRows = 0;
    for (const QByteArray &sql : reads) {
        const long long r = RawFetch(db, sql, {spec}, nullptr, RawRead::Values);
        if (&sql == &reads[0])
            applications = r;
        rawRows += r;
    }
    const QByteArray list = "INSERT INTO SpZach (idAb, sort, Itogo, idBudget, idPrz, Abzach) "
                            "SELECT p.idAb, row_number() OVER (ORDER BY a.SrBall DESC, p.ID), a.SrBall, p.idBudget, ?2, 0 "
                            "FROM PriorSpec p JOIN Abit a ON a.ID = p.idAb "
                            "WHERE p.idSpec = ?1 AND p.idStep = 1 AND p.idFO = 2 AND IFNULL(p.idProf,0) = 0 LIMIT ?3";
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    RawFetch(db, list, {spec, orderId, listed});
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    for (const char *sql : JudgementReads)
        rawRows += RawFetch(db, sql, {}, nullptr, RawRead::Values);
    for (int run = 0; run < 2; ++run)
        for (const char *sql : PlacementReads)
            rawRows += RawFetch(db, sql, {}, nullptr, RawRead::Values);
    plainMarks(db, orderId, enrolled);
    return t.nsecsElapsed() / 1e6;
}


// The placement of the year against its rows read plainly, each on a fresh copy opened as
// the program opens its file; the best of repeat runs each.
double measurePlacement(const QString &source, QTemporaryDir &dir, int repeat)
{
    double placementMs = 1e18, rawMs = 1e18;
    long long rawRows = 0;
    size_t placed = 0;
    int year = 0;
    for (int i = 0; i < repeat; ++i) {
        const QString path = dir.filePath(QStringLiteral("placement.db"));
        QFile::remove(path);
        QFile::copy(source, path);
        {
            DbError error;
            if (!DbOpenWorking(path, &error))
                return 1e9;
            QSqlQuery q(Db());
            if (year == 0 && q.exec(QStringLiteral("SELECT MAX(dZach) FROM PrZach")) && q.next())
                year = DateFromDb(q.value(0)).year();
            q.finish();
            QElapsedTimer t;
            t.start();
            const YearPlacement p = ReadYearPlacement(Db(), year, ZachMode::Exams);
            placementMs = std::min(placementMs, t.nsecsElapsed() / 1e6);
            placed = size_t(std::count_if(p.rows.begin(), p.rows.end(), [](const auto &r) { return TakesPlace(r.second.placed); }));
            if (!p.ok)
                std::fprintf(stderr, "the placement was not read\n");
        }
        DbClose();
        QFile::remove(path);
        QFile::copy(source, path);
        if (sqlite3 *db = RawOpen(path, RawConnection::ProgramSettings)) {
            QElapsedTimer t;
            t.start();
            rawRows = 0;
            for (const char *sql : PlacementReads)
                rawRows += RawFetch(db, sql, {}, nullptr, RawRead::Values);
            rawMs = std::min(rawMs, t.nsecsElapsed() / 1e6);
            sqlite3_close(db);
        }
    }
    std::printf("placement of the year: %zu rows hold or take a place; %lld rows read raw\n", placed, rawRows);
    std::printf("  plain reads %8.1f ms   placement %8.1f ms (%.2fx)\n", rawMs, placementMs, placementMs / rawMs);
    std::fflush(stdout);
    return placementMs / rawMs;
}

// An order the generator enrolled, its enrolment set back (its rows and their applicants'
// marks cleared, as a copy restored from before the enrolment has them), enrolled again:
// ZachListEnrol (exam mode, every question answered «Да») on a fresh copy opened as the
// program opens its file, the year's lists judged and its placement read ahead first, as the
// program does while the clerk is idle after the start, against its plain reads and writes
// on another: the order's list with its applicants' documents, applications and points, the
// rows of the year's placement once, the marks written, one commit. Printed beside it, not
// counted: the same as a session's first command, nothing done ahead, against the same plus
// the rows that tell whether the year's lists are current. The order is the one with the
// most enrolled rows. The best of repeat runs each.
double measureAgain(const QString &source, QTemporaryDir &dir, int repeat)
{
    const QString setBack = dir.filePath(QStringLiteral("setback.db"));
    QFile::remove(setBack);
    QFile::copy(source, setBack);
    qint64 orderId = 0;
    if (sqlite3 *db = RawOpen(setBack, RawConnection::ProgramSettings)) {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT idPrz FROM SpZach WHERE Abzach<>0 GROUP BY idPrz ORDER BY COUNT(*) DESC, idPrz LIMIT 1", -1,
                           &stmt, nullptr);
        if (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            orderId = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        RawFetch(db,
                 "UPDATE Abit SET Zach=0 WHERE ID IN (SELECT idAb FROM SpZach WHERE idPrz=?1 AND Abzach<>0) AND NOT EXISTS "
                 "(SELECT 1 FROM SpZach z WHERE z.idAb=Abit.ID AND z.Abzach<>0 AND z.idPrz<>?1)",
                 {orderId});
        RawFetch(db, "UPDATE SpZach SET Abzach=0 WHERE idPrz=?1 AND Abzach<>0", {orderId});
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    if (orderId == 0) {
        std::fprintf(stderr, "the campaign has no enrolled order\n");
        return 1e9;
    }
    const QByteArray listed = "(SELECT idAb FROM SpZach WHERE idPrz = ?1)";
    const QByteArray reads[] = {
        "SELECT z.ID, z.idAb, z.idBudget, z.Itogo, z.sort, z.Abzach, z.Perevod, a.Zach, a.SrBall, a.dReg, a.idPriv, a.Fam, a.Name, "
        "a.Otch FROM SpZach z JOIN Abit a ON a.ID = z.idAb WHERE z.idPrz = ?1",
        "SELECT b.IdSpZach, b.ID, b.IDPredm, b.sort, b.zp FROM SPZACHBALLS b JOIN SpZach z ON z.ID = b.IdSpZach WHERE z.idPrz = ?1",
        "SELECT idAb, idDoc, Copy, Vidan FROM SdDoc WHERE idAb IN " + listed,
        "SELECT idAb, idSpec, idStep, idFO, idProf, idBudget, Sort FROM PriorSpec WHERE idAb IN " + listed,
    };
    const QString work = dir.filePath(QStringLiteral("again.db"));
    double enrolMs[2] = {1e18, 1e18}, rawMs[2] = {1e18, 1e18}; // after the work ahead, a session's first
    int enrolled = 0;
    long long rawRows = 0;
    Agreeing answers;
    MessageSink *sink = CurrentMessageSink();
    SetMessageSink(&answers);
    for (int i = 0; i < 2 * repeat; ++i) {
        const int first = i % 2;
        QFile::remove(work);
        QFile::copy(setBack, work);
        DbError error;
        if (!DbOpenWorking(work, &error))
            break;
        if (!first) {
            const int year = ReadOrderKey(Db(), orderId)->year;
            while (!StaleListsAhead(Db(), year, ZachMode::Exams) || !YearPlacementAhead(Db(), year, ZachMode::Exams)) {
            }
        }
        QElapsedTimer t;
        t.start();
        const EnrolResult r = ZachListEnrol(Db(), orderId, ZachMode::Exams);
        enrolMs[first] = std::min(enrolMs[first], t.nsecsElapsed() / 1e6);
        enrolled = r.enrolled;
        DbClose();
        QFile::remove(work);
        QFile::copy(setBack, work);
        if (sqlite3 *db = RawOpen(work, RawConnection::ProgramSettings)) {
            t.start();
            rawRows = 0;
            for (const QByteArray &sql : reads)
                rawRows += RawFetch(db, sql, {orderId}, nullptr, RawRead::Values);
            if (first)
                for (const char *sql : JudgementReads)
                    rawRows += RawFetch(db, sql, {}, nullptr, RawRead::Values);
            for (const char *sql : PlacementReads)
                rawRows += RawFetch(db, sql, {}, nullptr, RawRead::Values);
            plainMarks(db, orderId, enrolled);
            rawMs[first] = std::min(rawMs[first], t.nsecsElapsed() / 1e6);
            sqlite3_close(db);
        }
    }
    SetMessageSink(sink);
    std::printf("order %lld enrolled again after it was set back: %d rows enrolled; %lld rows read raw\n", orderId, enrolled, rawRows);
    std::printf("  after the work ahead: plain reads and marks %8.1f ms   enrolment %8.1f ms (%.2fx)\n", rawMs[0], enrolMs[0],
                enrolMs[0] / rawMs[0]);
    std::printf("  a session's first command (not counted): plain reads and marks %8.1f ms   enrolment %8.1f ms (%.2fx)\n",
                rawMs[1], enrolMs[1], enrolMs[1] / rawMs[1]);
    std::fflush(stdout);
    return enrolMs[0] / rawMs[0];
}

// The campaign as a clerk who works in average-score mode keeps it: every list but the
// popular order's built as that mode builds them (the generator builds them in exam mode), so
// that the timed check meets current lists as in exam mode, not rebuilds.
QString AverageScoreCampaign(const QString &source, const QTemporaryDir &dir, qint64 popular)
{
    const QString path = dir.filePath(QStringLiteral("average.db"));
    QFile::copy(source, path);
    DbError error;
    if (!DbOpenWorking(path, &error))
        return source;
    std::vector<qint64> orders;
    QSqlQuery q(Db());
    q.prepare(QStringLiteral("SELECT ID FROM PrZach WHERE ID <> ? AND dSpis IS NOT NULL ORDER BY ID"));
    q.addBindValue(popular);
    if (q.exec())
        while (q.next())
            orders.push_back(q.value(0).toLongLong());
    q.finish();
    Agreeing clerk;
    MessageSink *sink = CurrentMessageSink();
    SetMessageSink(&clerk);
    for (qint64 order : orders)
        ZachListFill(Db(), order, ZachMode::AverageScore);
    SetMessageSink(sink);
    DbClose();
    return path;
}

double measure(int n, int repeat)
{
    const QString source = AnnouncedCampaign(n);

    QTemporaryDir dir;
    // The reports naming whom each enrolment takes go beside the copies.
    SetReportFolder(dir.filePath(QStringLiteral("Документы")));
    const auto reports = qScopeGuard([] { SetReportFolder(QString()); });
    const QString rawPath = dir.filePath(QStringLiteral("raw.db"));
    QFile::copy(source, rawPath);
    sqlite3 *raw = RawOpen(rawPath, RawConnection::ProgramSettings);
    if (!raw)
        return 1e9;

    qint64 orderId = 0, spec = 0;
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(raw, "SELECT z.ID, z.idSpec FROM PrZach z JOIN Spec s ON s.ID = z.idSpec WHERE s.Code = '38.03.05'",
                           -1, &stmt, nullptr);
        if (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            orderId = sqlite3_column_int64(stmt, 0);
            spec = sqlite3_column_int64(stmt, 1);
        }
        sqlite3_finalize(stmt);
    }
    if (orderId == 0) {
        std::fprintf(stderr, "the campaign file has no popular order\n");
        return 1e9;
    }
    sqlite3_close(raw);
    const QString sources[2] = {source, AverageScoreCampaign(source, dir, orderId)};
    const QByteArray reads[] = {
        QByteArray(Applications),
        QByteArray("SELECT idAb, idPredm, zpoint FROM Svid WHERE idAb IN ") + Applicants,
        QByteArray("SELECT e.idAb, v.idPredm, e.zpoint FROM Exam e JOIN Vedom v ON v.ID = e.idVedom WHERE e.idAb IN ") + Applicants,
        QByteArray("SELECT idAb, idDoc, Copy FROM SdDoc WHERE idAb IN ") + Applicants,
    };
    long long applications = 0, rawRows = 0;
    Agreeing answers;
    SetMessageSink(&answers);
    Run modes[2];
    double rawMs = 1e18;
    for (int i = 0; i < repeat; ++i) {
        for (int m = 0; m < 2; ++m) {
            const ZachMode mode = m == 0 ? ZachMode::Exams : ZachMode::AverageScore;
            const QString path = dir.filePath(QStringLiteral("work%1.db").arg(m));
            QFile::remove(path);
            QFile::copy(sources[m], path);
            {
                // The working connection as the program opens it.
                DbError error;
                if (!DbOpenWorking(path, &error)) {
                    std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(error.description));
                    return 1e9;
                }
                QSqlDatabase db = Db();
                Run &r = modes[m];
                QElapsedTimer t;
                // The year's lists judged and its placement read ahead while the clerk has not
                // yet asked, a slice at a time, as the program does when it waits for him.
                const int year = ReadOrderKey(db, orderId)->year;
                const auto ahead = [&](const std::function<bool()> &slice, Slices *out) {
                    double longest = 0, all = 0;
                    int slices = 0;
                    for (bool done = false; !done; ++slices) {
                        t.start();
                        done = slice();
                        const double ms = elapsedMs(t);
                        longest = std::max(longest, ms);
                        all += ms;
                    }
                    out->longest = std::min(out->longest, longest);
                    out->all = std::min(out->all, all);
                    out->count = slices;
                };
                if (i % 2 == 1) {
                    ahead([&] { return StaleListsAhead(db, year, mode); }, &r.judgedAhead);
                    ahead([&] { return YearPlacementAhead(db, year, mode); }, &r.readAhead);
                }
                t.start();
                const FillResult fill = ZachListFill(db, orderId, mode);
                const double fillMs = elapsedMs(t);
                // The clerk looks at the list built: what it wrote is read into the placement's year.
                if (i % 2 == 1)
                    ahead([&] { return StaleListsAhead(db, year, mode) && YearPlacementAhead(db, year, mode); }, &r.afterBuild);
                answers.start();
                ZachListCheck(db, orderId, mode, false);
                const double checkMs = elapsedMs(t);
                // The ratio is of a session's first check, with nothing done ahead.
                if (i % 2 == 1) {
                    r.aheadAsks = std::min(r.aheadAsks, answers.firstMs);
                    r.aheadCheck = std::min(r.aheadCheck, checkMs);
                } else {
                    r.checkAsks = std::min(r.checkAsks, answers.firstMs);
                    r.check = std::min(r.check, checkMs);
                }
                answers.start();
                const EnrolResult enrol = ZachListEnrol(db, orderId, mode);
                const double enrolMs = elapsedMs(t);
                r.enrolAsks = std::min(r.enrolAsks, answers.firstMs);
                r.fill = std::min(r.fill, fillMs);
                r.enrol = std::min(r.enrol, enrolMs);
                if (i % 2 == 0)
                    r.total = std::min(r.total, fillMs + checkMs + enrolMs);
                r.rows = fill.rows;
                r.enrolled = enrol.enrolled;
                // The clerk's next check, after one listed applicant's result was corrected: the
                // lists were judged before, and are judged again for him alone.
                QSqlQuery corrected(db);
                corrected.prepare(QStringLiteral("UPDATE Svid SET zpoint = zpoint + 1 WHERE ID = (SELECT MIN(s.ID) FROM Svid s "
                                                 "JOIN SpZach z ON z.idAb = s.idAb WHERE z.idPrz = ? AND IFNULL(z.Abzach,0) = 0)"));
                corrected.addBindValue(orderId);
                corrected.exec();
                // While he typed it, what the enrolment marked is judged and read again.
                if (i % 2 == 1)
                    ahead([&] { return StaleListsAhead(db, year, mode) && YearPlacementAhead(db, year, mode); }, &r.afterEnrol);
                answers.start();
                ZachListCheck(db, orderId, mode, false);
                (i % 2 == 1 ? r.aheadAgainAsks : r.againAsks) = std::min(i % 2 == 1 ? r.aheadAgainAsks : r.againAsks, answers.firstMs);
            }
            DbClose();
        }
        // The reference on a fresh copy, cold as the program's, opened the same way.
        QFile::remove(rawPath);
        QFile::copy(source, rawPath);
        if (sqlite3 *db = RawOpen(rawPath, RawConnection::ProgramSettings)) {
            rawMs = std::min(rawMs, plainEnrolment(db, reads, spec, orderId, std::max(modes[0].rows, modes[1].rows),
                                                   std::max(modes[0].enrolled, modes[1].enrolled),
                                                   applications, rawRows));
            sqlite3_close(db);
        }
    }
    SetMessageSink(nullptr);

    std::printf("order of %lld applications; %lld rows read raw\n", applications, rawRows);
    std::printf("plain reads, list and marks written      %8.1f ms\n", rawMs);
    double worst = 0;
    for (int m = 0; m < 2; ++m) {
        const Run &r = modes[m];
        std::printf("%s: %d rows listed, %d enrolled\n", m == 0 ? "exam mode" : "average-score mode", r.rows, r.enrolled);
        std::printf("  build %8.1f ms   check %8.1f ms   enrol %8.1f ms   together %8.1f ms\n", r.fill, r.check,
                    r.enrol, r.total);
        std::printf("  first question: of the check %8.1f ms, of the enrolment %8.1f ms, of the next check after a result "
                    "corrected %8.1f ms (goal <= 1000)\n",
                    r.checkAsks, r.enrolAsks, r.againAsks);
        std::printf("  ahead while the clerk is idle: the lists judged in %d slices (longest %.1f ms, in all %.1f ms), "
                    "the placement read in %d slices (longest %.1f ms, in all %.1f ms)\n",
                    r.judgedAhead.count, r.judgedAhead.longest, r.judgedAhead.all, r.readAhead.count, r.readAhead.longest,
                    r.readAhead.all);
        std::printf("  ahead after the build: %d slices (longest %.1f ms, in all %.1f ms)\n", r.afterBuild.count,
                    r.afterBuild.longest, r.afterBuild.all);
        std::printf("  after them: the check %8.1f ms, its first question %8.1f ms (goal <= 1000)\n", r.aheadCheck, r.aheadAsks);
        std::printf("  ahead after the enrolment and the result corrected: %d slices (longest %.1f ms, in all %.1f ms); the next "
                    "check's first question %8.1f ms (goal <= 1000)\n",
                    r.afterEnrol.count, r.afterEnrol.longest, r.afterEnrol.all, r.aheadAgainAsks);
        worst = std::max(worst, r.total);
    }
    std::printf("slower mode, build + check + enrol      %8.1f ms (%.2fx)\n", worst, worst / rawMs);
    std::fflush(stdout);
    return std::max({worst / rawMs, measurePlacement(source, dir, repeat), measureAgain(source, dir, repeat)});
}

} // namespace

int main(int argc, char *argv[])
{
    KeepFreedMemory(); // as the program does from its start
    QCoreApplication app(argc, argv);
    double worst = 0;
    for (int n : BenchSizes(argc, argv))
        worst = std::max(worst, measure(n, 4)); // each size twice cold, twice with the work done ahead
    std::printf("ratio %.2f (goal <= 3)\n", worst);
    return 0;
}
