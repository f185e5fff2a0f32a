#include "shell/comboauto.h"
#include "base/globals.h"
#include "platform/status.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

// The type-ahead on a real editable combo, driven by keys as the user types: one editable
// from the start, and one that makes its edit when first touched.
class TestComboAuto : public QObject
{
    Q_OBJECT

    QWidget *m_window = nullptr;
    QComboBox *m_combo = nullptr;
    QLineEdit *m_other = nullptr;

    QLineEdit *edit() const { return m_combo->lineEdit(); }

    // How a first click reaches a lazy combo.
    enum Reach { WithThePress, RestingFirst, RoutedBeforeTheEdit };

    // Types Cyrillic text key by key (QTest's key clicks take ASCII only).
    static void type(QWidget *w, const QString &text)
    {
        for (const QChar c : text) {
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    static QStringList forms() { return {QStringLiteral("Очная"), QStringLiteral("Очно-заочная"), QStringLiteral("Заочная")}; }

    // Two combos alike at one place, made editable at once and on touch; the lazy one counts
    // its edits made.
    QComboBox *eagerCombo(const QStringList &items)
    {
        auto *c = new QComboBox(m_window);
        c->addItems(items);
        InstallComboAutoComplete(c);
        c->setGeometry(10, 80, 150, 24);
        c->show();
        return c;
    }
    LazyEditCombo *lazyCombo(const QStringList &items, int *made = nullptr)
    {
        auto *c = new LazyEditCombo(m_window);
        c->addItems(items);
        c->editOnTouch([made](QLineEdit *) {
            if (made)
                ++*made;
        });
        c->setGeometry(10, 120, 150, 24);
        c->show();
        return c;
    }
    // As the window shows it.
    QImage look(QWidget *w) const { return m_window->grab().toImage().copy(QRect(w->mapTo(m_window, QPoint(0, 0)), w->size())); }

private slots:
    void initTestCase_data()
    {
        QTest::addColumn<bool>("lazy");
        QTest::newRow("editable at once") << false;
        QTest::newRow("editable on touch") << true;
    }

    void init()
    {
        QFETCH_GLOBAL(bool, lazy);
        Modes().AutoComplete = true;
        m_window = new QWidget;
        m_window->resize(300, 200);
        if (lazy) {
            auto *c = new LazyEditCombo(m_window);
            c->addItems(forms());
            c->editOnTouch();
            m_combo = c;
        } else {
            m_combo = new QComboBox(m_window);
            m_combo->addItems(forms());
            InstallComboAutoComplete(m_combo);
        }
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
        QTest::addColumn<QString>("said"); // on the status line
        QTest::newRow("exact item") << "Очная" << 0 << "Очная" << "-";
        QTest::newRow("another case") << "очная" << 0 << "Очная" << "-";
        QTest::newRow("empty stays empty") << "" << -1 << "" << "-";
        QTest::newRow("blanks") << "  " << -1 << "" << "-";
        // Nothing chosen, but the text typed stays and the clerk is told.
        QTest::newRow("not an item") << "Вечерняя" << -1 << "Вечерняя"
                                     << "Значение «Вечерняя» не найдено в списке «Форма обучения».";
    }
    void leaving()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(QString, after);
        QFETCH(QString, said);
        auto *label = new QLabel(QStringLiteral("Форма обучения:"), m_window);
        label->setBuddy(m_combo);
        SetStatusText(QStringLiteral("-"));
        Modes().AutoComplete = false; // put the text in as it stands
        edit()->setText(text);
        Modes().AutoComplete = true;
        m_other->setFocus();
        QTRY_VERIFY(m_other->hasFocus());
        QCOMPARE(m_combo->currentIndex(), index);
        QCOMPARE(m_combo->currentText(), after);
        QCOMPARE(CurrentStatusText(), said);
    }

    // Typing and leaving compare as the list is ordered: letter case aside, ё as е.
    void yoTypedAsE_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("completed");
        QTest::addColumn<int>("index");
        QTest::newRow("the whole name") << "федоров артем дмитриевич" << "Фёдоров Артём Дмитриевич" << 1;
        QTest::newRow("capitals") << "ФЕДОРОВ АРТЕМ" << "Фёдоров Артём Дмитриевич" << 1;
        QTest::newRow("ё typed") << "фёдорова" << "Фёдорова Анна" << 2;
        QTest::newRow("е where the item has е") << "федот" << "Федотов Иван" << 0;
        QTest::newRow("ё where the item has е") << "фёдот" << "Федотов Иван" << 0;
    }
    void yoTypedAsE()
    {
        QFETCH(QString, typed);
        QFETCH(QString, completed);
        QFETCH(int, index);
        m_combo->clear();
        m_combo->addItems({QStringLiteral("Федотов Иван"), QStringLiteral("Фёдоров Артём Дмитриевич"), QStringLiteral("Фёдорова Анна")});
        m_combo->setCurrentIndex(-1);
        type(m_combo, typed);
        QCOMPARE(edit()->text(), completed);
        QCOMPARE(m_combo->currentIndex(), index);
        QTest::keyClick(m_combo, Qt::Key_Tab);
        QTRY_VERIFY(m_other->hasFocus());
        QCOMPARE(m_combo->currentIndex(), index);
        QCOMPARE(m_combo->currentText(), completed);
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

    // Until touched, a lazy combo looks exactly as an editable one: its text, cut to show its
    // end as an edit shows it, greyed when disabled.
    void lazyLooksEditable_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no choice") << -1 << true;
        QTest::newRow("a choice") << 1 << true;
        QTest::newRow("longer than the box") << 3 << true;
        QTest::newRow("disabled") << 1 << false;
    }
    void lazyLooksEditable()
    {
        QFETCH_GLOBAL(bool, lazy);
        if (!lazy)
            QSKIP("the lazy combo alone");
        QFETCH(int, index);
        QFETCH(bool, enabled);
        const QStringList items = forms() << QStringLiteral("Очно-заочная с применением дистанционных технологий");
        QComboBox *eager = eagerCombo(items);
        LazyEditCombo *lazyOne = lazyCombo(items);
        for (QComboBox *c : {eager, static_cast<QComboBox *>(lazyOne)}) {
            c->setCurrentIndex(index);
            c->setEnabled(enabled);
        }
        QCOMPARE(look(lazyOne), look(eager));
        QVERIFY(!lazyOne->isEditable());
        QCOMPARE(lazyOne->currentText(), eager->currentText());
    }

