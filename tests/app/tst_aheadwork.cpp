#include "app/aheadwork.h"
#include "common/progressseen.h"
#include "common/scriptedmessages.h"
#include "db/database.h"
#include "enrolment/campaignfixture.h"
#include "enrolment/stalelists.h"
#include "enrolment/yearplacement.h"
#include "enrolment/zachlist.h"
#include "platform/progress.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

#include <sqlite3.h>

#include <functional>
#include <optional>

using namespace Campaign;

// The statements the program's connection runs while it lives (or until stop()).
struct StatementsSeen
{
    QStringList seen;
    StatementsSeen()
    {
        sqlite3_trace_v2(
            SqliteHandle(Db()), SQLITE_TRACE_STMT,
            [](unsigned, void *ctx, void *stmt, void *) {
                static_cast<QStringList *>(ctx)->append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(stmt))));
                return 0;
            },
            &seen);
    }
    ~StatementsSeen() { stop(); }
    void stop() { sqlite3_trace_v2(SqliteHandle(Db()), 0, nullptr, nullptr); }
};

// The year's lists judged while the clerk does nothing: the first check then asks from what
// was judged ahead, the same as judged at once; nothing is judged while he types, while a
// dialog or another work's progress stands open, or inside a transaction.
class TestAheadWork : public QObject
{
    Q_OBJECT

    std::optional<TestDb> m_db;
    std::optional<ScriptedMessages> m_msgs;

    static QString judged()
    {
        const StaleLists s = ReadStaleLists(Db(), 1, ZachMode::Exams);
        QStringList out{s.ok ? QStringLiteral("ok") : QStringLiteral("not read")};
        for (const StaleList &l : s.lists)
            out << QStringLiteral("%1:%2:%3").arg(l.order).arg(l.applicants).arg(l.why.join(','));
        return out.join(' ');
    }

    // Where each row of both orders stands, as the year's placement reads it.
    static QString placements()
    {
        const YearPlacement p = ReadYearPlacement(Db(), 2026, ZachMode::Exams);
        QStringList out{p.ok ? QStringLiteral("ok") : QStringLiteral("not read")};
        for (qint64 o : {1, 2})
            for (const auto &[id, row] : p.rowsOf(o))
                out << QStringLiteral("%1:%2:%3:%4").arg(id).arg(row->applicant).arg(int(row->placed)).arg(row->why);
        return out.join(' ');
    }

private slots:
    void init()
    {
        QVERIFY(m_db.emplace().ok());
        m_msgs.emplace();
        QVERIFY(order(1, 1));
        QVERIFY(order(2, 5));
        for (qint64 spec : {1, 5}) {
            QVERIFY(test(1, 1, {}, 2026, spec));
            QVERIFY(plan(1, 5, spec));
        }
        for (qint64 id = 1; id <= 30; ++id) {
            QVERIFY(abit(id));
            QVERIFY(doc(id));
            QVERIFY(cert(id, 1, 50 + id));
            QVERIFY(app(id, 1, id % 2 ? 1 : 5, 0, 1));
            QVERIFY(app(id, 1, id % 2 ? 5 : 1, 0, 2));
        }
        for (qint64 o : {1, 2})
            QCOMPARE(ZachListFill(Db(), o, ZachMode::Exams, false).outcome, FillResult::Built);
        // A result corrected since the builds: the lists are out of date.
        QVERIFY(run("UPDATE Svid SET zpoint = 99 WHERE idAb = 3"));
        ForgetStaleLists();
    }
    void cleanup()
    {
        ForgetStaleLists();
        m_msgs.reset();
        m_db.reset();
    }

    void judgedWhileIdle()
    {
        const AheadWork ahead(50);
        QTRY_VERIFY(ahead.done());
        // What was done ahead is used: nothing of the year is read whole (its lists are read
        // in their table's order, "+idPrz"), and no progress is shown for the judgement.
        StatementsSeen statements;
        QString kept;
        {
            const ProgressSeen seen;
            kept = judged();
            QCOMPARE(seen.begun, QStringList());
        }
        const YearPlacement placed = ReadOrderPlacement(Db(), 1, ZachMode::Exams);
        statements.stop();
        QVERIFY(placed.ok);
        QCOMPARE(statements.seen.filter(QStringLiteral("+idPrz")), QStringList());
        ForgetStaleLists();
        const QString anew = judged();
        QVERIFY(anew.contains(QStringLiteral("1:")));
        QCOMPARE(kept, anew);
    }

