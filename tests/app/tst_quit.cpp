// The program told to quit (SIGTERM, as a logout or a shutdown sends it) while a card holds
// edits: the card asks as its own closing does, and whatever the answer nothing still running
// is destroyed; «Отмена» and a refused save keep the program and the card with its text.
#include "app/appstart.h"
#include "app/signalquit.h"
#include "app/wiring.h"
#include "base/globals.h"
#include "base/sprkinds.h"
#include "common/scriptedmessages.h"
#include "common/tempsettings.h"
#include "common/testdb.h"
#include "db/dbaccess.h"
#include "editor/layout/frmsd1.h"
#include "lists/listseams.h"
#include "shell/mainwindow.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <csignal>

static TempSettings settingsFolder;

class TestQuit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        WireWindows();
        QVERIFY(InstallQuitSignals(RequestQuit));
        // The run's own loop ends when the last window closes; the test's goes on to look.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }

    void quitWithAnEditedCard_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("fileMoved"); // the save refused: the working file moved away
        QTest::addColumn<bool>("runs");      // the program and the card are still there
        QTest::addColumn<bool>("saved");
        QTest::newRow("Отмена") << int(MsgAnswer::Cancel) << false << true << false;
        QTest::newRow("Да, the save refused") << int(MsgAnswer::Yes) << true << true << false;
        QTest::newRow("Нет") << int(MsgAnswer::No) << false << false << false;
        QTest::newRow("Да") << int(MsgAnswer::Yes) << false << false << true;
    }
    void quitWithAnEditedCard()
    {
        QFETCH(int, answer);
        QFETCH(bool, fileMoved);
        QFETCH(bool, runs);
        QFETCH(bool, saved);
        TempSettings::clear();
        TestDb db;
        QVERIFY(db.ok());
        QVERIFY(TestSql::run(QStringLiteral("INSERT INTO Fac (Naim, Code, Sokr) VALUES ('Исторический', '01', 'ИФ')")));
        const qint64 id = FieldVal(QStringLiteral("SELECT max(ID) AS m FROM Fac"), QStringLiteral("m")).value().toLongLong();
        QVERIFY(id > 0);

        WindowStartup program;
        QVERIFY(program.showMainWindow());
        QPointer<QMainWindow> main = MainWindow();
        QVERIFY(main && main->isVisible());

        ScriptedMessages msgs;
        msgs.answer(MsgAnswer(answer));
        QPointer<frmSD1> card;
        bool cardKeptText = false;
        // The clerk's edit, then the quit, from inside the card's own event loop as it comes.
        QTimer::singleShot(0, this, [&] {
            card = qobject_cast<frmSD1 *>(QApplication::activeModalWidget());
            QVERIFY(card);
            // Whatever goes wrong below, the card is not left waiting.
            const auto closeCard = qScopeGuard([&] {
                if (card && card->isVisible())
                    card->done(QDialog::Rejected);
            });
            QLineEdit *name = nullptr;
            QStringList texts;
            for (QLineEdit *e : card->findChildren<QLineEdit *>()) {
                texts << e->text();
                if (e->text() == QStringLiteral("Исторический"))
                    name = e;
            }
            QVERIFY2(name, qPrintable(texts.join('|')));
            name->setFocus();
            QTest::keyClick(name, Qt::Key_End);
            for (const QChar c : QStringLiteral(" и архивный")) { // the clerk's keys, one by one
                QKeyEvent press(QEvent::KeyPress, int(c.toUpper().unicode()), Qt::NoModifier, QString(c));
                QKeyEvent release(QEvent::KeyRelease, int(c.toUpper().unicode()), Qt::NoModifier, QString(c));
                QApplication::sendEvent(name, &press);
                QApplication::sendEvent(name, &release);
            }
            if (fileMoved)
                QVERIFY(QFile::rename(db.path(), db.path() + QStringLiteral(".moved")));
            ::raise(SIGTERM);
            QTRY_VERIFY(msgs.count() >= (fileMoved ? 2 : 1));
            QTest::qWait(50); // what a quit accepted would have done meanwhile
            if (runs) {
                QVERIFY(card && card->isVisible());
                QVERIFY(main && main->isVisible());
                cardKeptText = name->text() == QStringLiteral("Исторический и архивный");
            }
        });
        Hand() = HandOver{};
        Hand().TipSpr = KindFac;
        Hand().CurId = id;
        Hand().EditExisting = true;
        Hand().SelMode = true;
        ListSeams().openRecordEditor();
        QCOMPARE(msgs.shown().first().text, QStringLiteral("Сохранить изменения?"));
        if (fileMoved) {
            QVERIFY2(msgs.texts().value(1).contains(QStringLiteral("перемещён")), qPrintable(msgs.texts().join('|')));
            QVERIFY(QFile::rename(db.path() + QStringLiteral(".moved"), db.path()));
        }
        QCOMPARE(cardKeptText, runs);
        QVERIFY(main); // never destroyed while the run goes on
        QCOMPARE(main->isVisible(), runs);
        QCOMPARE(TestSql::count(QStringLiteral("SELECT ID FROM Fac WHERE Naim = 'Исторический и архивный'")),
                 qint64(saved ? 1 : 0));
        if (runs) { // the clerk's own closing later ends the run
            main->close();
            QVERIFY(!main->isVisible());
        }
        program.endRun();
    }
};

QTEST_MAIN(TestQuit)
#include "tst_quit.moc"
