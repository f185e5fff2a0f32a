/*
 * Checks MoveRow, which swaps the order numbers of a selected row and its neighbour in a shown
 * list and reports the outcome. Each test slot gets a fresh TestDb and ScriptedMessages from init,
 * seeds the tables it needs with SQL through run, and calls MoveRow with a kind, the IDs in
 * display order, a 1-based position and a direction. It then compares the returned status and
 * selectPosition, the stored order numbers read back by sorts, the status line and the captured
 * message boxes. Data-driven slots pass their cases through QTest columns, so the enum types are
 * registered as metatypes.
 */
#include "common/scriptedmessages.h"
#include "common/testdb.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "lists/rowmove.h"
#include "platform/status.h"

#include <QSqlQuery>
#include <QTest>

namespace {

using TestSql::run;

// "id:sort" of every row of a table, by ID; an empty order number shows as "-".
QString sorts(const QString &table)
{
    // Reads through the shared connection Db(); ordering by ID keeps the string independent of the
    // display order passed to MoveRow.
    QSqlQuery q(Db());
    q.exec(QStringLiteral("SELECT ID, sort FROM %1 ORDER BY ID").arg(table));
    QStringList out;
    while (q.next())
        out << q.value(0).toString() + QLatin1Char(':') + (q.value(1).isNull() ? QStringLiteral("-") : q.value(1).toString());
    return out.join(QLatin1Char(' '));
}

// Expected text of the warning box MoveRow raises when the position lies outside the shown list.
const QString NotSelected = QStringLiteral("Не выделена строка. Сначала выделите строку, которую нужно переместить.");

} // namespace

// Registered so these enums can serve as QTest data columns and QFETCH targets.
Q_DECLARE_METATYPE(MoveDirection)
Q_DECLARE_METATYPE(MoveOutcome::Status)
Q_DECLARE_METATYPE(MsgAnswer)

class TestRowMove : public QObject
{
    Q_OBJECT

    std::optional<TestDb> m_db;
    // Held in optionals so init and cleanup can build and destroy a fresh database and message
    // script around each test function.
    std::optional<ScriptedMessages> m_msgs;

private slots:
    void init()
    {
        // emplace builds a new TestDb, and ok() must hold before any SQL runs.
        QVERIFY(m_db.emplace().ok());
        // A fresh capture for each test function, so message counts never include boxes from
        // another test.
        m_msgs.emplace();
        // Kinds of financing 1..3 shown in the order of sort: 3 (10), 1 (20), 2 (30).
        QVERIFY(run("DELETE FROM Budget"));
        // By sort, the display order is IDs 3, 1, 2, which is why most calls pass {3, 1, 2}.
        QVERIFY(run("INSERT INTO Budget (ID, Naim, sort) VALUES (1, 'Б', 20), (2, 'В', 30), (3, 'А', 10)"));
    }
    void cleanup()
    {
        m_msgs.reset();
        m_db.reset();
    }

    void moves_data()
    {
        QTest::addColumn<int>("selected");
        QTest::addColumn<MoveDirection>("direction");
        QTest::addColumn<MoveOutcome::Status>("status");
        QTest::addColumn<int>("selectPosition");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("said"); // on the status line
        const QString unchanged = "1:20 2:30 3:10";
        // Position 1 is ID 3, the first row; Up gives AtEdge with selectPosition 0, leaves the
        // table as seeded and writes the reason to the status line.
        QTest::newRow("first up") << 1 << MoveDirection::Up << MoveOutcome::AtEdge << 0 << unchanged
                                  << "Строка не перемещена: она первая в списке.";
        QTest::newRow("last down") << 3 << MoveDirection::Down << MoveOutcome::AtEdge << 0 << unchanged
                                   << "Строка не перемещена: она последняя в списке.";
        // Position 1 is ID 3 (10); Down swaps it with ID 1 (20), so ID 3 gets 20, ID 1 gets 10,
        // and the row now sits at position 2.
        QTest::newRow("first down") << 1 << MoveDirection::Down << MoveOutcome::Moved << 2 << "1:10 2:30 3:20" << "-";
        // Position 3 is ID 2 (30); Up swaps it with ID 1 (20), leaving the row at position 2.
        QTest::newRow("last up") << 3 << MoveDirection::Up << MoveOutcome::Moved << 2 << "1:30 2:20 3:10" << "-";
        // Position 2 is ID 1 (20); Up swaps it with ID 3 (10), leaving the row at position 1.
        QTest::newRow("middle up") << 2 << MoveDirection::Up << MoveOutcome::Moved << 1 << "1:10 2:30 3:20" << "-";
    }
    void moves()
    {
        QFETCH(int, selected);
        QFETCH(MoveDirection, direction);
        QFETCH(MoveOutcome::Status, status);
        QFETCH(int, selectPosition);
        QFETCH(QString, after);
        QFETCH(QString, said);
        // A "-" marker: where "said" is also "-", the check proves that a successful move left the
        // status line alone.
        SetStatusText(QStringLiteral("-"));
        const MoveOutcome o = MoveRow(10, {3, 1, 2}, selected, direction);
        QCOMPARE(o.status, status);
        QCOMPARE(o.selectPosition, selectPosition);
        QCOMPARE(sorts("Budget"), after);
        // No case opens a message box; edge cases report only on the status line.
        QCOMPARE(m_msgs->count(), 0);
        QCOMPARE(CurrentStatusText(), said);
    }

