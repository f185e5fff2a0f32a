/*
 * Drives the main window and the dialogs it opens through Qt Test. Each slot builds a fresh
 * frmMain, usually through loaded(), works it through menu actions, toolbar keys or direct calls,
 * then checks what shows on screen, the settings written back and the rows in the working
 * database. The slots share the process-wide settings and the working database: init() clears the
 * first and creates a new TestDb before every slot, and cleanup() deletes it after. Modal dialogs
 * are handled by ModalCatcher callbacks, and shown messages are collected by ScriptedMessages, so
 * a triggered action runs to its end without a person. A few slots fork a process or hook SQLite
 * tracing to leave a database file interrupted, moved or deleted.
 */
#include "app/appstart.h"
#include "app/frmabout.h"
#include "app/frmlogin.h"
#include "app/frmmain.h"
#include "app/frmsplash.h"
#include "app/openers.h"
#include "base/appinfo.h"
#include "base/globals.h"
#include "base/sprkinds.h"
#include "common/progressseen.h"
#include "common/scriptedmessages.h"
#include "common/tempsettings.h"
#include "common/testdb.h"
#include "common/testpictures.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "db/dbcreate.h"
#include "exchange/frmprzayvab.h"
#include "modalcatcher.h"
#include "platform/messagebox.h"
#include "platform/progressdialog.h"
#include "platform/status.h"
#include "shell/appfolders.h"
#include "shell/childwindow.h"
#include "shell/dbfilecommands.h"
#include "shell/helpaids.h"
#include "shell/mainwindow.h"
#include "shell/mdihost.h"
#include "shell/password.h"
#include "shell/settings.h"
#include "shell/titlefit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QListView>
#include <QRegularExpression>
#include <QTreeView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <QTimer>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QToolBar>

// One instance lives for the whole run and is built before main starts. The slots never use it by
// name: init() empties the settings through the static TempSettings::clear() instead.
static TempSettings settingsFolder;

namespace {

// A child that records what the main window asks of it.
class RecordingChild : public QWidget, public ChildWindow
{
public:
    // Holds each request in the order it arrived. childProtocol compares the list as a whole, so
    // the order in which it triggers commands fixes the expected list.
    QStringList calls;
    // Refresh is logged as "Ref" and printing as "print", while the list commands arrive as
    // toolbar keys. The log therefore shows which route each menu item took.
    void Ref() override { calls << QStringLiteral("Ref"); }
    void bPrint_Click() override { calls << QStringLiteral("print"); }
    // Stores the key exactly as passed. The menu items mnuDS1 to mnuDS4 show up here as keyAdd,
    // keyEdit, keyCopy and keyDel in childProtocol's expected list.
    void Toolbar1_ButtonClick(const QString &key) override { calls << key; }
    // Returns fixed text, so this child offers a status line without keeping any state for it.
    QString StatusLine() const override { return QStringLiteral("Окно-образец"); }
};

// A change killed in another process before its commit, as a compaction killed on a large
// campaign leaves it: its journal beside the file, pages of the change already in the file.
bool leaveUnfinishedChange(const QString &path, const QString &sql)
{
    // The change runs in a child process. That process can die with its transaction open while
    // this process's own connections stay untouched.
    const pid_t pid = fork();
    if (pid == 0) {
        sqlite3 *db = nullptr;
        // The child opens its own handle on the path. The caller must have closed its connection
        // first, or the child could not take the write lock for the change.
        bool ok = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK;
        // A cache of five pages forces a large change to spill modified pages into the database
        // file before any commit, after first writing their old contents to the rollback journal.
        // Each step runs only while every earlier one succeeded.
        for (const char *step : {"PRAGMA cache_size=5", "BEGIN"})
            ok = ok && sqlite3_exec(db, step, nullptr, nullptr, nullptr) == SQLITE_OK;
        // No COMMIT follows, so the transaction opened by BEGIN is still live when the process
        // ends.
        ok = ok && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        // _exit skips destructors and atexit handlers, including those inherited from the parent.
        // Nothing closes the handle or rolls back, and the journal stays beside the file for the
        // next opener to find.
        _exit(ok ? 0 : 1); // dies without closing or committing
    }
    int status = 0;
    // Waits for that one child, so the journal is in place before the caller looks for it.
    waitpid(pid, &status, 0);
    // True only when the child ended normally with status 0, meaning every step up to and
    // including the change succeeded. A signal or any failed step gives false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Reads a key from the "Settings" section with "<missing>" as the default. A failed comparison
// then shows that a key was never written, rather than showing an empty value.
QString setting(const char *key)
{
    // The key arrives as Latin-1 text because every caller passes a plain ASCII literal.
    return GetSetting(QStringLiteral("Settings"), QString::fromLatin1(key), QStringLiteral("<missing>"));
}

} // namespace

// Each private slot is one test. Qt Test calls init() before and cleanup() after every one, so
// each slot starts with empty settings and a new test database.
class TestMainWindow : public QObject
{
    Q_OBJECT

    TestDb *m_db = nullptr;

    // Builds the window the way a start does: MDIForm_Load runs before showPlaced, so the bar
    // flags and the placement read from settings apply before the window appears. The caller owns
    // the result, and most slots wrap it in a unique_ptr.
    frmMain *loaded()
    {
        auto *w = new frmMain;
        w->MDIForm_Load();
        w->showPlaced();
        return w;
    }

private slots:
    // If this QVERIFY fails, init() returns early and Qt Test skips the slot and marks it failed.
    void init()
    {
        // Clears the settings before the database is made, so no slot sees bar flags, placement,
        // modes or a password left by an earlier slot.
        TempSettings::clear();
        m_db = new TestDb;
        QVERIFY(m_db->ok());
    }
    void cleanup()
    {
        // Runs after every slot, failed ones included, so no database is left for the next slot.
        delete m_db;
        m_db = nullptr;
    }

    // With cleared settings, loading must give both bars checked and shown, "Готово" in the status
    // line and the actions menu hidden. It must also create the archive and documents folders.
    void firstStart()
    {
        std::unique_ptr<frmMain> w(loaded());
        QCOMPARE(w->windowTitle(), MainCaption());
        QVERIFY(w->menuItem(QStringLiteral("mnuViewToolbar"))->isChecked());
        QVERIFY(w->menuItem(QStringLiteral("mnuViewStatusBar"))->isChecked());
        QVERIFY(w->findChild<QToolBar *>(QStringLiteral("tbToolBar"))->isVisible());
        QVERIFY(w->statusBar()->isVisible());
        QCOMPARE(w->statusText(), QStringLiteral("Готово"));
        // The actions menu belongs to list windows (see actionsMenuFollowsTheListWindow); with no
        // child open it stays hidden.
        QVERIFY(!w->actionsMenu()->menuAction()->isVisible());
        QVERIFY(QFileInfo(ArchiveDir()).isDir());
        QVERIFY(QFileInfo(DocumentsDir()).isDir());
        // No assistant page and no manual beside the test program.
        QVERIFY(!w->menuItem(QStringLiteral("mnuBrowser"))->isVisible());
        // Here the assistant's item and toolbar key are hidden and the manual item is disabled,
        // but the help key stays visible.
        QVERIFY(!w->toolButton(QStringLiteral("keyStart"))->isVisible());
        QVERIFY(!w->menuItem(QStringLiteral("mnuHelpManual"))->isEnabled());
        QVERIFY(w->toolButton(QStringLiteral("keyHelp"))->isVisible());
        // The settings are read only after close(), so they show what closing wrote: bar flags as
        // "True", state "0" and a positive width.
        w->close();
        QCOMPARE(setting("Tool0"), QStringLiteral("True"));
        QCOMPARE(setting("StBar"), QStringLiteral("True"));
        QCOMPARE(setting("MainState"), QStringLiteral("0"));
        QVERIFY(setting("MainWidth").toInt() > 0);
    }

