/*
 * Drives the main window's entries for opening lists, editors, journals and reports: SprOpen
 * codes, toolbar keys and menu items. Each case checks what appears: the new MDI child's caption,
 * the class of any modal window, and the first message or the status line. One test database is
 * made in initTestCase and emptied of applicants, exams and related rows, so the reports and the
 * query refuse with their "empty" messages. Each test gets a fresh frmMain, shown in init and
 * deleted in cleanup, with settings cleared. ScriptedMessages supplies answers and records texts,
 * and ModalCatcher records the modal windows shown.
 */
#include "app/commandcodes.h"
#include "app/frmmain.h"
#include "app/openers.h"
#include "base/globals.h"
#include "base/sprkinds.h"
#include "common/scriptedmessages.h"
#include "common/tempsettings.h"
#include "common/testdb.h"
#include "db/database.h"
#include "editor/layout/frmsd1.h"
#include "lists/frmsprav.h"
#include "modalcatcher.h"
#include "platform/status.h"
#include "reports/journals/frmpfm.h"
#include "shell/maincommands.h"
#include "shell/mdihost.h"
#include "shell/settings.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

// A file-scope static, so it lives for the whole run; each init also calls TempSettings::clear.
static TempSettings settingsFolder;

namespace {

// Gives the child widgets' titles in subWindowList's default creation order. Comparisons against
// several captions therefore depend on the order in which windows were opened, not on which one is
// active.
QStringList captions(QMdiArea *area)
{
    QStringList out;
    for (QMdiSubWindow *s : area->subWindowList())
        out << s->widget()->windowTitle();
    return out;
}

// Gives the caption of the active child, or an empty string when there is no child at all.
QString activeCaption(QMdiArea *area)
{
    // activeSubWindow is null while the application window itself lacks focus, as a test run may.
    // currentSubWindow still names the current child then.
    QMdiSubWindow *s = area->activeSubWindow() ? area->activeSubWindow() : area->currentSubWindow();
    return s ? s->widget()->windowTitle() : QString();
}

} // namespace

// Each private slot is a QtTest case. Data-driven cases pair a *_data slot, which fills the table,
// with a slot of the same name that runs once per row.
class TestSprOpen : public QObject
{
    Q_OBJECT

    std::optional<TestDb> m_db;
    // Owned between init and cleanup; tests reach the MDI area, menus and toolbar through it.
    frmMain *m_main = nullptr;

private slots:
    // The commands read the working file but do not change it: one file serves all.
    void initTestCase()
    {
        // The optional lets the database be created here, once for all cases, and destroyed in
        // cleanupTestCase rather than with the test object.
        QVERIFY(m_db.emplace().ok());
        // Emptying these tables is what the refusal messages in dispatch rows 33 to 37 and 40, and
        // in publicHandlers, rely on.
        for (const char *t : {"SpPr", "Abit", "PriorSpec", "Svid", "Vedom", "Exam", "SpZach"})
            QVERIFY(Exec(Db(), QStringLiteral("DELETE FROM ") + QString::fromLatin1(t)));
    }
    void cleanupTestCase()
    {
        // Destroys the shared TestDb at the end of the run, after every case has used it.
        m_db.reset();
    }
    void init()
    {
        TempSettings::clear();
        // Every case starts with NoExams off, whatever a previous case set.
        Modes().NoExams = false;
        // A new window per case means no MDI child carries over, so each comparison of captions
        // sees only what this case opened.
        m_main = new frmMain;
        m_main->show();
    }
    void cleanup()
    {
        delete m_main;
        m_main = nullptr;
    }

    // What each code opens or runs, through the main window's public entry.
    void dispatch_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("opened");  // caption of the new child window
        QTest::addColumn<QString>("modal");   // the modal window shown
        QTest::addColumn<QString>("message"); // the first message shown

