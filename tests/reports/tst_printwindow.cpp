// The print entries as the user reaches them in a list window: the print menu of the
// applicants window, the summary button, and "Печать справочника..." of any list.

#include "app/wiring.h"
#include "base/globals.h"
#include "base/sprkinds.h"
#include "common/hiddenwrites.h"
#include "common/scriptedmessages.h"
#include "common/tempsettings.h"
#include "documents/docseams.h"
#include "lists/frmsprav.h"
#include "lists/listdefs.h"
#include "lists/listmodel.h"
#include "lists/listseams.h"
#include "printfixture.h"
#include "platform/workbook.h"
#include "readback.h"

#include <QAction>
#include <QFileInfo>
#include <QTreeView>

#include <memory>

// Built once for the whole run, outside any single test; each test's init empties the settings
// through TempSettings::clear() rather than making a new object.
static TempSettings settingsFolder;

// Drives list windows through their print entries as a user would. PrintFixture collects the files
// that are saved and shown, and ScriptedMessages records each question and supplies the scripted
// answers.
class TestPrintWindow : public QObject
{
    Q_OBJECT

    PrintFixture m_fx;
    // Owns every window that open() makes, so each window stays alive until cleanup and tests can
    // hold raw pointers to it.
    std::vector<std::unique_ptr<frmSprav>> m_windows;

    // The kind reaches the window through Hand().TipSpr rather than the constructor, so it is set
    // before the window is built. A non-empty query goes into sql2 before Form_Load, which turns
    // the window into a query result window (see detailListWhenItHasTheFocus).
    frmSprav *open(int kind, const QString &query = {})
    {
        Hand().TipSpr = kind;
        auto w = std::make_unique<frmSprav>();
        w->sql2 = query;
        w->resize(1200, 700);
        w->show();
        w->Form_Load();
        // Only the unique_ptr moves into the vector, so the window's address stays fixed and the
        // pointer returned below stays valid as more windows are added.
        m_windows.push_back(std::move(w));
        return m_windows.back().get();
    }

    // Flattens a printout into searchable text, with cells joined by '|' and rows by newlines; for
    // example, the rows {"1","Паспорт"} and {"2"} become "1|Паспорт\n2".
    static QString rows(const QString &path)
    {
        QStringList all;
        for (const QStringList &r : ReadBack::of(path).rows)
            all << r.join(QLatin1Char('|'));
        return all.join(QLatin1Char('\n'));
    }

    // The count of rows the list print gives under its date: a number that says what it is.
    static double rowCount(const QString &path)
    {
        // -1 means the file could not be read. No real count is negative, so every comparison then
        // fails.
        Workbook book;
        if (!book.Open(path))
            return -1;
        const Worksheet &ws = book.ActiveSheet();
        // Scans column 1 from the top for a numeric cell whose number format carries the label
        // "Всего строк". The count is stored as a number and the label lives only in its format.
        for (int r = 1; r <= ws.LastRow(); ++r)
            if (ws.Value(r, 1).kind == CellKind::Number && ws.Format(r, 1).numberFormat.contains(QStringLiteral("Всего строк")))
                return ws.Value(r, 1).number;
        return -1;
    }

private slots:
    void init()
    {
        // Set up before the fixture so that any hidden cell write made while preparing or printing
        // fails the test.
        FailOnHiddenCellWrites();
        TempSettings::clear();
        QVERIFY(m_fx.setUp());
        ResetHandOver();
        WireListWindow();
        Modes().NoExams = false;
        // Variant 3 of the application form is the one applicationFormOfTheChosenApplication
        // relies on; it prints the application selected on the tab.
        Modes().ZayavForm = 3;
        Modes().RaspForm = 0;
    }
    void cleanup()
    {
        // Windows are destroyed first, while the fixture's state still exists.
        m_windows.clear();
        m_fx.tearDown();
    }

