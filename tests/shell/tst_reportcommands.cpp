/*
 * Checks the guard steps that the report commands run before printing. Each command looks at its
 * tables in its own order. If one is empty it shows a warning naming it and stops; if all are
 * filled it asks a Yes/No question about printing. Each data row fills a chosen set of tables with
 * one row, sets the NoExams mode, answers every message No and runs the command. The row then
 * expects exactly one message. A refusal leaves the status line empty, while a declined question
 * leaves it "Готово.". Two more tests follow a Yes answer: the plan report's later test check, and
 * the competition report going on to its template lookup.
 */
#include "base/globals.h"
#include "common/scriptedmessages.h"
#include "common/testdb.h"
#include "db/database.h"
#include "platform/status.h"
#include "reports/common/reportseams.h"
#include "reports/common/xlhelpers.h"
#include "reports/figures/reportcommands.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The exact warnings the commands show, each naming the table or journal found empty; rows compare
// them verbatim, so a change to a command's wording has to be made here too.
const QString M1 = QStringLiteral("Справочник \"Вступительные испытания\" пуст. Заполните справочник, после чего можно будет распечатать отчет.");
const QString M2 = QStringLiteral("Справочник \"Абитуриенты\" пуст. Заполните справочник, после чего можно будет распечатать отчет.");
const QString M3 = QStringLiteral("Справочник \"Абитуриенты: Специальности\" пуст. Заполните справочник, после чего можно будет распечатать отчет.");
const QString M4 = QStringLiteral("Справочник \"Абитуриенты: Свидетельства\" пуст. Заполните справочник, после чего можно будет распечатать отчет.");
const QString M5 = QStringLiteral("Журнал документа \"Экзаменационные ведомости\" пуст. Заполните журнал документа, после чего можно будет распечатать отчет.");
const QString M6 = QStringLiteral("Документы \"Экзаменационные ведомости\" не заполнены. Заполните документ(ы), после чего можно будет распечатать отчет.");
const QString M7 = QStringLiteral("Список зачисленных пуст. Заполните документ(ы) зачисления, после чего можно будет распечатать отчет.");

using Command = void (*)();

} // namespace

// Registers the plain function pointer type so it can be a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(Command)

class TestReportCommands : public QObject
{
    Q_OBJECT

    TestDb *m_db = nullptr;

    // Puts one row into each named table (or empties it).
    static void fill(const QStringList &tables)
    {
        // All seven tables are emptied first, so a table left out of the list is empty and nothing
        // carries over from the previous data row.
        for (const char *t : {"SpPr", "Abit", "PriorSpec", "Svid", "Vedom", "Exam", "SpZach"})
            QVERIFY(Exec(Db(), QStringLiteral("DELETE FROM ") + QString::fromLatin1(t)));
        // One row of default values is enough for the emptiness checks; the table name is printed
        // if the insert fails.
        for (const QString &t : tables)
            QVERIFY2(Exec(Db(), QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t)), qPrintable(t));
    }

