// The user manual the build puts beside the program: found by the help commands, every
// picture it shows is there, and it speaks of every command of the main menu and of the
// assistant's start page.
#include "app/frmmain.h"
#include "base/globals.h"
#include "base/sprkinds.h"
#include "common/scriptedmessages.h"
#include "common/tempsettings.h"
#include "common/testdb.h"
#include "editor/layout/frmsd1.h"
#include "exchange/frmimport.h"
#include "exchange/frminput.h"
#include "exchange/frmprzayvab.h"
#include "exchange/frmseldialstud.h"
#include "exchange/impcar.h"
#include "lists/listcommands.h"
#include "shell/helpaids.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

#include <functional>
#include <memory>

// Built at file scope, so it exists before QTEST_MAIN's main runs and lasts through every test.
static TempSettings settingsFolder;

namespace {

QString readText(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened yields an empty string, which initTestCase treats as a failure.
    // The bytes are decoded as UTF-8.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// What a reader sees: tags and entities gone, blanks folded, and the Latin look-alikes a
// caption may carry read as the Cyrillic letters they stand for.
QString plain(QString text)
{
    // Tags go first, so that only text outside tags is changed by the entity and whitespace
    // replacements that follow.
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    // Runs of spaces, tabs and line breaks collapse to one space, so a phrase broken across source
    // lines still matches.
    text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    // The two strings pair up letter by letter, 17 each. Mapping happens before lowercasing, so
    // capital Latin letters are converted too: "OK" becomes the Cyrillic "ок".
    const QString latin = QStringLiteral("aceopxyACEHKMOPTX");
    const QString cyrillic = QStringLiteral("асеорхуАСЕНКМОРТХ");
    for (int i = 0; i < latin.size(); ++i)
        text.replace(latin[i], cyrillic[i]);
    return text.toLower();
}

QString caption(QString text)
{
    // Qt marks a menu mnemonic with '&', and a command that opens a dialog often ends in "...".
    // For example, "&Открыть..." reduces to "открыть".
    text.remove(QLatin1Char('&'));
    text.remove(QStringLiteral("..."));
    return plain(text).trimmed();
}

// The path is fixed at compile time from ABITORIUM_PROGRAM_DIR plus the manual's file name.
const QString ManualFile = QStringLiteral(ABITORIUM_PROGRAM_DIR "/Руководство пользователя.html");

// The program as a clerk has it: its working file and its main window, active.
struct Program
{
    // Members are built in declaration order: database, scripted message boxes, then the main
    // window. They are destroyed in reverse.
    TestDb db;
    ScriptedMessages messages;
    frmMain main;
    bool up()
    {
        // up() is false if the database failed or the window never became active.
        main.show();
        return db.ok() && QTest::qWaitForWindowActive(&main);
    }
};

// The modal windows that have "Помощь" or F1, as the program opens them.
std::unique_ptr<QDialog> modalWindow(const QString &which)
{
    // Every card is opened with id 0, so NewMode is set and EditExisting cleared. SelMode is set
    // for every kind except KindDlgSpec.
    auto editor = [](int kind, qint64 id) {
        ResetHandOver();
        Hand().TipSpr = kind;
        Hand().CurId = id;
        Hand().NewMode = id == 0;
        Hand().EditExisting = id > 0;
        Hand().SelMode = kind != KindDlgSpec;
        return std::make_unique<frmSD1>();
    };
    const std::pair<const char *, int> cards[] = {
        {"applicant card", KindAbit},   {"institution card", KindSetting}, {"faculty card", KindFac},
        {"plan card", KindColm},        {"discipline card", KindPredm},    {"document kind card", KindDoc},
        {"privilege card", KindPriv},   {"application card", KindPriorSpec}, {"exam sheet row", KindVedom},
        {"order row", KindPrZach},      {"declension card", KindPadegList}, {"direction dialog", KindDlgSpec},
    };
    // The first card whose name matches wins. A name not in the table falls through to the dialogs
    // below.
    for (const auto &[name, kind] : cards)
        if (which == QLatin1String(name))
            return editor(kind, 0);
    if (which == QLatin1String("date prompt"))
        return std::make_unique<frmInput>(QDate(2026, 6, 20));
    if (which == QLatin1String("query condition"))
        return std::make_unique<frmSelDialStud>(4, QueryCond{});
    if (which == QLatin1String("parameters")) {
        // ParamMode and YearMode open the same frmPrZayvAb in two setups, the second with a report
        // title.
        Modes().ParamMode = 1;
        return std::make_unique<frmPrZayvAb>();
    }
    if (which == QLatin1String("report year")) {
        Modes().YearMode = 1;
        Modes().ReportTitle = QStringLiteral("Отчет по свидетельствам ЕГЭ");
        return std::make_unique<frmPrZayvAb>();
    }
    if (which == QLatin1String("document choice"))
        return std::make_unique<ImpCar>(ImpCarDocs);
    if (which == QLatin1String("form of study choice"))
        return std::make_unique<ImpCar>(ImpCarFO);
    // Any name not matched above, including "import", gets the import window.
    return std::make_unique<frmImport>();
}

// The block that carries an anchor of the manual, invalid when there is none.
QTextBlock anchorBlock(const QTextDocument *doc, const QString &anchor)
{
    // Every fragment of every block is checked, since the anchor can sit on any fragment of its
    // heading. With no match, a default block is returned, whose isValid() is false.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(anchor))
                return b;
    return {};
}

// The manual shows a section: its heading at the top of the page, or on the page when the
// page cannot scroll that far.
bool showsSection(QTextBrowser *text, const QString &anchor, QString *why)
{
    const QTextBlock block = anchorBlock(text->document(), anchor);
    if (!block.isValid()) {
        *why = QStringLiteral("no anchor ") + anchor;
        return false;
    }
    // The block's top minus the scroll value is its position within the visible page.
    const QRectF at = text->document()->documentLayout()->blockBoundingRect(block);
    const QScrollBar *bar = text->verticalScrollBar();
    const qreal top = at.top() - bar->value();
    *why = QStringLiteral("%1 \"%2\" at %3, page %4").arg(anchor, block.text().left(30)).arg(top).arg(text->viewport()->height());
    // At the end of a scrollable page, a late section cannot reach the top. It then passes if the
    // whole block lies on the page. Otherwise the heading must be within 2 pixels above and 12
    // below the top. For example, a block at 1500 with the bar at 1495 gives top 5, which passes.
    if (bar->value() == bar->maximum() && bar->maximum() > 0)
        return top >= -2 && at.bottom() - bar->value() <= text->viewport()->height();
    return top >= -2 && top <= 12;
}

// The rows of the manual's key table: the keys of a row and what they do, as a reader sees them.
QList<std::pair<QStringList, QString>> keyRows(const QString &manual)
{
    QList<std::pair<QStringList, QString>> rows;
    // Only the text from the keys heading to the next "</table>" is searched, so rows of other
    // tables are not read.
    const qsizetype from = manual.indexOf(QStringLiteral("<h2 id=\"keys\">"));
    const QString table = manual.mid(from, manual.indexOf(QStringLiteral("</table>"), from) - from);
    // The lazy groups with DotMatchesEverythingOption capture each row's two cells, even when a
    // cell spans lines.
    const QRegularExpression row(QStringLiteral("<tr><td>(.*?)</td><td>(.*?)</td></tr>"),
                                 QRegularExpression::DotMatchesEverythingOption);
    // Each <kbd> becomes one key, matched whole by callers. For example, "<kbd>F2</kbd>,
    // <kbd>F3</kbd>" gives {"F2", "F3"}, and "Ctrl+Delete" is found only when written inside one
    // <kbd>.
    const QRegularExpression kbd(QStringLiteral("<kbd>([^<]+)</kbd>"));
    for (auto it = row.globalMatch(table); it.hasNext();) {
        const auto m = it.next();
        QStringList keys;
        for (auto k = kbd.globalMatch(m.captured(1)); k.hasNext();)
            keys << k.next().captured(1);
        // The action keeps its markup. Callers pass it through plain() before comparing.
        rows.append({keys, m.captured(2)});
    }
    return rows;
}

} // namespace

class TestManual : public QObject
{
    Q_OBJECT