    // The menu item asks, checks, and prints for the applicant selected in the list.
    void cardOfTheSelectedApplicant()
    {
        frmSprav *w = open(KindAbitList);
        w->selectId(w->mainList(), 1);
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes);
        w->printItem(QStringLiteral("keyCard"))->trigger();
        QCOMPARE(msgs.texts().first(), QStringLiteral("Печатать карточку абитуриента Иванова И. И. (0125)?"));
        QCOMPARE(m_fx.shown.size(), 1);
        QCOMPARE(QFileInfo(m_fx.shown.first()).fileName(), QStringLiteral("Карточка абитуриента №0125.xlsx"));
        // The selected applicant's ID is handed over as the parent of the printout.
        QCOMPARE(Hand().ParentId, 1);
    }

    // Each print question names the applicant selected, as the delete question does, after
    // "абитуриента": in the genitive.
    void questionNamesTheApplicant_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("question");
        QTest::newRow("application form") << "keyZ" << "" << "Печатать заявление абитуриента Иванова И. И. (0125)?";
        QTest::newRow("card") << "keyCard" << "" << "Печатать карточку абитуриента Иванова И. И. (0125)?";
        QTest::newRow("receipt") << "keyRasp" << "" << "Печатать расписку абитуриента Иванова И. И. (0125)?";
        QTest::newRow("exam list") << "keyExList" << "" << "Печатать экзаменационный лист абитуриента Иванова И. И. (0125) в Word?";
        QTest::newRow("individual sheet") << "keyIndVed" << ""
                                          << "Печатать индивидуальную экзаменационную ведомость абитуриента Иванова И. И. (0125) в Excel?";
        const char *belova = "UPDATE Abit SET Fam = 'Белова', Name = 'Ксения', Otch = 'Игоревна', pol = 1, RegN = '8' WHERE ID = 1";
        QTest::newRow("a woman") << "keyZ" << belova << "Печатать заявление абитуриента Беловой К. И. (8)?";
        QTest::newRow("a woman of a name of either sex")
            << "keyRasp" << "UPDATE Abit SET Fam = 'Гоголь', Name = 'Ника', Otch = NULL, pol = 1, RegN = '8' WHERE ID = 1"
            << "Печатать расписку абитуриента Гоголь Н. (8)?";
        // A genitive corrected by hand is the one named.
        QTest::newRow("corrected by hand") << "keyCard"
                                           << "UPDATE PADEG SET FamAIm = 'Иванов', FamARod = 'Иванова-правка' WHERE idab = 1"
                                           << "Печатать карточку абитуриента Иванова-правка И. И. (0125)?";
    }
    void questionNamesTheApplicant()
    {
        QFETCH(QString, key);
        QFETCH(QString, setup);
        QFETCH(QString, question);
        // An empty setup keeps the fixture's own applicant, Иванов И. И. with number 0125.
        if (!setup.isEmpty())
            QVERIFY(TestSql::run(setup));
        frmSprav *w = open(KindAbitList);
        w->selectId(w->mainList(), 1);
        ScriptedMessages msgs;
        // Answering No shows the question but prints nothing, so shown must stay empty.
        msgs.answer(MsgAnswer::No);
        w->printItem(key)->trigger();
        QCOMPARE(msgs.texts(), QStringList{question});
        QVERIFY(m_fx.shown.isEmpty());
    }

    void noSelectionIsRefused()
    {
        frmSprav *w = open(KindAbitList);
        // Both the selection and the current index are cleared, so no row counts as chosen. The
        // refusal message must then come before any file is saved.
        w->mainList()->clearSelection();
        w->mainList()->setCurrentIndex(QModelIndex());
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes);
        w->Toolbar1_ButtonMenuClick(QStringLiteral("keyRasp"));
        QCOMPARE(msgs.last(), QStringLiteral("Сначала выберите абитуриента, для которого необходимо печатать расписку в "
                                             "приеме документов."));
        QCOMPARE(m_fx.saved(), 0);
    }

    // Variant 3 concerns the application selected on the applications tab.
    void applicationFormOfTheChosenApplication()
    {
        frmSprav *w = open(KindAbitList);
        w->selectId(w->mainList(), 1);
        // Tab 1 switches the detail list to the applicant's applications.
        w->rb_Click(1);
        QCOMPARE(w->detailKind(), int(KindPriorSpec));
        w->selectId(w->detailList(), 1); // Юриспруденция, the second priority
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes);
        w->Toolbar1_ButtonClick(QStringLiteral("PrintV"));
        QCOMPARE(m_fx.shown.size(), 1);
        const QString text = rows(m_fx.shown.first());
        QVERIFY(text.contains(QStringLiteral(" Юриспруденция")));
        QVERIFY(text.contains(QStringLiteral("В приказ о зачислении не включен(а).")));
    }

    // Without an application chosen on the tab (only the row it opened on), the form is of
    // the application the applicant is enrolled on, with its order's outcome.
    void applicationFormWithoutAChoiceIsTheEnrolledOne()
    {
        // Moves the order to direction 2, form 1 and the other kind of financing. The enrolled
        // application then differs from Экономика, the first-priority row the tab opens on, so the
        // test can tell which application the form uses.
        QVERIFY(TestSql::run(QStringLiteral("UPDATE PrZach SET idSpec = 2, idFO = 1")));
        QVERIFY(TestSql::run(QStringLiteral("UPDATE SpZach SET idBudget = 2")));
        frmSprav *w = open(KindAbitList);
        w->selectId(w->mainList(), 1);
        w->rb_Click(1);
        QCOMPARE(w->detailKind(), int(KindPriorSpec));
        QCOMPARE(w->selectedRow(w->detailList()), 0); // the first by priority, Экономика
        ScriptedMessages msgs;
        msgs.answer(MsgAnswer::Yes);
        w->Toolbar1_ButtonClick(QStringLiteral("PrintV"));
        QCOMPARE(m_fx.shown.size(), 1);
        const QString text = rows(m_fx.shown.first());
        QVERIFY2(text.contains(QStringLiteral(" Юриспруденция")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Зачислен(а) приказом № 15-к от 05.08.2013, Оплата стоимости обучения.")), qPrintable(text));
    }

    void listShownAsAWorkbook()
    {
        frmSprav *w = open(KindFac);
        ScriptedMessages msgs;
        // No answer is scripted; the single expected message is the report of the saved file.
        w->bPrint_Click();
        QCOMPARE(msgs.count(), 1);
        QCOMPARE(m_fx.shown.size(), 1);
        const QString text = rows(m_fx.shown.first());
        QVERIFY(text.contains(QStringLiteral("Экономический")));
        // The fixture holds one faculty, so the printed count is 1.
        QCOMPARE(rowCount(m_fx.shown.first()), 1.0);
    }

    // The list that has the focus is printed; an applicant's detail list is named by its
    // tab and the applicant, on paper and as a file, also from a query's result window; a
    // window's own title makes a file name a person reads.
    void detailListWhenItHasTheFocus_data()
    {
        QTest::addColumn<bool>("query");
        QTest::newRow("applicants window") << false;
        QTest::newRow("query result") << true;
    }
    void detailListWhenItHasTheFocus()
    {
        QFETCH(bool, query);
        // Restricting the query to ID 1 gives the window a title with ": Результат выборки", which
        // the file name turns into " — ".
        frmSprav *w = open(KindAbitList, query ? ApplicantListSelect() + QStringLiteral(" WHERE a.ID=1") : QString());
        QCOMPARE(w->windowTitle(), query ? QStringLiteral("Абитуриенты: Результат выборки") : QStringLiteral("Абитуриенты"));
        {
            ScriptedMessages msgs;
            w->mainList()->setFocus();
            w->bPrint_Click();
            QCOMPARE(m_fx.shown.size(), 1);
            // takeFirst empties shown, so the detail list's printout below is at index 0, and
            // last() equals first().
            QCOMPARE(QFileInfo(m_fx.shown.takeFirst()).fileName(),
                     query ? QStringLiteral("Абитуриенты — Результат выборки.xlsx") : QStringLiteral("Абитуриенты.xlsx"));
        }
        w->selectId(w->mainList(), 1);
        w->rb_Click(0); // documents
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // A real click on the detail list, followed by setFocus, makes that list the focused one;
        // focus decides which list bPrint_Click prints.
        QTest::mouseClick(w->detailList()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        w->detailList()->setFocus();
        QVERIFY(w->detailList()->hasFocus());
        ScriptedMessages msgs;
        w->bPrint_Click();
        QCOMPARE(m_fx.shown.size(), 1);
        const QString text = rows(m_fx.shown.first());
        QVERIFY(text.contains(QStringLiteral("Паспорт")));
        QCOMPARE(rowCount(m_fx.shown.last()), 3.0);
        QVERIFY2(text.contains(QStringLiteral("Документы — Иванов Иван Иванович")), qPrintable(text.left(300)));
        QVERIFY2(!text.contains(QStringLiteral("Абитуриенты")), qPrintable(text.left(300)));
        QCOMPARE(QFileInfo(m_fx.shown.first()).fileName(), QStringLiteral("Документы — Иванов Иван Иванович.xlsx"));
    }

    // The document window's print, after its checks and question, makes the document's form.
    void documentWindowPrint()
    {
        // Wires the document window's seams so that printDocument reaches the real print code
        // without opening a window.
        WireDocumentWindow();
        ScriptedMessages msgs;
        DocumentSeams().printDocument(KindVedom, 1);
        DocumentSeams().printDocument(KindPrZach, 1);
        // Each call answers its question from the default script, and both prints are shown in
        // call order.
        QCOMPARE(m_fx.shown.size(), 2);
        QCOMPARE(QFileInfo(m_fx.shown.at(0)).fileName(), QStringLiteral("Экзаменационная ведомость №3.xlsx"));
        QCOMPARE(QFileInfo(m_fx.shown.at(1)).fileName(), QStringLiteral("Приказ о зачислении №15-к.xlsx"));
        QVERIFY(rows(m_fx.shown.at(0)).contains(QStringLiteral("Иванов Иван Иванович")));
    }

    void summaryAndRecommendedButtons()
    {
        frmSprav *sheets = open(KindVedom);
        {
            ScriptedMessages msgs;
            msgs.answer(MsgAnswer::Yes);
            // For a window of sheets, the button prints the rating sheet after asking first.
            sheets->Toolbar1_ButtonClick(QStringLiteral("keySved"));
            QCOMPARE(msgs.texts().first(), QStringLiteral("Печатать рейтинговую (сводную) ведомость в Excel?"));
            // value(0) returns an empty string when nothing was shown, so a missing printout fails
            // this comparison instead of crashing.
            QCOMPARE(QFileInfo(m_fx.shown.value(0)).fileName(), QStringLiteral("Рейтинговая ведомость.xlsx"));
        }
        frmSprav *orders = open(KindPrZach);
        ScriptedMessages msgs;
        // For a window of orders, the same key prints the recommended lists without a question.
        // shown keeps the first window's file, so this one is at index 1.
        orders->Toolbar1_ButtonClick(QStringLiteral("keySved"));
        QCOMPARE(msgs.count(), 1); // no question: the report of the saved file only
        QCOMPARE(QFileInfo(m_fx.shown.value(1)).fileName(), QStringLiteral("Списки рекомендованных к зачислению.xlsx"));
    }
};

QTEST_MAIN(TestPrintWindow)
#include "tst_printwindow.moc"
