/*
 * Exercises the assistant window and the user manual opener inside a real QMdiArea. Each test gets
 * a fresh, exposed area registered with SetMdiHost, a copy of the assistant's pages beside the
 * test binary, and cleared placement and IsOurHelp settings. Cleanup deletes the area and checks
 * that the single frmBrowser instance went with it. Command links reach FakeCommands installed
 * through SetMainCommands, and https and file URLs given to QDesktopServices land in
 * DesktopCatcher, so no outside viewer opens. Geometry expectations are written in twips and
 * turned into pixels through the area's logical DPI.
 */
#include "common/fakecommands.h"
#include "common/scriptedmessages.h"
#include "common/tempsettings.h"
#include "shell/assistantlinks.h"
#include "shell/frmbrowser.h"
#include "shell/helpaids.h"
#include "shell/maincommands.h"
#include "shell/manualstate.h"
#include "shell/mdihost.h"
#include "shell/settings.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

// Shared by every test in the process; initTestCase stops the run if its folder could not be
// prepared, since every settings call below reads and writes there.
static TempSettings settingsFolder;

namespace {

// Takes what the assistant and the manual hand to the desktop.
class DesktopCatcher : public QObject
{
    Q_OBJECT
public:
    // Every URL received, in arrival order; init clears it so each test sees only its own.
    QList<QUrl> opened;
public slots:
    // Registered by name as the handler slot in initTestCase, so QDesktopServices finds it through
    // that name and renaming it breaks the routing.
    void open(const QUrl &url) { opened << url; }
};

// Folder of the assistant's pages in the source tree, given at build time; putPages copies from
// here and pagesOfferEveryCommand reads it directly.
const QString Source = QStringLiteral(ABITORIUM_ASSISTANT_SOURCE);

// Returns a page's href values in document order, duplicates kept, by matching double-quoted href
// attributes in the raw UTF-8 text. Single-quoted or unquoted attributes are not seen, and an
// unreadable file gives an empty list rather than a failure.
QStringList hrefs(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString html = QString::fromUtf8(f.readAll());
    QStringList out;
    // Static, so the pattern is compiled once for all pages.
    static const QRegularExpression re(QStringLiteral("href=\"([^\"]*)\""));
    for (auto it = re.globalMatch(html); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

} // namespace

class TestAssistant : public QObject
{
    Q_OBJECT

    QMdiArea *m_area = nullptr;
    // Records each command a link runs as text such as "SprOpen 1"; as a member its address stays
    // valid for the whole run while it is registered as the main commands.
    FakeCommands m_commands;
    DesktopCatcher m_desktop;

    static QString programDir() { return QCoreApplication::applicationDirPath(); }
    // AssistantPage is expected to point into this folder beside the executable.
    static QString pagesDir() { return QDir(programDir()).filePath(QStringLiteral("Помощник ВПО")); }

    // Copies every file from Source into the pages folder. Any old copy is removed first because
    // QFile::copy does not overwrite an existing file, and a failed copy fails the current test.
    static void putPages()
    {
        QDir().mkpath(pagesDir());
        for (const QString &name : QDir(Source).entryList(QDir::Files)) {
            QFile::remove(QDir(pagesDir()).filePath(name));
            QVERIFY(QFile::copy(QDir(Source).filePath(name), QDir(pagesDir()).filePath(name)));
        }
    }
    static void removePages() { QDir(pagesDir()).removeRecursively(); }

    // Removes the five stored placement keys and the start-up flag, so each test starts as on a
    // first run with the default size.
    static void clearSettings()
    {
        for (const char *k : {"BrowserLeft", "BrowserTop", "BrowserWidth", "BrowserHeight", "BrowserState"})
            DeleteSetting(QStringLiteral("Settings"), QString::fromLatin1(k));
        DeleteSetting(QStringLiteral("User"), QStringLiteral("IsOurHelp"));
    }
    static QString setting(const char *section, const char *key)
    {
        return GetSetting(QString::fromLatin1(section), QString::fromLatin1(key));
    }
    // Twips per pixel: 1440 twips to the inch over the horizontal DPI, e.g. 15 at 96 dpi.
    double tpp() const { return 1440.0 / m_area->logicalDpiX(); }
    // At 96 dpi, 11000 twips gives 733.3, rounded to 733 pixels.
    int px(double twips) const { return qRound(twips / tpp()); }

    static QString manualFile(const char *ext)
    {
        return QDir(programDir()).filePath(QStringLiteral("Руководство пользователя") + QLatin1String(ext));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(settingsFolder.ok());
        // Installed once for the whole run; the URL handlers need m_desktop to outlive every test,
        // which is why it is a member.
        SetMainCommands(&m_commands);
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &m_desktop, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_desktop, "open");
    }
    void cleanupTestCase()
    {
        // Unset before the members are destroyed, so the handlers never point at a dead object.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        SetMainCommands(nullptr);
    }

    void init()
    {
        clearSettings();
        // Copied anew for each test because missingPage and cleanup delete the folder.
        putPages();
        m_area = new QMdiArea;
        m_area->resize(1000, 700);
        m_area->show();
        // Waits for the area to be exposed so its viewport size is final before any placement is
        // computed from it.
        QVERIFY(QTest::qWaitForWindowExposed(m_area));
        // The assistant window is created in whatever area is registered here, so this must point
        // at the live area before any AssistantShow call.
        SetMdiHost(m_area);
        m_commands.calls.clear();
        m_desktop.opened.clear();
    }
    void cleanup()
    {
        // Unregistered before deletion so nothing keeps the area's pointer after it is gone.
        SetMdiHost(nullptr);
        delete m_area;
        m_area = nullptr;
        // Deleting the area must take the assistant window with it; a leftover instance would be
        // reused by the next test while bound to a deleted area.
        QVERIFY(!frmBrowser::instance());
        removePages();
        for (const char *ext : {".doc", ".odt", ".pdf", ".html"})
            QFile::remove(manualFile(ext));
    }

    // The pages offer every command, and every link leads somewhere.
    void pagesOfferEveryCommand()
    {
        QStringList all;
        QDirIterator it(Source, {QStringLiteral("*.htm")}, QDir::Files);
        while (it.hasNext()) {
            const QString file = it.next();
            for (const QString &href : hrefs(file)) {
                all << href;
                const QUrl url(href);
                // Command links and in-page anchors have no file behind them; every other href
                // must name a file in the source folder, checked by the URL's path so a fragment
                // or query does not matter.
                if (FindAssistantLink(AssistantLinkName(url)) || href.startsWith(QLatin1Char('#')))
                    continue;
                QVERIFY2(QFileInfo::exists(QDir(Source).filePath(url.path())), qPrintable(href));
            }
        }
        // Every command in the table must be reachable from the start page itself, not only from a
        // sub-page.
        const QStringList start = hrefs(QDir(Source).filePath(QStringLiteral("index.htm")));
        for (const AssistantLink &l : AssistantLinks())
            QVERIFY2(start.contains(l.name), qPrintable(l.name));
        QVERIFY(QFileInfo::exists(QDir(Source).filePath(QStringLiteral("index.htm"))));
    }

    // With no stored settings even the start-up call opens the assistant, writes IsOurHelp as 1
    // and ticks its box; the default size is 11000 by 6500 twips at the area's top-left.
    void opensAtFirstStart()
    {
        QCOMPARE(AssistantPage(), QDir(pagesDir()).filePath(QStringLiteral("index.htm")));
        AssistantShow(false);
        frmBrowser *w = frmBrowser::instance();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Ваш Помощник"));
        QCOMPARE(setting("User", "IsOurHelp"), QStringLiteral("1"));
        QVERIFY(w->checkBox()->isChecked());
        QCOMPARE(w->geometry(), QRect(0, 0, px(11000), px(6500)));
        QVERIFY(w->browser()->toPlainText().contains(QStringLiteral("Справочники")));
        QCOMPARE(m_area->subWindowList().size(), 1);

        AssistantShow(true); // the one window again, unchanged
        QCOMPARE(m_area->subWindowList().size(), 1);
        QCOMPARE(frmBrowser::instance(), w);
    }

    // When the area is too small for the default size, the window takes the viewport less 400
    // twips each way; e.g. a 480-pixel viewport at 15 twips per pixel gives 7200 - 400 = 6800
    // twips, or 453 pixels.
    void narrowClientArea()
    {
        m_area->resize(500, 300);
        AssistantShow(true);
        frmBrowser *w = frmBrowser::instance();
        QVERIFY(w);
        const QSize client = m_area->viewport()->size();
        QCOMPARE(w->width(), px(client.width() * tpp() - 400));
        QCOMPARE(w->height(), px(client.height() * tpp() - 400));
    }

    // At start-up the assistant is placed before the main window is shown: the stored
    // placement is bounded by the main window's area as it will be shown, not by the
    // default size of a widget never laid out.
    void placedBeforeTheMainWindowIsShown()
    {
        QMainWindow main;
        auto *area = new QMdiArea;
        main.setCentralWidget(area);
        main.setGeometry(0, 0, 1200, 900);
        SetMdiHost(area);
        SaveSetting(QStringLiteral("Settings"), QStringLiteral("BrowserLeft"), QStringLiteral("3000"));
        SaveSetting(QStringLiteral("Settings"), QStringLiteral("BrowserWidth"), QStringLiteral("14000"));
        SaveSetting(QStringLiteral("Settings"), QStringLiteral("BrowserHeight"), QStringLiteral("9000"));
        AssistantShow(false);
        frmBrowser *w = frmBrowser::instance();
        QVERIFY(w);
        // Checked both before and after the main window appears, so showing it must not move or
        // resize the assistant.
        QCOMPARE(w->geometry(), QRect(px(3000), 0, px(14000), px(9000)));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QCOMPARE(w->geometry(), QRect(px(3000), 0, px(14000), px(9000)));
        // Puts the test's own area back before main, its area and the assistant inside are
        // destroyed at scope end.
        SetMdiHost(m_area);
    }

    // A negative expectedWidth means the viewport width in twips plus that amount: a stored width
    // of 300 is rejected and the window becomes the client width less 400. A non-numeric left
    // reads as 0 and a non-numeric width falls back to the default 11000. A left of 20000 beyond
    // the area resets to 0, state 1 opens normal and state 2 maximised.
    void storedPlacement_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("expectedLeft");
        QTest::addColumn<int>("expectedWidth");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("kept") << "1500" << "6000" << "0" << 1500 << 6000 << false;
        QTest::newRow("left beyond the area") << "20000" << "6000" << "0" << 0 << 6000 << false;
        QTest::newRow("too narrow") << "0" << "300" << "0" << 0 << -400 << false;
        QTest::newRow("not numbers") << "abc" << "x" << "0" << 0 << 11000 << false;
        QTest::newRow("minimised opens normal") << "0" << "6000" << "1" << 0 << 6000 << false;
        QTest::newRow("maximised") << "0" << "6000" << "2" << 0 << 6000 << true;
    }
    void storedPlacement()
    {
        QFETCH(QString, left);
        QFETCH(QString, width);
        QFETCH(QString, state);
        QFETCH(int, expectedLeft);
        QFETCH(int, expectedWidth);
        QFETCH(bool, maximized);
        SaveSetting(QStringLiteral("Settings"), QStringLiteral("BrowserLeft"), left);
        SaveSetting(QStringLiteral("Settings"), QStringLiteral("BrowserWidth"), width);
        SaveSetting(QStringLiteral("Settings"), QStringLiteral("BrowserState"), state);
        AssistantShow(true);
        frmBrowser *w = frmBrowser::instance();
        QVERIFY(w);
        QCOMPARE(w->isMaximized(), maximized);
        QVERIFY(!w->isMinimized());
        // A maximised window's geometry follows the area, so position and width are not compared.
        if (maximized)
            return;
        const double clientW = m_area->viewport()->width() * tpp();
        QCOMPARE(w->x(), px(expectedLeft));
        QCOMPARE(w->width(), px(expectedWidth < 0 ? clientW + expectedWidth : expectedWidth));
    }