    // Keys that reach a lazy combo before anything else did are typed into its new edit.
    void lazyTakesTheFirstKeys()
    {
        QFETCH_GLOBAL(bool, lazy);
        if (!lazy)
            QSKIP("the lazy combo alone");
        int made = 0;
        LazyEditCombo *c = lazyCombo(forms(), &made);
        c->setCurrentIndex(-1);
        type(c, QStringLiteral("оч"));
        QVERIFY(c->isEditable());
        QCOMPARE(made, 1);
        QCOMPARE(c->lineEdit()->text(), QStringLiteral("Очная"));
        QCOMPARE(c->lineEdit()->selectedText(), QStringLiteral("ная"));
        QCOMPARE(c->currentIndex(), 0);
        c->setFocus();
        QTRY_VERIFY(c->hasFocus());
        QCOMPARE(made, 1);
    }

    // The click that brings the focus to a lazy combo's text places the caret where it fell,
    // as in an editable one, and opens no list; a click on the arrow opens it.
    void lazyFirstClick_data()
    {
        QTest::addColumn<int>("reach");
        QTest::newRow("pointer comes with the press") << int(WithThePress);
        QTest::newRow("pointer rests on it first") << int(RestingFirst);
        QTest::newRow("press routed before the edit was there") << int(RoutedBeforeTheEdit);
    }
    void lazyFirstClick()
    {
        QFETCH_GLOBAL(bool, lazy);
        if (!lazy)
            QSKIP("the lazy combo alone");
        QFETCH(int, reach);
        const bool hoverFirst = reach == RestingFirst;
        QComboBox *eager = eagerCombo(forms());
        LazyEditCombo *lazyOne = lazyCombo(forms());
        eager->move(10, 40); // apart, each clicked through the window as the pointer does
        QList<int> caret; // where each click left it, before the focus moves on
        for (QComboBox *c : {eager, static_cast<QComboBox *>(lazyOne)}) {
            c->setCurrentIndex(1);
            const QPoint at = c->mapTo(m_window, QPoint(20, c->height() / 2));
            if (hoverFirst)
                QTest::mouseMove(m_window->windowHandle(), at);
            if (reach != RoutedBeforeTheEdit)
                QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, at);
            else if (c == eager) // the edit takes it
                QTest::mouseClick(c->lineEdit(), Qt::LeftButton, {}, c->lineEdit()->mapFrom(m_window, at));
            else
                QTest::mouseClick(c, Qt::LeftButton, {}, c->mapFrom(m_window, at));
            QTRY_VERIFY(c->hasFocus());
            QVERIFY(!c->view()->isVisible());
            caret << c->lineEdit()->cursorPosition();
        }
        QVERIFY(lazyOne->isEditable());
        QVERIFY(lazyOne->lineEdit()->cursorPosition() < int(lazyOne->currentText().size()));
        QCOMPARE(caret.at(1), caret.at(0));
        QCOMPARE(lazyOne->currentIndex(), 1);

