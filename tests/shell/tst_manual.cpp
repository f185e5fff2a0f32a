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
#include "shell/helpaids.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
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

static TempSettings settingsFolder;

namespace {

QString readText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// What a reader sees: tags and entities gone, blanks folded, and the Latin look-alikes a
// caption may carry read as the Cyrillic letters they stand for.
QString plain(QString text)
{
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    const QString latin = QStringLiteral("aceopxyACEHKMOPTX");
    const QString cyrillic = QStringLiteral("асеорхуАСЕНКМОРТХ");
    for (int i = 0; i < latin.size(); ++i)
        text.replace(latin[i], cyrillic[i]);
    return text.toLower();
}

QString caption(QString text)
{
    text.remove(QLatin1Char('&'));
    text.remove(QStringLiteral("..."));
    return plain(text).trimmed();
}

const QString ManualFile = QStringLiteral(ABITORIUM_PROGRAM_DIR "/Руководство пользователя.html");

// The program as a clerk has it: its working file and its main window, active.
struct Program
{
    TestDb db;
    ScriptedMessages messages;
    frmMain main;
    bool up()
    {
        main.show();
        return db.ok() && QTest::qWaitForWindowActive(&main);
    }
};

// The modal windows that have "Помощь", as the program opens them.
std::unique_ptr<QDialog> modalWindow(const QString &which)
{
    auto editor = [](int kind, qint64 id) {
        ResetHandOver();
        Hand().TipSpr = kind;
        Hand().CurId = id;
        Hand().NewMode = id == 0;
        Hand().EditExisting = id > 0;
        Hand().SelMode = true;
        return std::make_unique<frmSD1>();
    };
    if (which == QLatin1String("applicant card"))
        return editor(KindAbit, 0);
    if (which == QLatin1String("institution card"))
        return editor(KindSetting, 0);
    if (which == QLatin1String("date prompt"))
        return std::make_unique<frmInput>(QDate(2026, 6, 20));
    if (which == QLatin1String("query condition"))
        return std::make_unique<frmSelDialStud>(4, QueryCond{});
    if (which == QLatin1String("parameters")) {
        Modes().ParamMode = 1;
        return std::make_unique<frmPrZayvAb>();
    }
    return std::make_unique<frmImport>();
}

} // namespace

class TestManual : public QObject
{
    Q_OBJECT

    QString m_text;

private slots:
    void initTestCase()
    {
        m_text = readText(ManualFile);
        QVERIFY2(!m_text.isEmpty(), qPrintable(ManualFile));
    }

    void everyPictureIsThere()
    {
        const QRegularExpression img(QStringLiteral("<img[^>]*src=\"([^\"]+)\""));
        int pictures = 0;
        for (auto it = img.globalMatch(m_text); it.hasNext();) {
            const QString src = it.next().captured(1);
            const QFileInfo file(QDir(QStringLiteral(ABITORIUM_PROGRAM_DIR)).filePath(src));
            QVERIFY2(file.isFile() && file.size() > 1000, qPrintable(src));
            ++pictures;
        }
        QVERIFY(pictures >= 8);
    }