    // Every item of the menu tree in order: its name, caption with the accelerator and
    // shortcut; a submenu's items follow it one level deeper; "-" is a separator.
    void menuTree()
    {
        // The window is built but never loaded or shown, so the tree checked is the one the
        // constructor makes. Visibility is not part of the lines, so items that a mode hides still
        // appear.
        frmMain w;
        QStringList tree;
        // A std::function is used rather than auto, because the lambda calls itself for submenus
        // and auto cannot name its own type inside its body.
        std::function<void(const QList<QAction *> &, const QString &)> walk = [&](const QList<QAction *> &actions,
                                                                                   const QString &indent) {
            for (QAction *a : actions) {
                if (a->isSeparator()) {
                    tree << indent + QStringLiteral("-");
                    continue;
                }
                // Each line is the indent, the object name and the caption with its "&" left in,
                // so a moved accelerator fails the comparison too.
                QString line = indent + a->objectName() + QStringLiteral(" ") + a->text();
                if (!a->shortcut().isEmpty())
                    line += QStringLiteral(" [") + a->shortcut().toString(QKeySequence::PortableText) + QStringLiteral("]");
                tree << line;
                // Each level adds two spaces. mnuSprFac, under mnuSpravOb under mnuSpravohnik,
                // therefore appears with four.
                if (a->menu())
                    walk(a->menu()->actions(), indent + QStringLiteral("  "));
            }
        };
        walk(w.menuBar()->actions(), QString());
        const QStringList expected{
            "mnuFile &Файл",
            "  mnuFileCr &Создать базу данных... [Ctrl+N]",
            "  mnuFileOpen &Открыть базу данных... [Ctrl+O]",
            "  mnuFileClose &Закрыть окно [Ctrl+F4]",
            "  -",
            "  mnuFileSaveAs Сохранить базу данных &как...",
            "  -",
            "  mnuFileSaveTo Скопи&ровать на съемный диск",
            "  mnuFileOpenFrom Восс&тановить cо съемного дискa",
            "  -",
            "  mnuFilePrint &Печать справочника... [Ctrl+P]",
            "  -",
            "  mnuFileExit &Выход",
            "mnuView &Вид",
            "  mnuViewToolbar &Панель инструментов",
            "  mnuViewStatusBar &Статус строка",
            "  -",
            "  mnuViewRefresh &Обновить [F5]",
            "mnuDeySpr &Действия",
            "  mnuDS1 &Новая строка",
            "  mnuDS2 &Изменить (открыть)",
            "  mnuDS3 &Копировать строку",
            "  mnuDS4 &Удалить строку",
            "mnuSpravohnik Спр&авочники",
            "  mnuSpravAb &Абитуриенты",
            "  mnuPadeg &Склонение ФИО абитуриентов",
            "  -",
            "  mnuSpravOb &Обучение",
            "    mnuSprFac &Факультеты",
            "    mnuSprSpec Направления подготовки (&специальности)",
            "    mnuSprProf П&рофили подготовки",
            "    mnuCourse &Курсы",
            "    -",
            "    mnuSprMest Контрольные цифр&ы",
            "    -",
            "    mnuSprStep Виды квалифика&ций",
            "    mnuSprBZ Уровни &образования",
            "    mnuSprFO Формы о&бучения",
            "    mnuSprBudget Виды фи&нансирования",
            "  mnuSpravIsp &Испытания",
            "    mnuSprStatus Виды &испытаний",
            "    mnuSprOC Сис&темы оценивания",
            "    mnuSprPredm &Дисциплины",
            "    mnuSprPrepod &Экзаменаторы",
            "    -",
            "    mnuSprVst &Вступительные испытания",
            "  mnuSpravDoc &Документы",
            "    mnuSprDoc Виды до&кументов",
            "    mnuSprSvid Виды с&видетельств",
            "    -",
            "    mnuSprYaz Иностранные &языки",
            "  mnuSpravZach &Зачисление",
            "    mnuSprZachGr Основания &зачисления",
            "    mnuSprPriv Виды &льгот/преимуществ",
            "  -",
            "  mnuSpravMe &Учреждение",
            "mnuDocs До&кументы",
            "  mnuExVedom &Экзаменационные ведомости",
            "  mnuZachAb &Зачисление",
            "mnuRep О&тчеты",
            "  keyColZayv Количество заявлений и конкурс",
            "  keyEGE Отчет по свидетельствам ЕГЭ",
            "  keyRezIsp Результаты вступительных испытаний",
            "  keyItogi Итоги приема",
            "  -",
            "  keyColm2 План приема",
            "  keyColm План приема и вступительные испытания",
            "  -",
            "  mnuReg Журнал регистрации",
            "  mnuUchDoc Журнал учета документов",
            "  -",
            "  mnuReiting Рейтинг по аттестату",
            "  -",
            "  mnuPP Отчет по половому признаку",
            "  mnuVP Отчет по возрастному признаку",
            "mnuService С&ервис",
            "  mnuToolsAcc &Сжать базу данных",
            "  mnuToolsArh &Архивировать базу данных",
            "  mnuToolsMail &Вложить в письмо базу данных",
            "  -",
            "  mnuParametr &Параметры",
            "  -",
            "  mnuToolsOptions &Учреждение",
            "  -",
            "  mnuObnova Обновить программу",
            "mnuWindow &Окно",
            "  mnuWindowCascade &Каскад",
            "  mnuWindowTileHorizontal Расположить &горизонтально",
            "  mnuWindowTileVertical Расположить &вертикально",
            "mnuHelp &Справка",
            "  mnuHelpManual &Руководство пользователя [F1]",
            "  mnuBrowser Ваш &Помощник [Ctrl+F1]",
            "  -",
            "  mnuHelpAbout &О программе",
        };
        // On a mismatch, QCOMPARE of two lists reports the first index that differs, so one
        // misplaced item shows where the order broke.
        QCOMPARE(tree, expected);
        // Only these two items are checked for checkability; firstStart and barsSurviveARestart
        // rely on their check marks following the bars.
        QVERIFY(w.menuItem(QStringLiteral("mnuViewToolbar"))->isCheckable());
        QVERIFY(w.menuItem(QStringLiteral("mnuViewStatusBar"))->isCheckable());
    }

    // The 24 buttons in order: key (separators "-", or "-key"), tooltip.
    void toolbar()
    {
        // The window is constructed but not loaded. keyStart is still visible here even though
        // firstStart finds it hidden after loading, so the per-action visibility check below holds
        // for all 24 actions.
        frmMain w;
        QStringList buttons;
        for (QAction *a : w.findChild<QToolBar *>(QStringLiteral("tbToolBar"))->actions()) {
            // A separator is written as "-" followed by its object name. Only one separator has a
            // name, so it appears as "-keySP100".
            if (a->isSeparator())
                buttons << QStringLiteral("-") + a->objectName();
            else
                buttons << a->objectName() + QStringLiteral(" ") + a->toolTip();
            QVERIFY(a->isVisible() && a->isEnabled());
        }
        const QStringList expected{
            "SpravStud Абитуриенты",
            "-",
            "keyNew Создать базу данных",
            "Open Открыть базу данных",
            "Save Сохранить базу данных как",
            "-",
            "Print Печать справочника",
            "Search Выборка абитуриентов",
            "-",
            "SpravMe Учреждение",
            "SpravSpec Направления подготовки",
            "-",
            "SpravDisc Дисциплины",
            "SpravPrivel Виды льгот/преимуществ",
            "SpravDoc Виды документов",
            "-",
            "Reg Журнал регистрации",
            "UchDoc Журнал учета документов",
            "-keySP100",
            "keyKonkurs Отчет о количестве поданных заявлений и конкурсе",
            "keyOtchIsp Отчет о результатах вступительных испытаний",
            "keyObn Обновить программу",
            "keyStart Ваш Помощник",
            "keyHelp Руководство пользователя",
        };
        QCOMPARE(buttons, expected);
    }

    void barsSurviveARestart()
    {
        {
            // The inner scope destroys the first window, so the second window starts only from
            // what the first wrote to settings.
            std::unique_ptr<frmMain> w(loaded());
            // Triggering the checkable item turns the toolbar off and clears its check mark, and
            // closing stores that.
            w->menuItem(QStringLiteral("mnuViewToolbar"))->trigger();
            QVERIFY(!w->findChild<QToolBar *>(QStringLiteral("tbToolBar"))->isVisible());
            w->close();
        }
        // Written as the text "False", matching the "True" that firstStart finds after a default
        // close.
        QCOMPARE(setting("Tool0"), QStringLiteral("False"));
        std::unique_ptr<frmMain> w(loaded());
        QVERIFY(!w->menuItem(QStringLiteral("mnuViewToolbar"))->isChecked());
        QVERIFY(!w->findChild<QToolBar *>(QStringLiteral("tbToolBar"))->isVisible());
        // The status line is untouched by the toggle and stays visible after the restart.
        QVERIFY(w->statusBar()->isVisible());
    }

    // "да" and "нет" are not read as truth values: both bars fall back to their designed defaults,
    // toolbar off and status line on. "0" is read as false and hides the status line.
    void barsWithValuesThatAreNoTruth()
    {
        SaveSetting(QStringLiteral("Settings"), QStringLiteral("Tool0"), QStringLiteral("да"));
        SaveSetting(QStringLiteral("Settings"), QStringLiteral("StBar"), QStringLiteral("нет"));
        std::unique_ptr<frmMain> w(loaded());
        // As the window was designed: the status line marked, the toolbar not.
        QVERIFY(!w->menuItem(QStringLiteral("mnuViewToolbar"))->isChecked());
        QVERIFY(w->menuItem(QStringLiteral("mnuViewStatusBar"))->isChecked());
        QVERIFY(!w->findChild<QToolBar *>(QStringLiteral("tbToolBar"))->isVisible());
        SaveSetting(QStringLiteral("Settings"), QStringLiteral("StBar"), QStringLiteral("0"));
        // A second window on the same settings while the first is still alive, so this check
        // depends only on what loading reads, not on any close.
        std::unique_ptr<frmMain> w2(loaded());
        QVERIFY(!w2->statusBar()->isVisible());
    }

    void placementSurvivesARestart()
    {
        Placement saved;
        {
            std::unique_ptr<frmMain> w(loaded());
            // The rectangle is set after loading, so closing has to store it over whatever
            // showPlaced applied.
            w->setGeometry(QRect(100, 80, 700, 500));
            // The placement is taken from the window after setGeometry, so the stored left and
            // width are compared with what it reported rather than with the requested numbers.
            saved = w->currentPlacement();
            w->close();
        }
        QCOMPARE(setting("MainLeft"), QString::number(saved.left));
        QCOMPARE(setting("MainWidth"), QString::number(saved.width));
        std::unique_ptr<frmMain> w(loaded());
        // The restored geometry must equal the requested rectangle exactly, as QWidget::geometry
        // reports it, with the frame excluded.
        QCOMPARE(w->geometry(), QRect(100, 80, 700, 500));
    }

    void closedMinimisedKeepsTheLastPlacement()
    {
        {
            // The first session stores an ordinary placement that the later sessions are measured
            // against.
            std::unique_ptr<frmMain> w(loaded());
            w->setGeometry(QRect(100, 80, 700, 500));
            w->close();
        }
        const QString left = setting("MainLeft");
        {
            std::unique_ptr<frmMain> w(loaded());
            // The second session moves and resizes the window, then minimises it before closing.
            // State "1" is saved, but the left edge keeps the first session's value.
            w->setGeometry(QRect(300, 200, 400, 300));
            w->showMinimized();
            w->close();
        }
        QCOMPARE(setting("MainState"), QStringLiteral("1"));
        QCOMPARE(setting("MainLeft"), left);
        std::unique_ptr<frmMain> w(loaded());
        // The third session opens at the first session's rectangle and not minimised, so the
        // minimised state itself is not restored.
        QVERIFY(!w->isMinimized());
        QCOMPARE(w->geometry(), QRect(100, 80, 700, 500));
    }