    void noSelection()
    {
        // Position 0 lies before the first of three shown rows and 4 lies past the last, so both
        // count as no selection.
        for (int pos : {0, 4}) {
            // Cleared on each pass so texts() holds only this pass's warning.
            m_msgs->clear();
            const MoveOutcome o = MoveRow(10, {3, 1, 2}, pos, MoveDirection::Down);
            QCOMPARE(o.status, MoveOutcome::NotSelected);
            QCOMPARE(m_msgs->texts(), QStringList{NotSelected});
            QCOMPARE(m_msgs->shown().at(0).icon, MsgIcon::Warning);
            QCOMPARE(m_msgs->shown().at(0).buttons, MsgButtons::Ok);
        }
        QCOMPARE(sorts("Budget"), QStringLiteral("1:20 2:30 3:10"));
        // A kind without moves does nothing at all.
        QCOMPARE(MoveRow(1, {3, 1, 2}, 0, MoveDirection::Up).status, MoveOutcome::AtEdge);
        // Still the single warning from the last loop pass: kind 1 with position 0 raised none.
        QCOMPARE(m_msgs->count(), 1);
    }

    void sameOrderNumbers()
    {
        // ID 2 now shares the number 20 with ID 1.
        QVERIFY(run("UPDATE Budget SET sort=20 WHERE ID=2"));
        // Position 2 is ID 1; Down swaps it with ID 2, and equal numbers still give Moved and move
        // the selection to position 3, although the stored values read the same.
        const MoveOutcome o = MoveRow(10, {3, 1, 2}, 2, MoveDirection::Down);
        QCOMPARE(o.status, MoveOutcome::Moved);
        QCOMPARE(o.selectPosition, 3);
        QCOMPARE(sorts("Budget"), QStringLiteral("1:20 2:20 3:10"));
    }

    void emptyOrderNumber()
    {
        // The moved row's empty number counts as 0; the neighbour's empty one passes as is.
        QVERIFY(run("UPDATE Budget SET sort=NULL WHERE ID=1"));
        QCOMPARE(MoveRow(10, {3, 1, 2}, 2, MoveDirection::Down).status, MoveOutcome::Moved);
        // ID 1 (NULL, read as 0) moved down past ID 2 (30): ID 1 takes 30 and ID 2 takes 0.
        QCOMPARE(sorts("Budget"), QStringLiteral("1:30 2:0 3:10"));
        QVERIFY(run("UPDATE Budget SET sort=NULL WHERE ID=3"));
        // Position 1 is now ID 1 (30) and its lower neighbour is ID 3 (NULL), so ID 1 receives the
        // NULL, shown as "-", and ID 3 gets 30.
        QCOMPARE(MoveRow(10, {1, 3, 2}, 1, MoveDirection::Down).status, MoveOutcome::Moved);
        QCOMPARE(sorts("Budget"), QStringLiteral("1:- 2:0 3:30"));
    }

    void applicationsOfOneApplicant()
    {
        // Applicant 1 owns rows 1 to 3 and applicant 2 owns rows 4 and 5. The column is named
        // Sort, and sorts() reads it as sort because SQLite matches column names regardless of
        // case.
        QVERIFY(run("INSERT INTO PriorSpec (ID, idAb, Sort) VALUES (1, 1, 1), (2, 1, 2), (3, 1, 3), (4, 2, 1), (5, 2, 2)"));
        // Position 2 (ID 2) Up swaps only with ID 1; applicant 2's rows keep 1 and 2.
        const MoveOutcome o = MoveRow(0, {1, 2, 3}, 2, MoveDirection::Up);
        QCOMPARE(o.status, MoveOutcome::Moved);
        QCOMPARE(o.selectPosition, 1);
        QCOMPARE(sorts("PriorSpec"), QStringLiteral("1:2 2:1 3:3 4:1 5:2"));
        QCOMPARE(m_msgs->count(), 0); // an applicant not enrolled is not asked
    }