    void everyAssistantCommandIsDescribed()
    {
        const QString index = readText(QStringLiteral(ABITORIUM_PROGRAM_DIR "/Помощник ВПО/index.htm"));
        QVERIFY(!index.isEmpty());
        const QString manual = plain(m_text);
        const QRegularExpression link(QStringLiteral("<a href=\"([^\"#:/]+)\"[^>]*>([^<]+)</a>"));
        int commands = 0;
        for (auto it = link.globalMatch(index); it.hasNext();) {
            const auto m = it.next();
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
        for (QMenu *menu : main.menuBar()->findChildren<QMenu *>()) {
            for (QAction *a : menu->actions()) {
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
    }
    void manualSaysWhatTheProgramDoes()
    {
        QFETCH(QStringList, says);
        QFETCH(QStringList, never);
        const QString manual = plain(m_text);
        for (const QString &s : says)
            QVERIFY2(manual.contains(plain(s)), qPrintable(s));
        for (const QString &s : never)
            QVERIFY2(!manual.contains(plain(s)), qPrintable(s));
    }

    void helpCommandsFindIt() { QCOMPARE(QFileInfo(ManualPath()).fileName(), QFileInfo(ManualFile).fileName()); }

    // F1 shows the manual in the program's own window, on a machine without a web browser
    // too, within a 1366x768 screen; the menu item brings the same window forward.
    void f1ShowsTheManual()
    {
        Program program;
        QVERIFY(program.up());
        ScriptedMessages &messages = program.messages;
        frmMain &main = program.main;
        QVERIFY(!ManualWindow());
        QTest::keyClick(&main, Qt::Key_F1);
        QWidget *w = ManualWindow();
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QVERIFY(w->width() <= 1366 && w->height() <= 768);
        auto *text = w->findChild<QTextBrowser *>();
        QVERIFY(text);
        QVERIFY(text->toPlainText().contains(QStringLiteral("Enter")));
        QCOMPARE(messages.count(), 0);
        main.menuItem("mnuHelpManual")->trigger();
        QCOMPARE(ManualWindow(), w);
        w->close();
    }

    // Help from a modal window: the manual comes up over it and takes the wheel, keys and
    // clicks while it stays open; Esc closes the manual and leaves the window as it was.
    // Both F1 and "Помощь" do it.
    void helpFromAModalWindow_data()
    {
        QTest::addColumn<QString>("window");
        for (const char *w : {"applicant card", "institution card", "date prompt", "query condition", "parameters", "import"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }
    void helpFromAModalWindow()
    {
        QFETCH(QString, window);
        Program program;
        QVERIFY(program.up());
        std::unique_ptr<QDialog> dialog = modalWindow(window);
        QStringList done;
        auto inspect = [&](const QString &how) {
            QWidget *d = QApplication::activeModalWidget();
            QCOMPARE(d, dialog.get());
            d->activateWindow();
            QTRY_VERIFY2(QApplication::activeWindow() == d, qPrintable(QApplication::activeWindow() ? QApplication::activeWindow()->objectName() + QLatin1Char(' ') + QString::fromLatin1(QApplication::activeWindow()->metaObject()->className()) : QStringLiteral("none")));
            if (how == QLatin1String("F1")) {
                QTest::keyClick(d->windowHandle(), Qt::Key_F1);
            } else {
                QPushButton *help = nullptr;
                for (QPushButton *b : d->findChildren<QPushButton *>())
                    if (b->text() == QStringLiteral("Помощь"))
                        help = b;
                QVERIFY(help);
                QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, help->mapTo(d, help->rect().center()));
            }
            QWidget *m = ManualWindow();
            QVERIFY(m && m->isVisible());
            QVERIFY(m->isMaximized());
            QTRY_COMPARE(QApplication::activeWindow(), m);
            auto *text = m->findChild<QTextBrowser *>();
            QVERIFY(text);
            QTRY_VERIFY(text->verticalScrollBar()->maximum() > 0);
            QScrollBar *bar = text->verticalScrollBar();
            bar->setValue(0);
            // The keys reach it through the window system, as a clerk's do.
            QTest::keyClick(m->windowHandle(), Qt::Key_End);
            QTRY_COMPARE(bar->value(), bar->maximum());
            // The wheel too.
            const QPoint middle = text->viewport()->mapTo(m, text->viewport()->rect().center());
            QWheelEvent wheel(middle, m->mapToGlobal(middle), {}, QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QGuiApplication::sendEvent(m->windowHandle(), &wheel);
            QTRY_VERIFY(bar->value() < bar->maximum());
            // And a click on the scroll bar's upper part pages up.
            const int before = bar->value();
            QTest::mouseClick(m->windowHandle(), Qt::LeftButton, {}, bar->mapTo(m, QPoint(bar->width() / 2, bar->height() / 8)));
            QTRY_VERIFY(bar->value() < before);
            QTest::keyClick(m->windowHandle(), Qt::Key_Escape);
            QTRY_VERIFY(!ManualWindow() || !ManualWindow()->isVisible());
            QVERIFY(d->isVisible());
            QCOMPARE(QApplication::activeModalWidget(), d);
            done << how;
        };
        QTimer::singleShot(0, [&] {
            inspect(QStringLiteral("F1"));
            inspect(QStringLiteral("Помощь"));
            dialog->done(QDialog::Rejected);
        });
        dialog->exec();
        QCOMPARE(done, QStringList({"F1", "Помощь"}));
        QTRY_VERIFY(!ManualWindow());
    }

    // The manual already open from the main window comes over a card when help is asked
    // there: the same window, at the same page, and it takes the keys.
    void manualOpenBeforeComesOverTheCard()
    {
        Program program;
        QVERIFY(program.up());
        ManualOpen();
        QPointer<QWidget> m = ManualWindow();
        QVERIFY(m && m->isVisible());
        auto *text = m->findChild<QTextBrowser *>();
        QTRY_VERIFY(text->verticalScrollBar()->maximum() > 0);
        text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum() / 2);
        const int page = text->verticalScrollBar()->value();
        frmInput prompt(QDate(2026, 6, 20));
        bool checked = false;
        QTimer::singleShot(0, [&] {
            auto check = [&] {
                prompt.activateWindow();
                QTRY_COMPARE(QApplication::activeWindow(), &prompt);
                QTest::keyClick(prompt.windowHandle(), Qt::Key_F1);
                QCOMPARE(ManualWindow(), m.data());
                QCOMPARE(text->verticalScrollBar()->value(), page);
                QTRY_COMPARE(QApplication::activeWindow(), m.data());
                QTest::keyClick(m->windowHandle(), Qt::Key_End);
                QTRY_COMPARE(text->verticalScrollBar()->value(), text->verticalScrollBar()->maximum());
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
        QTRY_VERIFY(text->verticalScrollBar()->maximum() > 0);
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
            QVERIFY2(at.top() - above.bottom() < 60, qPrintable(QStringLiteral("%1: %2").arg(b.previous().text()).arg(at.top() - above.bottom())));
        }
        QVERIFY(pictures >= 8);
        m->close();
    }
};

QTEST_MAIN(TestManual)
#include "tst_manual.moc"