    QString m_text;

private slots:
    void initTestCase()
    {
        // m_text keeps the raw HTML. Tests that compare wording pass it through plain(), and the
        // picture and key-table tests parse the tags.
        m_text = readText(ManualFile);
        // If this fails, QtTest skips every test, and the message names the path that was not
        // read.
        QVERIFY2(!m_text.isEmpty(), qPrintable(ManualFile));
    }

    void everyPictureIsThere()
    {
        const QRegularExpression img(QStringLiteral("<img[^>]*src=\"([^\"]+)\""));
        int pictures = 0;
        for (auto it = img.globalMatch(m_text); it.hasNext();) {
            const QString src = it.next().captured(1);
            const QFileInfo file(QDir(QStringLiteral(ABITORIUM_PROGRAM_DIR)).filePath(src));
            // The file must exist beside the program and be over 1000 bytes.
            QVERIFY2(file.isFile() && file.size() > 1000, qPrintable(src));
            ++pictures;
        }
        // The minimum count stops a regular expression that matches nothing from passing with no
        // picture checked.
        QVERIFY(pictures >= 8);
    }

    void everyAssistantCommandIsDescribed()
    {
        const QString index = readText(QStringLiteral(ABITORIUM_PROGRAM_DIR "/Помощник ВПО/index.htm"));
        QVERIFY(!index.isEmpty());
        const QString manual = plain(m_text);
        // The href may contain no '#', ':' or '/'. That excludes anchors, URLs with a scheme and
        // paths into folders, and the text must contain no tag.
        const QRegularExpression link(QStringLiteral("<a href=\"([^\"#:/]+)\"[^>]*>([^<]+)</a>"));
        int commands = 0;
        for (auto it = link.globalMatch(index); it.hasNext();) {
            const auto m = it.next();
            // Links to other .htm pages are navigation. The rest are commands, and their captions
            // must appear in the manual.
            if (m.captured(1).endsWith(QLatin1String(".htm")))
                continue;
            QVERIFY2(manual.contains(caption(m.captured(2))), qPrintable(m.captured(2)));
            ++commands;
        }
        QVERIFY(commands >= 40);
    }

