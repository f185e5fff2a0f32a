// The list windows in the main window on a real desktop: clicks that bring a window forward,
// the «Окно» menu, a window closed, with the window manager's activation, real keys and clicks.
#include "app/frmmain.h"
#include "app/wiring.h"
#include "base/globals.h"
#include "base/sprkinds.h"
#include "common/realinput.h"
#include "common/tempsettings.h"
#include "common/testdb.h"
#include "common/testpictures.h"
#include "db/dbaccess.h"
#include "listfixture.h"
#include "lists/frmsprav.h"
#include "lists/listdefs.h"
#include "platform/status.h"
#include "lists/listmodel.h"
#include "platform/messagebox.h"
#include "shell/filedialogs.h"
#include "shell/mdihost.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QToolBar>
#include <QTreeView>

#include <functional>
#include <memory>

static TempSettings settingsFolder;

namespace {

using ListFixture::run;

// Applicants without applications, so that any of them may go; listed by number.
bool fillApplicants()
{
    return run("INSERT INTO Abit (ID, RegN, Fam, Name, Otch, pol) VALUES"
               " (101, '00250', 'Алексеев', 'Аркадий', 'Борисович', 0),"
               " (102, '00261', 'Алексеев', 'Глеб', 'Ильич', 0),"
               " (103, '00269', 'Алексеев', 'Лев', 'Петрович', 0),"
               " (104, '00352', 'Алексеев', 'Егор', 'Сергеевич', 0),"
               " (105, '00360', 'Борисов', 'Олег', 'Олегович', 0),"
               " (106, '00371', 'Васильев', 'Иван', 'Иванович', 0)");
}

QMdiSubWindow *subOf(const QWidget *w)
{
    return w ? qobject_cast<QMdiSubWindow *>(w->parentWidget()) : nullptr;
}

QWidget *activeChild(frmMain *main)
{
    QMdiSubWindow *sub = main->mdiArea()->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}

// The centre of a record's row as the clerk sees it in a list, in the list's viewport.
QPoint rowPoint(frmSprav *w, QTreeView *list, qint64 id)
{
    auto *model = static_cast<ListModel *>(list->model());
    const QModelIndex index = model->index(model->rowOfId(id), 2);
    return list->visualRect(index).center();
}

} // namespace

