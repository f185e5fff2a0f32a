// A printout the desktop cannot open, under a window manager: the clerk is asked about its
// folder at once, in front of the window that printed, not when the opener gives up.

#include "app/wiring.h"
#include "base/globals.h"
#include "base/sprkinds.h"
#include "common/realinput.h"
#include "common/tempsettings.h"
#include "lists/frmsprav.h"
#include "lists/listseams.h"
#include "platform/messagebox.h"
#include "platform/workbook.h"
#include "platform/workbook_opener_gui.h"
#include "printfixture.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

static TempSettings settingsFolder;

class TestPrintOpen : public QObject
{
    Q_OBJECT

    PrintFixture m_fx;

private slots:
    void init()
    {
        QVERIFY(RealInput::available());
        TempSettings::clear();
        QVERIFY(m_fx.setUp());
        ResetHandOver();
        WireListWindow();
        Modes().NoExams = false;
    }
    void cleanup() { m_fx.tearDown(); }

    // No program takes .xlsx on this desktop: the card printed from the applicants' list
    // is followed by the question about its folder before the command ends.
    void noProgramIsSaidAtTheWindow()
    {
        // A desktop of its own, which knows the kinds of file but names no program for any,
        // whatever this machine has installed.
        QTemporaryDir desktop;
        QVERIFY(desktop.isValid());
        QVERIFY(QFile::link(QStringLiteral("/usr/share/mime"), desktop.filePath(QStringLiteral("mime"))));
        for (const char *var : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"})
            qputenv(var, desktop.path().toLocal8Bit());
        qunsetenv("XDG_CURRENT_DESKTOP");
        SetDesktopOpenerProgram({});
        InstallDesktopWorkbookOpener();
        SetWorkbookNotOpenedHandler({});
        Hand().TipSpr = KindAbitList;
        frmSprav w;
        w.resize(1000, 600);
        w.show();
        w.Form_Load();
        QVERIFY(RealInput::waitActive(&w));
        w.selectId(w.mainList(), 1);

        QMessageBoxSink sink;
        SetMessageSink(&sink);
        RealInput::BoxAnswers boxes;
        boxes.key(Qt::Key_Return); // print the card
        boxes.key(Qt::Key_Return); // saved: OK
        boxes.key(Qt::Key_Escape); // no folder
        w.printItem(QStringLiteral("keyCard"))->trigger();
        QCOMPARE(boxes.texts().size(), 3);
        QVERIFY2(boxes.texts().at(1).contains(QStringLiteral("сохранена в файле")), qPrintable(boxes.texts().at(1)));
        QVERIFY2(boxes.texts().at(2).startsWith(QStringLiteral("Не удалось открыть файл \"Карточка абитуриента")),
                 qPrintable(boxes.texts().at(2)));
        QCOMPARE(boxes.parents().at(2), static_cast<QWidget *>(&w));
        QCOMPARE(boxes.pending(), 0);
        SetMessageSink(nullptr);
    }
};

QTEST_MAIN(TestPrintOpen)
#include "tst_printopen.moc"