        LazyEditCombo *other = lazyCombo(forms());
        other->move(10, 160);
        const QPoint arrow = other->mapTo(m_window, QPoint(other->width() - 6, other->height() / 2));
        if (hoverFirst)
            QTest::mouseMove(m_window->windowHandle(), arrow);
        QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, {}, arrow);
        QTRY_VERIFY(other->view()->isVisible());
        other->hidePopup();
    }

    // Its list opens as an editable combo's does, as wide as its items.
    void lazyPopupAsEditable()
    {
        QFETCH_GLOBAL(bool, lazy);
        if (!lazy)
            QSKIP("the lazy combo alone");
        const QStringList items = forms() << QStringLiteral("Очно-заочная с применением дистанционных технологий");
        QComboBox *eager = eagerCombo(items);
        FitPopupToItems(eager);
        // One whose list is made before the touch and one whose list waits for it.
        for (bool listFirst : {true, false}) {
            LazyEditCombo *lazyOne = lazyCombo(items);
            if (listFirst)
                lazyOne->view();
            FitPopupToItems(lazyOne);
            lazyOne->setSizeAdjustPolicyOnShow(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            QVERIFY(!lazyOne->isEditable());
            for (QComboBox *c : {eager, static_cast<QComboBox *>(lazyOne)}) {
                c->showPopup();
                QTRY_VERIFY(c->view()->isVisible());
            }
            QCOMPARE(lazyOne->sizeAdjustPolicy(), QComboBox::AdjustToMinimumContentsLengthWithIcon);
            QCOMPARE(lazyOne->view()->minimumWidth(), eager->view()->minimumWidth());
            QCOMPARE(lazyOne->view()->verticalScrollBarPolicy(), eager->view()->verticalScrollBarPolicy());
            QCOMPARE(lazyOne->itemDelegate()->metaObject()->className(), eager->itemDelegate()->metaObject()->className());
            QCOMPARE(lazyOne->view()->parentWidget()->size(), eager->view()->parentWidget()->size());
            for (QComboBox *c : {eager, static_cast<QComboBox *>(lazyOne)})
                c->hidePopup();
            delete lazyOne;
        }
    }
};

QTEST_MAIN(TestComboAuto)
#include "tst_comboauto.moc"