        // These kinds open a list window captioned SprCaption(kind). Kind 13 and the gaps are
        // covered by other rows.
        for (int kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 16, 19, 22, 26, 28, 29, 30})
            QTest::addRow("%d list", kind) << kind << SprCaption(kind) << QString() << QString();
        // Code 13 opens no child window but the modal record editor frmSD1.
        QTest::newRow("13 institution") << 13 << QString() << "frmSD1" << QString();
        QTest::newRow("31 document journal") << 31 << "Журнал учета документов" << QString() << QString();
        QTest::newRow("32 registration journal") << 32 << "Журнал регистрации" << QString() << QString();
        QTest::newRow("33 query, no applicants") << 33 << QString() << QString()
                                                 << "Список абитуриентов пуст. Сначала заполните список абитуриентов и введите данные, после чего можно будет использовать поиск.";
        const QString m1 = QStringLiteral("Справочник \"Вступительные испытания\" пуст. Заполните справочник, после чего можно будет распечатать отчет.");
        const QString m2 = QStringLiteral("Справочник \"Абитуриенты\" пуст. Заполните справочник, после чего можно будет распечатать отчет.");
        QTest::newRow("34 competition") << 34 << QString() << QString() << m1;
        QTest::newRow("35 certificates") << 35 << QString() << QString() << m2;
        QTest::newRow("36 test results") << 36 << QString() << QString() << m2;
        QTest::newRow("37 admission results") << 37 << QString() << QString() << m2;
        // Codes 38 and 39 ask the same question before printing; the scripted No keeps the report
        // from running.
        const QString plan = QStringLiteral("Печатать отчет \"План приема и вступительные испытания\"?");
        QTest::newRow("38 plan") << 38 << QString() << QString() << plan;
        QTest::newRow("39 plan, the same") << 39 << QString() << QString() << plan;
        QTest::newRow("40 rating") << 40 << QString() << QString() << m1;
        // Codes with no action, including -1 and the two limits of a 16-bit integer: nothing may
        // appear.
        for (int code : {15, 17, 18, 20, 21, 23, 24, 25, 27, 41, -1, 32767, -32768})
            QTest::addRow("%d nothing", code) << code << QString() << QString() << QString();
    }
    void dispatch()
    {
        QFETCH(int, code);
        QFETCH(QString, opened);
        QFETCH(QString, modal);
        QFETCH(QString, message);

        ScriptedMessages messages;
        // The No answers the plan question of codes 38 and 39, so those rows stop after their
        // first message.
        messages.answer(MsgAnswer::No);
        int editedKind = -1;
        qint64 editedId = -1;
        // Called for each modal window; an frmSD1 editor's kind and record id are kept for the
        // check on code 13.
        ModalCatcher catcher([&](QWidget *w) {
            if (auto *editor = qobject_cast<frmSD1 *>(w)) {
                editedKind = editor->kind();
                editedId = editor->recordId();
            }
        });
        TheMainCommands()->SprOpen(code);

        // At most one child window, one modal window and one first message are expected per code.
        QCOMPARE(captions(m_main->mdiArea()), opened.isEmpty() ? QStringList() : QStringList{opened});
        QCOMPARE(catcher.seen(), modal.isEmpty() ? QStringList() : QStringList{modal});
        QCOMPARE(messages.count() ? messages.shown().first().text : QString(), message);

        // For codes that map to a list, the window's kind and the hand-over's TipSpr must both
        // equal the code.
        const SprOpenAction action = SprOpenActionFor(code);
        if (action.command == MainCommand::SprList) {
            auto *list = qobject_cast<frmSprav *>(m_main->mdiArea()->subWindowList().first()->widget());
            QVERIFY(list);
            QCOMPARE(list->WinKind(), code);
            QCOMPARE(Hand().TipSpr, code);
        }
        if (code == 13) {
            QCOMPARE(editedKind, 13);
            // The institution editor opens on the existing Setting row, ID 1, rather than on a new
            // record.
            QCOMPARE(editedId, 1); // the first Setting row
        }
        // A code maps to MainCommand::None exactly when it shows nothing. The report codes count
        // as actions because their refusal or question is a message.
        const bool nothing = opened.isEmpty() && modal.isEmpty() && message.isEmpty();
        QCOMPARE(action.command == MainCommand::None, nothing);
    }

    // The institution record without a Setting row is a new one; every entry opens it.
    void institutionEntries()
    {
        // Rolled back, so the shared file keeps its Setting rows for the later cases.
        DbTransaction undo; // rolled back at the end
        QVERIFY(Exec(Db(), QStringLiteral("DELETE FROM Setting")));
        ScriptedMessages messages; // a new record is closed without saving it
        // One No per entry below: SprOpen, two menu items and the toolbar button.
        for (int i = 0; i < 4; ++i)
            messages.answer(MsgAnswer::No);
        QList<qint64> ids;
        ModalCatcher catcher([&](QWidget *w) {
            if (auto *editor = qobject_cast<frmSD1 *>(w)) {
                QCOMPARE(editor->kind(), 13);
                QCOMPARE(editor->windowTitle(), QStringLiteral("Учреждение: Новый"));
                ids << editor->recordId();
            }
        });
        // CopyMode is set before opening, and SprOpen(13) must clear it.
        Hand().CopyMode = true;
        m_main->SprOpen(13);
        QVERIFY(!Hand().CopyMode);
        m_main->menuItem(QStringLiteral("mnuSpravMe"))->trigger();
        m_main->menuItem(QStringLiteral("mnuToolsOptions"))->trigger();
        m_main->tbToolBar_ButtonClick(QStringLiteral("SpravMe"));
        // Id 0 from all four entries shows that each opened a new record.
        QCOMPARE(ids, (QList<qint64>{0, 0, 0, 0}));
    }

    void hiddenItemsStayReachableByCode()
    {
        // With Галка2 set to 1, re-activating the window hides the exam sheets item, yet code 19
        // still opens its list.
        SaveSetting(QStringLiteral("Setting"), QStringLiteral("Галка2"), QStringLiteral("1"));
        m_main->MDIForm_Activate();
        QVERIFY(!m_main->menuItem(QStringLiteral("mnuExVedom"))->isVisible());
        m_main->SprOpen(19);
        QCOMPARE(captions(m_main->mdiArea()), QStringList{"Экзаменационные ведомости"});
        // Average-score mode: the plan report asks its own question.
        ScriptedMessages messages;
        messages.answer(MsgAnswer::No);
        messages.answer(MsgAnswer::No);
        // In this mode the plan report asks a shorter question; two No answers cover codes 38 and
        // 39.
        m_main->SprOpen(38);
        m_main->SprOpen(39);
        QCOMPARE(messages.texts(), (QStringList{"Печатать отчет \"План приема\"?", "Печатать отчет \"План приема\"?"}));
    }

    void sameKindTwiceActivatesTheOpenWindow()
    {
        // Opening kind 2 makes it active. Opening kind 1 again reactivates its window instead of
        // adding a third, and the creation order stays 1 then 2.
        m_main->SprOpen(1);
        m_main->SprOpen(2);
        QCOMPARE(activeCaption(m_main->mdiArea()), SprCaption(2));
        m_main->SprOpen(1);
        QCOMPARE(captions(m_main->mdiArea()), (QStringList{SprCaption(1), SprCaption(2)}));
        QCOMPARE(activeCaption(m_main->mdiArea()), SprCaption(1));
        // The menu item and the toolbar button reach the same window.
        m_main->menuItem(QStringLiteral("mnuSprSpec"))->trigger();
        // Together with the menu item above, this must land on the existing kind 2 window; the
        // count stays 2.
        m_main->tbToolBar_ButtonClick(QStringLiteral("SpravSpec"));
        QCOMPARE(m_main->mdiArea()->subWindowList().size(), 2);
        QCOMPARE(activeCaption(m_main->mdiArea()), SprCaption(2));
    }

    void applicantsWindowFoundForKinds0And21()
    {
        // A window opened as kind 0 is found again when TipSpr is 21, so SprShow adds no second
        // window.
        m_main->SprOpen(0);
        Hand().TipSpr = 21;
        SprShow();
        QCOMPARE(m_main->mdiArea()->subWindowList().size(), 1);
    }

    void queryResultIsNotTheApplicantsWindow()
    {
        Hand().TipSpr = 0;
        // A list with sql2 set is captioned as a query result, and SprOpen(0) does not reuse it: a
        // second, ordinary applicants window opens.
        auto *result = new frmSprav;
        result->sql2 = QStringLiteral("SELECT * FROM Abit");
        ShowChild(result);
        QCOMPARE(result->windowTitle(), QStringLiteral("Абитуриенты: Результат выборки"));
        m_main->SprOpen(0);
        QCOMPARE(captions(m_main->mdiArea()), (QStringList{"Абитуриенты: Результат выборки", "Абитуриенты"}));
    }

    void journalsAreSeparateWindows()
    {
        // Each journal is opened twice, by menu and by toolbar, yet only two windows exist, in
        // menu order. The registration journal is journalKind 1, and code 32 reactivates it.
        m_main->menuItem(QStringLiteral("mnuReg"))->trigger();
        m_main->menuItem(QStringLiteral("mnuUchDoc"))->trigger();
        m_main->tbToolBar_ButtonClick(QStringLiteral("Reg"));
        m_main->tbToolBar_ButtonClick(QStringLiteral("UchDoc"));
        QCOMPARE(captions(m_main->mdiArea()), (QStringList{"Журнал регистрации", "Журнал учета документов"}));
        auto *reg = qobject_cast<frmPFM *>(m_main->mdiArea()->subWindowList().first()->widget());
        QVERIFY(reg);
        QCOMPARE(reg->journalKind(), 1);
        m_main->SprOpen(32);
        QCOMPARE(activeCaption(m_main->mdiArea()), QStringLiteral("Журнал регистрации"));
    }

    void publicHandlers()
    {
        MainCommands *commands = TheMainCommands();
        // The global command object is the main window itself, seen as MainCommands.
        QCOMPARE(commands, static_cast<MainCommands *>(m_main));
        commands->mnuCourse_Click();
        QCOMPARE(captions(m_main->mdiArea()), QStringList{"Курсы"});
        ScriptedMessages messages;
        commands->mnuPP_Click();
        commands->mnuVP_Click();
        commands->mnuReiting_Click();
        // No answers are scripted; each of the three handlers shows exactly one refusal.
        QCOMPARE(messages.count(), 3); // each refuses: no entrance tests
    }

    // What each toolbar button runs, by key.
    void toolbarButtons_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("opened");  // caption of the new child window
        QTest::addColumn<QString>("modal");   // the modal window shown
        QTest::addColumn<QString>("message"); // the beginning of the first message
        QTest::addColumn<QString>("status");  // the status line afterwards

        // A list window tells its rows in the status line, and the row it opens on.
        const auto list = [](const char *key, int kind, const char *status) {
            QTest::newRow(key) << QString::fromLatin1(key) << SprCaption(kind) << QString() << QString()
                               << QString::fromUtf8(status);
        };
        list("SpravStud", 0, "Всего строк: ");
        list("SpravSpec", 2, "Всего строк: ");
        list("SpravDisc", 3, "Строка: 1. Всего строк: ");
        list("SpravPrivel", 11, "Строка: 1. Всего строк: ");
        list("SpravDoc", 6, "Строка: 1. Всего строк: ");
        // The journal fills itself at once and tells its rows, as a list window does.
        QTest::newRow("Reg") << "Reg" << "Журнал регистрации" << QString() << QString() << "Всего строк: ";
        QTest::newRow("UchDoc") << "UchDoc" << "Журнал учета документов" << QString() << QString() << "Всего строк: ";
        QTest::newRow("SpravMe") << "SpravMe" << QString() << "frmSD1" << QString() << QString();
        QTest::newRow("Search") << "Search" << QString() << QString() << "Список абитуриентов пуст." << QString();
        QTest::newRow("keyKonkurs") << "keyKonkurs" << QString() << QString()
                                    << "Справочник \"Вступительные испытания\" пуст." << QString();
        QTest::newRow("keyOtchIsp") << "keyOtchIsp" << QString() << QString() << "Справочник \"Абитуриенты\" пуст."
                                    << QString();
        // The file dialog is the modal window recorded, and the status tells of the cancelled
        // action.
        QTest::newRow("keyNew cancelled") << "keyNew" << QString() << "QFileDialog" << QString()
                                          << "Создание базы данных не выполнено.";
        QTest::newRow("Open cancelled") << "Open" << QString() << "QFileDialog" << QString()
                                        << "Файл базы данных не был открыт.";
        QTest::newRow("Save cancelled") << "Save" << QString() << "QFileDialog" << QString()
                                        << "Сохранение базы данных в другом файле не выполнено.";
        QTest::newRow("keyObn") << "keyObn" << QString() << QString() << QString()
                                << "Обновление программы не было выполнено.";
        QTest::newRow("keyStart without the page") << "keyStart" << QString() << QString()
                                                   << "Файл страницы Помощника не найден." << QString();
        QTest::newRow("keyHelp without the manual") << "keyHelp" << QString() << QString()
                                                    << "Руководство пользователя не найдено." << QString();
        QTest::newRow("Print without a child") << "Print" << QString() << QString() << QString() << QString();
    }
    void toolbarButtons()
    {
        QFETCH(QString, key);
        QFETCH(QString, opened);
        QFETCH(QString, modal);
        QFETCH(QString, message);
        QFETCH(QString, status);

        // Cleared first, so that text left over from an earlier entry cannot satisfy the check.
        SetStatusText(QString());
        ScriptedMessages messages;
        ModalCatcher catcher;
        m_main->tbToolBar_ButtonClick(key);
        QCOMPARE(captions(m_main->mdiArea()), opened.isEmpty() ? QStringList() : QStringList{opened});
        QCOMPARE(catcher.seen(), modal.isEmpty() ? QStringList() : QStringList{modal});
        // When a message is expected, exactly one must be shown, and only its beginning is
        // compared.
        if (message.isEmpty())
            QCOMPARE(messages.count(), 0);
        else
            QVERIFY2(messages.count() == 1 && messages.last().startsWith(message), qPrintable(messages.texts().join('|')));
        // An empty expectation requires the status to be exactly empty.
        if (status.isEmpty())
            QCOMPARE(m_main->statusText(), status);
        else
            QVERIFY2(m_main->statusText().startsWith(status), qPrintable(m_main->statusText()));
    }

    void menuItemsOpenTheirKinds_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("kind");
        // Here the numbers are list kinds given to SprCaption, not SprOpen codes. That is why
        // mnuPadeg 34 and mnuCourse 38 open lists, while codes 34 and 38 run reports.
        const QList<QPair<const char *, int>> items{
            {"mnuSpravAb", 0}, {"mnuPadeg", 34}, {"mnuSprFac", 1}, {"mnuSprSpec", 2}, {"mnuSprProf", 29},
            {"mnuCourse", 38}, {"mnuSprMest", 28}, {"mnuSprStep", 22}, {"mnuSprBZ", 8}, {"mnuSprFO", 9},
            {"mnuSprBudget", 10}, {"mnuSprStatus", 5}, {"mnuSprOC", 30}, {"mnuSprPredm", 3}, {"mnuSprPrepod", 4},
            {"mnuSprVst", 16}, {"mnuSprDoc", 6}, {"mnuSprSvid", 7}, {"mnuSprYaz", 12}, {"mnuSprZachGr", 14},
            {"mnuSprPriv", 11}, {"mnuExVedom", 19}, {"mnuZachAb", 26}};
        for (const auto &[item, kind] : items)
            QTest::newRow(item) << QString::fromLatin1(item) << kind;
    }
    void menuItemsOpenTheirKinds()
    {
        QFETCH(QString, item);
        QFETCH(int, kind);
        QAction *a = m_main->menuItem(item);
        QVERIFY(a);
        a->trigger();
        QCOMPARE(captions(m_main->mdiArea()), QStringList{SprCaption(kind)});
        // The only child must be a frmSprav of the expected kind; a failed cast would crash rather
        // than fail.
        QCOMPARE(qobject_cast<frmSprav *>(m_main->mdiArea()->subWindowList().first()->widget())->WinKind(), kind);
    }
};

// QTEST_MAIN supplies main, creates the QApplication and runs the slots in order.
QTEST_MAIN(TestSprOpen)
#include "tst_spropen.moc"