    // Placement is stored in twips, so a 30-pixel left at 15 twips per pixel is written as 450.
    void savesPlacementOnClose()
    {
        AssistantShow(true);
        frmBrowser *w = frmBrowser::instance();
        w->setGeometry(30, 20, 400, 300);
        w->close();
        // Polls because the instance may clear only once the events following close have been
        // processed.
        QTRY_VERIFY(!frmBrowser::instance());
        QCOMPARE(setting("Settings", "BrowserLeft"), QString::number(qRound(30 * tpp())));
        QCOMPARE(setting("Settings", "BrowserTop"), QString::number(qRound(20 * tpp())));
        QCOMPARE(setting("Settings", "BrowserWidth"), QString::number(qRound(400 * tpp())));
        QCOMPARE(setting("Settings", "BrowserHeight"), QString::number(qRound(300 * tpp())));
        QCOMPARE(setting("Settings", "BrowserState"), QStringLiteral("0"));

        // Closed while minimised: only the state is written, and it opens normal next time
        // where it was before.
        AssistantShow(true);
        w = frmBrowser::instance();
        w->showMinimized();
        w->close();
        QTRY_VERIFY(!frmBrowser::instance());
        QCOMPARE(setting("Settings", "BrowserState"), QStringLiteral("1"));
        QCOMPARE(setting("Settings", "BrowserLeft"), QString::number(qRound(30 * tpp())));
        AssistantShow(true);
        // The pixel geometry set before minimising must come back exactly after passing through
        // twips.
        QCOMPARE(frmBrowser::instance()->geometry(), QRect(30, 20, 400, 300));
    }

