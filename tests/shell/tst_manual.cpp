// The user manual the build puts beside the program: found by the help commands, every
// picture it shows is there, and it speaks of every command of the main menu and of the
// assistant's start page.
#include "app/frmmain.h"
#include "common/scriptedmessages.h"
#include "common/tempsettings.h"
#include "common/testdb.h"
#include "shell/helpaids.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>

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

    void helpCommandsFindIt() { QCOMPARE(QFileInfo(ManualPath()).fileName(), QFileInfo(ManualFile).fileName()); }

    // F1 shows the manual in the program's own window, on a machine without a web browser
    // too, within a 1366x768 screen; the menu item brings the same window forward.
    void f1ShowsTheManual()
    {
        TestDb db;
        QVERIFY(db.ok());
        ScriptedMessages messages;
        frmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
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
};

QTEST_MAIN(TestManual)
#include "tst_manual.moc"