    void closedMaximisedOpensMaximised()
    {
        Placement saved;
        {
            std::unique_ptr<frmMain> w(loaded());
            // A normal rectangle is set before maximising, so the stored width can be told apart
            // from the maximised one.
            w->setGeometry(QRect(100, 80, 400, 300));
            w->showMaximized();
            // Maximising is asynchronous under a window manager, so the test waits until the state
            // has changed before it takes the placement.
            QTRY_VERIFY(w->isMaximized());
            saved = w->currentPlacement();
            w->close();
        }
        QCOMPARE(setting("MainState"), QStringLiteral("2"));
        // The stored width must equal what currentPlacement reported while the window was
        // maximised, and state "2" makes the next load open it maximised.
        QCOMPARE(setting("MainWidth"), QString::number(saved.width));
        std::unique_ptr<frmMain> w(loaded());
        QVERIFY(w->isMaximized());
    }

    // Un-maximised after a restart, the window takes the size the user had given it.
    void closedMaximisedKeepsItsNormalSize()
    {
        {
            std::unique_ptr<frmMain> w(loaded());
            w->setGeometry(QRect(100, 80, 400, 300));
            w->showMaximized();
            QTRY_VERIFY(w->isMaximized());
            // Waiting for the width to grow past 400 makes sure the maximised geometry is in
            // effect when close() saves. A stored width of 400 then shows that the normal size was
            // kept, not the maximised one.
            QTRY_VERIFY(w->geometry().width() > 400);
            w->close();
        }
        QCOMPARE(setting("MainState"), QStringLiteral("2"));
        std::unique_ptr<frmMain> w(loaded());
        QTRY_VERIFY(w->isMaximized());
        // showNormal must return to the 400×300 rectangle from the earlier session, so the normal
        // placement is stored separately from state "2".
        w->showNormal();
        QTRY_VERIFY(!w->isMaximized());
        QCOMPARE(w->geometry(), QRect(100, 80, 400, 300));
    }

    void modeMenusFollowTheSetting()
    {
        std::unique_ptr<frmMain> w(loaded());
        // Four items belong only to the mode with exams, and keyColm2 belongs only to the other
        // mode.
        const QStringList examOnly{"mnuSpravIsp", "mnuExVedom", "keyRezIsp", "keyColm"};
        for (const QString &item : examOnly)
            QVERIFY2(w->menuItem(item)->isVisible(), qPrintable(item));
        QVERIFY(!w->menuItem(QStringLiteral("keyColm2"))->isVisible());
        // These values go in the "Setting" section, not the "Settings" section the bars use. After
        // MDIForm_Activate, Modes() reports NoExams set and ZayavForm equal to 3.
        SaveSetting(QStringLiteral("Setting"), QStringLiteral("Галка2"), QStringLiteral("1"));
        SaveSetting(QStringLiteral("Setting"), QStringLiteral("Заявление"), QStringLiteral("0"));
        // Activation, not only loading, rereads the two values and shows or hides the items.
        w->MDIForm_Activate();
        for (const QString &item : examOnly)
            QVERIFY2(!w->menuItem(item)->isVisible(), qPrintable(item));
        QVERIFY(w->menuItem(QStringLiteral("keyColm2"))->isVisible());
        // keyOtchIsp stays visible without exams, unlike the report items of the exam mode.
        QVERIFY(w->toolButton(QStringLiteral("keyOtchIsp"))->isVisible());
        QVERIFY(Modes().NoExams);
        QCOMPARE(Modes().ZayavForm, 3);
    }

    void childProtocol()
    {
        std::unique_ptr<frmMain> w(loaded());
        ScriptedMessages messages;
        // mid(0, 6) leaves out mnuFileClose, so the children survive those loops. Closing is
        // triggered once on its own at the end.
        const QStringList commands{"mnuViewRefresh", "mnuFilePrint", "mnuDS1", "mnuDS2", "mnuDS3", "mnuDS4", "mnuFileClose"};
        // No child: nothing happens.
        for (const QString &c : commands)
            w->menuItem(c)->trigger();
        w->tbToolBar_ButtonClick(QStringLiteral("Print"));
        // A child without the interface ignores the calls.
        auto *plain = new QWidget;
        plain->setWindowTitle(QStringLiteral("Простое окно"));
        // A plain QWidget has no ChildWindow base. The main window must pass it by without calling
        // anything and without showing a message.
        ShowChild(plain);
        for (const QString &c : commands.mid(0, 6))
            w->menuItem(c)->trigger();
        QCOMPARE(messages.count(), 0);
        // A child with it gets each call.
        auto *child = new RecordingChild;
        // Opened second, the recording child becomes the active one, and ActiveChild confirms that
        // before the commands go to it.
        ShowChild(child);
        QCOMPARE(ActiveChild(), child);
        for (const QString &c : commands.mid(0, 6))
            w->menuItem(c)->trigger();
        w->tbToolBar_ButtonClick(QStringLiteral("Print"));
        // Seven entries: six from the menu, then the toolbar Print, which reaches the same print
        // handler as mnuFilePrint.
        QCOMPARE(child->calls, (QStringList{"Ref", "print", "keyAdd", "keyEdit", "keyCopy", "keyDel", "print"}));
        // "&Закрыть окно" closes the active child.
        w->menuItem(QStringLiteral("mnuFileClose"))->trigger();
        // A closed sub-window is deleted later, so deferred deletes are sent now to make the count
        // reflect the close. The one window left is the plain widget's.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w->mdiArea()->subWindowList().size(), 1);
        QCOMPARE(messages.count(), 0);
    }

    void unknownToolbarKeyDoesNothing()
    {
        std::unique_ptr<frmMain> w(loaded());
        ScriptedMessages messages;
        // keySP100 names a separator rather than a button, and the other key names nothing.
        // Neither may show a message or open a window.
        w->tbToolBar_ButtonClick(QStringLiteral("keySP100"));
        w->tbToolBar_ButtonClick(QStringLiteral("нет такой"));
        QCOMPARE(messages.count(), 0);
        QVERIFY(w->mdiArea()->subWindowList().isEmpty());
        // Search is a real key: it tries to open the query window, which on an empty applicant
        // table refuses with one message.
        w->tbToolBar_ButtonClick(QStringLiteral("Search"));
        QCOMPARE(messages.count(), 1); // the query window refuses: no applicants
    }

    void actionsMenuFollowsTheListWindow()
    {
        std::unique_ptr<frmMain> w(loaded());
        // SprOpen(1) opens a list window, and the actions menu appears with it.
        w->SprOpen(1);
        QVERIFY(w->actionsMenu()->menuAction()->isVisible());
        w->menuItem(QStringLiteral("mnuFileClose"))->trigger();
        // The menu is hidden again after the close, and QTRY_ allows for that happening only after
        // later events.
        QTRY_VERIFY(!w->actionsMenu()->menuAction()->isVisible());
    }

    void windowMenuListsAndArrangesTheChildren()
    {
        std::unique_ptr<frmMain> w(loaded());
        // Sized so that the two tiled windows can sit apart without overlapping.
        w->resize(1000, 700);
        w->SprOpen(1);
        w->SprOpen(2);
        QMenu *menu = w->findChild<QMenu *>(QStringLiteral("mnuWindow"));
        // Emitting the signal runs the same handler that opening the menu would, without showing
        // anything.
        emit menu->aboutToShow();
        QStringList listed;
        QString checked;
        for (QAction *a : menu->actions()) {
            if (a->isCheckable())
                listed << a->text();
            if (a->isChecked())
                checked = a->text();
        }
        // One checkable entry per child, in opening order, numbered "&1" and "&2" before the
        // SprCaption text. The check mark sits on the active one, the last opened.
        QCOMPARE(listed, (QStringList{"&1 " + SprCaption(1), "&2 " + SprCaption(2)}));
        QCOMPARE(checked, "&2 " + SprCaption(2));
        // A second aboutToShow must replace the entries rather than add to them, so the count
        // stays at 2.
        emit menu->aboutToShow(); // rebuilt, not doubled
        int count = 0;
        for (QAction *a : menu->actions())
            count += a->isCheckable() ? 1 : 0;
        QCOMPARE(count, 2);

        // subWindowList lists windows in creation order by default, so index 0 is the first list
        // opened.
        const QList<QMdiSubWindow *> subs = w->mdiArea()->subWindowList();
        w->menuItem(QStringLiteral("mnuWindowTileVertical"))->trigger();
        // Vertical tiling puts the windows side by side: same top, and the first one's right edge
        // left of the second one's left edge.
        QCOMPARE(subs[0]->geometry().top(), subs[1]->geometry().top());
        QVERIFY(subs[0]->geometry().right() < subs[1]->geometry().left());
        w->menuItem(QStringLiteral("mnuWindowTileHorizontal"))->trigger();
        // Horizontal tiling stacks them: same left edge, and the first one's bottom above the
        // second one's top.
        QCOMPARE(subs[0]->geometry().left(), subs[1]->geometry().left());
        QVERIFY(subs[0]->geometry().bottom() < subs[1]->geometry().top());
    }