    // A non-numeric IsOurHelp counts as not wanted, so the start-up call shows nothing, and the
    // box is left unticked when the menu opens the window.
    void notWantedAtStart()
    {
        SaveSetting(QStringLiteral("User"), QStringLiteral("IsOurHelp"), QStringLiteral("abc"));
        AssistantShow(false);
        QVERIFY(!frmBrowser::instance());
        AssistantShow(true); // the menu item opens it whatever the setting
        QVERIFY(frmBrowser::instance());
        QVERIFY(!frmBrowser::instance()->checkBox()->isChecked());
    }

    void missingPage()
    {
        removePages();
        // Created after the pages are removed and before either call, so both calls' messages are
        // counted.
        ScriptedMessages messages;
        AssistantShow(false);
        QCOMPARE(messages.count(), 0);
        AssistantShow(true);
        QVERIFY(!frmBrowser::instance());
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.shown().first().icon, MsgIcon::Warning);
        QCOMPARE(messages.last(),
                 QStringLiteral("Файл страницы Помощника не найден. Он должен находится в папке программы в файле: ")
                     + QDir::toNativeSeparators(AssistantPage())
                     + QStringLiteral(" Вы можете воспользоваться руководством пользователя (Справка - Руководство "
                                      "пользователя)."));
    }

    // Unticking writes 0 and shows one explanatory message; ticking again writes 1 with no further
    // message, so the count stays at 1.
    void checkBox()
    {
        AssistantShow(true);
        QCheckBox *box = frmBrowser::instance()->checkBox();
        ScriptedMessages messages;
        box->click();
        QCOMPARE(setting("User", "IsOurHelp"), QStringLiteral("0"));
        QCOMPARE(messages.count(), 1);
        QVERIFY(messages.last().startsWith(QStringLiteral("При снятой галочке окно \"Ваш Помощник\"")));
        box->click();
        QCOMPARE(setting("User", "IsOurHelp"), QStringLiteral("1"));
        QCOMPARE(messages.count(), 1);
    }

    void commandLinks()
    {
        AssistantShow(true);
        frmBrowser *w = frmBrowser::instance();
        QTextBrowser *b = w->browser();
        const QUrl start = b->source();
        // Links are fired through anchorClicked as a click would; two different names both giving
        // "SprOpen 1" show that names may share a command.
        emit b->anchorClicked(QUrl(QStringLiteral("СправочникФакультеты")));
        emit b->anchorClicked(QUrl(QStringLiteral("СправочникНаправлПодг")));
        emit b->anchorClicked(QUrl(QStringLiteral("Руководство")));
        QCOMPARE(m_commands.calls, (QStringList{"SprOpen 1", "SprOpen 1", "mnuHelpManual_Click"}));
        QCOMPARE(b->source(), start); // the assistant keeps its page

        ScriptedMessages messages;
        // The information link shows one message and changes no page.
        emit b->anchorClicked(QUrl(QStringLiteral("ссылка")));
        QCOMPARE(messages.count(), 1);
        QCOMPARE(b->source(), start);
    }

    void ordinaryLinks()
    {
        AssistantShow(true);
        QTextBrowser *b = frmBrowser::instance()->browser();
        const QUrl start = b->source();
        emit b->anchorClicked(QUrl(QStringLiteral("index.htm"))); // shown already: nothing
        QCOMPARE(b->source(), start);

        // A file name with a space and Cyrillic letters must resolve inside the pages folder.
        emit b->anchorClicked(QUrl(QStringLiteral("Порядок работы.htm")));
        QCOMPARE(QFileInfo(b->source().toLocalFile()).fileName(), QStringLiteral("Порядок работы.htm"));
        QVERIFY(b->toPlainText().contains(QStringLiteral("Порядок работы приемной комиссии")));
        emit b->anchorClicked(QUrl(QStringLiteral("ДокументЗачисление"))); // commands work there too
        QCOMPARE(m_commands.calls, QStringList{"SprOpen 26"});
        emit b->anchorClicked(QUrl(QStringLiteral("index.htm"))); // and it leads back
        QCOMPARE(b->source(), start);

        // Web links go to the desktop handler while the assistant stays on its page.
        emit b->anchorClicked(QUrl(QStringLiteral("https://example.org/priem")));
        QCOMPARE(m_desktop.opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/priem"))});
        QCOMPARE(b->source(), start);

        // Nothing outside the assistant's folder, nothing missing.
        emit b->anchorClicked(QUrl(QStringLiteral("../tst_assistant")));
        emit b->anchorClicked(QUrl(QStringLiteral("Нет такой страницы.htm")));
        QCOMPARE(b->source(), start);
        // Only the web link reached the desktop; the two rejected links were not passed on.
        QCOMPARE(m_desktop.opened.size(), 1);
    }

    // A .doc wins over .pdf, and an .odt over .pdf and .html. Rows create files in an order
    // different from the expected winner, so creation order cannot decide.
    void manualFound_data()
    {
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("opened");
        QTest::newRow("doc") << QStringList{".doc"} << ".doc";
        QTest::newRow("doc before pdf") << QStringList{".pdf", ".doc"} << ".doc";
        QTest::newRow("odt before pdf and html") << QStringList{".html", ".pdf", ".odt"} << ".odt";
        QTest::newRow("html only") << QStringList{".html"} << ".html"; // in the program's own window
    }
    void manualFound()
    {
        QFETCH(QStringList, present);
        QFETCH(QString, opened);
        for (const QString &ext : present) {
            // Opening for writing creates an empty file, which is enough for the manual to be
            // found.
            QFile f(manualFile(ext.toLatin1().constData()));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QList<bool> states;
        // The handler must be told availability exactly once per ManualOpen. It is reset before
        // the comparisons so a failing check cannot leave a lambda that captures this stack frame
        // installed.
        SetManualStateHandler([&](bool available) { states << available; });
        ScriptedMessages messages;
        ManualOpen();
        SetManualStateHandler(nullptr);
        QCOMPARE(messages.count(), 0);
        QCOMPARE(states, QList<bool>{true});
        const QString path = manualFile(opened.toLatin1().constData());
        // An HTML manual is shown in the program's own window rather than on the desktop, and that
        // window is closed here so it does not carry into the next test.
        if (opened == QLatin1String(".html")) {
            QVERIFY(m_desktop.opened.isEmpty());
            QVERIFY(ManualWindow() && ManualWindow()->isVisible());
            ManualWindow()->close();
        } else {
            QCOMPARE(m_desktop.opened, QList<QUrl>{QUrl::fromLocalFile(path)});
        }
        QCOMPARE(ManualPath(), path);
    }

    // With no manual file, ManualPath is empty, the handler reports false once, nothing goes to
    // the desktop and one warning names the program folder.
    void manualMissing()
    {
        QList<bool> states;
        SetManualStateHandler([&](bool available) { states << available; });
        ScriptedMessages messages;
        ManualOpen();
        SetManualStateHandler(nullptr);
        QCOMPARE(ManualPath(), QString());
        QCOMPARE(states, QList<bool>{false});
        QVERIFY(m_desktop.opened.isEmpty());
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.shown().first().icon, MsgIcon::Warning);
        QCOMPARE(messages.last(),
                 QStringLiteral("Руководство пользователя не найдено. Оно должно находиться в папке программы: ")
                     + QDir::toNativeSeparators(programDir())
                     + QStringLiteral(" в файле: \"Руководство пользователя.html\". Верните этот файл в папку "
                                      "программы или откройте его сами из файлового менеджера."));
    }
};

QTEST_MAIN(TestAssistant)
#include "tst_assistant.moc"