    // An enrolled applicant's priorities move only when the clerk agrees, told by which order
    // he is enrolled and what the move changes.
    void applicationsOfAnEnrolledApplicant_data()
    {
        QTest::addColumn<MsgAnswer>("answer");
        QTest::addColumn<MoveOutcome::Status>("status");
        QTest::addColumn<QString>("after");
        QTest::newRow("no") << MsgAnswer::No << MoveOutcome::Declined << "1:1 2:2 3:3";
        QTest::newRow("yes") << MsgAnswer::Yes << MoveOutcome::Moved << "1:2 2:1 3:3";
    }
    void applicationsOfAnEnrolledApplicant()
    {
        QFETCH(MsgAnswer, answer);
        QFETCH(MoveOutcome::Status, status);
        QFETCH(QString, after);
        QVERIFY(run("INSERT INTO Abit (ID, RegN, Fam, Name, Otch, Zach) VALUES (1, '00007', 'Белый', 'Илья', 'Ильич', 1)"));
        QVERIFY(run("INSERT INTO PriorSpec (ID, idAb, Sort) VALUES (1, 1, 1), (2, 1, 2), (3, 1, 3)"));
        QVERIFY(run("INSERT INTO PrZach (ID, prikaz, dZach) VALUES (4, '15-к', '2024-08-03'), (5, '16-к', '2024-08-04')"));
        // Of the two enrolment entries, the question names only the one with Abzach 1 (order 4),
        // and its stored date appears as day.month.year.
        QVERIFY(run("INSERT INTO SpZach (ID, idPrz, idAb, Abzach) VALUES (1, 4, 1, 1), (2, 5, 1, 0)"));
        // ScriptedMessages gives this answer to the confirmation question.
        m_msgs->answer(answer);
        const MoveOutcome o = MoveRow(0, {1, 2, 3}, 2, MoveDirection::Up);
        QCOMPARE(m_msgs->texts(),
                 QStringList{"Абитуриент Белый И. И. (00007) зачислен приказом № 15-к от 03.08.2024. Новый порядок приоритетов "
                             "изменит его место в рейтинговых списках и размещение по конкурсам при следующей проверке и "
                             "зачислении, но не снимет зачисления по приказу. Изменить порядок приоритетов?"});
        // No is the default button, so accepting the default leaves the priorities as they are.
        QCOMPARE(m_msgs->shown().at(0).defaultButton, MsgAnswer::No);
        QCOMPARE(o.status, status);
        QCOMPARE(sorts("PriorSpec"), after);
    }

    void testsWithinADirection()
    {
        // Direction 1 shows tests 1 and 3; test 2 of direction 2 sits between them by number.
        QVERIFY(run("INSERT INTO SpPr (ID, idSpec, sort) VALUES (1, 1, 1), (2, 2, 2), (3, 1, 3)"));
        // Position 2 is ID 3, and its upper neighbour is ID 1 from the shown list, not ID 2, whose
        // number lies between them; only IDs 1 and 3 swap.
        QCOMPARE(MoveRow(16, {1, 3}, 2, MoveDirection::Up).status, MoveOutcome::Moved);
        QCOMPARE(sorts("SpPr"), QStringLiteral("1:3 2:2 3:1"));
    }