    // A child window opens showing its toolbar and lists, never larger than the area;
    // cascading moves the windows and keeps each one's size within the area.
    void childWindowsOpenAtAUsefulSizeAndCascadeKeepsIt()
    {
        std::unique_ptr<frmMain> w(loaded());
        w->showNormal();
        // The window is set to 1024×740, and the test waits until that width holds, so the
        // viewport read next has its final size.
        w->setGeometry(QRect(0, 0, 1024, 740));
        QTRY_COMPARE(w->width(), 1024);
        w->SprOpen(1);
        w->SprOpen(0);
        QMdiArea *area = w->mdiArea();
        const QRect bounds = area->viewport()->rect();
        const QList<QMdiSubWindow *> subs = area->subWindowList();
        QCOMPARE(subs.size(), 2);
        for (QMdiSubWindow *sub : subs) {
            // At this size each new child must be at least 600×350 and lie wholly inside the
            // viewport.
            QVERIFY2(sub->width() >= 600 && sub->height() >= 350,
                     qPrintable(QStringLiteral("%1x%2").arg(sub->width()).arg(sub->height())));
            QVERIFY(bounds.contains(sub->geometry()));
        }
        // One window is made small and the other fills the whole viewport. Cascading must keep the
        // small one at 520×330, move the two to different corners, and keep every window inside
        // the bounds at no less than 500×300.
        subs[0]->resize(520, 330);
        subs[1]->resize(bounds.width(), bounds.height());
        w->menuItem(QStringLiteral("mnuWindowCascade"))->trigger();
        QCOMPARE(subs[0]->size(), QSize(520, 330));
        QVERIFY(subs[0]->geometry().topLeft() != subs[1]->geometry().topLeft());
        for (QMdiSubWindow *sub : subs) {
            QVERIFY(bounds.contains(sub->geometry()));
            QVERIFY(sub->width() >= 500 && sub->height() >= 300);
        }
    }

    // At 1366×768 with the assistant open at its usual place, every new child window opens
    // wholly inside the visible area: no part beyond an edge, no scroll bars on the area.
    void newChildWindowsOpenInsideTheArea()
    {
        // One applicant row gives the query window opened by Search some data, so it opens instead
        // of refusing as it does in unknownToolbarKeyDoesNothing.
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Abit (RegN, Fam, Name) VALUES (1, 'Иванов', 'Иван')")));
        std::unique_ptr<frmMain> w(loaded());
        w->showNormal();
        w->setGeometry(QRect(0, 0, 1366, 740));
        QTRY_COMPARE(w->width(), 1366);
        QMdiArea *area = w->mdiArea();
        // The assistant's place and size as it opens by default (11000 × 6500 twips).
        auto *assistant = area->addSubWindow(new QWidget);
        // At 15 twips per pixel (1440 per inch at 96 dots per inch), 11000 twips make 733 pixels
        // and 6500 make 433, with the fractions dropped.
        assistant->setGeometry(0, 0, 733, 433);
        assistant->show();
        // Four more windows follow: the applicant list, the query from Search, the journal of kind
        // 1 and the faculty list. With the assistant that makes the five counted below.
        w->SprOpen(KindAbitList);
        w->toolButton(QStringLiteral("Search"))->trigger();
        Modes().JurnKind = 1;
        JournalShow();
        w->SprOpen(KindFac);
        // Pending events are processed so every sub-window's placement is final before the bounds
        // are taken.
        QCoreApplication::processEvents();
        const QRect bounds = area->viewport()->rect();
        const QList<QMdiSubWindow *> subs = area->subWindowList();
        QCOMPARE(subs.size(), 5);
        // The failure text gives the window's caption, position and size against the viewport
        // size, so an overflow can be measured from the log.
        for (QMdiSubWindow *sub : subs)
            QVERIFY2(bounds.contains(sub->geometry()),
                     qPrintable(QStringLiteral("%1: %2,%3 %4x%5 in %6x%7").arg(ChildCaption(sub)).arg(sub->x()).arg(sub->y())
                                    .arg(sub->width()).arg(sub->height()).arg(bounds.width()).arg(bounds.height())));
        QVERIFY(!area->horizontalScrollBar()->isVisible());
        QVERIFY(!area->verticalScrollBar()->isVisible());
        // A refusal long enough to wrap the status line makes the area shorter: the windows
        // stay wholly in view.
        SetStatusText(QStringLiteral("Строку нельзя переместить: перемещение строк допускается только внутри "
                                     "направления, формы обучения и вида финансирования одного абитуриента, а выбранные "
                                     "строки относятся к разным направлениям, формам обучения или видам финансирования."));
        // The long text must wrap and make the status bar taller. The test waits for the viewport
        // to shrink, then checks every window against the shorter rectangle, so the windows must
        // follow the area.
        QTRY_VERIFY(area->viewport()->height() < bounds.height());
        const QRect shorter = area->viewport()->rect();
        for (QMdiSubWindow *sub : area->subWindowList())
            QVERIFY2(shorter.contains(sub->geometry()), qPrintable(ChildCaption(sub)));
        // SetStatusText is a free function, so the long text is cleared before the window is
        // destroyed.
        SetStatusText(QString());
    }

    // The parameters dialog is as wide as its options and template names need.
    void parametersDialogFitsItsContents()
    {
        // The dialog is built on its own, not through the menu, so no mode setting is involved.
        frmPrZayvAb dialog;
        dialog.show();
        // Events are processed after show so the layout has settled before widths are read.
        QCoreApplication::processEvents();
        const QList<QWidget *> parts = dialog.findChildren<QWidget *>();
        QVERIFY(!parts.isEmpty());
        for (QWidget *part : parts) {
            // Only visible check boxes and combo boxes are checked. Each must be at least as wide
            // as its size hint, which for these widgets covers the text and the entries.
            if (!part->isVisible() || (!qobject_cast<QCheckBox *>(part) && !qobject_cast<QComboBox *>(part)))
                continue;
            QVERIFY2(part->width() >= part->sizeHint().width(), qPrintable(part->objectName()));
        }
    }

