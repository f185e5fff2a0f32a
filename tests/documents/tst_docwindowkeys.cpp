// The order window on a real desktop: Ctrl+Enter and Esc with the focus in the rows, and after
// a question box the window manager closed, do what they do from the header: Ctrl+Enter saves
// and closes, Esc closes (asking first when the header changed).
#include "base/globals.h"
#include "base/sprkinds.h"
#include "common/realinput.h"
#include "common/tempsettings.h"
#include "common/testdb.h"
#include "docfixture.h"
#include "documents/frmpfsch.h"
#include "platform/messagebox.h"
#include "shell/settings.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTreeView>

#include <optional>

static TempSettings g_settings;

using namespace DocFixture;

class TstDocWindowKeys : public QObject
{
    Q_OBJECT
    std::optional<TestDb> m_db;
    QMessageBoxSink m_boxes;
    qint64 m_order = 0;

private slots:
    void initTestCase()
    {
        QVERIFY2(RealInput::available(), "no X server with XTest and a window manager");
        SetMessageSink(&m_boxes);
    }
    void cleanupTestCase() { SetMessageSink(nullptr); }
    void init()
    {
        QVERIFY(m_db.emplace().ok());
        SaveSetting("Setting", "Галка2", "0");
        const qint64 spec = addSpec("Прикладная информатика");
        addPlan(spec, 0, 1, 5);
        m_order = addOrder("1", spec, 0);
        for (const char *fam : {"Андреев", "Борисов"}) {
            const qint64 a = addApplicant(fam);
            addApplication(a, spec, 0);
            addListRow(m_order, a, 1, 150);
        }
    }
    void cleanup() { m_db.reset(); }

    void keysFromTheRows_data()
    {
        QTest::addColumn<bool>("afterBox");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("changed");
        QTest::newRow("Ctrl+Enter in the rows") << false << int(Qt::Key_Return) << true;
        QTest::newRow("Esc in the rows") << false << int(Qt::Key_Escape) << false;
        QTest::newRow("Ctrl+Enter after a box") << true << int(Qt::Key_Return) << true;
        QTest::newRow("Esc after a box") << true << int(Qt::Key_Escape) << false;
    }
    void keysFromTheRows()
    {
        QFETCH(bool, afterBox);
        QFETCH(int, key);
        QFETCH(bool, changed);
        ResetHandOver();
        Hand().TipSpr = KindPrZach;
        Hand().CurId = m_order;
        frmPFSch w;
        w.show();
        QVERIFY(RealInput::waitActive(&w));
        // A note typed first: Ctrl+Enter saves it; Esc leaves it unsaved after its question.
        RealInput::click(w.noteBox());
        QVERIFY(RealInput::waitFor([&] { return w.noteBox()->hasFocus(); }));
        RealInput::type(QStringLiteral("x"));
        QVERIFY(RealInput::waitFor([&] { return w.noteBox()->text() == QStringLiteral("x"); }));
        RealInput::click(w.grid()->viewport(), QPoint(40, w.grid()->viewport()->height() > 30 ? 10 : 5));
        QVERIFY(RealInput::waitFor([&] { return w.grid()->hasFocus(); }));
        RealInput::BoxAnswers answers;
        if (afterBox) {
            // Delete asks about the row; «Нет» by Esc, the window manager gives the window back.
            answers.key(Qt::Key_Escape);
            RealInput::key(Qt::Key_Delete);
            QVERIFY2(RealInput::waitFor([&] { return answers.pending() == 0; }),
                     qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString("none")));
            QVERIFY(RealInput::waitActive(&w));
            RealInput::settle(300);
        }
        if (key == Qt::Key_Return) {
            answers.key(Qt::Key_Return); // «Вы изменили данные…»: Да
            RealInput::key(Qt::Key_Return, Qt::ControlModifier);
        } else {
            answers.key(Qt::Key_N, Qt::AltModifier); // «Сохранить изменения?»: Нет
            RealInput::key(Qt::Key_Escape);
        }
        QVERIFY2(RealInput::waitFor([&] { return !w.isVisible(); }, 8000),
                 qPrintable(answers.texts().join(" | ") + " focus "
                            + (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString("none"))));
        QCOMPARE(FieldVal("SELECT Prim FROM PrZach WHERE ID=?", "Prim", {m_order}).toString(), changed ? QString("x") : QString());
        QCOMPARE(TestSql::count("SELECT * FROM SpZach WHERE idPrz=?", {m_order}), qint64(2));
    }
};

QTEST_MAIN(TstDocWindowKeys)
#include "tst_docwindowkeys.moc"