    // Rows listed under every master row: the neighbour of another master row is not
    // passed, as the list's ends are not; within one master row the move is made.
    void groupEdges_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("masters");
        QTest::addColumn<QStringList>("said"); // the third row up, the second down
        const QString only = QStringLiteral("; строки переставляются только внутри него.");
        // Rows 1 and 2 belong to master 1 and rows 3 and 4 to master 2; the shown order {1, 2, 3,
        // 4} does not follow the sort values.
        QTest::newRow("benefits")
            << 11 << "Priv"
            << "INSERT INTO Priv (ID, Naim, idZachGr, sort) VALUES (1, 'а', 1, 1), (2, 'б', 1, 18), (3, 'в', 2, 2), (4, 'г', 2, 5)"
            << "INSERT OR REPLACE INTO ZachGr (ID, Naim) VALUES (1, 'Общий конкурс'), (2, 'Особое право')"
            << QStringList{"Строка не перемещена: она первая среди строк основания зачисления «Особое право»" + only,
                           "Строка не перемещена: она последняя среди строк основания зачисления «Общий конкурс»" + only};
        QTest::newRow("entrance tests")
            << 16 << "SpPr" << "INSERT INTO SpPr (ID, idSpec, sort) VALUES (1, 1, 1), (2, 1, 18), (3, 2, 2), (4, 2, 5)"
            << "INSERT OR REPLACE INTO Spec (ID, Naim, Code, idCource) VALUES (1, 'Экономика', '080100', NULL),"
               " (2, 'Юриспруденция', '', NULL)"
            << QStringList{"Строка не перемещена: она первая среди строк направления подготовки «Юриспруденция»" + only,
                           "Строка не перемещена: она последняя среди строк направления подготовки «Экономика - 080100»" + only};
    }
    void groupEdges()
    {
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(QString, rows);
        QFETCH(QString, masters);
        QFETCH(QStringList, said);
        // Emptied first so only the four rows seeded below exist.
        QVERIFY(run("DELETE FROM " + table));
        QVERIFY(run(rows));
        QVERIFY(run(masters));
        const QString before = QStringLiteral("1:1 2:18 3:2 4:5");
        const QList<qint64> shown{1, 2, 3, 4};
        int n = 0;
        // Position 3 (ID 3, master 2) moving up and position 2 (ID 2, master 1) moving down each
        // meet a row of the other master.
        for (const auto &[position, direction] : {std::pair{3, MoveDirection::Up}, std::pair{2, MoveDirection::Down}}) {
            const MoveOutcome o = MoveRow(kind, shown, position, direction);
            QCOMPARE(o.status, MoveOutcome::AtEdge);
            QCOMPARE(o.selectPosition, 0);
            QCOMPARE(sorts(table), before);
            QCOMPARE(CurrentStatusText(), said.at(n++));
        }
        // Position 4 (ID 4) moving up meets ID 3 under the same master: ID 3 takes 5 and ID 4
        // takes 2.
        const MoveOutcome o = MoveRow(kind, shown, 4, MoveDirection::Up);
        QCOMPARE(o.status, MoveOutcome::Moved);
        QCOMPARE(o.selectPosition, 3);
        QCOMPARE(sorts(table), QStringLiteral("1:1 2:18 3:5 4:2"));
        QCOMPARE(m_msgs->count(), 0);
    }

    void benefitsAndGrounds()
    {
        QVERIFY(run("DELETE FROM Priv"));
        // These rows get no idZachGr and still swap with each other.
        QVERIFY(run("INSERT INTO Priv (ID, Naim, sort) VALUES (1, 'а', 5), (2, 'б', 6)"));
        QCOMPARE(MoveRow(11, {1, 2}, 1, MoveDirection::Down).status, MoveOutcome::Moved);
        QCOMPARE(sorts("Priv"), QStringLiteral("1:6 2:5"));
        QVERIFY(run("DELETE FROM ZachGr"));
        QVERIFY(run("INSERT INTO ZachGr (ID, Naim, sort) VALUES (1, 'а', 1), (2, 'б', 2)"));
        // Kind 14 acts on ZachGr: position 2 (ID 2) moves up over ID 1.
        QCOMPARE(MoveRow(14, {1, 2}, 2, MoveDirection::Up).status, MoveOutcome::Moved);
        QCOMPARE(sorts("ZachGr"), QStringLiteral("1:2 2:1"));
    }

    void failedUpdateChangesNothing()
    {
        // The second update fails: the first one must not stay behind alone.
        QVERIFY(run("CREATE TRIGGER noupd BEFORE UPDATE ON Budget WHEN OLD.ID=1 "
                    "BEGIN SELECT RAISE(ABORT, 'запрещено'); END"));
        // Position 1 (ID 3) moving down pairs with ID 1, whose update the trigger aborts; the
        // table reading as seeded shows that the update of ID 3 was undone too.
        const MoveOutcome o = MoveRow(10, {3, 1, 2}, 1, MoveDirection::Down);
        QCOMPARE(o.status, MoveOutcome::Failed);
        // Even with status Failed, selectPosition reports the target position 2.
        QCOMPARE(o.selectPosition, 2);
        QCOMPARE(sorts("Budget"), QStringLiteral("1:20 2:30 3:10"));
        QCOMPARE(m_msgs->count(), 1);
        QCOMPARE(m_msgs->shown().at(0).icon, MsgIcon::Error);
        // Only the prefix of the error box text is compared; the details that follow are not
        // checked.
        QVERIFY(m_msgs->last().startsWith(QStringLiteral("Произошла непредвиденная ошибка: ")));
    }

    void rowGoneMeanwhile()
    {
        // The shown list below still names ID 1 after the delete.
        QVERIFY(run("DELETE FROM Budget WHERE ID=1"));
        const MoveOutcome o = MoveRow(10, {3, 1, 2}, 1, MoveDirection::Down);
        QCOMPARE(o.status, MoveOutcome::Moved);
        // ID 3 keeps 10 and ID 2 keeps 30: the status is Moved although no stored number changed,
        // and no box appears.
        QCOMPARE(sorts("Budget"), QStringLiteral("2:30 3:10"));
        QCOMPARE(m_msgs->count(), 0);
    }
};

// Runs the slots under a core application without GUI widgets.
QTEST_GUILESS_MAIN(TestRowMove)
#include "tst_rowmove.moc"