    // The open and save dialogs show no English word: captions, buttons, the side bar, the
    // column captions and the sizes, kinds and dates of the files.
    void fileDialogsSpeakRussian_data()
    {
        // Two rows: the Open and the Save As menu items, each run through the same checks.
        QTest::addColumn<QString>("item");
        QTest::newRow("open") << "mnuFileOpen";
        QTest::newRow("save as") << "mnuFileSaveAs";
    }
    void fileDialogsSpeakRussian()
    {
        QFETCH(QString, item);
        std::unique_ptr<frmMain> w(loaded());
        QStringList texts;
        bool inspected = false;
        // The callback runs while a modal widget is up; anything other than a file dialog is left
        // alone.
        ModalCatcher catcher([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog)
                return;
            inspected = true;
            // "treeView", "fileNameEdit" and "sidebar" are the object names of parts of Qt's
            // widget-based file dialog. The lookups find nothing if a native dialog is used.
            auto *view = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
            QVERIFY(view);
            view->setFocus();
            // The file system model fills rows asynchronously, so the test waits for the listing,
            // and the extra 50 ms lets the later columns fill in too.
            QTRY_VERIFY(view->model()->rowCount(view->rootIndex()) > 0);
            QTest::qWait(50);
            for (QLabel *l : dialog->findChildren<QLabel *>())
                if (l->isVisible())
                    texts << l->text();
            for (QAbstractButton *b : dialog->findChildren<QAbstractButton *>())
                if (b->isVisible())
                    texts << b->text() << b->toolTip();
            // Column headers are collected along with the visible labels, buttons and their
            // tooltips.
            for (int c = 0; c < view->model()->columnCount(); ++c)
                texts << view->model()->headerData(c, Qt::Horizontal).toString();
            // Column 0 holds file names, which can be anything, so only columns from 1 onward go
            // into the check.
            for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r)
                for (int c = 1; c < view->model()->columnCount(); ++c)
                    texts << view->model()->index(r, c, view->rootIndex()).data().toString();
            // The side bar names folders by their own names; only its own words count.
            if (auto *side = dialog->findChild<QListView *>(QStringLiteral("sidebar")))
                for (int r = 0; r < side->model()->rowCount(); ++r)
                    QVERIFY(!QStringList({"Computer", "My Computer", "Home", "Desktop", "Trash"})
                                 .contains(side->model()->index(r, 0).data().toString()));
        });
        w->menuItem(item)->trigger();
        QVERIFY(inspected);
        // Any run of three or more Latin letters between word boundaries counts as English, while
        // shorter runs pass.
        const QRegularExpression english(QStringLiteral("\\b[A-Za-z]{3,}\\b"));
        for (const QString &text : std::as_const(texts))
            QVERIFY2(!english.match(QString(text).remove(QStringLiteral("*.db")).remove(QStringLiteral("DB")))
                          .hasMatch(),
                     qPrintable(text));
    }

    // "Восстановить со съемного диска" offers the copy to restore in a file dialog that
    // starts on the removable disk, or in "Архив" when none is mounted; the daily copy
    // chosen there replaces the working file.
    void restoreFromTheArchive()
    {
        std::unique_ptr<frmMain> w(loaded());
        const QDir archive(ArchiveDir());
        // The files already in the archive folder are remembered, and the scope guard deletes
        // every other file when the slot ends, including an early return from a failed QVERIFY.
        const QStringList before = archive.entryList(QDir::Files);
        const auto removeOurCopies = qScopeGuard([&] {
            for (const QString &name : archive.entryList(QDir::Files))
                if (!before.contains(name))
                    QFile::remove(archive.filePath(name));
        });
        // Two faculties go into the copy, then the table is emptied; a working restore brings the
        // count back to 2.
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Fac (Naim) VALUES ('Физический'), ('Химический')")));
        QString error;
        const QString copy = DbArchiveCopy(ArchiveDir(), &error);
        QVERIFY2(!copy.isEmpty(), qPrintable(error));
        QVERIFY(Exec(Db(), QStringLiteral("DELETE FROM Fac")));
        // Which branch follows depends on the machine. With a removable disk mounted, the dialog
        // opens there and is left alone, so only its start folder and title are checked.
        const QStringList disks = RemovableMounts();
        QString startedIn, title;
        bool titleWhole = false;
        ModalCatcher catcher([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog)
                return;
            startedIn = dialog->directory().absolutePath();
            title = dialog->windowTitle();
            // The title counts as whole when the width it needs in the title bar is at most the
            // dialog's width.
            titleWhole = TitleBarWidth(dialog) <= dialog->width();
            QVERIFY(dialog->grab().save(TestPicture(QStringLiteral("restore-file-dialog.png"))));
            if (!disks.isEmpty())
                return; // a real disk: nothing is taken from it
            // The clerk types the copy's name and presses Enter.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            // Only the file name is typed, so it is looked up in the dialog's start folder, which
            // is the archive in this branch.
            name->setText(QFileInfo(copy).fileName());
            QTest::keyClick(name, Qt::Key_Return);
        });
        ScriptedMessages messages;
        // Any question the restore asks gets the answer Yes.
        messages.answer(MsgAnswer::Yes);
        ProgressSeen progress;
        // The progress as the program shows it, taken as a picture once it moves.
        struct Pictured final : ProgressSink
        {
            ProgressSeen *seen = nullptr;
            QProgressDialogSink shown{0};
            bool taken = false;
            void begin(const QString &label, int steps) override { seen->begin(label, steps), shown.begin(label, steps); }
            void relabel(const QString &label) override { seen->relabel(label), shown.relabel(label); }
            void advance(int done) override
            {
                seen->advance(done);
                shown.advance(done);
                // The picture is taken on the first advance while the dialog is visible. taken
                // stays false if saving fails, so a later advance tries again.
                if (!taken && shown.dialog() && shown.dialog()->isVisible())
                    taken = shown.dialog()->grab().save(TestPicture(QStringLiteral("restore-progress.png")));
            }
            void end() override { seen->end(), shown.end(); }
        } pictured;
        pictured.seen = &progress;
        // This sink serves only the restore's trigger; right after, the recorder alone is
        // installed again.
        SetProgressSink(&pictured);
        w->menuItem(QStringLiteral("mnuFileOpenFrom"))->trigger();
        SetProgressSink(&progress);
        // The start folder must be the first removable mount when there is one, and the archive
        // otherwise.
        QCOMPARE(startedIn, QDir(disks.isEmpty() ? ArchiveDir() : disks.constFirst()).absolutePath());
        // The menu keeps its caption of a removable disk; the dialog's title, short, stands whole
        // in its title bar.
        QCOMPARE(w->menuItem(QStringLiteral("mnuFileOpenFrom"))->text(), QStringLiteral("Восс&тановить cо съемного дискa"));
        QCOMPARE(title, QStringLiteral("Восстановление базы данных из копии"));
        QVERIFY(titleWhole);
        if (disks.isEmpty()) {
            // The copy read, checked and put in place shows its progress moving, with no message
            // behind it.
            QCOMPARE(progress.begun, QStringList{QStringLiteral("Идет восстановление базы данных из копии...")});
            QVERIFY(progress.told > 0);
            QCOMPARE(progress.messages.over, QStringList());
            // The final message names the copy by its native path inside « », and the two
            // faculties are back.
            QCOMPARE(messages.last(), QStringLiteral("База данных восстановлена из файла «%1».").arg(QDir::toNativeSeparators(copy)));
            QCOMPARE(RowCount(QStringLiteral("Fac")), 2);
        }
    }

    void declinedNamesMadeAtLoad()
    {
        // An applicant with no declined forms yet, so loading has one to make.
        QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Abit (Fam, Name, Otch) VALUES (?, ?, ?)"),
                     {QStringLiteral("Смирнова"), QStringLiteral("Анна"), QStringLiteral("Олеговна")}));
        ScriptedMessages messages;
        std::unique_ptr<frmMain> w(loaded());
        // Loading fills PADEG with the applicant's forms and shows no message.
        QCOMPARE(FieldVal(QStringLiteral("SELECT FamARod FROM PADEG"), QStringLiteral("FamARod")).toString(),
                 QStringLiteral("Смирновой"));
        QCOMPARE(messages.count(), 0);
        // A second load must not make a second row for the same applicant.
        std::unique_ptr<frmMain> again(loaded());
        QCOMPARE(RowCount(QStringLiteral("PADEG")), 1);
    }

    // A declined-name row deleted outside the program (not the one of the highest ID, so the
    // highest IDs stay as they were) is made again at the next start.
    void declinedNameDeletedOutsideIsMadeAgain()
    {
        // Three applicants get PADEG rows at the first load, and then the middle one's row is
        // deleted by hand.
        for (const char *fam : {"Смирнова", "Кузнецова", "Попова"})
            QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Abit (Fam, Name, Otch) VALUES (?, 'Анна', 'Олеговна')"),
                         {QString::fromUtf8(fam)}));
        ScriptedMessages messages;
        {
            std::unique_ptr<frmMain> w(loaded());
            QCOMPARE(RowCount(QStringLiteral("PADEG")), 3);
            w->close();
        }
        // The middle applicant is found by surname, so its ID is whatever the table assigned.
        const qint64 middle = FieldVal(QStringLiteral("SELECT ID FROM Abit WHERE Fam='Кузнецова'"), QStringLiteral("ID")).toLongLong();
        QVERIFY(Exec(Db(), QStringLiteral("DELETE FROM PADEG WHERE idab=?"), {middle}));
        // The next load must make the missing row again, although the highest ID still has its
        // row.
        std::unique_ptr<frmMain> again(loaded());
        QCOMPARE(FieldVal(QStringLiteral("SELECT FamARod FROM PADEG WHERE idab=?"), QStringLiteral("FamARod"), {middle}).toString(),
                 QStringLiteral("Кузнецовой"));
        QCOMPARE(messages.count(), 0);
    }

    // The start-up's mend of rows the earlier rules wrote runs once per file: a form the
    // clerk corrected stands when he switches to another file and back, and so does a row
    // he wrote as the earlier rules would have; a copy from before the mend, restored, is
    // mended at its start.
    void clerksCorrectionsStandAcrossFilesAndRestores()
    {
        const QDir archive(ArchiveDir());
        const QStringList before = archive.entryList(QDir::Files);
        // The same archive cleanup as in restoreFromTheArchive, because this slot also leaves a
        // copy there.
        const auto removeOurCopies = qScopeGuard([&] {
            for (const QString &name : archive.entryList(QDir::Files))
                if (!before.contains(name))
                    QFile::remove(archive.filePath(name));
        });
        // A QVERIFY inside a lambda returns only from the lambda, so a failed insert is recorded
        // but the slot carries on.
        auto add = [](const char *fam, const char *name, int pol) {
            QVERIFY(Exec(Db(), QStringLiteral("INSERT INTO Abit (Fam, Name, pol) VALUES (?, ?, ?)"),
                         {QString::fromUtf8(fam), QString::fromUtf8(name), pol}));
        };
        add("Ким", "Саша", 0);       // a woman stored as a man by mistake
        add("Леруа", "Габриэль", 1); // declined as a man by the earlier rules
        add("Кох", "Анна-Мария", 1); // the last part alone declined by the earlier rules
        const auto idOf = [](const char *fam) {
            return FieldVal(QStringLiteral("SELECT ID FROM Abit WHERE Fam=?"), QStringLiteral("ID"), {QString::fromUtf8(fam)}).toLongLong();
        };
        // Joins the four PADEG columns FamARod, ImARod, FamADat and ImADat into one string with
        // spaces between. An applicant with no row gives an empty string.
        const auto forms = [&](const char *fam) {
            QSqlQuery q(Db());
            q.prepare(QStringLiteral("SELECT FamARod, ImARod, FamADat, ImADat FROM PADEG WHERE idab=?"));
            q.addBindValue(idOf(fam));
            QStringList out;
            if (q.exec() && q.next())
                for (int i = 0; i < 4; ++i)
                    out << q.value(i).toString();
            return out.join(QLatin1Char(' '));
        };
        // Splits on spaces into exactly four parts, so no form written through this helper may
        // contain a space.
        const auto write = [&](const char *fam, const QString &text) {
            const QStringList f = text.split(QLatin1Char(' '));
            QVERIFY(Exec(Db(), QStringLiteral("UPDATE PADEG SET FamARod=?, ImARod=?, FamADat=?, ImADat=? WHERE idab=?"),
                         {f[0], f[1], f[2], f[3], idOf(fam)}));
        };
        // Rows as the earlier rules would have written them, for two of the three applicants. The
        // third applicant has no row, and the load makes one.
        for (const char *sql : {"INSERT INTO PADEG (idab, FamAIm, ImAIm, FamARod, ImARod, FamADat, ImADat) "
                                "SELECT ID, Fam, Name, 'Леруа', 'Габриэля', 'Леруа', 'Габриэлю' FROM Abit WHERE Fam='Леруа'",
                                "INSERT INTO PADEG (idab, FamAIm, ImAIm, FamARod, ImARod, FamADat, ImADat) "
                                "SELECT ID, Fam, Name, 'Кох', 'Анна-Марии', 'Кох', 'Анна-Марии' FROM Abit WHERE Fam='Кох'"})
            QVERIFY(Exec(Db(), QString::fromUtf8(sql)));
        QString error;
        // The copy holds the rows before any load has mended them, and the restore below brings
        // them back.
        const QString copy = DbArchiveCopy(ArchiveDir(), &error); // taken before the mend
        QVERIFY2(!copy.isEmpty(), qPrintable(error));
        // A second, new database in the test folder. Opening it and then reopening the first
        // checks that the mend does not run again on the way back.
        const QString other = QDir(m_db->dir()).filePath(QStringLiteral("другая.db"));
        {
            // A separate collector swallows any message of making the file, so messages below
            // counts only what happens after.
            ScriptedMessages quiet;
            QVERIFY(DbMakeNew(other));
        }

        ScriptedMessages messages;
        std::unique_ptr<frmMain> w(loaded());
        // After the first load, the two stored rows are rewritten by the mend and the missing one
        // is made.
        QCOMPARE(forms("Леруа"), QStringLiteral("Леруа Габриэли Леруа Габриэли"));
        QCOMPARE(forms("Кох"), QStringLiteral("Кох Анны-Марии Кох Анне-Марии"));
        QCOMPARE(forms("Ким"), QStringLiteral("Кима Саши Киму Саше"));
        // The clerk corrects in «Склонение ФИО абитуриентов»: Ким is a woman, and he wants
        // Габриэль as the earlier rules had it.
        write("Ким", QStringLiteral("Ким Саши Ким Саше"));
        write("Леруа", QStringLiteral("Леруа Габриэля Леруа Габриэлю"));

        QString chosen;
        ModalCatcher catcher([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog)
                return;
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            name->setText(chosen);
            QTest::keyClick(name, Qt::Key_Return);
        });
        // Open is triggered twice, first for the other file and then back to the test database.
        // Each time the caught dialog types the full path held in chosen.
        for (const QString &path : {other, m_db->path()}) {
            chosen = path;
            w->menuItem(QStringLiteral("mnuFileOpen"))->trigger();
            QCOMPARE(WorkingDbPath(), path);
        }
        // After the round trip all three rows read as the clerk left them, so the mend did not run
        // again.
        QCOMPARE(forms("Ким"), QStringLiteral("Ким Саши Ким Саше"));
        QCOMPARE(forms("Леруа"), QStringLiteral("Леруа Габриэля Леруа Габриэлю"));
        QCOMPARE(forms("Кох"), QStringLiteral("Кох Анны-Марии Кох Анне-Марии"));

        if (!RemovableMounts().isEmpty())
            QSKIP("a removable disk is mounted: the restore offers it, not the archive");
        chosen = QFileInfo(copy).fileName();
        messages.answer(MsgAnswer::Yes);
        // The restored copy was taken before the mend, so its rows are mended at its opening and
        // read as after the first load.
        w->menuItem(QStringLiteral("mnuFileOpenFrom"))->trigger();
        QCOMPARE(messages.last(), QStringLiteral("База данных восстановлена из файла «%1».").arg(QDir::toNativeSeparators(copy)));
        QCOMPARE(forms("Леруа"), QStringLiteral("Леруа Габриэли Леруа Габриэли"));
        QCOMPARE(forms("Кох"), QStringLiteral("Кох Анны-Марии Кох Анне-Марии"));
    }

    void unloadClosesTheChildren()
    {
        // Created raw and deleted by hand, so the test can check that MainWindow() is cleared by
        // the deletion itself.
        frmMain *w = loaded();
        w->SprOpen(1);
        w->SprOpen(32);
        // A QPointer to the area is kept, although only the window's deletion comes after the
        // check on it.
        QPointer<QMdiArea> area = w->mdiArea();
        w->close();
        // After close() the area must hold no sub-windows, before the window is deleted.
        QVERIFY(area->subWindowList().isEmpty());
        delete w;
        QVERIFY(!MainWindow());
    }

    void splashClosesOnAKey()
    {
        frmSplash splash;
        splash.show();
        QVERIFY(splash.isVisible());
        // The expected version is literal text, as it is in aboutShowsTheCaption, so a version
        // change needs both updated together.
        QCOMPARE(splash.findChild<QLabel *>(QStringLiteral("lblVersion"))->text(), QStringLiteral("Версия 4.3.0"));
        // A key press closes the splash; here Space is used.
        QTest::keyClick(&splash, Qt::Key_Space);
        QVERIFY(!splash.isVisible());
    }

    // The splash shown during the database work closes itself while a message of that work
    // may be up over it; the message box must survive it.
    void splashClosesUnderAMessageBox()
    {
        // showSplash(false) shows the splash, and the loop then finds it among the top-level
        // widgets by object name.
        WindowStartup steps;
        steps.showSplash(false);
        QWidget *splash = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("frmSplash"))
                splash = w;
        QVERIFY(splash && splash->isVisible());
        // The splash is made active so that the message box below opens with the splash as its
        // parent.
        splash->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), splash);
        bool closedUnder = false;
        bool boxStays = false;
        // Queued so it runs inside the message box's own event loop, while the box is the active
        // modal widget. It notes whether the box's parent is the splash, closes the splash,
        // flushes deferred deletes, and checks the box is still active and visible before closing
        // it, which lets show() return.
        QTimer::singleShot(0, [&] {
            QWidget *box = QApplication::activeModalWidget();
            closedUnder = box && box->parentWidget() == splash;
            splash->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            boxStays = QApplication::activeModalWidget() == box && box->isVisible();
            if (boxStays)
                box->close();
        });
        QMessageBoxSink sink;
        // A warning with only Ok, and Ok as the default; the comparison expects Ok once the timer
        // has closed it.
        QCOMPARE(sink.show(MsgIcon::Warning, QStringLiteral("Проверка"), MsgButtons::Ok, MsgAnswer::Ok), MsgAnswer::Ok);
        QVERIFY(closedUnder);
        QVERIFY(boxStays);
        QVERIFY(!splash->isVisible());
        steps.waitForSplash(); // already closed: returns at once
    }

    // The file's own unfinished write undone at start takes a while on a large file: the
    // splash, all the clerk sees then, says what the start does, and goes quiet after.
    void splashSaysWhatTheStartDoes()
    {
        // 3000 rows, each with 120 hex characters of random data, make the file large enough for
        // the later change to spill many pages through a five-page cache.
        QVERIFY(Exec(Db(), QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<3000) "
                                          "INSERT INTO Abit (RegN, Fam, Name, Prim) SELECT i, 'Иванов', 'Иван', "
                                          "hex(randomblob(60)) FROM n")));
        // The test's own connection is closed so the child process can take the write lock, and so
        // the start-up opens the file afresh.
        DbClose();
        // The change rewrites every row and doubles Prim, far beyond the cache. The child then
        // dies before committing.
        QVERIFY(leaveUnfinishedChange(m_db->path(), QStringLiteral("UPDATE Abit SET Fam='Убитый', Prim=Prim||Prim")));
        // A non-empty journal beside the file shows the interrupted state that the start-up has to
        // undo.
        QVERIFY(QFileInfo(m_db->path() + QStringLiteral("-journal")).size() > 0);
        // The start-up opens the file named by dbRaspis in the "User" section.
        SaveSetting(QStringLiteral("User"), QStringLiteral("dbRaspis"), m_db->path());
        WindowStartup steps;
        steps.showSplash(false);
        frmSplash *splash = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *s = qobject_cast<frmSplash *>(w); s && s->isVisible())
                splash = s;
        QVERIFY(splash);
        // Records the label's text at each paint and skips repeats, so the list holds the distinct
        // texts that actually reached the screen rather than every setText.
        struct Painted : QObject
        {
            QLabel *work = nullptr;
            QStringList seen;
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (watched == work && event->type() == QEvent::Paint && (seen.isEmpty() || seen.last() != work->text()))
                    seen << work->text();
                // Returning false lets the paint go on, so the filter only watches.
                return false;
            }
        } painted;
        painted.work = splash->findChild<QLabel *>(QStringLiteral("lblWork"));
        QVERIFY(painted.work);
        painted.work->installEventFilter(&painted);
        ScriptedMessages messages;
        // prepareDatabase undoes the change. Afterwards exactly one text was painted, the work
        // label is empty, no message was shown, and all 3000 rows still have their surname.
        QVERIFY(steps.prepareDatabase());
        painted.work->removeEventFilter(&painted);
        const QString says = QStringLiteral("Идет восстановление базы данных после прерванной записи...");
        QCOMPARE(painted.seen, QStringList{says});
        QCOMPARE(splash->workText(), QString());
        QCOMPARE(messages.texts(), QStringList());
        QCOMPARE(TestSql::count(QStringLiteral("SELECT ID FROM Abit WHERE Fam='Иванов'")), 3000);
        // As it stands on the splash, whole.
        frmSplash look;
        look.show();
        look.showWork(says);
        QVERIFY(look.grab().save(TestPicture(QStringLiteral("splash-undoing.png"))));
        QVERIFY(painted.work->width() >= painted.work->fontMetrics().horizontalAdvance(says));
        steps.waitForSplash();
    }

    void aboutShowsTheCaption()
    {
        frmAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("О программе"));
        QCOMPARE(about.findChild<QLabel *>(QStringLiteral("lblTitle"))->text(), MainCaption());
        QCOMPARE(about.findChild<QLabel *>(QStringLiteral("lblVersion"))->text(), QStringLiteral("Версия 4.3.0"));
        QCOMPARE(about.findChild<QLabel *>(QStringLiteral("lblDescription"))->text(),
                 QStringLiteral("Программа для автоматизации работы приемной комиссии образовательных учреждений высшего образования"));
        about.show();
        // Escape closes the about dialog.
        QTest::keyClick(&about, Qt::Key_Escape);
        QVERIFY(!about.isVisible());
    }

    // Which file is open stands in the status line and in «О программе», and follows the
    // file opened from the menu.
    void workingFileIsShown()
    {
        std::unique_ptr<frmMain> w(loaded());
        // The WorkingFile label may elide the path, while its tooltip must carry the full native
        // path.
        auto *shown = w->statusBar()->findChild<QLabel *>(QStringLiteral("WorkingFile"));
        QVERIFY(shown);
        QVERIFY(shown->isVisible());
        // The panel may elide a long path in its middle; its tip holds the whole.
        QVERIFY(shown->text().startsWith(QStringLiteral("База данных: ")));
        QCOMPARE(shown->toolTip(), QStringLiteral("Рабочий файл базы данных: ") + QDir::toNativeSeparators(m_db->path()));
        {
            // Scoped so that this about dialog is gone before the working file changes.
            frmAbout about(w.get());
            QCOMPARE(about.findChild<QLineEdit *>(QStringLiteral("txtDbFile"))->text(), QDir::toNativeSeparators(m_db->path()));
        }
        // A file deep in folders, as a clean clone's temporary folder may lie.
        QDir deep(m_db->dir());
        // Three long folder names push the path past 150 characters, long enough that the status
        // text must elide it.
        const QString folders = QStringLiteral("папка-сотрудника-приемной-комиссии/копии-базы-данных-за-прошлые-годы/"
                                               "кампания-две-тысячи-двадцать-шестого-года");
        QVERIFY(deep.mkpath(folders) && deep.cd(folders));
        const QString other = deep.filePath(QStringLiteral("другая.db"));
        QVERIFY(other.size() > 150);
        {
            ScriptedMessages quiet;
            // A new database at the deep path; its messages go to the separate collector.
            QVERIFY(DbMakeNew(other));
        }
        ModalCatcher catcher([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            if (!dialog)
                return;
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(name);
            // The whole path is typed, so the dialog's start folder does not matter.
            name->setText(other);
            QTest::keyClick(name, Qt::Key_Return);
        });
        ScriptedMessages messages;
        // What the status line held while the file opened, read as the next text replaces it
        // (not when a paint comes): one line that names the file, the file in use in the panel.
        auto *status = w->statusBar()->findChild<QLabel *>(QStringLiteral("Status"));
        QVERIFY(status);
        // On the office's screen, the window as wide as it.
        w->showNormal();
        // The window is set to 1366 wide, and the test waits for the status label to pass 500
        // pixels, so the one-line check measures the final width.
        w->resize(1366, 700);
        QVERIFY(QTest::qWaitFor([&] { return status->width() > 500; }));
        QStringList held;
        // A text counts as one line when word wrap is off and its advance fits the contents width
        // less both margins. Each record is the text, a marker for one line or not shown, and the
        // WorkingFile tooltip at that moment.
        const auto look = [&] {
            const QFontMetrics metrics = status->fontMetrics();
            const bool oneLine = !status->wordWrap()
                                 && metrics.horizontalAdvance(status->text()) <= status->contentsRect().width() - 2 * status->margin();
            held << status->text() + (oneLine && status->isVisible() ? QStringLiteral("|одна строка|") : QStringLiteral("|не видна|"))
                        + shown->toolTip();
            // As the clerk sees it.
            if (status->text().startsWith(QStringLiteral("Открывается")))
                w->statusBar()->grab().save(TestPicture(QStringLiteral("status-opening.png")));
        };
        // Called for each new status text, so look() records what the label held until then.
        const int taker = AddStatusTaker([&](const QString &) {
            look();
            return false;
        });
        w->menuItem(QStringLiteral("mnuFileOpen"))->trigger();
        RemoveStatusTaker(taker);
        // The final look catches the text left after the open, which no later status text
        // replaced.
        look();
        // The tooltip in the matching record must still name the old file: the panel changes only
        // after the opening text.
        const QString opening = QStringLiteral("|одна строка|Рабочий файл базы данных: ") + QDir::toNativeSeparators(m_db->path());
        const auto named = std::find_if(held.cbegin(), held.cend(), [&](const QString &h) {
            return h.startsWith(QStringLiteral("Открывается база данных «"));
        });
        QVERIFY2(named != held.cend(), qPrintable(held.join(QLatin1Char('\n'))));
        // The path elided in its middle: its start and the file's name stand.
        QVERIFY2(named->endsWith(opening), qPrintable(*named));
        // The path is elided in its middle: the text holds "…", ends with the file name and the
        // closing quote before the dots, and begins with the first four characters of the test
        // folder.
        QVERIFY2(named->contains(QStringLiteral("…")) && named->contains(QStringLiteral("другая.db»...|"))
                     && named->contains(QStringLiteral("«") + QDir::toNativeSeparators(m_db->dir()).left(4)),
                 qPrintable(*named));
        QCOMPARE(WorkingDbPath(), other);
        // After the open, the tooltip and the about dialog both name the new file.
        QCOMPARE(shown->toolTip(), QStringLiteral("Рабочий файл базы данных: ") + QDir::toNativeSeparators(other));
        frmAbout about(w.get());
        QCOMPARE(about.findChild<QLineEdit *>(QStringLiteral("txtDbFile"))->text(), QDir::toNativeSeparators(other));
    }

    // «Открыть» on a file another program holds: the clerk is told to close that program and
    // open the file again, not to start the running program anew; the working file stays open.
    void openingAFileHeldElsewhere()
    {
        std::unique_ptr<frmMain> w(loaded());
        const QString other = QDir(m_db->dir()).filePath(QStringLiteral("занятая.db"));
        {
            ScriptedMessages quiet;
            QVERIFY(DbMakeNew(other));
        }
        const QString holder = QStringLiteral("mainwindow.holder");
        {
            // A separate connection named by holder opens the new file and takes exclusive access,
            // so the window's attempt to open it meets a locked file.
            auto held = OpenConnection(holder, other, false, nullptr);
            QVERIFY(held);
            QVERIFY(TakeExclusive(*held, nullptr));
            ModalCatcher catcher([&](QWidget *modal) {
                auto *dialog = qobject_cast<QFileDialog *>(modal);
                if (!dialog)
                    return;
                auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
                QVERIFY(name);
                name->setText(other);
                QTest::keyClick(name, Qt::Key_Return);
            });
            ScriptedMessages messages;
            // While the refusal is up, the status line's panel names the file in use, never the
            // refused one.
            auto *shown = w->statusBar()->findChild<QLabel *>(QStringLiteral("WorkingFile"));
            QVERIFY(shown);
            QStringList panel;
            // The panel may elide a long path in its middle: its tip holds the whole.
            messages.whenShown([&] { panel << shown->toolTip(); });
            w->menuItem(QStringLiteral("mnuFileOpen"))->trigger();
            QCOMPARE(panel, QStringList{QStringLiteral("Рабочий файл базы данных: ") + QDir::toNativeSeparators(m_db->path())});
            // The refusal names the path as typed, not in native form, and asks for the other
            // programs to be closed.
            QCOMPARE(messages.texts(), QStringList{QStringLiteral("Для открытия базы данных: ") + other
                                                   + QStringLiteral(" требуется монопольный доступ. Закройте все программы, "
                                                                    "использующие эту базу данных, после чего откройте её "
                                                                    "снова.")});
            // The working file stays the test database.
            QCOMPARE(WorkingDbPath(), m_db->path());
        }
        // Closed by name once the scope holding the connection has ended.
        CloseConnection(holder);
    }

    void loginDialog()
    {
        QVERIFY(StorePassword(QStringLiteral("Пароль")));
        // The login window carries the main caption as its title.
        frmLogin login;
        QCOMPARE(login.windowTitle(), MainCaption());
        login.show();
        auto *text = login.findChild<QLineEdit *>(QStringLiteral("txtPassword"));
        ScriptedMessages messages;
        // An empty password and one differing only in case are both refused: Ok stays false, the
        // dialog stays open and the whole typed text is selected for retyping.
        for (const QString &wrong : {QStringLiteral(""), QStringLiteral("пароль")}) {
            text->setText(wrong);
            login.cmdOK_Click();
            QVERIFY(!login.Ok);
            QVERIFY(login.isVisible());
            QCOMPARE(text->selectedText(), wrong);
        }
        QCOMPARE(messages.texts(), (QStringList{"Неверный пароль, введите заново!", "Неверный пароль, введите заново!"}));
        QCOMPARE(messages.shown().first().icon, MsgIcon::Warning);
        // Spaces around the password are ignored, so "  Пароль " is accepted and the dialog
        // closes.
        text->setText(QStringLiteral("  Пароль "));
        login.cmdOK_Click();
        QVERIFY(login.Ok);
        QVERIFY(!login.isVisible());

        frmLogin declined;
        declined.show();
        // Cancel closes the dialog with Ok false.
        declined.cmdCancel_Click();
        QVERIFY(!declined.Ok);
        QVERIFY(!declined.isVisible());
    }

    void loginReplacesAPlainPasswordAndRefusesADamagedHash()
    {
        // A password kept in the clear by earlier versions becomes a hash once it is typed right.
        SaveSetting(QStringLiteral("User"), QStringLiteral("Passw"), QStringLiteral("старый"));
        {
            frmLogin login;
            login.show();
            login.findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(QStringLiteral("старый"));
            login.cmdOK_Click();
            QVERIFY(login.Ok);
        }
        QVERIFY(PassIsHashed(StoredPassword()));
        QVERIFY(PassMatches(QStringLiteral("старый"), StoredPassword()));

        // A damaged hash lets nobody in, not even with its own text, and says how to reset it.
        const QString damaged = QStringLiteral("$pbkdf2-sha256$200000$c2FsdA==$xx");
        SaveSetting(QStringLiteral("User"), QStringLiteral("Passw"), damaged);
        frmLogin login;
        login.show();
        login.findChild<QLineEdit *>(QStringLiteral("txtPassword"))->setText(damaged);
        ScriptedMessages messages;
        login.cmdOK_Click();
        QVERIFY(!login.Ok);
        QCOMPARE(messages.count(), 1);
        QVERIFY(messages.texts().first().contains(QStringLiteral("--set-password")));
        QCOMPARE(StoredPassword(), damaged);
        // This slot wrote the key after init's clear, so it removes the key itself.
        DeleteSetting(QStringLiteral("User"), QStringLiteral("Passw"));
    }

    void aboutFromTheMenuIsModal()
    {
        std::unique_ptr<frmMain> w(loaded());
        // With no callback the catcher only records the object names of modal widgets. Exactly one
        // entry, frmAbout, shows the about dialog runs modally.
        ModalCatcher catcher;
        w->menuItem(QStringLiteral("mnuHelpAbout"))->trigger();
        QCOMPARE(catcher.seen(), QStringList{"frmAbout"});
    }

    void parametersDialogFromTheMenu()
    {
        std::unique_ptr<frmMain> w(loaded());
        int paramMode = -1;
        // ParamMode is read while the dialog is up; it must be 1 then and back to 0 once the
        // dialog closes.
        ModalCatcher catcher([&](QWidget *) { paramMode = Modes().ParamMode; });
        w->menuItem(QStringLiteral("mnuParametr"))->trigger();
        QCOMPARE(catcher.seen(), QStringList{"frmPrZayvAb"});
        QCOMPARE(paramMode, 1);
        QCOMPARE(Modes().ParamMode, 0);
    }

    // Esc in "Параметры", as in the report's year page, closes the dialog as "Отмена" does,
    // touched or not: nothing is saved, no manual comes up; F1 is the help key there.
    void escapeClosesTheParameters_data()
    {
        // Three rows: the parameters from the menu untouched, the same with its box ticked, and
        // the year page opened directly.
        QTest::addColumn<bool>("yearPage");
        QTest::addColumn<bool>("touched");
        QTest::newRow("parameters") << false << false;
        QTest::newRow("parameters, the box ticked") << false << true;
        QTest::newRow("year page") << true << false;
    }
    void escapeClosesTheParameters()
    {
        QFETCH(bool, yearPage);
        QFETCH(bool, touched);
        std::unique_ptr<frmMain> w(loaded());
        // The window must be active so that keyboard events reach the dialog it opens.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        SaveSetting(QStringLiteral("Setting"), QStringLiteral("Галка2"), QStringLiteral("0"));
        ScriptedMessages messages;
        // DlgOk is set beforehand, so the check at the end shows that the Escape path cleared it.
        Hand().DlgOk = true;
        bool up = false;
        bool closed = false;
        // Queued to run inside the dialog's exec: it finds the dialog, activates it, ticks check2
        // if asked, then sends Escape to its window handle. If the dialog is still open,
        // done(Rejected) ends exec, so the slot reports a failure instead of hanging.
        QTimer::singleShot(0, [&] {
            auto *d = qobject_cast<frmPrZayvAb *>(QApplication::activeModalWidget());
            QVERIFY(d);
            up = true;
            d->activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), d);
            if (touched)
                QTest::mouseClick(d->check2(), Qt::LeftButton, {}, d->check2()->rect().center());
            QTest::keyClick(d->windowHandle(), Qt::Key_Escape);
            closed = !d->isVisible();
            if (!closed)
                d->done(QDialog::Rejected);
        });
        // The year page is the same dialog opened directly, with YearMode 1 and a report title,
        // rather than through the menu.
        if (yearPage) {
            Modes().YearMode = 1;
            Modes().ReportTitle = QStringLiteral("Отчет по свидетельствам ЕГЭ");
            frmPrZayvAb dialog(w.get());
            dialog.exec();
        } else {
            w->menuItem(QStringLiteral("mnuParametr"))->trigger();
        }
        QVERIFY(up);
        QVERIFY(closed);
        // Afterwards there is no message and no manual, Галка2 is still "0" even when ticked,
        // DlgOk is cleared, PrintYear is "0", and ParamMode and YearMode are back to 0.
        QVERIFY2(messages.count() == 0, qPrintable(messages.last()));
        QVERIFY(!ManualWindow());
        QCOMPARE(GetSetting(QStringLiteral("Setting"), QStringLiteral("Галка2")), QStringLiteral("0"));
        QVERIFY(!Hand().DlgOk);
        QCOMPARE(Modes().PrintYear, QStringLiteral("0"));
        QCOMPARE(Modes().ParamMode, 0);
        QCOMPARE(Modes().YearMode, 0);
    }

    void notDoneTexts()
    {
        std::unique_ptr<frmMain> w(loaded());
        ScriptedMessages messages;
        // The clerk is told how to send the file, not only that no letter was made.
        w->menuItem(QStringLiteral("mnuToolsMail"))->trigger();
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.shown().first().icon, MsgIcon::Information);
        const QRegularExpression mailCopy(QStringLiteral("^Программа не отправляет письма сама\\. Копия базы данных для письма "
                                                         "сохранена в файле «(.+)»\\. Создайте письмо в своей почтовой "
                                                         "программе и вложите в него этот файл\\.$"));
        const QRegularExpressionMatch mail = mailCopy.match(messages.last());
        QVERIFY2(mail.hasMatch(), qPrintable(messages.last()));
        QVERIFY(QFileInfo(mail.captured(1)).isFile());
        QFile::remove(mail.captured(1));
        QCOMPARE(w->statusText(), QStringLiteral("Копия базы данных для письма сохранена."));
        // A compaction refused, then one done: the status line says each while its message is up.
        QStringList statusWhileShown;
        // For each message shown, the status text at that moment is recorded.
        messages.whenShown([&] { statusWhileShown << w->statusText(); });
        messages.clear();
        {
            QSqlQuery reading(Db());
            // A statement still reading keeps the engine from compacting.
            QVERIFY(reading.exec(QStringLiteral("SELECT * FROM Budget")));
            QVERIFY(reading.next());
            w->menuItem(QStringLiteral("mnuToolsAcc"))->trigger();
        }
        w->menuItem(QStringLiteral("mnuToolsAcc"))->trigger();
        QCOMPARE(messages.count(), 2);
        QVERIFY(messages.texts().first().startsWith(QStringLiteral("Не удалось сжать базу данных. ")));
        QCOMPARE(messages.last(), QStringLiteral("Сжатие базы данных выполнено."));
        // Each message comes with the status text that matches it.
        QCOMPARE(statusWhileShown, (QStringList{QStringLiteral("Сжатие и восстановление базы данных не было выполнено."),
                                                QStringLiteral("Сжатие базы данных выполнено.")}));
        QCOMPARE(w->statusText(), QStringLiteral("Сжатие базы данных выполнено."));
        messages.whenShown({});
        messages.clear();
        // With true, the copy is made into the archive folder without a message and its path is
        // returned.
        const QString copy = w->АрхивироватьБазу(true);
        QVERIFY(QFileInfo(copy).isFile());
        QCOMPARE(QFileInfo(copy).absolutePath(), QFileInfo(ArchiveDir()).absoluteFilePath());
        QCOMPARE(messages.count(), 0); // not_mes: no message
        QFile::remove(copy);
        DbClose();
        // After DbClose there is no database, so the call returns an empty string and sets the
        // status text instead.
        QCOMPARE(w->АрхивироватьБазу(true), QString());
        QCOMPARE(w->statusText(), QStringLiteral("Архивная копия базы данных не была создана."));
    }

    // The working file moved or deleted while it is compacted, or before: the compaction says
    // so at once, as a save does. Moved once the rebuild has committed, the file at its new
    // place is compacted: that is said, with the place; deleted, nothing of it is left.
    void compactionOfAFileMovedAway_data()
    {
        // Three rows: deleted during the compaction, moved during it, and moved before it.
        QTest::addColumn<bool>("during");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("deleted during it") << true << true;
        QTest::newRow("moved during it") << true << false;
        QTest::newRow("moved before it") << false << false;
    }
    void compactionOfAFileMovedAway()
    {
        QFETCH(bool, during);
        QFETCH(bool, deleted);
        std::unique_ptr<frmMain> w(loaded());
        const QString path = WorkingDbPath();
        const QString moved = path + QStringLiteral(".moved");
        // Holds the encoded paths so apply() can run from a C callback; it unlinks the file or
        // renames it.
        struct Mover
        {
            QByteArray from, to;
            bool deleted;
            void apply() const
            {
                if (deleted)
                    ::unlink(from.constData());
                else
                    ::rename(from.constData(), to.constData());
            }
        } mover{QFile::encodeName(path), QFile::encodeName(moved), deleted};
        if (during) {
            // At the end of the compaction's statement, its work done.
            sqlite3_trace_v2(
                SqliteHandle(Db()), SQLITE_TRACE_PROFILE,
                [](unsigned, void *ctx, void *stmt, void *) {
                    // Only a statement whose text begins with "VACUUM" triggers the move; every
                    // other statement passes through.
                    if (QByteArray(sqlite3_sql(static_cast<sqlite3_stmt *>(stmt))).startsWith("VACUUM"))
                        static_cast<const Mover *>(ctx)->apply();
                    return 0;
                },
                &mover);
        } else {
            mover.apply();
        }
        ScriptedMessages messages;
        w->menuItem(QStringLiteral("mnuToolsAcc"))->trigger();
        // The trace is removed right after the trigger, because mover lives on this slot's stack.
        sqlite3_trace_v2(SqliteHandle(Db()), 0, nullptr, nullptr);
        if (during && !deleted) {
            // Moved during the compaction: two messages. The first says the changes were written
            // but the file moved, giving the new and old places; the second reports success.
            QCOMPARE(messages.texts(),
                     (QStringList{QStringLiteral("Изменения записаны в файл базы данных, но во время записи он был перемещён: "
                                                 "теперь он находится в «%1», а не в «%2». Дальнейшие изменения в него не "
                                                 "записываются; верните файл на место и запустите программу заново.")
                                      .arg(moved, path),
                                  QStringLiteral("Сжатие базы данных выполнено.")}));
            QCOMPARE(w->statusText(), QStringLiteral("Сжатие базы данных выполнено."));
            // The connection is closed and the moved file removed, so nothing is left for the next
            // slot.
            DbClose();
            QFile::remove(moved);
            return;
        }
        // Deleted during the compaction, or moved before it: one refusal naming the old path, and
        // the failure text in the status line.
        QCOMPARE(messages.texts(),
                 QStringList{QStringLiteral("Не удалось сжать базу данных. Рабочий файл базы данных «%1» перемещён или удалён во "
                                            "время работы программы, изменения в него не записываются; верните файл на место "
                                            "и запустите программу заново.")
                                 .arg(path)});
        QCOMPARE(w->statusText(), QStringLiteral("Сжатие и восстановление базы данных не было выполнено."));
        DbClose();
        QFile::remove(moved);
    }
};

// With QtWidgets included this creates a QApplication, which the widget slots need, and runs every
// slot in declaration order. The moc include supplies the meta-object code for the Q_OBJECT class
// defined in this file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