private slots:
    // Runs before every test function and every data row: a fresh database, and a cleared status
    // so a status left by an earlier run cannot satisfy the empty-status check.
    void init()
    {
        m_db = new TestDb;
        QVERIFY(m_db->ok());
        SetStatusText(QString());
    }
    void cleanup()
    {
        // Runs after each test, so every row gets its own database.
        delete m_db;
        m_db = nullptr;
    }

    void refusalsAndQuestions_data()
    {
        QTest::addColumn<Command>("command");
        QTest::addColumn<bool>("noExams");
        QTest::addColumn<QStringList>("filled");
        QTest::addColumn<QString>("message"); // the one message shown (answered No when a question)

        // Filling every table lets the question rows pass all checks, whatever order a command
        // checks them in.
        const QStringList all{"SpPr", "Abit", "PriorSpec", "Svid", "Vedom", "Exam", "SpZach"};
        QTest::newRow("competition: no tests") << Command(ReportColZayv) << false << QStringList{} << M1;
        QTest::newRow("competition: no applicants") << Command(ReportColZayv) << false << QStringList{"SpPr"} << M2;
        QTest::newRow("competition: no applications") << Command(ReportColZayv) << false << QStringList{"SpPr", "Abit"} << M3;
        QTest::newRow("competition: question") << Command(ReportColZayv) << false << all
                                               << "Печатать отчет \"Количество заявлений и конкурс\"?";
        // The certificates report checks applicants before certificates: with nothing filled it
        // names the applicants (M2), and with applicants only it names certificates (M4).
        QTest::newRow("certificates: no applicants first") << Command(ReportEGE) << false << QStringList{} << M2;
        QTest::newRow("certificates: none") << Command(ReportEGE) << false << QStringList{"Abit"} << M4;
        QTest::newRow("certificates: question") << Command(ReportEGE) << false << all << "Печатать \"Отчет по свидетельствам ЕГЭ\"?";
        QTest::newRow("tests: no sheets") << Command(ReportRezIsp) << false << QStringList{"Abit"} << M5;
        // Sheets present but no exam rows in them gives the "not filled" message M6 instead of the
        // empty-journal M5.
        QTest::newRow("tests: empty sheets") << Command(ReportRezIsp) << false << QStringList{"Abit", "Vedom"} << M6;
        QTest::newRow("tests: question") << Command(ReportRezIsp) << true << all
                                         << "Печатать отчет \"Результаты вступительных испытаний\"?";
        // The results report checks the enrolled list before applications: applicants alone give
        // M7, and adding an enrolment gives M3.
        QTest::newRow("results: nobody enrolled") << Command(ReportItogi) << false << QStringList{"Abit"} << M7;
        QTest::newRow("results: no applications") << Command(ReportItogi) << false << QStringList{"Abit", "SpZach"} << M3;
        QTest::newRow("results: question") << Command(ReportItogi) << false << all << "Печатать отчет \"Итоги приема\"?";
        // The plan report runs no table checks before its question. Its title depends on the mode,
        // and in exam mode the test check comes only after Yes (see planChecksTestsAfterYes).
        QTest::newRow("plan, average mode") << Command(ReportColm) << true << QStringList{} << "Печатать отчет \"План приема\"?";
        QTest::newRow("plan, exam mode asks first") << Command(ReportColm) << false << QStringList{}
                                                    << "Печатать отчет \"План приема и вступительные испытания\"?";
        // The rating report checks the tests only in exam mode; in average mode it goes straight
        // to applicants, and applicants plus applications are enough for its question.
        QTest::newRow("rating, exam mode: tests") << Command(ReportReiting) << false << QStringList{} << M1;
        QTest::newRow("rating, average mode skips tests") << Command(ReportReiting) << true << QStringList{} << M2;
        QTest::newRow("rating: question") << Command(ReportReiting) << true << QStringList{"Abit", "PriorSpec"}
                                          << "Печатать отчет \"Рейтинг по аттестату\"?";
        // Unlike the rating report, the report by sex checks the tests even when NoExams is set.
        QTest::newRow("by sex, average mode still checks tests") << Command(ReportPol) << true << QStringList{} << M1;
        QTest::newRow("by sex: question") << Command(ReportPol) << false << all << "Печатать отчет \"Отчет по половому признаку\"?";
        QTest::newRow("by age: applications") << Command(ReportVozrast) << false << QStringList{"SpPr", "Abit"} << M3;
        QTest::newRow("by age: question") << Command(ReportVozrast) << false << all
                                          << "Печатать отчет \"Отчет по возрастному признаку\"?";
    }
    void refusalsAndQuestions()
    {
        QFETCH(Command, command);
        QFETCH(bool, noExams);
        QFETCH(QStringList, filled);
        QFETCH(QString, message);
        fill(filled);
        // Modes() is shared state that init does not reset, so every row sets the mode it needs.
        Modes().NoExams = noExams;
        ScriptedMessages messages;
        // No stops a question row right after the question, so no report is built.
        messages.answer(MsgAnswer::No);
        command();
        // Exactly one message: a command that shows a second message, or none, fails here.
        QCOMPARE(messages.texts(), QStringList{message});
        const auto &shown = messages.shown().first();
        // Question rows are told from refusals by this prefix, which every question row's message
        // has.
        if (message.startsWith(QStringLiteral("Печатать"))) {
            QCOMPARE(shown.icon, MsgIcon::Question);
            QCOMPARE(shown.buttons, MsgButtons::YesNo);
            QCOMPARE(shown.defaultButton, MsgAnswer::Yes);
            // A declined question still sets this status, unlike a refusal.
            QCOMPARE(CurrentStatusText(), QStringLiteral("Готово."));
        } else {
            QCOMPARE(shown.icon, MsgIcon::Warning);
            QCOMPARE(CurrentStatusText(), QString()); // a refusal leaves the status line alone
        }
    }

    // In exam mode the plan report checks the entrance tests only after Yes.
    void planChecksTestsAfterYes()
    {
        // With nothing filled, exam mode and Yes, the second message must be the tests warning M1.
        fill({});
        Modes().NoExams = false;
        ScriptedMessages messages;
        messages.answer(MsgAnswer::Yes);
        ReportColm();
        QCOMPARE(messages.texts(), (QStringList{"Печатать отчет \"План приема и вступительные испытания\"?", M1}));
    }

    // Yes goes on to the report itself and asks nothing more of the command's own: here its
    // template is missing, and the report's question about it comes next.
    void yesGoesOnToTheReport()
    {
        fill({"SpPr", "Abit", "PriorSpec"});
        // An empty temporary folder used as the templates folder, so the template lookup fails; it
        // is removed when the test ends.
        QTemporaryDir noTemplates;
        SetTemplatesDir(noTemplates.path());
        ScriptedMessages messages;
        messages.answer(MsgAnswer::Yes);
        // Answers are used in order: Yes to the print question, then No to the missing-template
        // question.
        messages.answer(MsgAnswer::No);
        // The report asks its intake's year first.
        ReportDialogs().askYear = [] { Modes().PrintYear = QStringLiteral("2013"); return true; };
        ReportColZayv();
        // Puts the shared hooks back as they were before this test, so no later code inherits
        // them.
        ReportDialogs().askYear = [] { return false; };
        SetTemplatesDir({});
        // Two messages: the print question and the template question, and nothing from the
        // command's own checks.
        QCOMPARE(messages.count(), 2);
        QVERIFY(messages.last().startsWith(QStringLiteral("Шаблон отчета \"Количество заявлений и конкурс\" не найден!")));
        // Declining the template question leaves the status line empty.
        QCOMPARE(CurrentStatusText(), QString());
    }
};

QTEST_GUILESS_MAIN(TestReportCommands)
#include "tst_reportcommands.moc"
