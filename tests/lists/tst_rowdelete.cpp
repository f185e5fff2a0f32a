/*
 * Exercises the list row-deletion command against a scratch database and scripted message boxes.
 * For each test, init builds a fresh TestDb and ScriptedMessages, and the test queues the answers
 * the dialogs will get, in order. It then calls SprDelRows with a kind, a tab and the shown rows,
 * and inspects the DeleteOutcome, the message log, the status text and the tables through the
 * TestSql helpers. Two tests fork a child that opens the file itself and is either killed
 * mid-progress or runs on a tiny tmpfs; the parent then reopens the file to see that every row
 * survived.
 */
#include "common/scriptedmessages.h"
#include "common/testdb.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "lists/rowdelete.h"
#include "platform/status.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using TestSql::count;
using TestSql::run;

// Reads the Zach flag of one applicant through FieldVal; the enrolment-order test uses it to see
// whether deleting an order withdrew an enrolment.
bool zach(qint64 abit) { return FieldVal("SELECT Zach FROM Abit WHERE ID=?", "Zach", {abit}).toBool(); }

// One row selected: the question names it.
QString askOne(const QString &text) { return QStringLiteral("Удалить выделенную строку \"%1\"?").arg(text); }
// The question expected whenever more than one row is selected; unlike askOne it names no row.
const QString AskMany = QStringLiteral("Удалить выделенные строки?");
// Appended to a refusal when more than one row is selected, turning the refusal into a Yes/No
// question whether to go on with the rest.
const QString More = QStringLiteral("\n\nУдалить остальные выделенные строки?");

// Expected refusal for a row that another list still references, with the caption
// ReferencingCaption gives for that list.
QString refusal(const QString &text, const QString &caption)
{
    return QStringLiteral("Невозможно удалить строку \"%1\", так как она используется в справочнике \"%2\".")
        .arg(text, caption);
}

// Applicants with documents and declined names, each row long enough that deleting them
// all makes a journal about the size of the file.
QList<ShownRow> bulkyApplicants(int n)
{
    // Makes applicants 1..n in one recursive CTE, each with 300 random bytes hex-encoded into Adr
    // (600 characters), then one SdDoc row of kind 2 and one PADEG row per applicant; ok turns
    // false at the first failing statement.
    const bool ok = run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<%1) "
                                       "INSERT INTO Abit (ID, Fam, Adr) SELECT i, 'Фамилия' || i, hex(randomblob(300)) FROM n")
                        .arg(n))
                    && run("INSERT INTO SdDoc (idAb, idDoc) SELECT ID, 2 FROM Abit")
                    && run("INSERT INTO PADEG (idab, FamAIm) SELECT ID, Fam FROM Abit");
    // The shown rows match the inserted IDs and surnames, all selected; after a failed insert the
    // list comes back empty, which callers catch by checking its size.
    QList<ShownRow> rows;
    for (qint64 id = 1; ok && id <= n; ++id)
        rows.append({id, QStringLiteral("Фамилия%1").arg(id), true});
    return rows;
}

// Row counts of the three tables that bulkyApplicants fills; -1 in every field marks a file that
// would not open or failed its integrity check, so it never equals real counts.
struct Counts
{
    qint64 abit = -1, docs = -1, names = -1;
    // The defaulted equality lets a single QCOMPARE check all three counts at once.
    bool operator==(const Counts &) const = default;
};

// Opens the file as the working database, counts and closes it. With SQLite the first read rolls
// back any hot journal left beside the file, so the counts are those of the last committed state.
Counts countsOf(const QString &path)
{
    Counts c;
    if (!DbOpenWorking(path, nullptr))
        return c;
    c = {count("SELECT * FROM Abit"), count("SELECT * FROM SdDoc"), count("SELECT * FROM PADEG")};
    // A file whose counts look right but whose pages are damaged still reads as all -1.
    const bool intact = FieldVal("PRAGMA integrity_check", "integrity_check").toString() == QLatin1String("ok");
    DbClose();
    return intact ? c : Counts{};
}

// A private tmpfs of the given size on folder, for this process only: root mounts it in a
// mount namespace of its own, anyone else in a user namespace as well.
bool mountSmallDisk(const QString &folder, qint64 bytes)
{
    // Root needs only a new mount namespace to mount privately.
    if (geteuid() == 0) {
        if (unshare(CLONE_NEWNS) != 0)
            return false;
    } else {
        // The effective IDs are read before unshare, because inside the new user namespace they
        // show as unmapped until the maps are written.
        const uid_t uid = geteuid();
        const gid_t gid = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return false;
        // Writes the whole text in one write, as the proc map files expect; a short write counts
        // as failure.
        auto write = [](const char *file, const QByteArray &text) {
            QFile f(QString::fromLatin1(file));
            return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
        };
        // setgroups must be set to deny before an unprivileged process may write gid_map. Each map
        // ties root inside to the caller's own ID, one ID wide, so the process acts as root in the
        // namespace.
        if (!write("/proc/self/setgroups", "deny") || !write("/proc/self/uid_map", "0 " + QByteArray::number(uid) + " 1")
            || !write("/proc/self/gid_map", "0 " + QByteArray::number(gid) + " 1"))
            return false;
    }
    // encodeName gives the local 8-bit form of the path that mount takes.
    const QByteArray target = QFile::encodeName(folder);
    const QByteArray size = "size=" + QByteArray::number(bytes);
    // Making every mount under / recursively private first keeps the tmpfs from propagating to the
    // parent namespace. The tmpfs is then capped at bytes: a 4,000,000-byte file gives 4,000,000 +
    // 1,000,000 = 5,000,000.
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
           && mount("tmpfs", target.constData(), "tmpfs", 0, size.constData()) == 0;
}

} // namespace

// Every slot runs with its own database and message script: init creates both and cleanup destroys
// them in the reverse order.
class TestRowDelete : public QObject
{
    Q_OBJECT