class TestListDesktop : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestDb> m_db;
    std::unique_ptr<frmMain> m_main;
    QMessageBoxSink m_boxes; // real boxes, answered by RealInput::BoxAnswers

    frmSprav *fromMenu(const char *item)
    {
        m_main->menuItem(QString::fromLatin1(item))->trigger();
        RealInput::settle();
        return qobject_cast<frmSprav *>(activeChild(m_main.get()));
    }

    // A query's result window listing every applicant whose surname begins with "А".
    frmSprav *queryResult()
    {
        Hand().TipSpr = KindAbitList;
        auto *w = new frmSprav;
        w->sql2 = BoundSql(ApplicantListSelect() + QStringLiteral(" WHERE a.Fam LIKE 'А%'"));
        ShowChild(w);
        RealInput::settle();
        return w;
    }

    // A menu of the menu bar opened by a click, one of its lines clicked.
    void chooseInMenu(const char *menuName, const std::function<bool(QAction *)> &which)
    {
        QMenu *menu = m_main->menuBar()->findChild<QMenu *>(QString::fromLatin1(menuName));
        QVERIFY(menu);
        RealInput::click(m_main->menuBar(), m_main->menuBar()->actionGeometry(menu->menuAction()).center());
        QVERIFY(RealInput::waitFor([menu] { return menu->isVisible(); }));
        QAction *line = nullptr;
        for (QAction *a : menu->actions())
            if (!line && which(a))
                line = a;
        QVERIFY(line);
        RealInput::click(menu, menu->actionGeometry(line).center());
        QVERIFY(RealInput::waitFor([menu] { return !menu->isVisible(); }));
        RealInput::settle();
    }

    void backThroughWindowMenu(const QWidget *child)
    {
        const QString caption = child->windowTitle();
        chooseInMenu("mnuWindow", [caption](QAction *a) { return a->text().endsWith(QLatin1Char(' ') + caption); });
    }

    // The applicant's row clicked, the window coming forward with it.
    void clickApplicant(frmSprav *w, qint64 id)
    {
        RealInput::click(w->mainList()->viewport(), rowPoint(w, w->mainList(), id));
        QVERIFY(RealInput::waitFor([this, w] { return activeChild(m_main.get()) == w; }));
        RealInput::settle(200);
    }

    // The delete question asked by the real key, answered «Нет».
    QString deleteQuestion()
    {
        RealInput::BoxAnswers answers;
        answers.key(Qt::Key_Escape);
        RealInput::key(Qt::Key_Delete);
        RealInput::waitFor([&answers] { return answers.pending() == 0; });
        RealInput::settle();
        return answers.texts().value(0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(RealInput::available(), "no X server with XTest and a window manager");
        SetMessageSink(&m_boxes);
        InstallRussianTranslations(QCoreApplication::instance()); // «Да» and «Нет», as the program has them
    }
    void cleanupTestCase() { SetMessageSink(nullptr); }

    void init()
    {
        TempSettings::clear();
        m_db = std::make_unique<TestDb>();
        QVERIFY(m_db->ok());
        QVERIFY(fillApplicants());
        ResetHandOver();
        Modes().NoExams = false;
        WireListWindow();
        m_main = std::make_unique<frmMain>();
        m_main->resize(1366, 740);
        m_main->show();
        QVERIFY(RealInput::waitActive(m_main.get()));
    }

    void cleanup()
    {
        m_main.reset();
        m_db.reset();
    }

    // A click into a window whose list the file has moved on from selects the row clicked:
    // an applicant deleted in a query's result beside it, or the file changed by another window.
    void clickSelectsTheRowClicked_data()
    {
        QTest::addColumn<bool>("inQueryWindow");
        QTest::newRow("deleted in the query's result") << true;
        QTest::newRow("changed by another window") << false;
    }
    void clickSelectsTheRowClicked()
    {
        QFETCH(bool, inQueryWindow);
        frmSprav *a = fromMenu("mnuSpravAb");
        QVERIFY(a);
        frmSprav *q = queryResult();
        m_main->menuItem(QStringLiteral("mnuWindowTileVertical"))->trigger();
        RealInput::settle(300);
        QCOMPARE(activeChild(m_main.get()), q);

        if (inQueryWindow) {
            RealInput::click(q->mainList()->viewport(), rowPoint(q, q->mainList(), 101));
            QVERIFY(RealInput::waitFor([q] { return q->selectedId(q->mainList()) == 101; }));
            RealInput::BoxAnswers answers;
            answers.click(QStringLiteral("Да"));
            RealInput::key(Qt::Key_Delete);
            QVERIFY2(RealInput::waitFor([] { return TestSql::count("SELECT ID FROM Abit WHERE ID = 101") == 0; }),
                     qPrintable(answers.texts().join(QLatin1Char('|'))));
            QCOMPARE(answers.texts(), QStringList{QStringLiteral("Удалить абитуриента Алексеева А. Б. (00250)?")});
            RealInput::settle();
            // The applicants window beside it shows the file as it is now.
            QCOMPARE(a->mainModel()->rowOfId(101), -1);
        } else {
            QVERIFY(run("DELETE FROM Abit WHERE ID = 101"));
        }
        // Past the second of the window's last activation, which would skip its refresh.
        RealInput::settle(1100);

        clickApplicant(a, 103);
        QCOMPARE(a->selectedId(a->mainList()), 103);
        QCOMPARE(QApplication::focusWidget(), a->mainList());
        QCOMPARE(a->mainModel()->rowOfId(101), -1);
        QCOMPARE(deleteQuestion(), QStringLiteral("Удалить абитуриента Алексеева Л. П. (00269)?"));
        // Enter goes on with him: to his details.
        RealInput::key(Qt::Key_Return);
        QVERIFY(RealInput::waitFor([a] { return QApplication::focusWidget() == a->detailList(); }));
        QCOMPARE(a->selectedId(a->mainList()), 103);
    }

    // Back in the applicants window through «Окно», the keys are in the clerk's list: Down
    // moves its row, and the toolbar's «Удалить» asks about the applicant there.
    void backThroughWindowMenuKeysInTheList()
    {
        frmSprav *a = fromMenu("mnuSpravAb");
        QVERIFY(a);
        clickApplicant(a, 102);
        frmSprav *orders = fromMenu("mnuZachAb");
        QVERIFY(orders);
        RealInput::settle(300);
        backThroughWindowMenu(a);
        QVERIFY(RealInput::waitFor([this, a] { return activeChild(m_main.get()) == a; }));
        QVERIFY(RealInput::waitFor([a] { return QApplication::focusWidget() == a->mainList(); }));
        RealInput::key(Qt::Key_Down);
        QVERIFY(RealInput::waitFor([a] { return a->selectedId(a->mainList()) == 103; }));

        RealInput::BoxAnswers answers;
        answers.key(Qt::Key_Escape);
        RealInput::click(a->toolbar()->widgetForAction(a->button(QStringLiteral("keyDel"))));
        QVERIFY(RealInput::waitFor([&answers] { return answers.pending() == 0; }));
        QCOMPARE(answers.texts(), QStringList{QStringLiteral("Удалить абитуриента Алексеева Л. П. (00269)?")});
    }

    // Opened (as after a start of the program), the applicants window stands on its first
    // applicant with his details shown and the keys in the list: Down goes on to the second,
    // Enter into his documents.
    void openedOnTheFirstApplicant()
    {
        QVERIFY(run("INSERT INTO SdDoc (ID, idAb, idDoc, sDoc, nDoc, Copy) VALUES (1, 101, 5, '4510', '111111', 0)"));
        frmSprav *a = fromMenu("mnuSpravAb");
        QVERIFY(a);
        QTreeView *list = a->mainList();
        QVERIFY(RealInput::waitFor([list] { return QApplication::focusWidget() == list; }));
        RealInput::settle(300);
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(a->selectedRow(list), 0);
        QCOMPARE(list->currentIndex().row(), 0);
        QCOMPARE(a->selectedId(list), 101);
        QCOMPARE(a->detailModel()->rows(), 1);
        QVERIFY2(CurrentStatusText().startsWith(QStringLiteral("Строка: 1. Всего строк: 6.")), qPrintable(CurrentStatusText()));
        RealInput::key(Qt::Key_Down);
        QVERIFY(RealInput::waitFor([a, list] { return a->selectedId(list) == 102; }));
        RealInput::key(Qt::Key_Up);
        QVERIFY(RealInput::waitFor([a, list] { return a->selectedId(list) == 101; }));
        RealInput::key(Qt::Key_Return);
        QVERIFY(RealInput::waitFor([a] { return QApplication::focusWidget() == a->detailList(); }));
        QCOMPARE(a->selectedRow(a->detailList()), 0);
    }

    // A refusal leaves the clerk's row: Ctrl+D with nobody chosen, or with the direction filter
    // typed over, says why; then no other applicant is chosen, not the one a card saved earlier
    // in a window since closed, and Delete asks about none but the clerk's.
    void refusalLeavesTheClerksRow_data()
    {
        QTest::addColumn<bool>("nobodyChosen");
        QTest::newRow("«Сначала выберите абитуриента»") << true;
        QTest::newRow("«Не выбрана группа»") << false;
    }
    void refusalLeavesTheClerksRow()
    {
        QFETCH(bool, nobodyChosen);
        frmSprav *a = fromMenu("mnuSpravAb");
        QVERIFY(a);
        QTreeView *list = a->mainList();
        clickApplicant(a, 103);
        // What a card that saved Борисов in a window closed since left in the hand-over.
        SetRecordToOpen(AbitMainRowKind, 105);
        if (nobodyChosen) {
            RealInput::key(Qt::Key_Space, Qt::ControlModifier); // the row let go
            QVERIFY(RealInput::waitFor([a, list] { return a->selectedRow(list) < 0; }));
        } else {
            RealInput::key(Qt::Key_Escape); // to the filter, its text chosen whole
            QVERIFY(RealInput::waitFor([a] { return QApplication::focusWidget() == a->filterCombo(); }));
            RealInput::type(QStringLiteral("x"));
            QVERIFY(RealInput::waitFor([a] { return a->filterCombo()->currentText() == QStringLiteral("x"); }));
        }
        const int current = list->currentIndex().row();
        {
            RealInput::BoxAnswers answers;
            answers.key(Qt::Key_Return);
            RealInput::key(Qt::Key_D, Qt::ControlModifier);
            QVERIFY(RealInput::waitFor([&answers] { return answers.pending() == 0; }));
            RealInput::settle(300);
            QCOMPARE(answers.texts().size(), 1);
            QVERIFY2(answers.texts().at(0).startsWith(nobodyChosen ? QStringLiteral("Сначала выберите абитуриента")
                                                                   : QStringLiteral("Не выбрана группа")),
                     qPrintable(answers.texts().at(0)));
        }
        QVERIFY(a->selectedId(list) != 105);
        if (nobodyChosen) {
            QCOMPARE(a->selectedRow(list), -1);
            QCOMPARE(list->currentIndex().row(), current);
            // The clerk chooses his applicant again: Delete asks about him.
            RealInput::key(Qt::Key_Space);
            QVERIFY(RealInput::waitFor([a, list] { return a->selectedId(list) == 103; }));
            QCOMPARE(deleteQuestion(), QStringLiteral("Удалить абитуриента Алексеева Л. П. (00269)?"));
        } else {
            // The filter says no direction: the list shows none.
            QCOMPARE(a->mainModel()->rows(), 0);
        }
        QCOMPARE(TestSql::count("SELECT ID FROM Abit"), 6);
    }

    // The direction filter used with the mouse, another window, back through «Окно»: the keys
    // are in the list, and Down moves the row, not the filter.
    void backAfterTheFilterKeysInTheList_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("«Окно»") << QStringLiteral("menu");
        QTest::newRow("the other closed") << QStringLiteral("close");
    }
    void backAfterTheFilterKeysInTheList()
    {
        QFETCH(QString, how);
        QVERIFY(run("INSERT INTO Spec (ID, Naim, Code, Sokr, idCource) VALUES (1, 'Экономика', '080100', 'Эк', 1)"));
        QVERIFY(run("INSERT INTO PriorSpec (ID, Sort, idSpec, idAb, idBudget, idFO, idStep) VALUES"
                    " (201, 1, 1, 102, 1, 2, 1), (202, 1, 1, 103, 1, 2, 1), (203, 1, 1, 104, 1, 2, 1)"));
        frmSprav *a = fromMenu("mnuSpravAb");
        QVERIFY(a);
        QComboBox *filter = a->filterCombo();
        RealInput::click(filter, QPoint(filter->width() - 8, filter->height() / 2)); // its arrow
        QAbstractItemView *popup = filter->view();
        QVERIFY(RealInput::waitFor([popup] { return popup->isVisible(); }));
        const int direction = filter->findData(1);
        QVERIFY(direction > 0);
        RealInput::click(popup->viewport(), popup->visualRect(popup->model()->index(direction, 0)).center());
        QVERIFY(RealInput::waitFor([filter, direction] { return filter->currentIndex() == direction; }));
        RealInput::settle(200);
        QCOMPARE(a->mainModel()->rows(), 3);
        const qint64 first = a->selectedId(a->mainList());

        frmSprav *orders = fromMenu("mnuZachAb");
        QVERIFY(orders);
        RealInput::settle(300);
        if (how == QStringLiteral("menu"))
            backThroughWindowMenu(a);
        else
            chooseInMenu("mnuFile", [](QAction *a) { return a->objectName() == QStringLiteral("mnuFileClose"); });
        QVERIFY(RealInput::waitFor([this, a] { return activeChild(m_main.get()) == a; }));
        RealInput::settle(200);
        QCOMPARE(QApplication::focusWidget(), a->mainList());
        RealInput::key(Qt::Key_Down);
        RealInput::settle(200);
        QCOMPARE(filter->currentIndex(), direction);
        QVERIFY(a->selectedId(a->mainList()) != first);
    }

    // A window closed (by «Закрыть окно», Ctrl+F4 or its ✕) gives the keys back to the window
    // the clerk came from, not to the first one opened.
    void closingReturnsToTheWindowBefore_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Файл → Закрыть окно") << QStringLiteral("menu");
        QTest::newRow("Ctrl+F4") << QStringLiteral("key");
        QTest::newRow("✕") << QStringLiteral("close box");
    }
    void closingReturnsToTheWindowBefore()
    {
        QFETCH(QString, how);
        frmSprav *faculties = fromMenu("mnuSprFac");
        QVERIFY(faculties);
        frmSprav *a = fromMenu("mnuSpravAb");
        QVERIFY(a);
        clickApplicant(a, 102);
        frmSprav *q = queryResult();
        QCOMPARE(activeChild(m_main.get()), q);
        RealInput::settle(300);

        if (how == QStringLiteral("menu")) {
            chooseInMenu("mnuFile", [](QAction *a) { return a->objectName() == QStringLiteral("mnuFileClose"); });
        } else if (how == QStringLiteral("key")) {
            RealInput::key(Qt::Key_F4, Qt::ControlModifier);
        } else {
            QMdiSubWindow *sub = subOf(q);
            QVERIFY(sub);
            QStyleOptionTitleBar option;
            option.initFrom(sub);
            option.titleBarFlags = sub->windowFlags();
            option.titleBarState = sub->windowState();
            option.subControls = QStyle::SC_All;
            option.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, sub));
            const QRect box = sub->style()->subControlRect(QStyle::CC_TitleBar, &option, QStyle::SC_TitleBarCloseButton, sub);
            RealInput::click(sub, box.center());
        }
        QVERIFY(RealInput::waitFor([this] { return m_main->mdiArea()->subWindowList().size() == 2; }));
        QVERIFY(RealInput::waitFor([this, a] { return activeChild(m_main.get()) == a; }));
        QVERIFY(RealInput::waitFor([a] { return QApplication::focusWidget() == a->mainList(); }));
        RealInput::key(Qt::Key_Down);
        QVERIFY(RealInput::waitFor([a] { return a->selectedId(a->mainList()) == 103; }));
    }

    // The row the clerk is on stays in view when the window grows smaller: a maximised window
    // restored, the windows cascaded by «Окно».
    void currentRowStaysInView_data()
    {
        QTest::addColumn<bool>("cascade");
        QTest::newRow("restored") << false;
        QTest::newRow("cascaded") << true;
    }
    void currentRowStaysInView()
    {
        QFETCH(bool, cascade);
        QVERIFY(run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300)"
                    " INSERT INTO Abit (ID, RegN, Fam, Name, Otch, pol) SELECT 1000 + i, printf('%05d', 1000 + i),"
                    " 'Яковлев', 'Яков', 'Яковлевич', 0 FROM n"));
        frmSprav *a = fromMenu("mnuSpravAb");
        QVERIFY(a);
        QMdiSubWindow *sub = subOf(a);
        sub->showMaximized();
        RealInput::settle(300);
        QTreeView *list = a->mainList();
        // The last row in view of the big window.
        const QModelIndex low = list->indexAt(QPoint(list->viewport()->width() / 2, list->viewport()->height() - 8));
        QVERIFY(low.isValid() && low.row() > 20);
        RealInput::click(list->viewport(), list->visualRect(low).center());
        QVERIFY(RealInput::waitFor([list, low] { return list->currentIndex().row() == low.row(); }));
        if (cascade) {
            chooseInMenu("mnuWindow", [](QAction *x) { return x->objectName() == QStringLiteral("mnuWindowCascade"); });
        } else {
            sub->showNormal();
            RealInput::settle(300);
        }
        QVERIFY2(list->viewport()->rect().contains(list->visualRect(list->currentIndex())),
                 qPrintable(QStringLiteral("row %1 at %2, viewport %3").arg(list->currentIndex().row())
                                .arg(list->visualRect(list->currentIndex()).top()).arg(list->viewport()->height())));
        QCOMPARE(list->currentIndex().row(), low.row());
    }

    // Tiled side by side, the applicants window keeps its filters and tabs in sight: they go
    // under the toolbar's buttons, not into its overflow, and come back when it is wide again.
    void tiledFiltersStayInSight()
    {
        frmSprav *a = fromMenu("mnuSpravAb");
        QVERIFY(a);
        QVERIFY(fromMenu("mnuSprFac"));
        QVERIFY(fromMenu("mnuSprSpec"));
        chooseInMenu("mnuWindow", [](QAction *x) { return x->objectName() == QStringLiteral("mnuWindowTileVertical"); });
        RealInput::settle(300);
        QVERIFY(a->width() < 600);
        QVERIFY(m_main->grab().save(TestPicture(QStringLiteral("tiled-vertically.png"))));
        const QRect window = a->rect();
        QList<QWidget *> shown{a->filterCombo(), a->sexCombo()};
        for (int i = 0; i < 5; ++i)
            shown << a->tab(i);
        for (QWidget *w : shown) {
            QVERIFY2(w->isVisible(), qPrintable(w->objectName()));
            const QRect at(w->mapTo(a, QPoint(0, 0)), w->size());
            QVERIFY2(window.contains(at), qPrintable(w->objectName()));
            QVERIFY2(!at.intersects(a->mainList()->geometry()), qPrintable(w->objectName()));
        }
        QVERIFY(a->filtersBelow());
        for (const char *key : {"keyUp", "keyDown", "keyAdd", "keyDel"}) {
            QWidget *button = a->toolbar()->widgetForAction(a->button(QString::fromLatin1(key)));
            QVERIFY2(button && button->isVisible(), key);
        }
        // A tab chosen by a click there works as on the toolbar.
        RealInput::click(a->tab(1), QPoint(8, a->tab(1)->height() / 2));
        QVERIFY(RealInput::waitFor([a] { return a->tab(1)->isChecked(); }));

        subOf(a)->showMaximized();
        RealInput::settle(300);
        QVERIFY(RealInput::waitFor([a] { return !a->filtersBelow(); }));
        QVERIFY(a->filterCombo()->isVisible());
        QVERIFY(a->toolbar()->rect().contains(QRect(a->tab(0)->mapTo(a->toolbar(), QPoint(0, 0)), a->tab(0)->size())));
    }

    // A number typed from a row far down a campaign of 200,000 in the registration order lands
    // on the row that begins with it, though the first letter's search takes longer than the
    // keyboard's moment between letters; the status line tells that row.
    void typedNumberFromFarDown()
    {
        QVERIFY(run("DELETE FROM Abit"));
        // Exam-list numbers in another order than the registration numbers: 100000 to 299999.
        QVERIFY(run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000)"
                    " INSERT INTO Abit (ID, RegN, nExlist, Fam, Name, pol) SELECT i, printf('%06d', i),"
                    " printf('%d', 100000 + (i * 7919) % 200000), 'Попова', 'Анна', 1 FROM n"));
        const QString wanted = FieldVal(QStringLiteral("SELECT nExlist FROM Abit WHERE ID = 199990"), QStringLiteral("nExlist")).toString();
        frmSprav *a = fromMenu("mnuSpravAb");
        QVERIFY(a);
        subOf(a)->showMaximized();
        RealInput::settle(300);
        QTreeView *list = a->mainList();
        ListModel *model = a->mainModel();
        QCOMPARE(model->rows(), 200000);
        int examColumn = 0;
        for (int c = 1; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == QStringLiteral("№ экз.листа"))
                examColumn = c;
        QVERIFY(examColumn > 0);
        // The clerk scrolls far down and clicks the exam-list number of row 179,985.
        const QModelIndex far = model->index(179984, examColumn);
        list->scrollTo(far, QAbstractItemView::PositionAtCenter);
        RealInput::settle(200);
        RealInput::click(list->viewport(), list->visualRect(far).center());
        QVERIFY(RealInput::waitFor([list] { return list->currentIndex().row() == 179984; }));
        RealInput::settle(200);
        // A search slower than the moment between letters: the letters typed on meanwhile
        // still make one number.
        const int interval = QApplication::keyboardInputInterval();
        QApplication::setKeyboardInputInterval(60);
        RealInput::type(wanted);
        const bool landed = RealInput::waitFor([list] { return list->currentIndex().row() == 199989; }, 8000);
        RealInput::settle(QApplication::keyboardInputInterval() + 100);
        QApplication::setKeyboardInputInterval(interval);
        QVERIFY2(landed, qPrintable(QStringLiteral("typed %1, landed on row %2 (%3)")
                                        .arg(wanted)
                                        .arg(list->currentIndex().row() + 1)
                                        .arg(model->cell(list->currentIndex().row(), examColumn))));
        QCOMPARE(a->selectedId(list), 199990);
        QCOMPARE(CurrentStatusText(), QStringLiteral("Строка: 199990. Всего строк: 200000. "));
    }

    // Ctrl+End and Ctrl+Home pressed in a hurry (Ctrl let go before End): the status line
    // tells the row the keys went to.
    void statusAfterHurriedChords()
    {
        frmSprav *w = fromMenu("mnuSpravAb");
        QVERIFY(w);
        QTreeView *list = w->mainList();
        clickApplicant(w, 102);
        QCOMPARE(CurrentStatusText(), QStringLiteral("Строка: 2. Всего строк: 6. "));
        for (const auto &[chord, row] : {std::pair{Qt::Key_End, 6}, std::pair{Qt::Key_Home, 1}}) {
            RealInput::keyDown(Qt::Key_Control);
            RealInput::keyDown(chord);
            RealInput::keyUp(Qt::Key_Control);
            RealInput::keyUp(chord);
            QVERIFY(RealInput::waitFor([list, row] { return list->currentIndex().row() == row - 1; }));
            RealInput::settle(200);
            QCOMPARE(w->selectedRow(list), row - 1);
            QCOMPARE(CurrentStatusText(), QStringLiteral("Строка: %1. Всего строк: 6. ").arg(row));
        }
    }

    // An enrolled applicant's applications moved by the keys: the real box names his order;
    // «Нет» leaves his priorities, «Да» moves them, and the keys are in his applications again.
    void enrolledApplicantsPrioritiesAsked()
    {
        QVERIFY(run("INSERT INTO Spec (ID, Naim, Code) VALUES (1, 'Экономика', '080100'), (2, 'Юриспруденция', '')"));
        QVERIFY(run("INSERT INTO PriorSpec (ID, Sort, idSpec, idAb, idBudget, idFO, idStep) VALUES"
                    " (1, 1, 1, 101, 1, 2, 1), (2, 2, 2, 101, 1, 2, 1)"));
        QVERIFY(run("INSERT INTO PrZach (ID, prikaz, dZach, idSpec, idFO, idStep) VALUES (1, '15-к', '2024-08-03', 1, 2, 1)"));
        QVERIFY(run("INSERT INTO SpZach (ID, idPrz, idAb, Abzach) VALUES (1, 1, 101, 1)"));
        QVERIFY(run("UPDATE Abit SET Zach=1 WHERE ID=101"));
        frmSprav *a = fromMenu("mnuSpravAb");
        QVERIFY(a);
        clickApplicant(a, 101);
        RealInput::click(a->tab(1), QPoint(8, a->tab(1)->height() / 2));
        QVERIFY(RealInput::waitFor([a] { return a->detailModel()->rows() == 2; }));
        QTreeView *details = a->detailList();
        RealInput::click(details->viewport(), rowPoint(a, details, 2));
        QVERIFY(RealInput::waitFor([a, details] { return a->selectedId(details) == 2; }));
        const auto sorts = [] {
            return FieldVal(QStringLiteral("SELECT group_concat(ID || ':' || Sort, ' ') AS s FROM (SELECT * FROM PriorSpec ORDER BY ID)"),
                            QStringLiteral("s"))
                .toString();
        };
        for (const bool yes : {false, true}) {
            RealInput::BoxAnswers answers;
            if (yes)
                answers.click(QStringLiteral("Да"));
            else
                answers.key(Qt::Key_Return); // «Нет» is the default
            RealInput::key(Qt::Key_Up, Qt::ControlModifier);
            QVERIFY(RealInput::waitFor([&answers] { return answers.pending() == 0; }));
            RealInput::settle();
            QCOMPARE(answers.texts().size(), 1);
            QVERIFY2(answers.texts().at(0).startsWith(QStringLiteral("Абитуриент Алексеев А. Б. (00250) зачислен приказом № 15-к "
                                                                     "от 03.08.2024.")),
                     qPrintable(answers.texts().at(0)));
            QVERIFY(RealInput::waitFor([details] { return QApplication::focusWidget() == details; }));
            QCOMPARE(sorts(), yes ? QStringLiteral("1:2 2:1") : QStringLiteral("1:1 2:2"));
        }
    }
};

QTEST_MAIN(TestListDesktop)
#include "tst_listdesktop.moc"
