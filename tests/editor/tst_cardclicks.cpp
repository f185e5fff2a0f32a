// Clicks in the card on a real desktop: the first click after typing in a list field reaches
// what it was aimed at, whatever the list field had opened while the clerk typed.
#include "base/globals.h"
#include "common/realinput.h"
#include "common/tempsettings.h"
#include "common/testdb.h"
#include "editor/layout/frmsd1.h"
#include "lists/listfixture.h"
#include "platform/messagebox.h"
#include "shell/listsource.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <optional>

// A desktop test with real input: for three list fields on the applicant card (type 21, record 1,
// existing record in select mode), it clicks the field on its text or on its arrow, types one
// letter, then clicks a check box, and requires the box to flip. The database and list fixture are
// rebuilt before each row and dropped after it, and message boxes go to one sink for the whole
// run.
static TempSettings g_settings;

class TstCardClicks : public QObject
{
    Q_OBJECT
private:
    // Optional, so that init can build a fresh database for each row with emplace and cleanup can
    // destroy it with reset.
    std::optional<TestDb> m_db;
    QMessageBoxSink m_boxes;

private slots:
    void initTestCase()
    {
        // Every test here needs real X input, so without it the whole run fails at once.
        QVERIFY2(RealInput::available(), "no X server with XTest and a window manager");
        SetMessageSink(&m_boxes);
    }
    void cleanupTestCase() { SetMessageSink(nullptr); }
    void init()
    {
        QVERIFY(m_db.emplace().ok());
        QVERIFY(ListFixture::fill());
        Modes().VedomDocOpen = false;
        Modes().AutoComplete = true;
        // Reset so that no list filter left by an earlier row carries into the next.
        ListGlobals() = ListFilterGlobals{};
    }
    void cleanup() { m_db.reset(); }

    // Letters typed into a list field, then a click on a check box: the box is ticked at once.
    void firstClickAfterTypingReachesItsTarget_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("listOpen"); // typed with the field's list opened by its arrow
        // Each case is added once with the list closed and once with it open: six rows.
        for (bool open : {false, true}) {
            QTest::addRow("benefit, consent%s", open ? ", list open" : "") << QStringLiteral("Льгота") << QStringLiteral("н")
                                              << QStringLiteral("Согласие на обработку персональных данных") << open;
            QTest::addRow("level, hostel%s", open ? ", list open" : "") << QStringLiteral("Уровень образования") << QStringLiteral("с")
                                           << QStringLiteral("Нуждается в общежитии") << open;
            QTest::addRow("sex, consent%s", open ? ", list open" : "") << QStringLiteral("Пол") << QStringLiteral("ж")
                                           << QStringLiteral("Согласие на обработку персональных данных") << open;
        }
    }
    void firstClickAfterTypingReachesItsTarget()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, box);
        QFETCH(bool, listOpen);
        ResetHandOver();
        Hand().TipSpr = 21;
        Hand().CurId = 1;
        Hand().EditExisting = true;
        Hand().SelMode = true;
        frmSD1 card;
        QVERIFY(card.loaded());
        QComboBox *list = card.cm1(card.fieldIdx(field));
        QCheckBox *check = card.ch1(card.fieldIdx(box));
        QVERIFY(list && check);
        // Compared against the starting state rather than a fixed value, so the check holds
        // whichever way the record stores the box.
        const bool was = check->isChecked();
        card.show();
        QVERIFY(RealInput::waitActive(&card));
        auto *scroll = card.findChild<QScrollArea *>(QStringLiteral("EditorScroll"));
        // Real clicks land at screen points, so the field must first be scrolled into view.
        if (scroll)
            scroll->ensureWidgetVisible(list);
        RealInput::settle();
        // The arrow is aimed at 8 px from the right edge (x 192 on a 200 px field) and opens the
        // popup; x 20 hits the text and only gives focus.
        RealInput::click(list, listOpen ? QPoint(list->width() - 8, list->height() / 2) : QPoint(20, list->height() / 2));
        if (listOpen)
            QVERIFY(RealInput::waitFor([list] { return list->view()->isVisible(); }));
        else
            QVERIFY(RealInput::waitFor([list] { return list->hasFocus(); }));
        RealInput::type(typed);
        // Gives autocomplete and the popup time to react to the typed letter.
        RealInput::settle(300);
        if (scroll) {
            scroll->ensureWidgetVisible(check);
            RealInput::settle();
        }
        RealInput::click(check, QPoint(8, check->height() / 2));
        RealInput::settle(300);
        // One click must toggle the box exactly once.
        QCOMPARE(check->isChecked(), !was);
        card.done(QDialog::Rejected);
    }
};

QTEST_MAIN(TstCardClicks)
#include "tst_cardclicks.moc"