    void everyMainMenuCommandIsDescribed()
    {
        TestDb db;
        QVERIFY(db.ok());
        ScriptedMessages messages;
        frmMain main;
        const QString manual = plain(m_text);
        int commands = 0;
        // findChildren also returns submenus, so their commands are checked through their own
        // QMenu.
        for (QMenu *menu : main.menuBar()->findChildren<QMenu *>()) {
            for (QAction *a : menu->actions()) {
                // Skipped: separators, entries that only open a submenu, and actions without an
                // object name.
                if (a->isSeparator() || a->menu() || a->objectName().isEmpty())
                    continue;
                QVERIFY2(manual.contains(caption(a->text())), qPrintable(a->text()));
                ++commands;
            }
        }
        QVERIFY(commands >= 50);
    }

    // Where the manual misled a clerk it says what the program does, and it says how help,
    // dates, printouts and restore work.
    void manualSaysWhatTheProgramDoes_data()
    {
        QTest::addColumn<QStringList>("says");
        QTest::addColumn<QStringList>("never");
        // Each row lists phrases the manual must contain and phrases it must no longer contain.
        // Both go through plain(), so case and blanks do not matter.
        QTest::newRow("a tab's new row") << QStringList{"щелчок по ярлыку вкладки возвращает курсор в список абитуриентов"}
                                         << QStringList{"каждая вкладка имеет свою кнопку"};
        QTest::newRow("plan figures") << QStringList{"все виды финансирования вместе"}
                                      << QStringList{"число мест по каждому виду финансирования"};
        QTest::newRow("registration journal printout")
            << QStringList{"дата регистрации, направление подготовки (при печати по всем направлениям), фамилия, имя и отчество"}
            << QStringList{"документ об образовании, направление, форма обучения и вид финансирования"};
        QTest::newRow("enter in a multi-line field") << QStringList{"в многострочных полях (адреса, примечание) enter начинает новую строку"}
                                                     << QStringList{};
        QTest::newRow("a pattern") << QStringList{"который ищется в любом месте значения"} << QStringList{};
        QTest::newRow("help from a card") << QStringList{"открывают это руководство поверх карточки", "esc в окне руководства закрывает"}
                                          << QStringList{};
        QTest::newRow("dates") << QStringList{"куда бы ни пришелся щелчок", "из поля даты или времени — сразу к соседнему полю"}
                               << QStringList{"даты вводятся в календаре"};
        QTest::newRow("a printout nothing opens") << QStringList{"сообщает об этом и предлагает открыть папку с файлом"}
                                                  << QStringList{};
        QTest::newRow("restore") << QStringList{"а если диска нет — в папке «архив»"} << QStringList{};
        QTest::newRow("working file") << QStringList{"не создает вместо него пустой файл", "откладывает его под именем с датой и временем",
                                                     "которая сама прошла проверку"}
                                      << QStringList{};
        QTest::newRow("which file is open") << QStringList{"его путь стоит в строке состояния внизу главного окна",
                                                           "в окне справка → о программе",
                                                           "программа все равно продолжит работать со старым файлом",
                                                           "чтобы перейти на другой файл, выберите его командой"}
                                            << QStringList{};
        QTest::newRow("a journal of an earlier state")
            << QStringList{"журнал более раннего состояния этого же файла", "не трогает ни файл, ни журнал"}
            << QStringList{};
    }
    void manualSaysWhatTheProgramDoes()
    {
        QFETCH(QStringList, says);
        QFETCH(QStringList, never);
        // The manual is reduced once per row. Each phrase is reduced the same way, so the letter
        // mapping and lowercasing apply to both sides.
        const QString manual = plain(m_text);
        for (const QString &s : says)
            QVERIFY2(manual.contains(plain(s)), qPrintable(s));
        for (const QString &s : never)
            QVERIFY2(!manual.contains(plain(s)), qPrintable(s));
    }