    // Once all is kept, the looks now and then read nothing of the year while nothing is
    // written: an idle program stays idle.
    void restsOnceDone()
    {
        const AheadWork ahead(50);
        QTRY_VERIFY(ahead.done());
        const int before = ahead.slices();
        StatementsSeen statements;
        QTest::qWait(4500);
        statements.stop();
        QVERIFY(ahead.slices() > before); // it did look
        QVERIFY(ahead.done());
        for (const char *table : {"Abit", "SpZach", "Svid", "PriorSpec"})
            QCOMPARE(statements.seen.filter(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(table)))), QStringList());
    }

    // The year's list rows are found a range of them a call: no call looks through all of
    // them, which on a large campaign is a wait a key would notice. What is read in the end
    // is the year as a whole reading has it.
    void yearsRowsFoundSomeAtATime()
    {
        for (qint64 id = 31; id <= 200; ++id) {
            QVERIFY(abit(id));
            QVERIFY(doc(id));
            QVERIFY(cert(id, 1, 40 + id % 60));
            QVERIFY(app(id, 1, id % 2 ? 1 : 5, 0, 1));
            QVERIFY(app(id, 1, id % 2 ? 5 : 1, 0, 2));
        }
        for (qint64 o : {1, 2})
            QCOMPARE(ZachListFill(Db(), o, ZachMode::Exams, false).outcome, FillResult::Built);
        ForgetStaleLists();
        ForgetKeptYears();
        const QString whole = placements();
        ForgetKeptYears();
        // The list rows that the statements finding the year's rows give, in one piece of work.
        const auto found = [](const std::function<void()> &work) {
            qint64 rows = 0;
            sqlite3_trace_v2(
                SqliteHandle(Db()), SQLITE_TRACE_ROW,
                [](unsigned, void *ctx, void *p, void *) {
                    if (QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(p))).contains(QStringLiteral("SELECT ID FROM SpZach WHERE")))
                        ++*static_cast<qint64 *>(ctx);
                    return 0;
                },
                &rows);
            work();
            sqlite3_trace_v2(SqliteHandle(Db()), 0, nullptr, nullptr);
            return rows;
        };
        QSqlQuery q(Db());
        QVERIFY(q.exec(QStringLiteral("SELECT count(*) FROM SpZach WHERE idPrz IN (1, 2)")) && q.next());
        const qint64 all = q.value(0).toLongLong();
        QVERIFY(all > 300);
        while (!StaleListsAhead(Db(), 2026, ZachMode::Exams)) {
        }
        int calls = 0;
        qint64 seen = 0;
        for (bool done = false; !done && calls < 1000; ++calls) {
            const qint64 rows = found([&done] { done = YearPlacementAhead(Db(), 2026, ZachMode::Exams, 2); });
            QVERIFY2(rows <= all / 4, qPrintable(QStringLiteral("call %1: %2 rows of %3").arg(calls).arg(rows).arg(all)));
            seen += rows;
        }
        QCOMPARE(seen, all);
        QVERIFY(calls > 4);
        QCOMPARE(placements(), whole);
    }

    void waitsForTheClerk_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("typing") << QStringLiteral("typing");
        QTest::newRow("a dialog") << QStringLiteral("dialog");
        QTest::newRow("a work's progress") << QStringLiteral("progress");
        QTest::newRow("a transaction") << QStringLiteral("transaction");
    }
    void waitsForTheClerk()
    {
        QFETCH(QString, what);
        QLineEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        QDialog dialog;
        std::optional<WorkProgress> progress;
        std::optional<DbTransaction> tx;
        if (what == u"dialog")
            dialog.open();
        else if (what == u"progress")
            progress.emplace(QStringLiteral("Идет работа..."));
        else if (what == u"transaction")
            tx.emplace(Db());
        const AheadWork ahead(300);
        for (int i = 0; i < 12; ++i) {
            if (what == u"typing")
                QTest::keyClick(&edit, Qt::Key_A);
            QTest::qWait(100);
        }
        QCOMPARE(ahead.slices(), 0);
        dialog.close();
        progress.reset();
        if (tx)
            QVERIFY(tx->commit());
        QTRY_VERIFY(ahead.done());
        QVERIFY(ahead.slices() > 0);
    }
};

QTEST_MAIN(TestAheadWork)
#include "tst_aheadwork.moc"