    std::optional<TestDb> m_db;
    // Optional so init can build one and cleanup drop it per test function; it takes queued
    // answers and records each box shown, with its text, icon, buttons and default.
    std::optional<ScriptedMessages> m_msgs;

private slots:
    void init()
    {
        // A database that fails to set up fails the test function before its body runs.
        QVERIFY(m_db.emplace().ok());
        m_msgs.emplace();
        // Seeds a marker so a test can tell that a deletion left the status text untouched.
        SetStatusText(QStringLiteral("-"));
    }
    void cleanup()
    {
        // Messages go before the database, the reverse of init.
        m_msgs.reset();
        m_db.reset();
    }

    // Pairs a table with the kind of list being deleted from and the caption expected in refusals;
    // YazAb gets different captions under kinds 0 and 12, so the caption depends on both.
    void captions_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Spec") << "Spec" << 1 << "Направления подготовки (специальности)";
        QTest::newRow("SpPr") << "SpPr" << 2 << "Вступительные испытания";
        QTest::newRow("PriorSpec") << "PriorSpec" << 0 << "Приоритет направлений";
        QTest::newRow("Exam") << "Exam" << 0 << "Экзаменационная ведомость";
        QTest::newRow("Vedom") << "Vedom" << 3 << "Экзаменационные ведомости";
        QTest::newRow("PrV") << "PrV" << 4 << "Экзаменационные ведомости";
        QTest::newRow("Abit") << "Abit" << 11 << "Абитуриенты";
        QTest::newRow("SdDoc") << "SdDoc" << 6 << "Абитуриенты";
        QTest::newRow("Svid") << "Svid" << 0 << "Свидетельства абитуриента";
        QTest::newRow("YazAb in 0") << "YazAb" << 0 << "Иностранные языки";
        QTest::newRow("YazAb in 12") << "YazAb" << 12 << "Абитуриенты";
        QTest::newRow("PrZach") << "PrZach" << 9 << "Зачисление";
        QTest::newRow("SpZach") << "SpZach" << 10 << "Зачисление";
        QTest::newRow("Colm") << "Colm" << 22 << "Контрольные цифры";
        QTest::newRow("Profile") << "Profile" << 2 << "Профили подготовки";
        QTest::newRow("Priv") << "Priv" << 14 << "Виды льгот/преимуществ";
    }
    void captions()
    {
        QFETCH(QString, table);
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QCOMPARE(ReferencingCaption(table, kind), caption);
    }

    void nothingToDo()
    {
        // An empty list and the declension window: no question, no status text.
        QVERIFY(!SprDelRows(1, 0, {}).ran);
        // Kind 34, which the comment above calls the declension window, does nothing even with a
        // selected row that exists in the table.
        QVERIFY(run("INSERT INTO Abit (ID, Fam) VALUES (1, 'А')"));
        QVERIFY(!SprDelRows(34, 0, {{1, "А", true}}).ran);
        // Neither call showed any box.
        QCOMPARE(m_msgs->count(), 0);
        QCOMPARE(CurrentStatusText(), QStringLiteral("-"));

        // No: nothing changes, no status text.
        QVERIFY(run("INSERT INTO Fac (ID, Naim) VALUES (1, 'Физмат'), (2, 'Химфак')"));
        // The scripted No answers the many-row question, which is a warning defaulting to No, so
        // both faculties stay.
        m_msgs->answer(MsgAnswer::No);
        QVERIFY(!SprDelRows(1, 0, {{1, "Физмат", true}, {2, "Химфак", true}}).ran);
        QCOMPARE(m_msgs->texts(), QStringList{AskMany});
        QCOMPARE(m_msgs->shown().at(0).icon, MsgIcon::Warning);
        QCOMPARE(m_msgs->shown().at(0).defaultButton, MsgAnswer::No);
        QCOMPARE(count("SELECT * FROM Fac"), 2);
        QCOMPARE(CurrentStatusText(), QStringLiteral("-"));

        // Rows but none selected: no question about no row, a warning that says so, no count.
        m_msgs->clear();
        // Rows shown but none selected: a warning replaces the question, ran is false and deleted
        // is zero.
        const DeleteOutcome o = SprDelRows(1, 0, {{1, "Физмат", false}, {2, "Химфак", false}});
        QVERIFY(!o.ran);
        QCOMPARE(o.deleted, 0);
        QCOMPARE(m_msgs->texts(), QStringList{QStringLiteral("Не выделена строка. Сначала выделите строку, которую нужно удалить.")});
        QCOMPARE(m_msgs->shown().at(0).icon, MsgIcon::Warning);
        QCOMPARE(count("SELECT * FROM Fac"), 2);
        QCOMPARE(CurrentStatusText(), QStringLiteral("-"));
    }

    // An entrance test with its minimum score is asked about as every row: no undo brings it back.
    void entranceTestsAsked()
    {
        // Three entrance tests of one direction. With only the middle one selected, the one-row
        // question names it and No keeps all three.
        QVERIFY(run("INSERT INTO SpPr (ID, idSpec, idPredm) VALUES (1, 1, 1), (2, 1, 2), (3, 1, 3)"));
        m_msgs->answer(MsgAnswer::No);
        QVERIFY(!SprDelRows(16, 0, {{1, "a", false}, {2, "b", true}, {3, "c", false}}).ran);
        QCOMPARE(m_msgs->texts(), QStringList{askOne("b")});
        QCOMPARE(count("SELECT * FROM SpPr"), 3);
        m_msgs->clear();
        m_msgs->answer(MsgAnswer::Yes);
        // Two of three selected give the many-row question, two deletions and a status of two.
        // firstSelected is 2, the one-based position of the first selected row.
        const DeleteOutcome o = SprDelRows(16, 0, {{1, "a", false}, {2, "b", true}, {3, "c", true}});
        QCOMPARE(m_msgs->texts(), QStringList{AskMany});
        QCOMPARE(o.deleted, 2);
        QCOMPARE(o.firstSelected, 2);
        QCOMPARE(count("SELECT * FROM SpPr"), 1);
        QCOMPARE(CurrentStatusText(), QStringLiteral("Удалено строк: 2"));
    }

    // One referencing row per kind with referencing tables: the row stays, the refusal
    // names the list, with OK only for a single row.
    void refusals_data()
    {
        // Each row inserts row 500 of table and the references pointing at it. With several
        // references the caption is that of the list checked first, so the tests-first case
        // expects the entrance tests even though a profile also refers to the direction.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("references");
        QTest::addColumn<QString>("caption");
        using L = QStringList;
        QTest::newRow("faculty") << 1 << "Fac" << L{"INSERT INTO Spec (idFac) VALUES (500)"}
                                 << "Направления подготовки (специальности)";
        QTest::newRow("direction: tests first")
            << 2 << "Spec"
            << L{"INSERT INTO Profile (idSpec) VALUES (500)", "INSERT INTO SpPr (idSpec) VALUES (500)",
                 "INSERT INTO PriorSpec (idSpec) VALUES (500)"}
            << "Вступительные испытания";
        QTest::newRow("direction: profile") << 2 << "Spec" << L{"INSERT INTO Profile (idSpec) VALUES (500)"}
                                            << "Профили подготовки";
        QTest::newRow("discipline") << 3 << "Predm" << L{"INSERT INTO Vedom (idPredm) VALUES (500)"}
                                    << "Экзаменационные ведомости";
        QTest::newRow("examiner") << 4 << "Prepod" << L{"INSERT INTO PrV (idPrepod) VALUES (500)"}
                                  << "Экзаменационные ведомости";
        QTest::newRow("test kind") << 5 << "Status" << L{"INSERT INTO Vedom (idStatus) VALUES (500)"}
                                   << "Экзаменационные ведомости";
        QTest::newRow("document kind") << 6 << "Doc" << L{"INSERT INTO SdDoc (idDoc) VALUES (500)"} << "Абитуриенты";
        QTest::newRow("certificate kind") << 7 << "TipsEx" << L{"INSERT INTO Svid (idTip) VALUES (500)"}
                                          << "Свидетельства абитуриента";
        QTest::newRow("level") << 8 << "BZ" << L{"INSERT INTO Vedom (idBZ) VALUES (500)"} << "Экзаменационные ведомости";
        QTest::newRow("form of study") << 9 << "FO" << L{"INSERT INTO PrZach (idFO) VALUES (500)"} << "Зачисление";
        QTest::newRow("financing") << 10 << "Budget" << L{"INSERT INTO Colm (idBudget) VALUES (500)"}
                                   << "Контрольные цифры";
        QTest::newRow("benefit") << 11 << "Priv" << L{"INSERT INTO Abit (idPriv) VALUES (500)"} << "Абитуриенты";
        QTest::newRow("language") << 12 << "InYaz" << L{"INSERT INTO YazAb (idInYaz) VALUES (500)"} << "Абитуриенты";
        QTest::newRow("ground") << 14 << "ZachGr" << L{"INSERT INTO Priv (idZachGr) VALUES (500)"}
                                << "Виды льгот/преимуществ";
        QTest::newRow("qualification") << 22 << "Step" << L{"INSERT INTO SpPr (idstep) VALUES (500)"}
                                       << "Вступительные испытания";
        QTest::newRow("profile") << 29 << "Profile" << L{"INSERT INTO PriorSpec (idProf) VALUES (500)"}
                                 << "Приоритет направлений";
        QTest::newRow("grading") << 30 << "OC" << L{"INSERT INTO Vedom (idOC) VALUES (500)"}
                                 << "Экзаменационные ведомости";
        QTest::newRow("course") << 38 << "COURCE" << L{"INSERT INTO Spec (idCource) VALUES (500)"}
                                << "Направления подготовки (специальности)";
        QTest::newRow("applicant: applications")
            << 0 << "Abit" << L{"INSERT INTO PriorSpec (idAb) VALUES (500)", "INSERT INTO YazAb (idAb) VALUES (500)"}
            << "Приоритет направлений";
        QTest::newRow("applicant: results first")
            << 0 << "Abit" << L{"INSERT INTO PriorSpec (idAb) VALUES (500)", "INSERT INTO Exam (idAb) VALUES (500)"}
            << "Экзаменационная ведомость";
        QTest::newRow("applicant: language") << 0 << "Abit" << L{"INSERT INTO YazAb (idAb) VALUES (500)"}
                                             << "Иностранные языки";
        QTest::newRow("applicant: order list") << 0 << "Abit" << L{"INSERT INTO SpZach (idAb) VALUES (500)"}
                                               << "Зачисление";
    }
    void refusals()
    {
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(QStringList, references);
        QFETCH(QString, caption);
        // Only ID is given, so the other columns take their defaults; row 4 is shown unselected
        // and never exists in the table.
        QVERIFY(run(QStringLiteral("INSERT INTO %1 (ID) VALUES (500)").arg(table)));
        for (const QString &r : references)
            QVERIFY(run(r));
        m_msgs->answer(MsgAnswer::Yes);
        // Row 500 is second in the shown list, hence firstSelected 2 even though nothing was
        // deleted.
        const DeleteOutcome o = SprDelRows(kind, 0, {{4, "другая", false}, {500, "Строка 5", true}});
        QCOMPARE(o.deleted, 0);
        QCOMPARE(o.firstSelected, 2);
        // An applicant is asked about by his name.
        const QString asked = kind == 0 ? QStringLiteral("Удалить абитуриента Строка 5?") : askOne("Строка 5");
        // One selected row gets the one-row question, or the name question for an applicant, then
        // the refusal without More.
        QCOMPARE(m_msgs->texts(), QStringList({asked, refusal("Строка 5", caption)}));
        // With one row selected the refusal offers only OK, as a warning.
        QCOMPARE(m_msgs->shown().at(1).buttons, MsgButtons::Ok);
        QCOMPARE(m_msgs->shown().at(1).icon, MsgIcon::Warning);
        QCOMPARE(count(QStringLiteral("SELECT * FROM %1 WHERE ID=500").arg(table)), 1);
        // A refusal still sets the status to zero rows deleted, unlike a No to the question, which
        // leaves it unchanged.
        QCOMPARE(CurrentStatusText(), QStringLiteral("Удалено строк: 0"));

        // A row of the same kind that nothing references goes.
        QVERIFY(run(QStringLiteral("INSERT INTO %1 (ID) VALUES (501)").arg(table)));
        m_msgs->clear();
        m_msgs->answer(MsgAnswer::Yes);
        QCOMPARE(SprDelRows(kind, 0, {{500, "Строка 5", false}, {501, "Строка 6", true}}).deleted, 1);
        QCOMPARE(m_msgs->texts(), QStringList{kind == 0 ? QStringLiteral("Удалить абитуриента Строка 6?") : askOne("Строка 6")});
        // Only row 500, unselected and still referenced, remains.
        QCOMPARE(count(QStringLiteral("SELECT * FROM %1 WHERE ID IN (500, 501)").arg(table)), 1);
    }

    // The first row deletable, the second and third referenced: the added question comes
    // with both refusals while n is above 1; No at the second stops before the third.
    void severalRows_data()
    {
        QTest::addColumn<bool>("continueAtSecond");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void severalRows()
    {
        QFETCH(bool, continueAtSecond);
        // Faculty 1 is free, 2 and 3 are each referenced by a direction, and 4 is shown but not
        // selected.
        QVERIFY(run("INSERT INTO Fac (ID, Naim) VALUES (1, 'Первый'), (2, 'Второй'), (3, 'Третий'), (4, 'Чужой')"));
        QVERIFY(run("INSERT INTO Spec (idFac) VALUES (2), (3)"));
        // Answers in order: the many-row question, the refusal of the second faculty and that of
        // the third; in the no case the third answer is never asked for.
        m_msgs->answer(MsgAnswer::Yes);
        m_msgs->answer(continueAtSecond ? MsgAnswer::Yes : MsgAnswer::No);
        m_msgs->answer(MsgAnswer::Yes);
        const DeleteOutcome o = SprDelRows(
            1, 0, {{4, "Чужой", false}, {1, "Первый", true}, {2, "Второй", true}, {3, "Третий", true}});
        // Even the last refusal carries More, because more than one row was selected.
        QStringList expected{AskMany, refusal("Второй", "Направления подготовки (специальности)") + More};
        if (continueAtSecond)
            expected << refusal("Третий", "Направления подготовки (специальности)") + More;
        QCOMPARE(m_msgs->texts(), expected);
        // The continuation question defaults to No.
        QCOMPARE(m_msgs->shown().at(1).buttons, MsgButtons::YesNo);
        QCOMPARE(m_msgs->shown().at(1).defaultButton, MsgAnswer::No);
        // Only faculty 1 goes whatever is answered at the second refusal, since the third is
        // referenced either way.
        QCOMPARE(o.deleted, 1);
        QCOMPARE(o.firstSelected, 2);
        QCOMPARE(count("SELECT * FROM Fac"), 3);
        QCOMPARE(count("SELECT * FROM Fac WHERE ID=1"), 0);
        QCOMPARE(CurrentStatusText(), QStringLiteral("Удалено строк: 1"));
    }

    void examSheetWithRows_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void examSheetWithRows()
    {
        QFETCH(bool, yes);
        // Sheet 1 has examiners only (counted first), sheet 9 is another sheet's rows.
        QVERIFY(run("INSERT INTO Vedom (ID, nVedom) VALUES (1, '12'), (9, '99')"));
        // Both sheets have an examiner and a direction, and only sheet 9 has results; sheet 1's
        // examiner and direction alone bring up the document question.
        QVERIFY(run("INSERT INTO PrV (idVedom, idPrepod) VALUES (1, 1), (9, 1)"));
        QVERIFY(run("INSERT INTO PRNAPR (idVedom, idSpec) VALUES (1, 1), (9, 1)"));
        QVERIFY(run("INSERT INTO Exam (idVedom, idAb) VALUES (9, 1)"));
        // The first Yes answers the one-row question; the second decides the question about
        // deleting a document with rows, which defaults to No.
        m_msgs->answer(MsgAnswer::Yes);
        m_msgs->answer(yes ? MsgAnswer::Yes : MsgAnswer::No);
        const DeleteOutcome o = SprDelRows(19, 0, {{1, "12", true}, {9, "99", false}});
        QCOMPARE(m_msgs->texts(),
                 QStringList({askOne("12"), "Документ №12 содержит строки. Удалить документ со строками?"}));
        QCOMPARE(m_msgs->shown().at(1).defaultButton, MsgAnswer::No);
        // Yes removes sheet 1 with its examiners and directions; No keeps all three.
        QCOMPARE(o.deleted, yes ? 1 : 0);
        QCOMPARE(count("SELECT * FROM Vedom WHERE ID=1"), yes ? 0 : 1);
        QCOMPARE(count("SELECT * FROM PrV WHERE idVedom=1"), yes ? 0 : 1);
        QCOMPARE(count("SELECT * FROM PRNAPR WHERE idVedom=1"), yes ? 0 : 1);
        // The other sheet keeps everything.
        QCOMPARE(count("SELECT * FROM PrV WHERE idVedom=9"), 1);
        QCOMPARE(count("SELECT * FROM PRNAPR WHERE idVedom=9"), 1);
        QCOMPARE(count("SELECT * FROM Exam WHERE idVedom=9"), 1);
    }

    void examSheetCascade()
    {
        // Results, directions and examiners of a sheet go with it; a sheet with directions
        // only is deleted without the document question.
        QVERIFY(run("INSERT INTO Vedom (ID, nVedom) VALUES (1, '1'), (2, '2')"));
        // Sheet 1 has results, a direction and an examiner; sheet 2 has only a direction. Only
        // sheet 1 brings the document question, so the two Yes answers cover it and the many-row
        // question.
        QVERIFY(run("INSERT INTO Exam (idVedom, idAb) VALUES (1, 1), (1, 2)"));
        QVERIFY(run("INSERT INTO PRNAPR (idVedom, idSpec) VALUES (1, 1), (2, 1)"));
        QVERIFY(run("INSERT INTO PrV (idVedom, idPrepod) VALUES (1, 1)"));
        m_msgs->answer(MsgAnswer::Yes);
        m_msgs->answer(MsgAnswer::Yes);
        const DeleteOutcome o = SprDelRows(19, 0, {{1, "1", true}, {2, "2", true}});
        QCOMPARE(m_msgs->texts(), QStringList({AskMany, "Документ №1 содержит строки. Удалить документ со строками?"}));
        QCOMPARE(o.deleted, 2);
        // All four tables end empty, so sheet 2's direction went without a question.
        for (const char *t : {"Vedom", "Exam", "PRNAPR", "PrV"})
            QCOMPARE(count(QStringLiteral("SELECT * FROM %1").arg(t)), 0);
    }

    void enrolmentOrderCascade()
    {
        // Applicant 1 is enrolled by order 1 only, applicant 2 by orders 1 and 2, applicant 3
        // is listed in order 1 without being enrolled, applicant 4 enrolled by order 2 only.
        QVERIFY(run("INSERT INTO Abit (ID, Fam, Zach) VALUES (1, 'А', 1), (2, 'Б', 1), (3, 'В', 0), (4, 'Г', 1)"));
        // Two orders; their list rows in SpZach follow the comment above, with Abzach 0 for
        // applicant 3.
        QVERIFY(run("INSERT INTO PrZach (ID, prikaz) VALUES (1, 'П-1'), (2, 'П-2')"));
        QVERIFY(run("INSERT INTO SpZach (ID, idAb, idPrz, Abzach) VALUES (10, 1, 1, 1), (11, 2, 1, 1), "
                    "(12, 3, 1, 0), (20, 2, 2, 1), (21, 4, 2, 1)"));
        // Scores hang on SpZach rows; only row 20, in order 2, should survive.
        QVERIFY(run("INSERT INTO SPZACHBALLS (IdSpZach, zp) VALUES (10, 80), (11, 70), (12, 60), (20, 90)"));
        m_msgs->answer(MsgAnswer::Yes);
        m_msgs->answer(MsgAnswer::Yes);
        // Only order 1 is selected. The second Yes answers the document question, which lists each
        // applicant whose enrolment rests on it, by surname and order number.
        const DeleteOutcome o = SprDelRows(26, 0, {{1, "П-1", true}, {2, "П-2", false}});
        // The order's enrolled go with it, named.
        QCOMPARE(m_msgs->texts(), QStringList({askOne("П-1"), "Документ №П-1 содержит строки. Удалить документ со строками?\n\n"
                                                              "На удаляемом держится зачисление:\nА — приказ № П-1\nБ — приказ № П-1\n"
                                                              "При удалении зачисление будет отменено, а строка удалена из списка приказа."}));
        QCOMPARE(o.deleted, 1);
        QCOMPARE(count("SELECT * FROM PrZach"), 1);
        QCOMPARE(count("SELECT * FROM SpZach WHERE idPrz=1"), 0);
        QCOMPARE(count("SELECT * FROM SpZach WHERE idPrz=2"), 2);
        // The three score rows of order 1 go with its list rows.
        QCOMPARE(count("SELECT * FROM SPZACHBALLS"), 1);
        // Zach drops for applicant 1, who was enrolled by order 1 alone; applicant 3 was never
        // enrolled and 4 relies only on order 2.
        QVERIFY(!zach(1));
        QVERIFY(zach(2)); // still enrolled by order 2
        QVERIFY(!zach(3));
        QVERIFY(zach(4));
    }

    void applicantCascade()
    {
        // Applicant 1 has every name part and a number; applicant 2 has a surname only.
        QVERIFY(run("INSERT INTO Abit (ID, Fam, Name, Otch, RegN) VALUES (1, 'Иванов', 'Иван', 'Иванович', '00001'), (2, 'Петров', '', '', '')"));
        // FamARod holds the form the question uses, as its expected text shows.
        QVERIFY(run("INSERT INTO PADEG (idab, FamARod) VALUES (1, 'Иванова'), (2, 'Петрова')"));
        QVERIFY(run("INSERT INTO SdDoc (idAb, idDoc) VALUES (1, 1), (1, 2), (2, 1)"));
        m_msgs->answer(MsgAnswer::Yes);
        const DeleteOutcome o = SprDelRows(0, 0, {{1, "Иванов И. И. (00001)", true}, {2, "Петров", false}});
        // Only the selected applicant 1 goes.
        QCOMPARE(o.deleted, 1);
        // He is asked about in the genitive.
        QCOMPARE(m_msgs->texts(), QStringList{QStringLiteral("Удалить абитуриента Иванова И. И. (00001)?")});
        QCOMPARE(count("SELECT * FROM Abit WHERE ID=1"), 0);
        QCOMPARE(count("SELECT * FROM PADEG WHERE idab=1"), 0);
        // The documents go with their applicant, nobody else's.
        QCOMPARE(count("SELECT * FROM SdDoc WHERE idAb=1"), 0);
        // Applicant 2's document and declension row stay.
        QCOMPARE(count("SELECT * FROM SdDoc WHERE idAb=2"), 1);
        QCOMPARE(count("SELECT * FROM PADEG WHERE idab=2"), 1);
    }

    // An applicant is named by his surname, initials and number, whatever of them he has.
    void applicantRowName_data()
    {
        QTest::addColumn<QStringList>("parts"); // surname, name, patronymic, number
        QTest::addColumn<QString>("named");
        // Initials are upper-cased first letters followed by a full stop, joined by spaces, and
        // the number follows in parentheses; lower-case семён gives С.
        QTest::newRow("whole") << QStringList{"Иванов", "Иван", "Иванович", "00003"} << "Иванов И. И. (00003)";
        // A patronymic of a single space gives no initial and no double space.
        QTest::newRow("no patronymic") << QStringList{"Сидоров", "семён", " ", "12"} << "Сидоров С. (12)";
        // Outer spaces are trimmed and inner runs collapse to one; the surname keeps both its
        // words.
        QTest::newRow("spaces") << QStringList{" Ёлкина  Мария ", " Анна", "", ""} << "Ёлкина Мария А.";
        // With only the number the name is the number in parentheses.
        QTest::newRow("number alone") << QStringList{"", "", "", "7"} << "(7)";
        // An initial for each word of a given name and each part of a double one; the words of
        // a patronymic that say "son of" give none.
        QTest::newRow("given name of two words") << QStringList{"Нгуен", "Тхи Лан", "", "5"} << "Нгуен Т. Л. (5)";
        QTest::newRow("double given name") << QStringList{"Бельмондо", "Жан-Поль", "", "8"} << "Бельмондо Ж.-П. (8)";
        QTest::newRow("double, with a patronymic") << QStringList{"Кох", "анна-мария", "Петровна", ""} << "Кох А.-М. П.";
        // оглы gives no initial, so the patronymic adds only Г.
        QTest::newRow("оглы") << QStringList{"Алиев", "Рашид", "Гасан оглы", "9"} << "Алиев Р. Г. (9)";
        // No-break spaces count as blanks both before and between words.
        QTest::newRow("blanks of other kinds") << QStringList{"Нгуен", QString::fromUtf16(u"\u00A0Тхи\u00A0Лан"), "", ""} << "Нгуен Т. Л.";
    }
    void applicantRowName()
    {
        QFETCH(QStringList, parts);
        QFETCH(QString, named);
        QCOMPARE(ApplicantRowName(parts[0], parts[1], parts[2], parts[3]), named);
    }

    void detailRowsWithoutCounting()
    {
        // The detail list deletes its tab's rows by ID and counts nothing: an application
        // stays deletable although the enrolment lists name its applicant.
        QVERIFY(run("INSERT INTO Abit (ID, Fam) VALUES (1, 'А')"));
        // Two applications, a place in an enrolment list and one document, all of applicant 1.
        QVERIFY(run("INSERT INTO PriorSpec (ID, idAb, Sort) VALUES (7, 1, 1), (8, 1, 2)"));
        QVERIFY(run("INSERT INTO SpZach (idAb, idPrz) VALUES (1, 1)"));
        QVERIFY(run("INSERT INTO SdDoc (ID, idAb, idDoc) VALUES (3, 1, 1)"));
        m_msgs->answer(MsgAnswer::Yes);
        // Tab 17 deletes application 7 by ID although SpZach names its applicant, and tab 15 then
        // deletes document 3; each gets the one-row question with the shown text.
        QCOMPARE(SprDelRows(0, 17, {{7, "x", true}, {8, "y", false}}).deleted, 1);
        m_msgs->answer(MsgAnswer::Yes);
        QCOMPARE(SprDelRows(0, 15, {{3, "Паспорт", true}}).deleted, 1);
        QCOMPARE(m_msgs->texts(), QStringList({askOne("x"), askOne("Паспорт")}));
        QCOMPARE(count("SELECT * FROM PriorSpec"), 1);
        QCOMPARE(count("SELECT * FROM SdDoc"), 0);
        // The applicant itself is left by both.
        QCOMPARE(count("SELECT * FROM Abit"), 1);
    }

    void failedCountRefuses()
    {
        QVERIFY(run("INSERT INTO Fac (ID, Naim) VALUES (1, 'Физмат')"));
        // Dropping Spec makes the faculty's reference check fail; the failure refuses the row with
        // its own wording instead of counting no references.
        QVERIFY(run("DROP TABLE Spec"));
        m_msgs->answer(MsgAnswer::Yes);
        const DeleteOutcome o = SprDelRows(1, 0, {{1, "Физмат", true}});
        QCOMPARE(o.deleted, 0);
        QCOMPARE(m_msgs->texts(),
                 QStringList({askOne("Физмат"), "Невозможно удалить строку \"Физмат\": не удалось проверить, используется ли "
                                      "она в справочнике \"Направления подготовки (специальности)\"."}));
        QCOMPARE(count("SELECT * FROM Fac"), 1);
        // The refusal still sets the status to zero deleted.
        QCOMPARE(CurrentStatusText(), QStringLiteral("Удалено строк: 0"));
    }

    void failedCascadeLeavesAll()
    {
        // The last statement of an applicant's delete fails: nothing of the row is gone and
        // the visit stops there.
        QVERIFY(run("INSERT INTO Abit (ID, Fam) VALUES (1, 'А'), (2, 'Б')"));
        QVERIFY(run("INSERT INTO PADEG (idab) VALUES (1), (2)"));
        QVERIFY(run("INSERT INTO SdDoc (idAb, idDoc) VALUES (1, 1)"));
        // The trigger aborts the PADEG delete, which the comment above places last in an
        // applicant's cascade, so applicant 1's SdDoc row must come back.
        QVERIFY(run("CREATE TRIGGER nodel BEFORE DELETE ON PADEG BEGIN SELECT RAISE(ABORT, 'запрещено'); END"));
        // One Yes is enough: after the error no further box is shown, so applicant 2 is never
        // visited.
        m_msgs->answer(MsgAnswer::Yes);
        const DeleteOutcome o = SprDelRows(0, 0, {{1, "А", true}, {2, "Б", true}});
        QCOMPARE(o.deleted, 0);
        // The question and one error box, whose text starts with a fixed phrase and carries the
        // trigger's message.
        QCOMPARE(m_msgs->count(), 2);
        QCOMPARE(m_msgs->shown().at(1).icon, MsgIcon::Error);
        QVERIFY(m_msgs->last().startsWith(QStringLiteral("Произошла непредвиденная ошибка: ")));
        QVERIFY(m_msgs->last().contains(QStringLiteral("запрещено")));
        // Both applicants, the document and both declension rows are still there.
        QCOMPARE(count("SELECT * FROM Abit"), 2);
        QCOMPARE(count("SELECT * FROM SdDoc"), 1);
        QCOMPARE(count("SELECT * FROM PADEG"), 2);
        QCOMPARE(CurrentStatusText(), QStringLiteral("Удалено строк: 0"));
    }

    void reselection()
    {
        // The old one-based row is clamped to the rows left: 3 of 5 stays 3, 5 with 4 left becomes
        // 4, and 0 stays 0 for an empty list or for no selection.
        QCOMPARE(RowAfterDelete(3, 5), 3);
        QCOMPARE(RowAfterDelete(5, 4), 4); // the last row was deleted: the new last one
        QCOMPARE(RowAfterDelete(1, 0), 0); // nothing left
        QCOMPARE(RowAfterDelete(0, 5), 0); // nothing was selected

        // These kind and tab pairs re-sort when the third argument is false; kind 10 with it true
        // does not.
        QVERIFY(ResortAfterDelete(1, 0, false));
        QVERIFY(!ResortAfterDelete(10, 0, true));
        QVERIFY(ResortAfterDelete(0, 0, false));
        QVERIFY(ResortAfterDelete(0, 15, false));
        // While the applications are shown neither list re-sorts: they keep priority order.
        QVERIFY(!ResortAfterDelete(0, 0, true));
        QVERIFY(!ResortAfterDelete(0, 17, true));
        QVERIFY(!ResortAfterDelete(0, 17, false));
    }

    // A selection larger than one slice is judged and deleted whole: the referenced
    // applicants are refused in list order, everyone else goes with their documents and
    // declined names, under the busy cursor.
    void manyApplicantsAtOnce()
    {
        // 4500 applicants, each with one document and one declension row.
        QVERIFY(run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<4500) "
                    "INSERT INTO Abit (ID, Fam) SELECT i, 'Фамилия' || i FROM n"));
        QVERIFY(run("INSERT INTO SdDoc (idAb, idDoc) SELECT ID, 2 FROM Abit"));
        QVERIFY(run("INSERT INTO PADEG (idab, FamAIm) SELECT ID, Fam FROM Abit"));
        // Three applicants, each referenced by a different list, so each refusal names its own
        // caption, in ascending ID order.
        const QList<qint64> kept{7, 2001, 4400};
        QVERIFY(run("INSERT INTO PriorSpec (idAb) VALUES (2001)"));
        QVERIFY(run("INSERT INTO Svid (idAb) VALUES (7)"));
        QVERIFY(run("INSERT INTO YazAb (idAb) VALUES (4400)"));
        QList<ShownRow> rows;
        // Every row but 3 is selected, so row 3 stays unasked and firstSelected is 1.
        for (qint64 id = 1; id <= 4500; ++id)
            rows.append({id, QStringLiteral("Фамилия%1").arg(id), id != 3});

        int busy = 0, busyPeak = 0;
        // Tracks nesting of busy-cursor calls: a peak of 1 shows it was switched on once, and a
        // final 0 that every on was matched by an off.
        SetBusyHandler([&](bool on) { busy += on ? 1 : -1; busyPeak = qMax(busyPeak, busy); });
        // One Yes for the many-row question, then one for each of the three refusals, each asking
        // whether to go on.
        m_msgs->answer(MsgAnswer::Yes); // delete the selected rows
        for (int i = 0; i < kept.size(); ++i)
            m_msgs->answer(MsgAnswer::Yes); // and the rest after each refusal
        const DeleteOutcome o = SprDelRows(0, 0, rows);
        // Cleared so later tests never call a lambda holding references to these locals.
        SetBusyHandler(nullptr);

        // 4500 less unselected row 3 and the three refused rows gives 4496, matching the status
        // text.
        QCOMPARE(o.deleted, 4500 - 1 - int(kept.size()));
        QCOMPARE(o.firstSelected, 1);
        const QStringList texts = m_msgs->texts();
        QCOMPARE(texts.size(), 4);
        // startsWith, because each refusal ends with More.
        QVERIFY(texts[1].startsWith(refusal("Фамилия7", "Свидетельства абитуриента")));
        QVERIFY(texts[2].startsWith(refusal("Фамилия2001", "Приоритет направлений")));
        QVERIFY(texts[3].startsWith(refusal("Фамилия4400", "Иностранные языки")));
        QCOMPARE(count("SELECT * FROM Abit"), qint64(1 + kept.size()));
        QCOMPARE(count("SELECT * FROM Abit WHERE ID IN (3, 7, 2001, 4400)"), qint64(4));
        // Four of each remain, those of applicants 3, 7, 2001 and 4400.
        QCOMPARE(count("SELECT * FROM SdDoc"), qint64(4));
        QCOMPARE(count("SELECT * FROM PADEG"), qint64(4));
        QCOMPARE(busyPeak, 1);
        QCOMPARE(busy, 0);
        QCOMPARE(CurrentStatusText(), QStringLiteral("Удалено строк: 4496"));
    }

    // "No" after a refusal keeps the rows after it, and those before it are deleted.
    void noAfterARefusalStopsThere()
    {
        QVERIFY(run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<10) "
                    "INSERT INTO Abit (ID, Fam) SELECT i, 'Ф' || i FROM n"));
        // Applicant 5 has an exam result, so with all ten selected the visit reaches it fifth and
        // the No ends the visit there.
        QVERIFY(run("INSERT INTO Exam (idAb) VALUES (5)"));
        QList<ShownRow> rows;
        for (qint64 id = 1; id <= 10; ++id)
            rows.append({id, QStringLiteral("Ф%1").arg(id), true});
        m_msgs->answer(MsgAnswer::Yes);
        m_msgs->answer(MsgAnswer::No);
        // Rows 1 to 4 go before the refusal; 5 and the five after it, 6 in all, stay.
        QCOMPARE(SprDelRows(0, 0, rows).deleted, 4);
        QCOMPARE(count("SELECT * FROM Abit WHERE ID>=5"), qint64(6));
        QCOMPARE(count("SELECT * FROM Abit WHERE ID<5"), qint64(0));
    }

    // Killed while its progress shows, a deletion leaves every row: the whole command is
    // one transaction, whose journal puts the file back when it is next opened.
    void killedMidwayLeavesEveryRow()
    {
        const QList<ShownRow> rows = bulkyApplicants(5000);
        // A size of 5000 also proves every statement of bulkyApplicants succeeded.
        QCOMPARE(rows.size(), 5000);
        const QString path = m_db->path();
        // The parent closes its connection before forking; the child opens its own and the parent
        // later reopens the file afresh.
        DbClose();
        const Counts before{5000, 5000, 5000};
        // The baseline passes through the same open, count and integrity check as the result.
        QCOMPARE(countsOf(path), before);

        const pid_t pid = fork();
        // The child exits with 2 if it cannot open the file and 3 if the deletion returns; either
        // fails the parent's check that it died by SIGKILL.
        if (pid == 0) {
            if (!DbOpenWorking(path, nullptr))
                _exit(2);
            ScriptedMessages answers;
            answers.answer(MsgAnswer::Yes);
            // The status handler kills the process at the first progress text, one containing " из
            // ", while the single transaction is still open.
            SetStatusHandler([](const QString &text) {
                if (text.contains(QStringLiteral(" из ")))
                    ::raise(SIGKILL);
            });
            SprDelRows(0, 0, rows);
            // _exit skips the Qt and static destructors of state the child inherited from the
            // parent.
            _exit(3); // never shown its progress
        }
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL, "the deletion ran to its end unkilled");
        // Reading the reopened file rolls back the hot journal, so all 5000 rows of each table
        // must be back and the file must pass its check.
        QCOMPARE(countsOf(path), before);
    }

    // A disk too small for the deletion's journal: the file stays as it was and the
    // message says in Russian that the disk is full, naming the file.
    void fullDiskLeavesEveryRow()
    {
        const QList<ShownRow> rows = bulkyApplicants(5000);
        QCOMPARE(rows.size(), 5000);
        const QString path = m_db->path();
        DbClose();
        // The tmpfs is mounted on a folder beside the database, and only the child sees it;
        // after.db is written to the outer folder so the parent can read the result.
        const QDir dir = QFileInfo(path).dir();
        QVERIFY(dir.mkpath(QStringLiteral("disk")));
        const QString small = dir.filePath(QStringLiteral("disk/vuz.db"));
        const QString after = dir.filePath(QStringLiteral("after.db"));
        // The original size sets the disk size and is taken while the parent's connection is
        // closed.
        const qint64 fileSize = QFileInfo(path).size();

        const pid_t pid = fork();
        if (pid == 0) {
            // Room for the file and a quarter of it: the journal of the whole deletion needs more.
            if (!mountSmallDisk(dir.filePath(QStringLiteral("disk")), fileSize + fileSize / 4))
                _exit(10);
            // The copy on the tmpfs uses up most of it, leaving about a quarter of the file's size
            // for the journal.
            if (!QFile::copy(path, small) || !DbOpenWorking(small, nullptr))
                _exit(2);
            ScriptedMessages msgs;
            msgs.answer(MsgAnswer::Yes);
            const DeleteOutcome out = SprDelRows(0, 0, rows);
            // told holds only for exactly two boxes, the second an error naming the path of the
            // small copy.
            const bool told = msgs.count() == 2 && msgs.shown().at(1).icon == MsgIcon::Error
                              && msgs.last()
                                     == QStringLiteral("Действие не выполнено: на диске не хватает места для файла «%1».")
                                            .arg(small);
            // The connection is closed before the file and its journal are copied out.
            DbClose();
            // A journal left beside the copy goes along under the matching -journal name, so
            // opening after.db rolls back from it.
            const bool copied = QFile::copy(small, after)
                                && (!QFile::exists(small + "-journal") || QFile::copy(small + "-journal", after + "-journal"));
            // Exit 0 means success; 4 a failed copy out, 5 rows were deleted, 6 a wrong or missing
            // message, and 10 above an unmountable disk.
            _exit(!copied ? 4 : out.deleted != 0 ? 5 : told ? 0 : 6);
        }
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        QVERIFY(WIFEXITED(status));
        // Where namespaces or mount rights are unavailable the test is skipped, not failed.
        if (WEXITSTATUS(status) == 10)
            QSKIP("no small disk can be mounted here");
        QCOMPARE(WEXITSTATUS(status), 0);
        // After any rollback from the copied journal, after.db must hold all 5000 rows of each
        // table and pass its integrity check.
        QCOMPARE(countsOf(after), (Counts{5000, 5000, 5000}));
    }
};

// Runs the tests without a GUI application object; the moc file supplies the slot metadata for the
// Q_OBJECT class.
QTEST_GUILESS_MAIN(TestRowDelete)
#include "tst_rowdelete.moc"
