#include "shell/comboauto.h"
#include "base/globals.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

// The type-ahead on a real editable combo, driven by keys as the user types.
class TestComboAuto : public QObject
{
    Q_OBJECT

    QWidget *m_window = nullptr;
    QComboBox *m_combo = nullptr;
    QLineEdit *m_other = nullptr;

    QLineEdit *edit() const { return m_combo->lineEdit(); }

    // Types Cyrillic text key by key (QTest's key clicks take ASCII only).
    static void type(QWidget *w, const QString &text)
    {
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

private slots:
    void init()
    {
        Modes().AutoComplete = true;
        m_window = new QWidget;
        m_combo = new QComboBox(m_window);
        m_combo->addItems({QStringLiteral("Очная"), QStringLiteral("Очно-заочная"), QStringLiteral("Заочная")});
        InstallComboAutoComplete(m_combo);
        m_combo->setCurrentIndex(-1);
        m_other = new QLineEdit(m_window);
        m_other->move(0, 40);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        m_window->activateWindow();
        m_combo->setFocus();
        QTRY_VERIFY(m_combo->hasFocus());
    }
    void cleanup()
    {
        delete m_window;
        m_window = nullptr;
    }

    void completes_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");
        QTest::newRow("о") << "о" << 0 << "Очная" << "чная";
        QTest::newRow("first in list order") << "очн" << 0 << "Очная" << "ая";
        QTest::newRow("очно-") << "очно-" << 1 << "Очно-заочная" << "заочная";
        QTest::newRow("з") << "з" << 2 << "Заочная" << "аочная";
        QTest::newRow("no item") << "х" << -1 << "х" << "";
        QTest::newRow("the whole item") << "заочная" << 2 << "Заочная" << "";
    }
    void completes()
    {
        QFETCH(QString, typed);
        QFETCH(int, index);
        QFETCH(QString, text);
        QFETCH(QString, selected);
        type(m_combo, typed);
        QCOMPARE(m_combo->currentIndex(), index);
        QCOMPARE(edit()->text(), text);
        QCOMPARE(edit()->selectedText(), selected);
        QCOMPARE(edit()->cursorPosition(), int(typed.size())); // the caret after the typed part
    }

    void typingReplacesTheCompletion()
    {
        type(m_combo, QStringLiteral("очн"));
        QCOMPARE(edit()->text(), QStringLiteral("Очная"));
        type(m_combo, QStringLiteral("о")); // replaces "ая" and moves on to the next item
        QCOMPARE(edit()->text(), QStringLiteral("Очно-заочная"));
        QCOMPARE(edit()->selectedText(), QStringLiteral("-заочная"));
        QCOMPARE(m_combo->currentIndex(), 1);
    }

    void backspaceTakesBackOneTypedCharacter()
    {
        type(m_combo, QStringLiteral("оч"));
        QCOMPARE(edit()->selectedText(), QStringLiteral("ная"));
        QTest::keyClick(m_combo, Qt::Key_Backspace);
        // "чная" went, "О" stayed and was completed again.
        QCOMPARE(edit()->text(), QStringLiteral("Очная"));
        QCOMPARE(edit()->selectedText(), QStringLiteral("чная"));
        QCOMPARE(edit()->cursorPosition(), 1);
    }

    void backspaceWithEverythingSelected()
    {
        type(m_combo, QStringLiteral("з"));
        edit()->selectAll();
        QTest::keyClick(m_combo, Qt::Key_Backspace);
        QCOMPARE(edit()->text(), QString());
    }

    void leaving_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("after");
        QTest::newRow("exact item") << "Очная" << 0 << "Очная";
        QTest::newRow("another case is no match") << "очная" << -1 << "";
        QTest::newRow("empty stays empty") << "" << -1 << "";
        QTest::newRow("not an item") << "Вечерняя" << -1 << "";
    }
    void leaving()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(QString, after);
        Modes().AutoComplete = false; // put the text in as it stands
        edit()->setText(text);
        Modes().AutoComplete = true;
        m_other->setFocus();
        QTRY_VERIFY(m_other->hasFocus());
        QCOMPARE(m_combo->currentIndex(), index);
        QCOMPARE(m_combo->currentText(), after);
    }

    void matchMode8KeepsTheText()
    {
        edit()->setText(QStringLiteral("Вечерняя"));
        CmbMatch(m_combo, 8);
        QCOMPARE(m_combo->currentText(), QStringLiteral("Вечерняя"));
    }

    void offWhenAutoCompleteIsOff()
    {
        Modes().AutoComplete = false;
        type(m_combo, QStringLiteral("оч"));
        QCOMPARE(edit()->text(), QStringLiteral("оч"));
        QCOMPARE(m_combo->currentIndex(), -1);
        edit()->setSelection(1, 1);
        CmbBackspace(m_combo);
        QCOMPARE(edit()->selectedText(), QStringLiteral("ч"));
        m_other->setFocus();
        QTRY_VERIFY(m_other->hasFocus());
        QCOMPARE(m_combo->currentText(), QStringLiteral("оч"));
    }

    // Enter does not add the typed text as a new item.
    void enterAddsNoItem()
    {
        type(m_combo, QStringLiteral("х"));
        QTest::keyClick(m_combo, Qt::Key_Return);
        QCOMPARE(m_combo->count(), 3);
    }
};

QTEST_MAIN(TestComboAuto)
#include "tst_comboauto.moc"