    // Only the file names are compared, not their folders.
    void helpCommandsFindIt() { QCOMPARE(QFileInfo(ManualPath()).fileName(), QFileInfo(ManualFile).fileName()); }

    // F1 shows the manual in the program's own window, on a machine without a web browser
    // too, within a 1366x768 screen; the menu item brings the same window forward.
    void f1ShowsTheManual()
    {
        Program program;
        QVERIFY(program.up());
        ScriptedMessages &messages = program.messages;
        frmMain &main = program.main;
        // No manual window exists before F1.
        QVERIFY(!ManualWindow());
        QTest::keyClick(&main, Qt::Key_F1);
        QWidget *w = ManualWindow();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        // The window must fit a 1366x768 screen.
        QVERIFY(w->width() <= 1366 && w->height() <= 768);
        auto *text = w->findChild<QTextBrowser *>();
        QVERIFY(text);
        QVERIFY(text->toPlainText().contains(QStringLiteral("Enter")));
        // No message box may appear on the way.
        QCOMPARE(messages.count(), 0);
        main.menuItem("mnuHelpManual")->trigger();
        // The menu command must bring back this same window rather than create a second one.
        QCOMPARE(ManualWindow(), w);
        w->close();
    }

    // Help from a modal window: the manual comes up over it at the window's own section (a
    // card at its kind's) and takes the wheel, keys and clicks while it stays open; Esc closes
    // the manual and leaves the window as it was. Both F1 and "Помощь" do it.
    void helpFromAModalWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("section");
        const std::pair<const char *, const char *> windows[] = {
            {"applicant card", "applicants"},         {"application card", "applicants"},
            {"institution card", "institution"},      {"faculty card", "setup-study"},
            {"plan card", "setup-plan"},              {"discipline card", "setup-exams"},
            {"document kind card", "setup-documents"}, {"privilege card", "setup-enrol"},
            {"exam sheet row", "exams"},              {"order row", "enrol"},
            {"declension card", "declension"},        {"direction dialog", "journals"},
            {"date prompt", "period-start"},          {"query condition", "query"},
            {"parameters", "params"},                 {"report year", "reports"},
            {"document choice", "applicants"},        {"form of study choice", "reports"},
            {"import", "import"},
        };
        for (const auto &[window, section] : windows)
            QTest::newRow(window) << QString::fromUtf8(window) << QString::fromLatin1(section);
    }
    void helpFromAModalWindow()
    {
        QFETCH(QString, window);
        QFETCH(QString, section);
        Program program;
        QVERIFY(program.up());
        // Built before exec, so the lambda queued below can reach it.
        std::unique_ptr<QDialog> dialog = modalWindow(window);
        QStringList done;
        // A failing check inside this lambda returns only from the lambda. The pass is then
        // missing from done, and the comparison after exec fails too.
        auto inspect = [&](const QString &how) {
            QWidget *d = QApplication::activeModalWidget();
            QCOMPARE(d, dialog.get());
            d->activateWindow();
            // The failure message names the active window's object name and class, or "none".
            QTRY_VERIFY2(QApplication::activeWindow() == d, qPrintable(QApplication::activeWindow() ? QApplication::activeWindow()->objectName() + QLatin1Char(' ') + QString::fromLatin1(QApplication::activeWindow()->metaObject()->className()) : QStringLiteral("none")));
            QPushButton *help = nullptr;
            // If several buttons are captioned "Помощь", the last one found is used.
            for (QPushButton *b : d->findChildren<QPushButton *>())
                if (b->text() == QStringLiteral("Помощь"))
                    help = b;
            if (how == QLatin1String("F1"))
                QTest::keyClick(d->windowHandle(), Qt::Key_F1);
            else if (help)
                QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, help->mapTo(d, help->rect().center()));
            else
                return; // the choice dialogs have F1 only
            QWidget *m = ManualWindow();
            QVERIFY(m && m->isVisible());
            QVERIFY(m->isMaximized());
            // QTRY waits, since activation arrives through the window system.
            QTRY_COMPARE(QApplication::activeWindow(), m);
            auto *text = m->findChild<QTextBrowser *>();
            QVERIFY(text);
            // The manual's URL fragment must be exactly the section name.
            QCOMPARE(text->source().fragment(), section);
            QString why;
            QTRY_VERIFY2(showsSection(text, section, &why), qPrintable(how + QLatin1Char(' ') + why));
            // Checking again after 50 ms shows that a late layout change does not scroll away from
            // the section.
            QTest::qWait(50); // and stays there once the window has settled
            QVERIFY2(showsSection(text, section, &why), qPrintable(how + QLatin1Char(' ') + why));
            QScrollBar *bar = text->verticalScrollBar();
            // Starting from the top gives End a distance to travel.
            bar->setValue(0);
            // The keys reach it through the window system, as a clerk's do.
            QTest::keyClick(m->windowHandle(), Qt::Key_End);
            QTRY_COMPARE(bar->value(), bar->maximum());
            // The wheel too.
            const QPoint middle = text->viewport()->mapTo(m, text->viewport()->rect().center());
            // A delta of +120 is one notch upward, away from the bottom just reached.
            QWheelEvent wheel(middle, m->mapToGlobal(middle), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QGuiApplication::sendEvent(m->windowHandle(), &wheel);
            QTRY_VERIFY(bar->value() < bar->maximum());
            // And a click on the scroll bar's upper part pages up.
            const int before = bar->value();
            // At one eighth of the bar's height the click falls above the handle, which End left
            // at the bottom.
            QTest::mouseClick(m->windowHandle(), Qt::LeftButton, {}, bar->mapTo(m, QPoint(bar->width() / 2, bar->height() / 8)));
            QTRY_VERIFY(bar->value() < before);
            QTest::keyClick(m->windowHandle(), Qt::Key_Escape);
            QTRY_VERIFY(!ManualWindow() || !ManualWindow()->isVisible());
            // After Esc, the dialog must still be shown and still be the modal widget.
            QVERIFY(d->isVisible());
            QCOMPARE(QApplication::activeModalWidget(), d);
            done << how;
        };
        // exec() blocks in the dialog's own event loop. The zero-delay timer runs the checks
        // inside that loop, once the dialog is up, and rejects the dialog to end it.
        QTimer::singleShot(0, [&] {
            inspect(QStringLiteral("F1"));
            inspect(QStringLiteral("Помощь"));
            dialog->done(QDialog::Rejected);
        });
        dialog->exec();
        // The two ImpCar choice dialogs, whose names end in "choice", have no "Помощь" button. For
        // them, only the F1 pass reaches the end.
        const bool helpButton = !window.endsWith(QLatin1String("choice"));
        QCOMPARE(done, helpButton ? QStringList({"F1", "Помощь"}) : QStringList({"F1"}));
        // QTRY gives the closed manual time before ManualWindow reports none.
        QTRY_VERIFY(!ManualWindow());
    }

