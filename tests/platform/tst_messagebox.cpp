// The program's message box on a real desktop: it comes up in front of the window that asked,
// takes the keys from the window manager, and answers as the clerk pressed.
#include "platform/messagebox.h"
#include "common/realinput.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

class TestMessageBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answersByKey_data();
    void answersByKey();
    void typedTextArrivesAsTyped();
};

void TestMessageBox::initTestCase()
{
    // Every test drives a real X server; without one, this check fails in initTestCase, which ends
    // the run before any test executes.
    QVERIFY2(RealInput::available(), "no X server with XTest and a window manager");
}

void TestMessageBox::answersByKey_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    // Each row pairs a button set, a default and a key with the answer expected; Esc gives Нет
    // when there is no Cancel button.
    QTest::newRow("Enter takes «Да»") << int(MsgButtons::YesNoCancel) << int(MsgAnswer::Yes)
                                      << int(Qt::Key_Return) << int(MsgAnswer::Yes);
    QTest::newRow("Enter takes «Нет» when it is the default")
        << int(MsgButtons::YesNo) << int(MsgAnswer::No) << int(Qt::Key_Return) << int(MsgAnswer::No);
    QTest::newRow("Esc cancels") << int(MsgButtons::YesNoCancel) << int(MsgAnswer::Yes)
                                 << int(Qt::Key_Escape) << int(MsgAnswer::Cancel);
    QTest::newRow("Esc says «Нет» to a yes-or-no question")
        << int(MsgButtons::YesNo) << int(MsgAnswer::Yes) << int(Qt::Key_Escape) << int(MsgAnswer::No);
}

void TestMessageBox::answersByKey()
{
    QFETCH(int, buttons);
    QFETCH(int, defaultButton);
    QFETCH(int, key);
    QFETCH(int, expected);

    QWidget window;
    auto *edit = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(edit);
    window.show();
    // The window must be active before the box opens, so that the later check can show focus
    // returning to it.
    QVERIFY(RealInput::waitActive(&window));

    // The key is arranged before show() because show() returns only once the box has been
    // answered.
    RealInput::BoxAnswers answers;
    answers.key(Qt::Key(key));
    QMessageBoxSink sink;
    const MsgAnswer got = sink.show(MsgIcon::Question, QStringLiteral("Сохранить изменения?"),
                                    MsgButtons(buttons), MsgAnswer(defaultButton));
    QCOMPARE(int(got), expected);
    // Exactly one text, the question, may have been seen in the box.
    QCOMPARE(answers.texts(), QStringList{QStringLiteral("Сохранить изменения?")});
    // The window manager gives the keys back to the window that asked.
    QVERIFY(RealInput::waitActive(&window));
}

void TestMessageBox::typedTextArrivesAsTyped()
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(edit);
    window.show();
    QVERIFY(RealInput::waitActive(&window));
    RealInput::click(edit);
    RealInput::type(QStringLiteral("Ёлкина Ирина: 12:30, №5 Ж"));
    // Typed keys arrive asynchronously through the X server, so the test waits for all 25
    // characters before comparing.
    QVERIFY(RealInput::waitFor([edit] { return edit->text().size() == 25; }));
    QCOMPARE(edit->text(), QStringLiteral("Ёлкина Ирина: 12:30, №5 Ж"));
}

// QTEST_MAIN creates a QApplication, which the widgets and the message box need.
QTEST_MAIN(TestMessageBox)
#include "tst_messagebox.moc"
