/*
 * Tests start-up by driving RunStartup through FakeSteps, a StartupSteps double that records each
 * step's name and returns flags the test sets. Each test then checks the StartupResult, the order
 * of the steps and how many messages ScriptedMessages caught. Settings are written with
 * SaveSetting. init() calls TempSettings::clear() before every test function and data row, so a
 * password or form number saved by one row cannot reach the next. The suite also checks the shared
 * Modes()/Hand() state after start-up, and how stored form numbers are read at start-up and at
 * activation. It further covers ParseTruth and ExamMenuVisibility.
 */
#include "app/startup.h"
#include "base/globals.h"
#include "common/scriptedmessages.h"
#include "common/tempsettings.h"
#include "shell/password.h"
#include "shell/settings.h"
#include "shell/workmodes.h"

#include <QTest>

#include <stdexcept>

// File-scope object: it is constructed before the test main runs and lasts until the process ends.
static TempSettings settingsFolder;

namespace {

// Records the steps in the order start-up takes them.
class FakeSteps : public StartupSteps
{
public:
    // Step names in the order they were called; showSplash(true) is recorded as "splash-modal" and
    // showSplash(false) as "splash".
    QStringList calls;
    bool passwordOk = true;
    bool dbOk = true;
    // When set, showMainWindow throws std::runtime_error("no window"), whose what() text
    // unexpectedErrorIsReportedAndStartupEnds expects inside the error message.
    bool mainThrows = false;
    bool stopAfterSplash = false;

    void showSplash(bool modal) override { calls << (modal ? QStringLiteral("splash-modal") : QStringLiteral("splash")); }
    bool askPassword() override
    {
        calls << QStringLiteral("password");
        return passwordOk;
    }
    bool prepareDatabase() override
    {
        calls << QStringLiteral("database");
        return dbOk;
    }
    bool showMainWindow() override
    {
        calls << QStringLiteral("main");
        if (mainThrows)
            throw std::runtime_error("no window");
        return true;
    }
    // True only when stopAfterSplash is set and at least one step has been recorded, so the first
    // check after the modal splash already reports a stop.
    bool stopRequested() override { return stopAfterSplash && !calls.isEmpty(); }
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void init() { TempSettings::clear(); }

    void stepOrder_data()
    {
        QTest::addColumn<QString>("passw");
        QTest::addColumn<bool>("passwordOk");
        QTest::addColumn<bool>("dbOk");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("calls");

        // Expected order when a non-blank password is stored: modal splash, password, the
        // non-modal splash, database, then main window.
        const QStringList full{"splash-modal", "password", "splash", "database", "main"};
        const QStringList noPassword{"splash-modal", "splash", "database", "main"};
        QTest::newRow("no password") << QString() << true << true << int(StartupResult::MainWindowShown) << noPassword;
        // A password of blanks only must skip the password question, exactly like no password at
        // all.
        QTest::newRow("blank password") << QStringLiteral("   ") << true << true << int(StartupResult::MainWindowShown) << noPassword;
        QTest::newRow("password confirmed") << QStringLiteral("секрет") << true << true << int(StartupResult::MainWindowShown) << full;
        // A declined password must end start-up before the second splash, with no database step.
        QTest::newRow("password declined") << QStringLiteral("секрет") << false << true << int(StartupResult::PasswordDeclined)
                                           << QStringList{"splash-modal", "password"};
        // A failed database step must stop before showMainWindow is called.
        QTest::newRow("database fails") << QString() << true << false << int(StartupResult::DatabaseFailed)
                                        << QStringList{"splash-modal", "splash", "database"};
    }
    void stepOrder()
    {
        QFETCH(QString, passw);
        QFETCH(bool, passwordOk);
        QFETCH(bool, dbOk);
        QFETCH(int, result);
        QFETCH(QStringList, calls);
        // Empty rows save nothing, so the Passw key is absent altogether, because init() has just
        // cleared the settings.
        if (!passw.isEmpty())
            SaveSetting(QStringLiteral("User"), QStringLiteral("Passw"), passw);
        FakeSteps steps;
        steps.passwordOk = passwordOk;
        steps.dbOk = dbOk;
        // Alive for the whole call; count() == 0 proves that none of these paths shows a message
        // box.
        ScriptedMessages messages;
        QCOMPARE(int(RunStartup(steps)), result);
        QCOMPARE(steps.calls, calls);
        QCOMPARE(messages.count(), 0);
    }

    void unexpectedErrorIsReportedAndStartupEnds()
    {
        FakeSteps steps;
        steps.mainThrows = true;
        ScriptedMessages messages;
        // The exception from showMainWindow must be caught inside RunStartup, or the test would
        // abort, and it becomes MainWindowFailed.
        QCOMPARE(RunStartup(steps), StartupResult::MainWindowFailed);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.shown().first().icon, MsgIcon::Error);
        // The text joins a fixed sentence, the number -1 and the exception's what() text "no
        // window".
        QCOMPARE(messages.last(), QStringLiteral("Произошла непредвиденная ошибка. -1 no window"));
    }