    // The reader who moves on from the section is not pulled back to it as the window
    // settles or is resized.
    void theReaderLeavesTheSection()
    {
        TestDb db;
        QVERIFY(db.ok());
        ScriptedMessages messages;
        // Opened directly at the query section, with no main window.
        ManualOpenAt(QStringLiteral("query"));
        QWidget *m = ManualWindow();
        QVERIFY(m);
        QVERIFY(QTest::qWaitForWindowActive(m));
        auto *text = m->findChild<QTextBrowser *>();
        QString why;
        QTRY_VERIFY2(showsSection(text, QStringLiteral("query"), &why), qPrintable(why));
        QTest::keyClick(m->windowHandle(), Qt::Key_Home);
        QTRY_COMPARE(text->verticalScrollBar()->value(), 0);
        // Leaving the maximized state and narrowing by 100 pixels reflows the text. The bar must
        // stay at 0 afterwards.
        m->showNormal();
        m->resize(m->width() - 100, m->height());
        QTest::qWait(50);
        QCOMPARE(text->verticalScrollBar()->value(), 0);
        m->close();
        QTRY_VERIFY(!ManualWindow());
    }

    // Every key the program answers stands in the manual's key table, saying what it does.
    void keyTableListsEveryKey()
    {
        const QList<std::pair<QStringList, QString>> rows = keyRows(m_text);
        // rowOf gives the reduced action of the first row listing the key. A row with an empty
        // action counts as missing.
        QVERIFY(rows.size() >= 10);
        auto rowOf = [&](const QString &key) {
            for (const auto &[keys, action] : rows)
                if (keys.contains(key))
                    return plain(action);
            return QString();
        };
        // The main menu's keys.
        {
            TestDb db;
            QVERIFY(db.ok());
            ScriptedMessages messages;
            frmMain main;
            int keys = 0;
            for (QAction *a : main.findChildren<QAction *>()) {
                if (a->shortcut().isEmpty())
                    continue;
                // PortableText gives the English form, such as "Ctrl+O", which is the form the
                // table's <kbd> entries are compared against.
                const QString key = a->shortcut().toString(QKeySequence::PortableText);
                QVERIFY2(!rowOf(key).isEmpty(), qPrintable(key));
                ++keys;
            }
            QVERIFY(keys >= 6);
        }
        // The keys of the list windows' own commands in "Действия" (the tabs' stand as a range).
        for (int kind = 0; kind < SprKindCount; ++kind) {
            for (const WindowMenuItem &item : WindowMenuItems(kind)) {
                // Entries whose key starts with "rb(" are skipped. The comment above says the
                // table gives the tabs' keys as one range.
                if (item.key.startsWith(QStringLiteral("rb(")))
                    continue;
                QString key = item.shortcut;
                // The table writes arrow keys as arrows, so "Ctrl+Up" is looked up as "Ctrl+↑".
                key.replace(QStringLiteral("Up"), QStringLiteral("↑")).replace(QStringLiteral("Down"), QStringLiteral("↓"));
                QVERIFY2(!rowOf(key).isEmpty(), qPrintable(key));
            }
        }
        // The lists' keys, in every list window and its detail lists.
        const std::pair<int, const char *> listKeys[] = {
            {Qt::Key_Insert, "Insert"}, {Qt::Key_Return, "Enter"}, {Qt::Key_F9, "F9"},
            {Qt::Key_Delete, "Delete"}, {Qt::Key_Escape, "Esc"},   {Qt::Key_Backspace, "Backspace"},
            {Qt::Key_F2, "F2"},         {Qt::Key_F3, "F3"},         {Qt::Key_F4, "F4"},
            {Qt::Key_F6, "F6"},         {Qt::Key_F7, "F7"},         {Qt::Key_F8, "F8"},
            {Qt::Key_Space, "Пробел"},  {Qt::Key_Plus, "+"},        {Qt::Key_Minus, "-"},
        };
        // A key is required in the table when any kind, as a list or as a detail list, maps it to
        // a command. It is then looked up under the name the table uses, such as "Пробел" for the
        // space bar.
        for (const auto &[key, name] : listKeys)
            for (int kind = 0; kind < SprKindCount; ++kind)
                for (bool detail : {false, true})
                    if (ListKeyCommand(key, Qt::NoModifier, kind, detail) != ListCmd::None)
                        QVERIFY2(!rowOf(QString::fromUtf8(name)).isEmpty(), name);
    }

