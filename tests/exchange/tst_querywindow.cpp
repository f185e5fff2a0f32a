/*
 * Drives the applicant query window and its condition dialog inside a live MDI area, against a
 * test database filled by QueryFixture. Each test starts in init, which builds the database,
 * resets shared state and installs a fresh QMdiArea as the host. It also swaps the condition
 * prompt for a lambda that records every asked row in m_asked and replays the next scripted answer
 * from m_answers; cleanup undoes these in reverse. Query tests open the window through FindShow
 * and drive it by keys, clicks and direct calls, then check counts, row texts and result windows.
 * Dialog tests build frmSelDialStud directly for an attribute number and check its fields,
 * messages and returned condition.
 */
#include "common/scriptedmessages.h"
#include "common/tempsettings.h"
#include "common/testdb.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "exchange/findshow.h"
#include "exchange/frmseldialstud.h"
#include "lists/frmsprav.h"
#include "lists/listmodel.h"
#include "queryfixture.h"
#include "base/globals.h"
#include "shell/listsource.h"
#include "shell/mdihost.h"
#include "shell/workmodes.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

// Static, so one temporary settings location lasts for every test in the run.
static TempSettings settingsFolder;

namespace {

// Keeps only the frmSprav result windows among the subwindows, in the area's creation order, so
// the query window itself is never in the list.
QList<frmSprav *> resultWindows(QMdiArea *area)
{
    QList<frmSprav *> out;
    for (QMdiSubWindow *s : area->subWindowList())
        if (auto *w = qobject_cast<frmSprav *>(s->widget()))
            out << w;
    return out;
}

// Falls back to currentSubWindow because activeSubWindow is null whenever the area is not active;
// returns null when there is neither.
QWidget *activeWidget(QMdiArea *area)
{
    QMdiSubWindow *s = area->activeSubWindow() ? area->activeSubWindow() : area->currentSubWindow();
    return s ? s->widget() : nullptr;
}

// Sorted so comparisons do not depend on the order the result list shows its rows in.
QList<qint64> idsListed(frmSprav *w)
{
    QList<qint64> ids = w->mainModel()->ids();
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// m_db is an optional so init can build, and cleanup drop, a fresh database for every test.
class TestQueryWindow : public QObject
{
    Q_OBJECT

    std::optional<TestDb> m_db;
    // Owned here and deleted in cleanup; it is also registered as the MDI host, so windows opened
    // by the code under test land in it.
    QMdiArea *m_area = nullptr;
    QList<std::pair<int, QueryCond>> m_answers; // what the condition prompt answers, in turn
    // Row numbers the prompt was called for, in call order, including cancelled calls and calls
    // with no scripted answer left.
    QList<int> m_asked;

    // The query window is read back as the active subwindow after FindShow, so the result is null
    // if that widget is not a frmSelectStud.
    frmSelectStud *openQuery()
    {
        FindShow();
        auto *q = qobject_cast<frmSelectStud *>(activeWidget(m_area));
        return q;
    }
    // Rows are numbered from 1 as the window's API takes them, so row 4 is top-level item 3; the
    // row is made current before the key goes to the tree.
    void pressOnRow(frmSelectStud *q, int row, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        q->list()->setCurrentItem(q->list()->topLevelItem(row - 1));
        QTest::keyClick(q->list(), Qt::Key(key), mods);
    }

private slots:
    void init()
    {
        // Order matters: the database and fixture come first, then shared state and hand-over
        // flags are reset before any window is created.
        QVERIFY(m_db.emplace().ok());
        QVERIFY(QueryFixture::fill());
        InitSharedState();
        ResetHandOver();
        m_area = new QMdiArea;
        m_area->resize(1200, 800);
        m_area->show();
        // Must precede any FindShow so that opened windows are added to this area.
        SetMdiHost(m_area);
        m_answers.clear();
        m_asked.clear();
        // The prompt gets the row and its current condition and writes the chosen one; with no
        // script left it returns false, as a cancel; otherwise the pair's int decides, nonzero
        // meaning accepted.
        frmSelectStud::setConditionPrompt([this](int row, const QueryCond &, QueryCond &chosen) {
            m_asked << row;
            if (m_answers.isEmpty())
                return false;
            const auto [ok, c] = m_answers.takeFirst();
            chosen = c;
            return ok != 0;
        });
    }
    void cleanup()
    {
        // The prompt is cleared first so no later window calls a lambda holding this test object;
        // the host is unset before the area is deleted so it never points at a freed area.
        frmSelectStud::setConditionPrompt({});
        SetMdiHost(nullptr);
        delete m_area;
        m_db.reset();
    }

    void noApplicantsNoWindow()
    {
        ScriptedMessages msgs;
        // With no applicants FindShow must open no window and only show the captured message.
        QVERIFY(TestSql::run("DELETE FROM Abit"));
        FindShow();
        QVERIFY(m_area->subWindowList().isEmpty());
        QCOMPARE(msgs.last(), QStringLiteral("Список абитуриентов пуст. Сначала заполните список абитуриентов и введите "
                                            "данные, после чего можно будет использовать поиск."));
    }

    void opensOnceWithTwentyRows()
    {
        // The window lists 20 condition rows ending with the note row, and with no conditions
        // counts all four fixture applicants.
        frmSelectStud *q = openQuery();
        QVERIFY(q);
        QCOMPARE(q->windowTitle(), QStringLiteral("Выборка абитуриентов"));
        QCOMPARE(q->list()->topLevelItemCount(), 20);
        QCOMPARE(q->list()->topLevelItem(19)->text(0), QStringLiteral("Примечание"));
        QCOMPARE(q->result()->text(), QStringLiteral("Запросу соответствует 4 абитуриента."));
        QVERIFY(q->searchButton()->isEnabled());
        q->setCondition(4, TextCond(4, "иван"));
        // A second FindShow reuses the one window and keeps the condition already set on it.
        FindShow();
        QCOMPARE(m_area->subWindowList().size(), 1);
        QCOMPARE(q->rowText(4), QStringLiteral("иван"));
    }

    // Enter opens the dialog for the selected row; its answer is stored under that row and
    // counted; a cancelled dialog changes nothing.
    void editByKeysAndCount()
    {
        frmSelectStud *q = openQuery();
        // An accepted answer stores the text on row 4 and narrows the count from 4 to 2.
        m_answers << std::pair{1, TextCond(4, "иван")};
        pressOnRow(q, 4, Qt::Key_Return);
        QCOMPARE(m_asked, QList<int>{4});
        QCOMPARE(q->rowText(4), QStringLiteral("иван"));
        QCOMPARE(q->count(), qint64(2));
        QCOMPARE(q->result()->text(), QStringLiteral("Запросу соответствует 2 абитуриента."));

        // A cancelled answer (0) still asks for row 4 but keeps the earlier text and count.
        m_answers << std::pair{0, TextCond(4, "Петров")};
        pressOnRow(q, 4, Qt::Key_Return);
        QCOMPARE(q->rowText(4), QStringLiteral("иван"));
        QCOMPARE(q->count(), qint64(2));

        m_answers << std::pair{1, ListCond(7, {{QStringLiteral("Женский"), 1}})};
        // Row 7 is scrolled into view and its centre checked to lie in the viewport, so the double
        // click really hits it; the single click first makes it current.
        q->list()->scrollToItem(q->list()->topLevelItem(6));
        const QPoint at = q->list()->visualItemRect(q->list()->topLevelItem(6)).center();
        QVERIFY(q->list()->viewport()->rect().contains(at));
        QTest::mouseClick(q->list()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(q->list()->viewport(), Qt::LeftButton, {}, at);
        // Conditions combine, so with rows 4 and 7 set only one applicant is left.
        QCOMPARE(m_asked, (QList<int>{4, 4, 7}));
        QCOMPARE(q->rowText(7), QStringLiteral("Женский"));
        QCOMPARE(q->count(), qint64(1));
        QCOMPARE(q->result()->text(), QStringLiteral("Запросу соответствует 1 абитуриент."));

        // A confirmed empty condition (an empty text) clears the row.
        m_answers << std::pair{1, QueryCond{}};
        // Clearing row 4 leaves only the row 7 condition, so the count goes back to 2.
        pressOnRow(q, 4, Qt::Key_Return);
        QCOMPARE(q->rowText(4), QString());
        QVERIFY(q->condition(4).isEmpty());
        QCOMPARE(q->count(), qint64(2));
    }

    void clearKeys()
    {
        frmSelectStud *q = openQuery();
        q->setCondition(7, ListCond(7, {{QStringLiteral("Женский"), 1}}));
        q->setCondition(8, DateCond(8, DateOp::Before, QDate(2005, 6, 1)));
        // Ref recounts after conditions set directly through setCondition.
        q->Ref();
        QCOMPARE(q->count(), qint64(2));
        // Shift+Delete leaves the row alone; plain Delete then clears only the current row,
        // keeping row 8.
        pressOnRow(q, 7, Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(q->rowText(7), QStringLiteral("Женский"));
        pressOnRow(q, 7, Qt::Key_Delete);
        QCOMPARE(q->rowText(7), QString());
        QCOMPARE(q->rowText(8), QStringLiteral("Раньше: 01.06.2005"));
        // Row 8 alone still selects the same two applicants.
        QCOMPARE(q->count(), qint64(2));
        q->setCondition(4, TextCond(4, "нет такого"));
        // Ctrl+Delete clears all 20 rows whichever row is current, so the count returns to all
        // four applicants.
        pressOnRow(q, 1, Qt::Key_Delete, Qt::ControlModifier);
        for (int r = 1; r <= 20; ++r)
            QVERIFY(q->condition(r).isEmpty());
        QCOMPARE(q->count(), qint64(4));
    }

    void nothingFoundDisablesSearch()
    {
        frmSelectStud *q = openQuery();
        q->setCondition(4, TextCond(4, "Нет такого"));
        // With nothing found, both the search button and the toolbar action are disabled and the
        // result label takes the highlight colours checked below.
        q->Ref();
        QCOMPARE(q->count(), qint64(0));
        QVERIFY(!q->searchButton()->isEnabled());
        QVERIFY(!q->button(QStringLiteral("keyAnl"))->isEnabled());
        QCOMPARE(q->result()->palette().color(QPalette::Window), QColor(255, 255, 128));
        QCOMPARE(q->result()->palette().color(QPalette::WindowText), QColor(0, 0, 192));
        // Both triggers are tried to show that neither opens a result window; only the query
        // window remains.
        QTest::keyClick(q->list(), Qt::Key_F9);
        q->Toolbar1_ButtonClick(QStringLiteral("keyAnl"));
        QCOMPARE(m_area->subWindowList().size(), 1);
    }

    // Result windows keep their query with its values: the same conditions bring their
    // window forward, other ones open another, a closed one is not reused, and a refresh
    // reruns the window's own selection against the current data.
    void resultWindowsKeepTheirQuery()
    {
        frmSelectStud *q = openQuery();
        q->setCondition(4, TextCond(4, "иван"));
        q->Ref();
        // F9 on the list runs the search, opening the first result window, whose Tag is its
        // number.
        QTest::keyClick(q->list(), Qt::Key_F9);
        QList<frmSprav *> results = resultWindows(m_area);
        QCOMPARE(results.size(), 1);
        frmSprav *first = results.first();
        QCOMPARE(first->windowTitle(), QStringLiteral("Абитуриенты: Результат выборки"));
        QCOMPARE(first->property("Tag").toString(), QStringLiteral("1"));
        // A text condition binds as a contains pattern, so the stored parameter is wrapped in
        // percent signs.
        QCOMPARE(first->sql2.params, QVariantList{"%иван%"});
        QCOMPARE(idsListed(first), (QList<qint64>{1, 2}));
        QVERIFY(!first->filterCombo()->isEnabled());

        // Activating the query window first shows that Poisk_Click itself brings the matching
        // result window forward.
        m_area->setActiveSubWindow(m_area->subWindowList().first());
        q->Poisk_Click();
        QCOMPARE(resultWindows(m_area).size(), 1);
        QCOMPARE(activeWidget(m_area), first);

        // Different values open a second window with the next number.
        q->setCondition(4, TextCond(4, "Петров"));
        q->Ref();
        q->searchButton()->click();
        results = resultWindows(m_area);
        QCOMPARE(results.size(), 2);
        frmSprav *second = results.last();
        QCOMPARE(second->property("Tag").toString(), QStringLiteral("2"));
        QCOMPARE(idsListed(second), QList<qint64>{3});

        q->setCondition(4, TextCond(4, "иван"));
        // Going back to the first values finds the first window again instead of opening a third.
        q->Toolbar1_ButtonClick(QStringLiteral("keyAnl"));
        QCOMPARE(resultWindows(m_area).size(), 2);
        QCOMPARE(activeWidget(m_area), first);

        // The data change; the first window's refresh lists its own selection again.
        QVERIFY(TestSql::run("INSERT INTO Abit (ID, RegN, Fam, Name) VALUES (9, 'Z', 'Иванченко', 'Ян')"));
        // The query window now holds other conditions, so the first window's refresh must rerun
        // its own stored selection; it then also lists the new applicant 9.
        q->setCondition(4, TextCond(4, "Сидор"));
        first->Ref();
        QCOMPARE(idsListed(first), (QList<qint64>{1, 2, 9}));

        // Closing a window retires its number.
        m_area->subWindowList().at(1)->close();
        // Processes pending events so the closed window is really gone before the next search.
        QTest::qWait(0);
        q->setCondition(4, TextCond(4, "иван"));
        // The closed window had these same values, yet a new window opens numbered 3, and the mode
        // counters record three queries.
        q->Poisk_Click();
        results = resultWindows(m_area);
        QCOMPARE(results.size(), 2);
        QCOMPARE(results.last()->property("Tag").toString(), QStringLiteral("3"));
        QCOMPARE(Modes().QueryCount, 3);
        QCOMPARE(Modes().QuerySqls.size(), 3);
    }

    // ---- the condition dialog ----

    // The caption "Выбор значения реквизита" is read whole in a title bar, whatever the kind.
    void dialogFitsItsTitle_data()
    {
        QTest::addColumn<int>("attr");
        // Attributes 4, 14 and 2 cover a text, a list and a date dialog.
        QTest::newRow("text") << 4;
        QTest::newRow("list") << 14;
        QTest::newRow("date") << 2;
    }
    void dialogFitsItsTitle()
    {
        QFETCH(int, attr);
        frmSelDialStud dlg(attr, {});
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Выбор значения реквизита"));
        QFont bold = dlg.font();
        bold.setBold(true);
        // The width must fit the title in bold with 100 pixels to spare.
        QVERIFY(dlg.width() >= QFontMetrics(bold).horizontalAdvance(dlg.windowTitle()) + 100);
        // The buttons stay inside and in a row.
        const QList<QPushButton *> buttons = dlg.findChildren<QPushButton *>();
        // Exactly three push buttons, each lying wholly inside the dialog.
        QCOMPARE(buttons.size(), 3);
        for (const QPushButton *b : buttons)
            QVERIFY(dlg.rect().contains(b->geometry()));
    }

    void textDialog()
    {
        Hand().DlgOk = true;
        // The initial text is trimmed on load, and the field accepts at most 100 characters.
        frmSelDialStud dlg(4, TextCond(4, "  Петр "));
        QCOMPARE(dlg.text1()->text(), QStringLiteral("Петр"));
        QCOMPARE(dlg.text1()->maxLength(), 100);
        // Cancel clears the DlgOk flag set true above and leaves no condition.
        dlg.CancelButton_Click();
        QVERIFY(!Hand().DlgOk);
        QVERIFY(dlg.cond().isEmpty());

        frmSelDialStud dlg2(4, {});
        dlg2.show();
        QTest::keyClicks(dlg2.text1(), QStringLiteral("A-10"));
        // Return in the field confirms just as OK does.
        QTest::keyClick(dlg2.text1(), Qt::Key_Return);
        QVERIFY(Hand().DlgOk);
        QCOMPARE(dlg2.condText(), QStringLiteral("A-10"));

        frmSelDialStud dlg3(4, TextCond(4, "ива"));
        // Confirming an emptied field counts as accepted but yields an empty condition.
        dlg3.text1()->clear();
        dlg3.OKButton_Click();
        QVERIFY(Hand().DlgOk);
        QVERIFY(dlg3.cond().isEmpty());
    }

    void numberDialog_data()
    {
        // Attributes 15 and 16 take numbers; message is the expected warning, empty when the entry
        // is accepted, and shown is what the field holds afterwards.
        QTest::addColumn<int>("attr");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        const QString notNumber = QStringLiteral("Значение должно быть числом.");
        QTest::newRow("letters after digits") << 15 << "12ab" << notNumber << "12ab";
        QTest::newRow("empty") << 16 << "" << notNumber << "";
        // Zero and negative numbers are rejected just as non-numbers are.
        QTest::newRow("zero") << 15 << "0" << notNumber << "0";
        QTest::newRow("negative") << 16 << "-3" << notNumber << "-3";
        // Attribute 15 also rejects a year after the current one, while the current year itself
        // passes.
        QTest::newRow("next year") << 15 << QString::number(QDate::currentDate().year() + 1)
                                   << QStringLiteral("Год окончания не должен быть больше текущего.")
                                   << QString::number(QDate::currentDate().year() + 1);
        // A decimal comma is accepted and rewritten to a point in the field.
        QTest::newRow("decimal comma") << 16 << "4,5" << QString() << "4.5";
        QTest::newRow("this year") << 15 << QString::number(QDate::currentDate().year()) << QString()
                                   << QString::number(QDate::currentDate().year());
    }
    void numberDialog()
    {
        QFETCH(int, attr);
        QFETCH(QString, entry);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        ScriptedMessages msgs;
        // DlgOk starts false, so an accepted entry must be what sets it.
        Hand().DlgOk = false;
        frmSelDialStud dlg(attr, {});
        dlg.text1()->setText(entry);
        dlg.OKButton_Click();
        QCOMPARE(dlg.text1()->text(), shown);
        if (message.isEmpty()) {
            QCOMPARE(msgs.count(), 0);
            QVERIFY(Hand().DlgOk);
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            // An accepted number binds as exactly one SQL parameter.
            QCOMPARE(CondSql(dlg.cond()).params.size(), 1);
        } else {
            QCOMPARE(msgs.last(), message);
            QVERIFY(!Hand().DlgOk);
            QVERIFY(dlg.cond().isEmpty());
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
        }
    }

    // An average of two decimals, as the column holds them, is typed whole and selects its
    // applicant.
    void averageOfTwoDecimals()
    {
        // Gives applicant 2 alone a two-decimal average.
        QVERIFY(Exec(Db(), QStringLiteral("UPDATE Abit SET SrBall = 4.25 WHERE ID = 2")));
        ScriptedMessages msgs;
        frmSelDialStud dlg(16, {});
        dlg.show();
        dlg.text1()->setFocus();
        QTest::keyClicks(dlg.text1(), QStringLiteral("4,25"));
        QCOMPARE(dlg.text1()->text(), QStringLiteral("4,25"));
        QTest::keyClick(dlg.text1(), Qt::Key_Return);
        QCOMPARE(msgs.count(), 0);
        const BoundSql where = CondSql(dlg.cond());
        // Typed "4,25" binds as the number 4.25, and the WHERE text selects exactly that
        // applicant.
        QCOMPARE(where.params, QVariantList{4.25});
        QCOMPARE(RowCount(QStringLiteral("SELECT a.ID FROM Abit a WHERE ") + where.sql, where.params), 1);
    }

    // The list reopens with its values marked (one value: current, unmarked) and gives the
    // same condition back unchanged.
    void listDialogReopens()
    {
        // Reset so the check below shows that opening a list dialog sets SelMode.
        Hand().SelMode = false;
        const QueryCond two = ListCond(14, {{QStringLiteral("Среднее общее"), 101}, {QStringLiteral("Среднее профессиональное"), 102}});
        frmSelDialStud dlg(14, two);
        QVERIFY(Hand().SelMode);
        QListWidget *list = dlg.list1();
        // Both stored values come back selected, and OK returns a condition equal to the one
        // given.
        QCOMPARE(list->selectedItems().size(), 2);
        dlg.OKButton_Click();
        QCOMPARE(dlg.cond(), two);

        const QueryCond one = ListCond(17, {{QStringLiteral("Инвалид"), 202}});
        frmSelDialStud dlg2(17, one);
        // With one value it is made current but not selected, yet OK still returns it.
        QCOMPARE(dlg2.list1()->selectedItems().size(), 0);
        QCOMPARE(dlg2.list1()->currentItem()->text(), QStringLiteral("Инвалид"));
        dlg2.OKButton_Click();
        QCOMPARE(dlg2.cond(), one);

        // Insert marks the current value and moves on.
        frmSelDialStud dlg3(18, {});
        dlg3.show();
        // NoUpdate makes row 0 current without selecting it, so only the Insert presses mark
        // items: the first marks row 0 and moves on, the second marks row 1.
        dlg3.list1()->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        QTest::keyClick(dlg3.list1(), Qt::Key_Insert);
        QTest::keyClick(dlg3.list1(), Qt::Key_Insert);
        QCOMPARE(dlg3.list1()->selectedItems().size(), 2);
        QTest::keyClick(dlg3.list1(), Qt::Key_Return);
        // Several values are shown joined by ИЛИ in list order.
        QCOMPARE(dlg3.condText(), QStringLiteral("Да ИЛИ Нет"));
    }

    void sexDialog()
    {
        // QueryAttr is set to 7 here and expected to read 8 after OK.
        ListGlobals().QueryAttr = 7;
        frmSelDialStud dlg(7, {});
        QCOMPARE(dlg.list1()->count(), 3);
        // Item 1 carries -1 as its data, yet once chosen it binds as 1.
        QCOMPARE(dlg.list1()->item(0)->data(Qt::UserRole).toLongLong(), qint64(0));
        QCOMPARE(dlg.list1()->item(1)->data(Qt::UserRole).toLongLong(), qint64(-1));
        dlg.list1()->item(1)->setSelected(true);
        dlg.OKButton_Click();
        QCOMPARE(ListGlobals().QueryAttr, 8);
        QCOMPARE(CondSql(dlg.cond()).params, QVariantList{qint64(1)});

        // The applicants whose sex is not stated are found by an item of their own.
        ListGlobals().QueryAttr = 7;
        frmSelDialStud blank(7, {});
        // The third item matches rows with no sex stored, through IS NULL rather than a parameter.
        QCOMPARE(blank.list1()->item(2)->text(), QStringLiteral("Не указан"));
        blank.list1()->item(2)->setSelected(true);
        blank.OKButton_Click();
        QCOMPARE(blank.condText(), QStringLiteral("Не указан"));
        QCOMPARE(CondSql(blank.cond()).sql, QStringLiteral("a.pol IS NULL"));
    }

    void emptyListGivesNoCondition()
    {
        // With Priv emptied the list for attribute 17 has no items; OK still reports acceptance
        // but gives no condition.
        QVERIFY(TestSql::run("DELETE FROM Priv"));
        frmSelDialStud dlg(17, {});
        QCOMPARE(dlg.list1()->count(), 0);
        dlg.OKButton_Click();
        QVERIFY(Hand().DlgOk);
        QVERIFY(dlg.cond().isEmpty());
    }

    void dateDialog()
    {
        frmSelDialStud fresh(8, {});
        // A fresh date dialog defaults to 17 years before today, with the first operation chosen
        // and only its date editable.
        QCOMPARE(fresh.dt1(0)->date(), QDate::currentDate().addYears(-17));
        QVERIFY(fresh.op1(0)->isChecked());
        QVERIFY(fresh.dt1(0)->isEnabled() && !fresh.dt1(3)->isEnabled() && !fresh.dt1(4)->isEnabled());

        const QueryCond range = DateCond(2, DateOp::Range, QDate(2024, 6, 1), QDate(2024, 6, 30));
        // A range reopens on operation 3 with both range edits, dates 3 and 4, enabled.
        frmSelDialStud dlg(2, range);
        QVERIFY(dlg.op1(3)->isChecked());
        QVERIFY(dlg.dt1(3)->isEnabled() && dlg.dt1(4)->isEnabled() && !dlg.dt1(0)->isEnabled());
        QCOMPARE(dlg.dt1(3)->date(), QDate(2024, 6, 1));
        QCOMPARE(dlg.dt1(4)->date(), QDate(2024, 6, 30));
        // Moving the start past the end makes OK swap them: 01.06–30.06 with the start set to
        // 15.07 becomes 30.06 to 15.07.
        dlg.dt1(3)->setDate(QDate(2024, 7, 15));
        dlg.OKButton_Click();
        QCOMPARE(dlg.condText(), QStringLiteral("C: 30.06.2024 по: 15.07.2024"));
        QCOMPARE(dlg.dt1(3)->date(), QDate(2024, 6, 30));

        frmSelDialStud dlg2(2, DateCond(2, DateOp::After, QDate(2024, 6, 21)));
        QVERIFY(dlg2.op1(2)->isChecked());
        // An After condition reopens on operation 2; clicking operation 1 enables date 1 and
        // disables date 2, and the text takes the Before form.
        QTest::mouseClick(dlg2.op1(1), Qt::LeftButton);
        QVERIFY(dlg2.dt1(1)->isEnabled() && !dlg2.dt1(2)->isEnabled());
        dlg2.dt1(1)->setDate(QDate(2024, 6, 21));
        dlg2.OKButton_Click();
        QCOMPARE(dlg2.condText(), QStringLiteral("Раньше: 21.06.2024"));
    }

    void escapeLeavesNothing()
    {
        Hand().DlgOk = true;
        frmSelDialStud dlg(2, {});
        dlg.show();
        // Escape acts as cancel: DlgOk goes false and no condition remains.
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QVERIFY(!Hand().DlgOk);
        QVERIFY(dlg.cond().isEmpty());
    }
};

// QTEST_MAIN creates a full application object, which the widget tests need.
QTEST_MAIN(TestQueryWindow)
#include "tst_querywindow.moc"