    void stopDuringSplashEndsBeforeTheDatabase()
    {
        FakeSteps steps;
        steps.stopAfterSplash = true;
        QCOMPARE(RunStartup(steps), StartupResult::Stopped);
        // The stop must be seen right after the modal splash, before the password and database
        // steps.
        QCOMPARE(steps.calls, QStringList{"splash-modal"});
    }

    // Every field is set away from its start value first, so the checks below prove that
    // RunStartup resets them rather than finding them untouched.
    void sharedStateAtStart()
    {
        Modes().ReportTitle = QStringLiteral("x");
        Modes().YearMode = Modes().ParamMode = 1;
        Modes().VedomDocOpen = true;
        Modes().QueryCount = 4;
        Modes().QuerySqls = {QStringLiteral("select 1")};
        Modes().AutoComplete = false;
        Hand().NewMode = Hand().EditExisting = true;
        FakeSteps steps;
        RunStartup(steps);
        QCOMPARE(Modes().ReportTitle, QStringLiteral("Выберите"));
        QCOMPARE(Modes().YearMode, 0);
        QCOMPARE(Modes().ParamMode, 0);
        QVERIFY(!Modes().VedomDocOpen);
        QCOMPARE(Modes().QueryCount, 0);
        QVERIFY(Modes().QuerySqls.isEmpty());
        QVERIFY(Modes().AutoComplete);
        QVERIFY(!Hand().NewMode);
        QVERIFY(!Hand().EditExisting);
    }

    void modes_data()
    {
        // An empty string means the key is not saved at all, because put skips empty values.
        QTest::addColumn<QString>("galka");   // "" = missing
        QTest::addColumn<QString>("zayav");
        QTest::addColumn<QString>("rasp");
        QTest::addColumn<bool>("noExams");
        QTest::addColumn<int>("zayavStart");
        QTest::addColumn<int>("zayavActivation");
        QTest::addColumn<int>("raspForm");
        // With no stored values, ZayavForm is 3 at both reads, RaspForm is 0 and NoExams is false.
        QTest::newRow("all missing") << "" << "" << "" << false << 3 << 3 << 0;
        QTest::newRow("stored") << "1" << "4" << "2" << true << 4 << 4 << 2;
        // A stored 0 survives ReadStartupModes, but ReadActivationModes turns it into 3.
        QTest::newRow("zero form read as 3 at activation") << "0" << "0" << "1" << false << 0 << 3 << 1;
        // Text that is not a whole number takes the defaults, so "1.5" is not truncated to 1.
        QTest::newRow("not numbers take the defaults") << "да" << "x" << "1.5" << false << 3 << 3 << 0;
        // 70000 and -40000 lie outside 16 bits and fall back to defaults, while " 2 " with
        // surrounding blanks is read as 2.
        QTest::newRow("beyond 16 bits takes the default") << "70000" << "-40000" << " 2 " << false << 3 << 3 << 2;
    }
    void modes()
    {
        QFETCH(QString, galka);
        QFETCH(QString, zayav);
        QFETCH(QString, rasp);
        const auto put = [](const char *key, const QString &v) {
            if (!v.isEmpty())
                SaveSetting(QStringLiteral("Setting"), QString::fromUtf8(key), v);
        };
        put("Галка2", galka);
        put("Заявление", zayav);
        put("Расписка", rasp);
        // ReadStartupModes is checked first; ReadActivationModes then re-reads only ZayavForm, and
        // the test checks only that field afterwards.
        ReadStartupModes();
        QTEST(Modes().NoExams, "noExams");
        QTEST(Modes().ZayavForm, "zayavStart");
        QTEST(Modes().RaspForm, "raspForm");
        ReadActivationModes();
        QTEST(Modes().ZayavForm, "zayavActivation");
    }

    void truthValues_data()
    {
        QTest::addColumn<QString>("text");
        // -1 stands for an empty optional from ParseTruth, so a single int column covers all three
        // outcomes.
        QTest::addColumn<int>("expected"); // -1 no truth value
        QTest::newRow("True") << "True" << 1;
        QTest::newRow("false any case") << "fAlSe" << 0;
        // Numbers count as true when non-zero, so -1 and "0,5" (comma decimal) give 1 and "0"
        // gives 0.
        QTest::newRow("minus one") << "-1" << 1;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("fraction") << "0,5" << 1;
        // A word other than True/False, in any case, has no truth value, and neither has empty
        // text.
        QTest::newRow("word") << "Да" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void truthValues()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        const auto v = ParseTruth(text);
        QCOMPARE(v.has_value() ? int(*v) : -1, expected);
    }

    void examMenus()
    {
        // Switching the flag swaps the menus: false shows the four exam menus and hides colm2, and
        // true does the reverse.
        const ExamMenus exam = ExamMenuVisibility(false);
        QVERIFY(exam.spravIsp && exam.exVedom && exam.rezIsp && exam.colm && !exam.colm2);
        const ExamMenus average = ExamMenuVisibility(true);
        QVERIFY(!average.spravIsp && !average.exVedom && !average.rezIsp && !average.colm && average.colm2);
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