    // What the windows' own keys do is said in the key's row.
    void keyTableSaysWhatTheKeysDo_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("says");
        QTest::newRow("F1 from a card") << "F1" << QStringList{"сразу на разделе об этой карточке или этом окне"};
        QTest::newRow("Esc in a dialog") << "Esc" << QStringList{"закрыть карточку или диалог", "как кнопкой «отмена», ничего не меняя", "перейти к фильтру"};
        QTest::newRow("query: all conditions") << "Ctrl+Delete" << QStringList{"очистить все условия"};
        QTest::newRow("query: a row") << "Delete" << QStringList{"очистить условие строки", "очистить дату"};
        QTest::newRow("query: result") << "F9" << QStringList{"копировать строку", "результат выборки"};
        QTest::newRow("condition values") << "Insert" << QStringList{"новая строка", "отметить значение"};
        // Through plain(), the Latin "OK" here matches the Cyrillic "ОК" in the manual.
        QTest::newRow("journal and filters") << "Enter" << QStringList{"напечатать журнал", "в фильтре над списком", "как OK"};
        QTest::newRow("typed text") << "Backspace" << QStringList{"стереть последний набранный знак"};
        QTest::newRow("the current row") << "PageDown" << QStringList{"перейти по строкам списка"};
    }
    void keyTableSaysWhatTheKeysDo()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, says);
        QString action;
        // When several rows list the key, the last one wins, unlike rowOf, which takes the first.
        for (const auto &[keys, text] : keyRows(m_text))
            if (keys.contains(key))
                action = plain(text);
        QVERIFY2(!action.isEmpty(), qPrintable(key));
        for (const QString &s : says)
            QVERIFY2(action.contains(plain(s)), qPrintable(s));
    }

    // The manual already open from the main window comes over a card when help is asked
    // there: the same window, now at the card's section, and it takes the keys.
    void manualOpenBeforeComesOverTheCard()
    {
        Program program;
        QVERIFY(program.up());
        ManualOpen();
        // QPointer becomes null once the window is destroyed, so the end of the test can wait for
        // that.
        QPointer<QWidget> m = ManualWindow();
        QVERIFY(m && m->isVisible());
        auto *text = m->findChild<QTextBrowser *>();
        // Scrolling is only possible once the document is laid out, so the test waits for a
        // nonzero maximum.
        QTRY_VERIFY(text->verticalScrollBar()->maximum() > 0);
        text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum() / 2);
        // The middle position is recorded to prove that the card's F1 moves the manual away from
        // it.
        const int page = text->verticalScrollBar()->value();
        frmInput prompt(QDate(2026, 6, 20));
        bool checked = false;
        QTimer::singleShot(0, [&] {
            auto check = [&] {
                prompt.activateWindow();
                QTRY_COMPARE(QApplication::activeWindow(), &prompt);
                QTest::keyClick(prompt.windowHandle(), Qt::Key_F1);
                QCOMPARE(ManualWindow(), m.data());
                QString why;
                QTRY_VERIFY2(showsSection(text, QStringLiteral("period-start"), &why), qPrintable(why));
                // The scroll value differs from the recorded middle, so the manual scrolled to the
                // card's section.
                QVERIFY(text->verticalScrollBar()->value() != page);
                QTRY_COMPARE(QApplication::activeWindow(), m.data());
                QTest::keyClick(m->windowHandle(), Qt::Key_End);
                QTRY_COMPARE(text->verticalScrollBar()->value(), text->verticalScrollBar()->maximum());
                // Set only when every step ran. A failed check returns from the lambda, so checked
                // stays false and the test fails after exec.
                checked = true;
            };
            check();
            prompt.done(QDialog::Rejected);
        });
        prompt.exec();
        QVERIFY(checked);
        QVERIFY(m && m->isVisible()); // it outlives the prompt
        m->close();
        QTRY_VERIFY(!m);
    }

    // A manual left open when its window closes stays open, over the main window.
    void manualOutlivesTheModalWindow()
    {
        Program program;
        QVERIFY(program.up());
        frmInput prompt(QDate(2026, 6, 20));
        QTimer::singleShot(0, [&] {
            ManualOpen();
            prompt.close();
        });
        prompt.exec();
        QPointer<QWidget> m = ManualWindow();
        QVERIFY(m && m->isVisible());
        // A manual with no parent was not owned by the closed prompt, so closing the prompt left
        // it alive.
        QVERIFY(!m->parentWidget());
        QTest::keyClick(m->windowHandle(), Qt::Key_End);
        auto *text = m->findChild<QTextBrowser *>();
        QTRY_COMPARE(text->verticalScrollBar()->value(), text->verticalScrollBar()->maximum());
        m->close();
        QTRY_VERIFY(!m);
    }

    // The manual reads as in a browser: every picture within the window's width (no sideways
    // scroll bar) and no blank band between a heading and its picture.
    void picturesFitTheWindow()
    {
        TestDb db;
        QVERIFY(db.ok());
        ScriptedMessages messages;
        ManualOpen();
        QWidget *m = ManualWindow();
        QVERIFY(m);
        QVERIFY(QTest::qWaitForWindowExposed(m));
        auto *text = m->findChild<QTextBrowser *>();
        QVERIFY(text);
        // The pictures are only placed once layout has produced a scroll range.
        QTRY_VERIFY(text->verticalScrollBar()->maximum() > 0);
        // No sideways scroll bar means nothing is wider than the page.
        QVERIFY(!text->horizontalScrollBar()->isVisible());
        QTextDocument *doc = text->document();
        QAbstractTextDocumentLayout *layout = doc->documentLayout();
        int pictures = 0;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            // Nothing that shows is cut at the right edge.
            if (!b.text().trimmed().isEmpty())
                QVERIFY2(layout->blockBoundingRect(b).right() <= text->viewport()->width(), qPrintable(b.text().left(40)));
            bool picture = false;
            for (auto it = b.begin(); !it.atEnd(); ++it)
                picture = picture || it.fragment().charFormat().isImageFormat();
            if (!picture)
                continue;
            ++pictures;
            const QRectF at = layout->blockBoundingRect(b);
            QVERIFY2(at.right() <= text->viewport()->width(), qPrintable(QString::number(at.right())));
            // What stands above the picture ends close to it.
            const QRectF above = layout->blockBoundingRect(b.previous());
            // The gap runs from the bottom of the previous block to the top of the picture, and
            // must stay under 60 pixels.
            QVERIFY2(at.top() - above.bottom() < 60, qPrintable(QStringLiteral("%1: %2").arg(b.previous().text()).arg(at.top() - above.bottom())));
        }
        // The same minimum as the file check, so a manual whose pictures are not drawn fails.
        QVERIFY(pictures >= 8);
        m->close();
    }
};

QTEST_MAIN(TestManual)
#include "tst_manual.moc"
