/*
 * Drives the document window frmPFSch through its two kinds, exam sheets (KindVedom) and enrolment
 * orders (KindPrZach), as a user would. Each test builds its rows with DocFixture and sets the
 * Hand() fields through handOver, then constructs the window and clicks, types or calls its
 * toolbar commands. init replaces the list-building, check, enrolment, row-move, print and
 * multiple-choice seams with lambdas that only record a Call, so most tests check what was asked
 * for. A few tests wire or call the real enrolment functions instead. Message boxes are answered
 * by the answers queued on m_msgs and kept for comparison, and some tests save screenshots through
 * TestPicture.
 */
#include "app/wiring.h"
#include "base/globals.h"
#include "base/sprkinds.h"
#include "common/keyboard.h"
#include "common/declinednames.h"
#include "common/progressseen.h"
#include "common/scriptedmessages.h"
#include "common/tempsettings.h"
#include "common/testdb.h"
#include "common/testpictures.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "docfixture.h"
#include "documents/docgridmodel.h"
#include "documents/docseams.h"
#include "documents/frmpfsch.h"
#include "editor/layout/frmsd1.h"
#include "shell/helpaids.h"
#include "enrolment/zachlist.h"
#include "lists/frmsprav.h"
#include "lists/listmodel.h"
#include "lists/listseams.h"
#include "platform/progressdialog.h"
#include "platform/status.h"
#include "shell/listsource.h"
#include "shell/settings.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QColor>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QHeaderView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextBrowser>
#include <QTest>
#include <QToolBar>
#include <QToolTip>
#include <QHelpEvent>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>
#include <optional>

// A static object, so it is built before main and QTEST_MAIN run, and it lasts until the process
// ends. Every test shares it.
static TempSettings settingsFolder;

using namespace DocFixture;

namespace {

// Every window is built right after this. ResetHandOver first clears what an earlier window left.
// Then the kind, the document (0 for a new one), the copy flag and the filter are set. In these
// tests the filter is a discipline for a sheet and a direction for an order.
void handOver(int kind, qint64 id, bool copy = false, qint64 filter = 0)
{
    ResetHandOver();
    Hand().TipSpr = kind;
    Hand().CurId = id;
    Hand().CopyMode = copy;
    Hand().FilterId = filter;
    Hand().SelMode = true;
}

// Finds the column by its header text; if two headers match, the last one wins. It returns the
// display text of every row in that column, from top to bottom.
QStringList gridColumn(const frmPFSch &w, const QString &caption)
{
    const DocGridModel *m = w.gridModel();
    int col = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == caption)
            col = c;
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, col).data().toString();
    return out;
}

// Only the fourth column's foreground is checked, and only against exactly RGB 128,128,128.
// Another shade, or no colour at all, counts as not grey.
bool grey(const frmPFSch &w, int row) { return w.gridModel()->index(row, 3).data(Qt::ForegroundRole).value<QColor>() == QColor(128, 128, 128); }

// Sends the key to the grid itself, wherever the focus is. press below sends to the focused widget
// instead.
void key(frmPFSch &w, int k) { QTest::keyClick(w.grid(), Qt::Key(k)); }

// Keys to whatever has the focus, as a keyboard sends them.
void press(QKeySequence keys)
{
    QWidget *w = QApplication::focusWidget();
    QVERIFY(w);
    QTest::keySequence(w, keys);
}

// Sets the combo by its visible text. If the text is missing, QVERIFY2 fails with that text and
// returns from choose alone, so the calling test goes on with the combo unchanged.
void choose(QComboBox *c, const QString &text)
{
    const int i = c->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    c->setCurrentIndex(i);
}

} // namespace

// The progress dialog as the program shows it (at once), with what it was seen to show.
class SeenProgress final : public ProgressSink
{
public:
    // Installs itself as the progress sink for as long as the object lives and removes itself in
    // the destructor, so a scope decides which work is watched.
    SeenProgress() { SetProgressSink(this); }
    ~SeenProgress() override { SetProgressSink(nullptr); }
    void begin(const QString &label, int steps) override
    {
        m_shown.begin(label, steps);
        begun << label;
        // open rises on begin and falls on end, so it is above 0 exactly while a progress stands.
        // MessagesOverProgress is given this counter.
        ++open;
    }
    void relabel(const QString &label) override { m_shown.relabel(label); }
    void advance(int done) override
    {
        m_shown.advance(done);
        // A label is recorded only when the dialog exists and is visible at an advance. shown thus
        // holds what a user could have read, while begun holds every label that was asked for.
        if (m_shown.dialog() && m_shown.dialog()->isVisible())
            shown << m_shown.dialog()->labelText();
    }
    void end() override
    {
        m_shown.end();
        ++ended;
        --open;
    }
    QStringList begun, shown;
    int ended = 0, open = 0;

private:
    QProgressDialogSink m_shown{0};
};

// Each test function gets its own database, message script and seams from init. The fields below
// carry the direction and profile made there and the Calls that the seams record.
class TestDocWindow : public QObject
{
    Q_OBJECT
    std::optional<TestDb> m_db;
    // Made in init after the database, and destroyed in cleanup before it.
    std::unique_ptr<ScriptedMessages> m_msgs;
    qint64 m_spec = 0, m_prof = 0;
    // What a recording seam saw: the command's name; the document kind, for print and choose; the
    // document ID; and, for a move, the row's ID and the step, 1 for down and -1 for up.
    struct Call
    {
        QString what;
        int kind = 0;
        qint64 id = 0, row = 0;
        int step = 0;
    };
    QList<Call> m_calls;

    // A stored sheet or order of the direction with a row for each applicant named, each
    // applicant with an application; the document's ID and its rows' IDs.
    std::pair<qint64, QList<qint64>> documentWithRows(int kind, const QStringList &fams)
    {
        // Five places on budget 1 for the direction, so that an order has a plan to open against.
        // A sheet is always "1" on discipline 1, and an order is "1".
        addPlan(m_spec, m_prof, 1, 5);
        const qint64 doc = kind == KindVedom ? addSheet("1", 1) : addOrder("1", m_spec, m_prof);
        QList<qint64> rows;
        for (const QString &fam : fams) {
            const qint64 a = addApplicant(fam);
            addApplication(a, m_spec, m_prof);
            // Each row points at its own applicant: a result of 70 on a sheet, or an order row
            // with budget 1 and a total of 200.
            rows << (kind == KindVedom ? addResult(doc, a, 70) : addListRow(doc, a, 1, 200));
        }
        return {doc, rows};
    }

    // An order as an office has it: plan figures of three kinds of financing, applicants
    // with points in two graded tests and a pass/fail one, originals and copies; with a
    // sheet given, each applicant's result in it too.
    qint64 officeOrder(int people, qint64 sheet = 0)
    {
        // Sixteen surnames; a larger number of people is cut to 16 by the std::min below.
        const QStringList fams{"Соколова", "Михайлов", "Новиков", "Фёдорова", "Морозов", "Волкова", "Алексеев", "Лебедев",
                               "Семенова", "Егоров", "Павлова", "Козлов", "Степанов", "Николаева", "Орлов", "Андреева"};
        // Plans of 10, 2 and 3 places on budgets 1, 3 and 2, 15 in all, which renderBoth reads
        // back as the control figures.
        addPlan(m_spec, m_prof, 1, 10);
        addPlan(m_spec, m_prof, 3, 2);
        addPlan(m_spec, m_prof, 2, 3);
        const qint64 order = addOrder("15-к", m_spec, m_prof);
        for (int n = 0; n < std::min(people, int(fams.size())); ++n) {
            // The average cycles with n % 5: n = 0 gives 3.5, n = 4 gives 4.7, and n = 5 starts
            // again at 3.5.
            const qint64 a = addApplicant(fams[n], 3.5 + n % 5 * 0.3);
            if (sheet > 0)
                addResult(sheet, a, 40 + (n * 7) % 60);
            // Budget 2 goes to n = 3, 7, 11 and 15. Budget 3 goes to n = 5 and 12, where n % 7 ==
            // 5 but n % 4 != 3. Everyone else gets budget 1. Totals fall by 6 from 260, all rows
            // share sort 12, and the first three rows are marked enrolled.
            const qint64 row = addListRow(order, a, n % 4 == 3 ? 2 : (n % 7 == 5 ? 3 : 1), 260 - n * 6, 12, n < 3);
            addPoints(row, 1, 90 - n * 2, 1);
            addPoints(row, 2, 85 - n, 2);
            // The third test, discipline 4, gets 0 for n = 9 and -1 for everyone else.
            // orderRowFits renames this discipline.
            addPoints(row, 4, n == 9 ? 0 : -1, 3);
            // Copy is 1 for n = 0, 3, 6, 9, 12 and 15 and 0 for the rest, so the list holds both
            // kinds of document.
            TestSql::run("INSERT INTO SdDoc (idAb, idDoc, Copy) VALUES (?, 2, ?)", {a, n % 3 == 0 ? 1 : 0});
        }
        return order;
    }

    void render(frmPFSch &w, const QString &name)
    {
        // A failed grab or save fails the test from inside render only; the caller goes on.
        QVERIFY(w.grab().save(TestPicture(name)));
    }

    // An order whose list holds two applicants with originals for one place: its second row
    // comes grey once the places are worked out.
    qint64 orderOfTwoForOnePlace()
    {
        // One place for two applicants with originals, equal totals of 200 and equal points, so
        // the placement must leave one of them out.
        addPlan(m_spec, m_prof, 1, 1);
        const qint64 order = addOrder("1", m_spec, m_prof);
        for (const char *fam : {"Андреев", "Борисов"}) {
            const qint64 a = addApplicant(fam);
            addApplication(a, m_spec, m_prof);
            TestSql::run("INSERT INTO SdDoc (idAb, idDoc, Copy) VALUES (?, 2, 0)", {a});
            addPoints(addListRow(order, a, 1, 200, 1), 1, 90, 1);
        }
        return order;
    }

private slots:
    void init()
    {
        // A fresh database for each test. The setting, the direction and its two profiles go into
        // it below, so every test starts with m_spec and m_prof set. The second profile,
        // "Информационные системы", has no plan unless a test adds one.
        QVERIFY(m_db.emplace().ok());
        m_msgs = std::make_unique<ScriptedMessages>();
        // The real window wiring goes in first and the recording lambdas after it, so the lambdas
        // replace whatever seams the wiring installed. enrolmentFromTheWindow wires again to get
        // the real enrolment back.
        WireListWindow();
        WireDocumentWindow();
        m_calls.clear();
        // "0" is the mode the tests assume by default. averageScoreOrder, blankAverageAndTotal and
        // enrolmentFromTheWindow store "1" to rank by the certificate average.
        SaveSetting("Setting", "Галка2", "0");
        m_spec = addSpec("Прикладная информатика");
        m_prof = addProfile(m_spec, "Информатика в экономике");
        addProfile(m_spec, "Информационные системы");
        DocumentSeams().zachListFill = [this](qint64 id, const std::function<void()> &) { m_calls.append({"fill", 0, id}); };
        DocumentSeams().zachListCheck = [this](qint64 id, const std::function<void()> &) { m_calls.append({"check", 0, id}); };
        DocumentSeams().zachListEnrol = [this](qint64 id, const std::function<void()> &) { m_calls.append({"enrol", 0, id}); };
        // Returns true, so the window takes each move as done. orderRowMoves puts the real
        // ZachRowMove here instead.
        DocumentSeams().zachRowMove = [this](qint64 id, qint64 row, int step) {
            m_calls.append({"move", 0, id, row, step});
            return true;
        };
        DocumentSeams().printDocument = [this](int kind, qint64 id) { m_calls.append({"print", kind, id}); };
        // Returns true, as if a choice had been made. directionsChosenByKeys replaces it with a
        // lambda that also adds results.
        DocumentSeams().chooseMany = [this](int kind, qint64 id) { m_calls.append({"choose", kind, id}); return true; };
    }
    void cleanup()
    {
        m_msgs.reset();
        m_db.reset();
    }

    // An order whose year's placement must be worked out anew shows its rows at once and says
    // so in the status line; the grey rows follow. A write elsewhere leaves the placement kept:
    // the next open is grey at once; a changed mark has it worked out again.
    void orderRowsBeforeTheirPlaces()
    {
        // Two places for four applicants, each with an original. Totals are 290, 280, 270 and 260
        // and points 89 to 86 as n grows, so rows 2 and 3 are the ones beyond the plan.
        addPlan(m_spec, m_prof, 1, 2);
        const qint64 order = addOrder("1", m_spec, m_prof);
        QList<qint64> abits;
        int n = 0;
        for (const char *fam : {"Андреев", "Борисов", "Васильев", "Григорьев"}) {
            abits << addApplicant(fam);
            addApplication(abits.last(), m_spec, m_prof);
            TestSql::run("INSERT INTO SdDoc (idAb, idDoc, Copy) VALUES (?, 2, 0)", {abits.last()});
            ++n;
            addPoints(addListRow(order, abits.last(), 1, 300 - 10 * n, 1), 1, 90 - n, 1);
        }
        // Cleared first, so the status text checked below is the window's own.
        SetStatusText(QString());
        const QString placing = QStringLiteral("Идет расчет мест по приоритетам...");
        {
            handOver(KindPrZach, order);
            frmPFSch w;
            // Checked before show: the rows are already there while the placement is still
            // pending, so nothing is grey and the status gives the placing text.
            QCOMPARE(gridColumn(w, "Фамилия"), QStringList({"Андреев", "Борисов", "Васильев", "Григорьев"}));
            QVERIFY(!grey(w, 2) && !grey(w, 3));
            QCOMPARE(CurrentStatusText(), placing);
            w.show();
            // The grey rows appear only after show, so QTRY_ waits for them.
            QTRY_VERIFY(grey(w, 2) && grey(w, 3));
            QVERIFY(!grey(w, 0) && !grey(w, 1));
            QCOMPARE(CurrentStatusText(), QString("Готово."));
        }
        // Writes only a telephone number. The next window finds the placement kept, greys its rows
        // at once and leaves the status line empty.
        TestSql::run("UPDATE Abit SET Tel='+7 900 000-00-00' WHERE ID=?", {abits[2]});
        SetStatusText(QString());
        {
            handOver(KindPrZach, order);
            frmPFSch w;
            QVERIFY(!grey(w, 0) && !grey(w, 1) && grey(w, 2) && grey(w, 3));
            QCOMPARE(CurrentStatusText(), QString());
        }
        // Борисов's mark falls below Васильев's and Григорьев's: he drops beyond the plan.
        TestSql::run("UPDATE SpZach SET Itogo=100 WHERE idAb=?", {abits[1]});
        {
            handOver(KindPrZach, order);
            frmPFSch w;
            QCOMPARE(CurrentStatusText(), placing);
            w.show();
            QTRY_COMPARE(CurrentStatusText(), QString("Готово."));
            // The rows are ranked anew by total: 290, 270, 260 and then Борисов's 100. The two
            // grey rows are now Григорьев and Борисов.
            QCOMPARE(gridColumn(w, "Фамилия"), QStringList({"Андреев", "Васильев", "Григорьев", "Борисов"}));
            QVERIFY(!grey(w, 0) && !grey(w, 1) && grey(w, 2) && grey(w, 3));
        }
    }

    // A grey row says why the enrolment will not take it, in the recommended lists' words: as
    // the tooltip of its cells and in the status line while it is the current row; the reasons
    // come with the grey rows, after the rows. A row that is taken says nothing.
    void greyRowsSayWhy()
    {
        // One place on m_prof and five on a second profile of the same direction, with one order
        // for each.
        addPlan(m_spec, m_prof, 1, 1);
        const qint64 other = addProfile(m_spec, "Прикладная информатика в дизайне");
        addPlan(m_spec, other, 1, 5);
        const qint64 order = addOrder("1", m_spec, m_prof);
        const qint64 otherOrder = addOrder("2", m_spec, other);
        struct Person
        {
            const char *fam;
            bool original;
            bool prefersOther;
        };
        const Person people[] = {{"Андреев", true, false}, {"Борисов", true, true}, {"Васильев", false, false},
                                 {"Григорьев", true, false}};
        QList<qint64> rows;
        int n = 0;
        for (const Person &p : people) {
            const qint64 a = addApplicant(p.fam);
            ++n;
            // Борисов's application here is his second choice (Sort 2). The next statement gives
            // him the other profile as his first choice and a row of 280 on its order, where five
            // places take him.
            TestSql::run("INSERT INTO PriorSpec (Sort, idSpec, idAb, idBudget, idFO, idStep, idProf) VALUES (?,?,?,1,2,1,?)",
                         {p.prefersOther ? 2 : 1, m_spec, a, m_prof});
            if (p.prefersOther) {
                TestSql::run("INSERT INTO PriorSpec (Sort, idSpec, idAb, idBudget, idFO, idStep, idProf) VALUES (1,?,?,1,2,1,?)",
                             {m_spec, a, other});
                addPoints(addListRow(otherOrder, a, 1, 280, 1), 1, 80, 1);
            }
            // Copy 0 records an original; Васильев brought only a copy.
            TestSql::run("INSERT INTO SdDoc (idAb, idDoc, Copy) VALUES (?, 2, ?)", {a, p.original ? 0 : 1});
            // n is already counted up, so the totals run 290, 280, 270 and 260 and the points 89
            // to 86. Андреев alone holds the one place, and Григорьев, who has an original, loses
            // the competition.
            rows << addListRow(order, a, 1, 300 - 10 * n, 1);
            addPoints(rows.last(), 1, 90 - n, 1);
        }
        SetStatusText(QString());
        handOver(KindPrZach, order);
        frmPFSch w;
        w.show();
        QTRY_VERIFY(grey(w, 1) && grey(w, 2) && grey(w, 3));
        QCOMPARE(gridColumn(w, "Фамилия"), QStringList({"Андреев", "Борисов", "Васильев", "Григорьев"}));
        // Row 0 is taken and has no reason. The other rows, in grid order: passes on first
        // priority to the other profile, has no original, lost the competition.
        const QStringList why{QString(), "проходит по приоритету 1: Прикладная информатика, профиль «Прикладная информатика в дизайне», "
                              "очная форма обучения, Бюджет субъектов РФ",
                              "не сдан оригинал документа об образовании", "не прошел(ла) по конкурсу"};
        // Column 0 is left out of the check; every other cell of a row carries the same tooltip.
        for (int r = 0; r < 4; ++r)
            for (int c = 1; c < w.gridModel()->columnCount(); ++c)
                QCOMPARE(w.gridModel()->index(r, c).data(Qt::ToolTipRole).toString(), why[r]);
        // Focusing the grid puts its current row on 0, the taken row, so the status line keeps its
        // "Готово.".
        w.grid()->setFocus();
        QCOMPARE(w.grid()->currentIndex().row(), 0);
        QCOMPARE(CurrentStatusText(), QString("Готово."));
        for (int r = 1; r < 4; ++r) {
            key(w, Qt::Key_Down);
            QCOMPARE(w.grid()->currentIndex().row(), r);
            QCOMPARE(CurrentStatusText(), why[r]);
        }
        // The tooltip as the view shows it over a grey row's cell.
        const QRect cell = w.grid()->visualRect(w.gridModel()->index(1, 3));
        // A ToolTip help event sent to the viewport at the cell's centre makes the view show its
        // tooltip as a hover would.
        QHelpEvent help(QEvent::ToolTip, cell.center(), w.grid()->viewport()->mapToGlobal(cell.center()));
        QApplication::sendEvent(w.grid()->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), why[1]);
        // QTipLabel is Qt's internal class for the tooltip window. It is found among the top-level
        // widgets so that a picture of it can be saved.
        for (QWidget *tip : QApplication::topLevelWidgets())
            if (tip->inherits("QTipLabel") && tip->isVisible())
                QVERIFY(tip->grab().save(TestPicture("frmPFSch-przach-tip.png")));
        QToolTip::hideText();
        render(w, "frmPFSch-przach-grey.png");
        // qWait lets the resized window lay itself out before the second picture is taken.
        w.resize(1366, 768);
        QTest::qWait(20);
        render(w, "frmPFSch-przach-grey-1366x768.png");
        // Back on the taken row the status line says what it said before.
        key(w, Qt::Key_Home);
        QCOMPARE(w.grid()->currentIndex().row(), 0);
        QCOMPARE(CurrentStatusText(), QString("Готово."));
        // The placement kept: the rows come grey at once, with their reasons; the window closed
        // on a grey row leaves the status line as it was.
        {
            handOver(KindPrZach, order);
            frmPFSch again;
            // Checked before show: with the placement kept, the reasons are there from the
            // constructor on.
            for (int r = 0; r < 4; ++r)
                QCOMPARE(again.gridModel()->index(r, 3).data(Qt::ToolTipRole).toString(), why[r]);
            again.show();
            again.grid()->setFocus();
            key(again, Qt::Key_Down);
            QCOMPARE(CurrentStatusText(), why[1]);
        }
        // The window was closed at the end of the block while it stood on a grey row, and the
        // status line is back to what it said before.
        QCOMPARE(CurrentStatusText(), QString("Готово."));
    }

    // While the places are worked out, for the window's grey rows or the check's report, a
    // progress dialog stands in front and moves.
    void placesWorkedOutBehindAProgress()
    {
        const qint64 order = orderOfTwoForOnePlace();
        const QString placing = QStringLiteral("Идет расчет мест по приоритетам...");
        {
            // Scoped to this block, so the later SeenProgress watches only the check and the
            // build.
            SeenProgress progress;
            handOver(KindPrZach, order);
            frmPFSch w;
            w.show();
            QTRY_VERIFY(grey(w, 1));
            QTRY_VERIFY(w.isActiveWindow()); // the window is the clerk's again
            QCOMPARE(progress.begun, QStringList({placing}));
            QVERIFY(!progress.shown.isEmpty());
            // The box says that keys typed meanwhile are not taken.
            QCOMPARE(progress.shown.first(), placing + "\nКлавиши, нажатые до окончания, не будут приняты.");
            // One progress begun and one ended, so open is back at 0.
            QCOMPARE(progress.ended, 1);
        }
        // The check's long steps each behind its own: the year's lists judged, the list read,
        // the places worked out; none stays open over a question.
        SeenProgress progress;
        // Watches the messages against progress.open. asked counts the messages, and over must
        // stay empty, so no question may come up while a progress stands.
        const MessagesOverProgress questions(progress.open);
        m_msgs->answer(MsgAnswer::Ok);
        QCOMPARE(ZachListCheck(Db(), order, ZachMode::AverageScore).outcome, CheckResult::Reported);
        QVERIFY(questions.asked > 0);
        QCOMPARE(questions.over, QStringList());
        // Three progresses, in this order, all of them ended.
        QCOMPARE(progress.begun, QStringList({QStringLiteral("Идет проверка, не устарели ли списки рекомендуемых к зачислению..."),
                                              QStringLiteral("Идет чтение списка абитуриентов, рекомендованных к зачислению..."),
                                              placing}));
        QVERIFY(!progress.shown.isEmpty());
        QCOMPARE(progress.ended, 3);
        // The build too.
        progress.begun.clear();
        progress.ended = 0;
        QCOMPARE(ZachListFill(Db(), order, ZachMode::AverageScore, false).outcome, FillResult::Built);
        QCOMPARE(progress.begun, QStringList({QStringLiteral("Идет формирование списка абитуриентов, рекомендованных к зачислению...")}));
        QCOMPARE(progress.ended, 1);
    }

    // A message standing over the window after a command's reload (the enrolment's report) is
    // not covered by the progress of the places worked out anew: they wait until it is answered.
    void placesWaitForTheMessageOverTheWindow()
    {
        const qint64 order = orderOfTwoForOnePlace();
        handOver(KindPrZach, order);
        frmPFSch w;
        w.show();
        QTRY_VERIFY(grey(w, 1));
        SeenProgress progress;
        // Raising every total by one changes what the placement reads, so RefList must work the
        // places out again.
        TestSql::run("UPDATE SpZach SET Itogo=Itogo+1 WHERE idPrz=?", {order}); // what the placement reads
        w.RefList();
        QMessageBox box(QMessageBox::Information, QStringLiteral("Абиториум"),
                        QStringLiteral("Процесс зачисления данного списка абитуриентов закончен."), QMessageBox::Ok, &w);
        // Application-modal, as the enrolment's report is, so it blocks input to the window below
        // it.
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        // 300 ms with the box up, long enough for the placement to have started had it not waited.
        QTest::qWait(300);
        QCOMPARE(progress.begun, QStringList());
        // The status already says that the places are being worked out, though no progress has
        // begun.
        QCOMPARE(CurrentStatusText(), QStringLiteral("Идет расчет мест по приоритетам..."));
        box.accept();
        // Once the box is answered, the waiting placement runs with its progress and greys the row
        // again.
        QTRY_COMPARE(progress.begun, QStringList({QStringLiteral("Идет расчет мест по приоритетам...")}));
        QTRY_VERIFY(grey(w, 1));
    }

    // Deleting one row of an order or of an exam sheet names its applicant in the genitive.
    void rowDeleteDeclinesTheApplicant_data() { DeclinedNameRows(); }
    void rowDeleteDeclinesTheApplicant()
    {
        QFETCH(QStringList, fio);
        QFETCH(int, pol);
        QFETCH(QString, rod);
        // AddNamedApplicant and DeclinedNameRows supply the applicant's name and sex (fio and
        // pol), and rod is the genitive form the question must use.
        const qint64 abit = AddNamedApplicant(fio, pol);
        QVERIFY(abit > 0);
        const qint64 spec = addSpec("Экономика");
        // A direction without a profile: a prof of 0 stores NULL.
        const qint64 order = addOrder("5-к", spec, 0);
        addListRow(order, abit, 1, 150);
        const qint64 sheet = addSheet("9", 2);
        addResult(sheet, abit, 70);
        // The same applicant has one order row and one sheet row. The loop asks the delete
        // question once for each kind.
        for (const auto &[kind, id] : {std::pair{int(KindPrZach), order}, std::pair{int(KindVedom), sheet}}) {
            handOver(kind, id);
            frmPFSch w;
            w.show();
            QVERIFY(w.loaded());
            QCOMPARE(w.gridModel()->rowCount(), 1);
            w.selectOnly(0);
            m_msgs->clear();
            // No keeps the row, which the row count checks afterwards.
            m_msgs->answer(MsgAnswer::No);
            key(w, Qt::Key_Delete);
            QCOMPARE(m_msgs->texts(), QStringList{QStringLiteral("Удалить выделенную строку абитуриента ") + rod + QLatin1Char('?')});
            QCOMPARE(w.gridModel()->rowCount(), 1);
        }
    }

    // Rows of an order that cannot be deleted (the working file taken away, as a full disk
    // refuses them too) are said plainly: none of them was deleted, and why.
    void rowsNotDeletedAreSaidPlainly()
    {
        const qint64 spec = addSpec("Экономика");
        const qint64 order = addOrder("6-к", spec, 0);
        for (int i = 0; i < 3; ++i) {
            const qint64 abit = AddNamedApplicant({QStringLiteral("Петров"), QStringLiteral("Иван"), QStringLiteral("Ильич")}, 1);
            QVERIFY(abit > 0);
            // Three rows that differ in budget (1 to 3) and in total (150 to 148).
            addListRow(order, abit, i + 1, 150 - i);
        }
        handOver(KindPrZach, order);
        frmPFSch w;
        w.show();
        QVERIFY(w.loaded());
        QCOMPARE(w.gridModel()->rowCount(), 3);
        // All three rows are selected, so the refusal counts 3.
        w.grid()->selectAll();
        const QString path = Db().databaseName();
        // Renaming the open database file away makes the deletes fail. It is renamed back right
        // after the key, so that later queries and cleanup find it.
        QVERIFY(QFile::rename(path, path + QStringLiteral(".moved")));
        m_msgs->clear();
        m_msgs->answer(MsgAnswer::Yes);
        key(w, Qt::Key_Delete);
        QVERIFY(QFile::rename(path + QStringLiteral(".moved"), path));
        // Two messages: the delete question, answered Yes, and then the warning.
        QCOMPARE(m_msgs->count(), 2);
        QVERIFY2(m_msgs->last().startsWith(QStringLiteral("Ни одна из 3 строк не удалена: рабочий файл базы данных")),
                 qPrintable(m_msgs->last()));
        QCOMPARE(m_msgs->shown().last().icon, MsgIcon::Warning);
        QCOMPARE(CurrentStatusText(), QStringLiteral("Строки не удалены."));
        // All three rows are still stored.
        QCOMPARE(TestSql::count(QStringLiteral("SELECT ID FROM SpZach WHERE idPrz = ?"), {order}), qint64(3));
    }

    // A new sheet from a list filtered by a discipline, saved by the first row command, its
    // rows added, edited and deleted through the record editor, closed with OK.
    void sheetLifeCycle()
    {
        // An existing sheet "7", so the new sheet is proposed as "8". handOver's filter of 1 makes
        // the discipline Математика.
        addSheet("7", 2);
        handOver(KindVedom, 0, false, 1);
        frmPFSch w;
        w.show();
        QVERIFY(w.loaded());
        QCOMPARE(w.windowTitle(), QString("Экзаменационная ведомость: Новое"));
        QCOMPARE(w.numberBox()->text(), QString("8"));
        QCOMPARE(w.combo("Дисциплина")->currentText(), QString("Математика"));
        QCOMPARE(w.datePicker("Время начала")->time(), QTime(10, 0));
        QCOMPARE(w.datePicker("Время окончания")->time(), QTime(14, 0));
        // The order commands, the plan summary and bPrint are hidden; the sheet's copy command and
        // its examiners are shown.
        QVERIFY(!w.button("keyFormZach")->isVisible());
        QVERIFY(w.button("keyCopy")->isVisible());
        QVERIFY(w.examiners()->isVisible());
        QVERIFY(!w.summa()->isVisible());
        QVERIFY(!w.findChild<QPushButton *>("bPrint")->isVisible());

        // Typing and then erasing a character leaves the title marked: the changed state does not
        // go back when the text does.
        QTest::keyClicks(w.numberBox(), "a");
        QCOMPARE(w.windowTitle(), QString("Экзаменационная ведомость: Новое *"));
        QTest::keyClick(w.numberBox(), Qt::Key_Backspace);
        QCOMPARE(w.windowTitle(), QString("Экзаменационная ведомость: Новое *"));
        choose(w.combo("Система оценивания"), "Стобалльная");

        // The applicant that the editor lambda puts on the sheet.
        const qint64 abit = addApplicant("Смирнов");
        int editorKind = -1;
        // Stands in for the record editor. With CurId 0 it adds a result of 77 to the sheet named
        // by ParentId and reports the new ID; otherwise it sets the open result to 91. DlgOk true
        // tells the window that the edit was accepted.
        ListSeams().openRecordEditor = [&] {
            editorKind = Hand().TipSpr;
            if (Hand().CurId == 0) {
                addResult(Hand().ParentId, abit, 77);
                Hand().CurId = lastId("Exam");
            } else {
                TestSql::run("UPDATE Exam SET zpoint=91 WHERE ID=?", {Hand().CurId});
            }
            Hand().DlgOk = true;
        };
        m_msgs->answer(MsgAnswer::Ok); // save first
        // Insert on an unsaved sheet asks to save first, and Ok saves it. The editor is then
        // opened with the kind KindExam, and Hand().TipSpr is back at KindVedom afterwards.
        key(w, Qt::Key_Insert);
        QCOMPARE(m_msgs->texts(), QStringList({"Для продолжения необходимо сохранить документ. Сохранить?"}));
        QVERIFY(w.docId() > 0);
        QCOMPARE(w.windowTitle(), QString("Экзаменационная ведомость: № 8")); // no longer "Новое *"
        QCOMPARE(editorKind, int(KindExam));
        QCOMPARE(Hand().TipSpr, int(KindVedom));
        QCOMPARE(gridColumn(w, "Фамилия"), QStringList({"Смирнов"}));
        QCOMPARE(gridColumn(w, "Балл для зачисления"), QStringList({"77"}));
        // The added row is the one selected.
        QCOMPARE(w.selectedRows(), QList<int>({0}));

        // Return opens the selected row for editing: EditExisting is set, and the lambda's update
        // shows as 91.
        key(w, Qt::Key_Return);
        QVERIFY(Hand().EditExisting);
        QCOMPARE(gridColumn(w, "Балл для зачисления"), QStringList({"91"}));

        m_msgs->clear();
        m_msgs->answer(MsgAnswer::Yes);
        key(w, Qt::Key_Delete);
        // The row is named by its applicant.
        QCOMPARE(m_msgs->texts().size(), 1);
        // The question names the applicant by surname in the genitive and initials, with more text
        // after the "(".
        QVERIFY2(m_msgs->last().startsWith(QStringLiteral("Удалить выделенную строку абитуриента Смирнова И. П. (")), qPrintable(m_msgs->last()));
        QCOMPARE(w.gridModel()->rowCount(), 0);
        // The count of deleted rows goes to the status line, where the later empty Delete leaves
        // it.
        QCOMPARE(CurrentStatusText(), QString("Удалено строк: 1"));
        // With no row selected nothing is asked: the clerk is told so.
        m_msgs->clear();
        key(w, Qt::Key_Delete);
        QCOMPARE(m_msgs->texts(), QStringList({"Не выделена строка. Сначала выделите строку, которую нужно удалить."}));
        QCOMPARE(CurrentStatusText(), QString("Удалено строк: 1"));

        // OK closes the window with DlgOk set and hands the sheet's ID back in CurId. The stored
        // number is the proposed "8".
        QTest::mouseClick(w.okButton(), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QVERIFY(Hand().DlgOk);
        QCOMPARE(Hand().CurId, w.docId());
        QCOMPARE(FieldVal("SELECT nVedom FROM Vedom WHERE ID=?", "nVedom", {w.docId()}).toString(), QString("8"));
        QCOMPARE(FieldVal("SELECT idOC FROM Vedom WHERE ID=?", "idOC", {w.docId()}).toLongLong(), qint64(2));
    }

    void sheetChecks_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("message");
        QTest::newRow("blank") << "  " << "Необходимо обязательно заполнить поле \"Номер\".";
        QTest::newRow("taken, other case") << "ab-1" << "Значение \"ab-1\" поля \"Номер\" уже имеется в другом документе. Измените введенное значение.";
        QTest::newRow("no grading system") << "5" << "Необходимо обязательно выбрать строку в списке \"Система оценивания\".";
    }
    void sheetChecks()
    {
        QFETCH(QString, number);
        QFETCH(QString, message);
        // A stored "AB-1" makes "ab-1" taken, whatever the letter case. "5" passes the number
        // checks and then fails because a new sheet has no grading system chosen.
        addSheet("AB-1", 1);
        handOver(KindVedom, 0, false, 1);
        frmPFSch w;
        w.show();
        w.numberBox()->setText(number);
        QTest::mouseClick(w.okButton(), Qt::LeftButton);
        QCOMPARE(m_msgs->last(), message);
        QVERIFY(w.isVisible());
        QCOMPARE(w.docId(), qint64(0));
        // Only the sheet stored above exists, so no refused save wrote a row.
        QCOMPARE(TestSql::count("SELECT * FROM Vedom"), qint64(1));
    }

    // A header that cannot be stored is not taken for saved: the window stays open and no
    // row is added to a document that does not exist.
    void failedSaveIsNoSuccess()
    {
        // RAISE(ABORT) makes every insert into Vedom fail with this message, so the header cannot
        // be saved.
        TestSql::run("CREATE TRIGGER refuse BEFORE INSERT ON Vedom BEGIN SELECT RAISE(ABORT, 'диск полон'); END");
        handOver(KindVedom, 0, false, 1);
        frmPFSch w;
        w.show();
        choose(w.combo("Система оценивания"), "Стобалльная");
        bool opened = false;
        // Would record an opening of the record editor, which must not happen.
        ListSeams().openRecordEditor = [&] { opened = true; };
        m_msgs->answer(MsgAnswer::Ok);
        key(w, Qt::Key_Insert);
        QVERIFY(!opened);
        // The message carries the database's own text after "Ошибка: ".
        QVERIFY(m_msgs->last().startsWith("Возникла ошибка при сохранении данных. Проверьте, изменились ли данные в документе. Ошибка: "));
        QVERIFY(m_msgs->last().contains("диск полон"));
        QCOMPARE(w.docId(), qint64(0));
        // The sheet is still unsaved and still changed, so OK tries again and fails again: the
        // window stays and DlgOk is not set.
        QVERIFY(w.docChanged());
        QTest::mouseClick(w.okButton(), Qt::LeftButton);
        QVERIFY(w.isVisible());
        QVERIFY(!Hand().DlgOk);
    }

    // A header refused by a full disk says so alone: the document's data are not in doubt.
    void fullDiskIsNoMatterOfTheData()
    {
        // Setting max_page_count to the current page_count lets the file grow no further, so a
        // save that needs a new page fails as it would on a full disk.
        const qint64 pages = FieldVal(QStringLiteral("PRAGMA page_count"), QStringLiteral("page_count")).toLongLong();
        TestSql::run(QStringLiteral("PRAGMA max_page_count=%1").arg(pages));
        handOver(KindVedom, 0, false, 1);
        frmPFSch w;
        w.show();
        choose(w.combo("Система оценивания"), "Стобалльная");
        // A 20000-character note, long enough to need new pages.
        w.noteBox()->setText(QString(20000, QChar(0x0416)));
        QTest::mouseClick(w.okButton(), Qt::LeftButton);
        // The limit is lifted right after the click, before the checks query the table.
        TestSql::run(QStringLiteral("PRAGMA max_page_count=1000000"));
        // Unlike the message in failedSaveIsNoSuccess, this one carries no advice to check the
        // document's data; it goes straight to the lack of space.
        QVERIFY2(m_msgs->last().startsWith("Возникла ошибка при сохранении данных. Ошибка: на диске не хватает места"),
                 qPrintable(m_msgs->last()));
        QVERIFY(w.isVisible());
        QCOMPARE(TestSql::count("SELECT * FROM Vedom"), qint64(0));
    }

    // Copying a sheet with results, examiners and directions, answered No, Yes, No.
    void copySheet()
    {
        const qint64 source = addSheet("1", 1);
        // The source has one result, one examiner and one direction.
        addResult(source, addApplicant("Иванов"), 70);
        TestSql::run("INSERT INTO Prepod (Fam, Name, Otch) VALUES ('Петров', 'Пётр', 'Петрович')");
        TestSql::run("INSERT INTO PrV (idVedom, idPrepod) VALUES (?, ?)", {source, lastId("Prepod")});
        TestSql::run("INSERT INTO PRNAPR (idVedom, idSpec) VALUES (?, ?)", {source, m_spec});
        // Three questions come up as the copy opens. These answers give no results, the examiner
        // and no directions, as the counts below show.
        m_msgs->answer(MsgAnswer::No);
        m_msgs->answer(MsgAnswer::Yes);
        m_msgs->answer(MsgAnswer::No);
        handOver(KindVedom, source, true);
        frmPFSch w;
        w.show();
        QCOMPARE(m_msgs->count(), 3);
        QVERIFY(w.docId() != source);
        // The copy is saved at once as "2", the number after the source's "1".
        QCOMPARE(w.windowTitle(), QString("Экзаменационная ведомость: № 2"));
        QCOMPARE(TestSql::count("SELECT * FROM Vedom"), qint64(2));
        QCOMPARE(TestSql::count("SELECT * FROM Exam WHERE idVedom=?", {w.docId()}), qint64(0));
        QCOMPARE(TestSql::count("SELECT * FROM PrV WHERE idVedom=?", {w.docId()}), qint64(1));
        QCOMPARE(TestSql::count("SELECT * FROM PRNAPR WHERE idVedom=?", {w.docId()}), qint64(0));
        QCOMPARE(w.examiners()->topLevelItemCount(), 1);
        // The source keeps its own examiner.
        QCOMPARE(TestSql::count("SELECT * FROM PrV WHERE idVedom=?", {source}), qint64(1));

        // the two "Изменить" buttons hand the sheet to the multiple-choice dialog
        QTest::mouseClick(w.findChild<QPushButton *>("cmdEx"), Qt::LeftButton);
        QTest::mouseClick(w.findChild<QPushButton *>("CmdNapr"), Qt::LeftButton);
        QCOMPARE(m_calls.size(), 2);
        QCOMPARE(m_calls[0].kind, int(KindVedom));
        QCOMPARE(m_calls[1].kind, int(KindSpec));
        // The second call, the one for directions, carries the copy's ID.
        QCOMPARE(m_calls[1].id, w.docId());
    }

    // By the keyboard: the directions chosen, the keys go on to the rows they brought; Enter
    // opens the first row, Ctrl+Enter in the rows saves the sheet.
    void directionsChosenByKeys()
    {
        const qint64 sheet = addSheet("1", 1);
        const qint64 a = addApplicant("Смирнов"), b = addApplicant("Кузнецов");
        DocumentSeams().chooseMany = [&](int kind, qint64 id) {
            m_calls.append({"choose", kind, id});
            addResult(id, a, 70);
            addResult(id, b, 60);
            return true;
        };
        qint64 opened = 0;
        // Records which row was opened and cancels the edit, so nothing changes.
        ListSeams().openRecordEditor = [&] {
            opened = Hand().CurId;
            Hand().DlgOk = false;
        };
        handOver(KindVedom, sheet);
        frmPFSch w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto *napr = w.findChild<QPushButton *>("CmdNapr");
        napr->setFocus(Qt::TabFocusReason);
        // Enter on CmdNapr presses it. Afterwards the focus goes to the grid, with the first new
        // row selected.
        TypeLikeAKeyboard("\r");
        QCOMPARE(m_calls.size(), 1);
        QCOMPARE(QApplication::focusWidget(), w.grid());
        QCOMPARE(w.selectedRows(), QList<int>({0}));
        TypeLikeAKeyboard("\r");
        QVERIFY(w.isVisible());
        // The second Enter opens row 0 by its row ID and leaves the window open.
        QCOMPARE(opened, w.gridModel()->grid().rowId(0));
        // Ctrl+Return from the rows saves the sheet and closes the window, handing back the
        // sheet's ID.
        QTest::keyClick(w.grid(), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!w.isVisible());
        QVERIFY(Hand().DlgOk);
        QCOMPARE(Hand().CurId, sheet);
    }

    void missingDocument()
    {
        // A copy of an ID that does not exist: the window does not load and tells the user to
        // refresh.
        handOver(KindPrZach, 999, true);
        frmPFSch w;
        QVERIFY(!w.loaded());
        QCOMPARE(m_msgs->last(), QString("Не найдена копируемая запись. Обновите окно (F5), выделите другую строку."));
    }

    // A new order from a list filtered by its direction: plan figure, save, list building
    // through the enrolment part, greyed rows, print, enrolment, row deletion.
    void orderLifeCycle()
    {
        // Three places in all: two on budget 1 and one on budget 2.
        addPlan(m_spec, m_prof, 1, 2);
        addPlan(m_spec, m_prof, 2, 1);
        QList<qint64> abits;
        for (const char *fam : {"Андреев", "Борисов", "Васильев", "Григорьев"}) {
            abits << addApplicant(fam);
            addApplication(abits.last(), m_spec, m_prof);
            // an original education document: enrolment would take them in turn
            TestSql::run("INSERT INTO SdDoc (idAb, idDoc, Copy) VALUES (?, 2, 0)", {abits.last()});
        }
        // A new order filtered by the direction, so its first profile is preselected.
        handOver(KindPrZach, 0, false, m_spec);
        frmPFSch w;
        w.show();
        QCOMPARE(w.windowTitle(), QString("Зачисление: Новое"));
        QCOMPARE(w.combo("Профиль подготовки")->currentText(), QString("Информатика в экономике"));
        // The control figure reads 0 until the date, qualification and form of study are set. With
        // them it shows the sum of both plans, 2 + 1.
        QCOMPARE(w.summa()->text(), QString("Контрольные цифры: 0"));
        w.datePicker("Дата")->setDate(QDate(2026, 8, 3));
        choose(w.combo("Квалификация (степень)"), "Бакалавр");
        choose(w.combo("Форма обучения"), "Очная");
        QCOMPARE(w.summa()->text(), QString("Контрольные цифры: 3"));
        QVERIFY(!w.button("keyCopy")->isVisible());
        QVERIFY(w.button("keyVerify")->isVisible());
        QVERIFY(!w.examiners()->isVisible());

        // Builds the list as the enrolment part would: four rows with totals 290 to 260, sorts 1
        // to 4, and points 89 to 86 in discipline 1.
        DocumentSeams().zachListFill = [&](qint64 id, const std::function<void()> &) {
            m_calls.append({"fill", 0, id});
            int sort = 0;
            for (qint64 a : abits) {
                ++sort;
                addPoints(addListRow(id, a, 1, 300 - 10 * sort, sort), 1, 90 - sort, 1);
            }
        };
        // Two Ok answers, for the save question and the build question, in that order.
        m_msgs->answer(MsgAnswer::Ok); // save first
        m_msgs->answer(MsgAnswer::Ok); // build
        w.Toolbar1_ButtonClick("keyFormZach");
        QCOMPARE(m_msgs->texts(), QStringList({"Для продолжения необходимо сохранить документ. Сохранить?",
                                               "Сформировать список рекомендуемых к зачислению абитуриентов?"}));
        QVERIFY(w.docId() > 0);
        QCOMPARE(m_calls.last().id, w.docId());
        QCOMPARE(gridColumn(w, "Фамилия"), QStringList({"Андреев", "Борисов", "Васильев", "Григорьев"}));
        // The points come with a leading space, as the column shows them.
        QCOMPARE(gridColumn(w, "Математика"), QStringList({" 89", " 88", " 87", " 86"}));
        // Two places on budget 1 for four budget-1 rows, so rows 2 and 3 turn grey.
        QTRY_VERIFY(!grey(w, 0) && !grey(w, 1) && grey(w, 2) && grey(w, 3));

        // a rebuild that builds nothing leaves the old list and its marks
        TestSql::run("UPDATE SpZach SET Abzach=1 WHERE idAb=?", {abits[0]});
        TestSql::run("UPDATE Abit SET Zach=1 WHERE ID=?", {abits[0]});
        // A build that adds no rows, run after Андреев has been marked enrolled both on this order
        // and on his own record.
        DocumentSeams().zachListFill = [&](qint64, const std::function<void()> &) {};
        m_msgs->clear();
        m_msgs->answer(MsgAnswer::Yes);
        w.Toolbar1_ButtonClick("keyFormZach");
        // The rebuild question defaults to No. Answered Yes, with nothing built, it leaves the
        // four rows and his mark as they were.
        QCOMPARE(m_msgs->shown().first().defaultButton, MsgAnswer::No);
        QCOMPARE(w.gridModel()->rowCount(), 4);
        QVERIFY(zach(abits[0]));

        m_msgs->clear();
        m_msgs->answer(MsgAnswer::Yes);
        w.Toolbar1_ButtonClick("keyPrint");
        QCOMPARE(m_msgs->texts(), QStringList({"Печатать документ зачисления в Excel?"}));
        QCOMPARE(m_calls.last().what, QString("print"));
        QCOMPARE(m_calls.last().kind, int(KindPrZach));

        m_msgs->clear();
        m_msgs->answer(MsgAnswer::Ok);
        // In exam mode the check's question also names the entrance tests; averageScoreOrder sees
        // the shorter wording.
        w.Toolbar1_ButtonClick("keyVerify");
        QCOMPARE(m_msgs->last(), QString("Провести проверку оригиналов документа об образовании, совпадения контрольных цифр и "
                                         "вступительных испытаний?"));
        QCOMPARE(m_calls.last().what, QString("check"));
        m_msgs->answer(MsgAnswer::Ok);
        w.Toolbar1_ButtonClick("keySaveZach");
        QCOMPARE(m_calls.last().what, QString("enrol"));

        // Row 1 is selected and the grid has the focus, so keyDown asks the move seam for step 1
        // with that row's ID.
        w.selectOnly(1);
        w.grid()->setFocus();
        w.Toolbar1_ButtonClick("keyDown");
        QCOMPARE(m_calls.last().what, QString("move"));
        QCOMPARE(m_calls.last().step, 1);
        QCOMPARE(m_calls.last().row, w.gridModel()->grid().rowId(1));

        // a row of an applicant whom another order enrols keeps his mark when deleted here
        const qint64 other = addOrder("99", m_spec, 0);
        // Another order, with a direction only, whose row marks Андреев enrolled. Deleting his row
        // here leaves his Zach set, and the selection lands on row 0.
        addListRow(other, abits[0], 1, 1, 1, true);
        w.selectOnly(0);
        m_msgs->answer(MsgAnswer::Yes);
        key(w, Qt::Key_Delete);
        QCOMPARE(w.gridModel()->rowCount(), 3);
        QVERIFY(zach(abits[0]));
        QCOMPARE(w.selectedRows(), QList<int>({0}));

        // the row editor gets the order's key
        ListSeams().openRecordEditor = [] { Hand().DlgOk = false; };
        key(w, Qt::Key_Insert);
        QCOMPARE(ListGlobals().OrderSpecId, m_spec);
        QCOMPARE(ListGlobals().OrderProfId, m_prof);
        QCOMPARE(ListGlobals().AdmYear, 2026);
        QCOMPARE(Hand().ParentId, w.docId());

        // Closing hands the order back, with CurKind KindPrZach.
        w.close();
        QVERIFY(!w.isVisible());
        QVERIFY(Hand().DlgOk);
        QCOMPARE(Hand().CurId, w.docId());
        QCOMPARE(Hand().CurKind, int(KindPrZach)); // an order's ID: no applicants list takes it
    }

    // "Вверх"/"Вниз" as a clerk uses them, on 64-bit IDs: a row clicked in the grid moves past
    // a neighbour the ranking cannot tell from it and the selection goes with it; past one of
    // other points nothing moves and the status line says why; with the focus in a header
    // field, or at the end of the list, nothing moves.
    void orderRowMoves()
    {
        // sqlite_sequence is reseeded so that the next Abit, PrZach and SpZach IDs lie above 5, 6
        // and 7 billion, past 32 bits. The checks against 0xFFFFFFFF confirm this.
        TestSql::run("DELETE FROM sqlite_sequence WHERE name IN ('Abit', 'PrZach', 'SpZach')");
        TestSql::run("INSERT INTO sqlite_sequence (name, seq) VALUES ('Abit', 5000000000), ('PrZach', 6000000000),"
                     " ('SpZach', 7000000000)");
        const qint64 order = addOrder("7", m_spec, m_prof);
        QVERIFY(order > 0xFFFFFFFFLL);
        addPlan(m_spec, m_prof, 1, 4);
        // Дмитриев alone has 300 and sort 4. The other three share 250 and sort 999, so the
        // ranking cannot tell them apart.
        const struct { const char *fam; double total; } people[] = {{"Дмитриев", 300}, {"Андреев", 250}, {"Борисов", 250},
                                                                    {"Васильев", 250}};
        int sort = 0;
        for (const auto &p : people) {
            const qint64 a = addApplicant(p.fam);
            addApplication(a, m_spec, m_prof);
            QVERIFY(addListRow(order, a, 1, p.total, sort == 0 ? 4 : 999) > 0xFFFFFFFFLL);
            ++sort;
        }
        // The real move in exam mode, so the ranking decides. A result of 0 from it means the row
        // did not move.
        DocumentSeams().zachRowMove = [](qint64 id, qint64 row, int step) { return ZachRowMove(Db(), id, row, step, ZachMode::Exams) != 0; };
        handOver(KindPrZach, order);
        frmPFSch w;
        w.resize(1000, 600);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(gridColumn(w, "Фамилия"), QStringList({"Дмитриев", "Андреев", "Борисов", "Васильев"}));
        QToolBar *bar = w.toolbar();
        // This press clicks the toolbar button of an action, and inside this test it hides the
        // keyboard helper of the same name.
        auto press = [&](const char *k) { QTest::mouseClick(bar->widgetForAction(w.button(QString::fromLatin1(k))), Qt::LeftButton); };
        // Clicks the middle of the row's third column in the viewport, selecting the row as a
        // mouse would.
        auto clickRow = [&](int r) {
            const QRect rect = w.grid()->visualRect(w.gridModel()->index(r, 2));
            QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, rect.center());
        };

        clickRow(2);
        press("keyUp");
        // Борисов goes up past Андреев, his equal, and the selection moves with him to row 1.
        QCOMPARE(gridColumn(w, "Фамилия"), QStringList({"Дмитриев", "Борисов", "Андреев", "Васильев"}));
        QCOMPARE(w.selectedRows(), QList<int>({1}));

        clickRow(0);
        SetStatusText(QString());
        press("keyDown"); // other points and another ground: the ranking keeps them apart
        QCOMPARE(gridColumn(w, "Фамилия"), QStringList({"Дмитриев", "Борисов", "Андреев", "Васильев"}));
        QCOMPARE(w.selectedRows(), QList<int>({0}));
        // QTRY waits for the status line, which explains why the row was not moved.
        QTRY_VERIFY2(CurrentStatusText().startsWith(QStringLiteral("Строка не перемещена: ")), qPrintable(CurrentStatusText()));

        clickRow(3);
        press("keyDown"); // the last row goes nowhere
        QCOMPARE(gridColumn(w, "Фамилия"), QStringList({"Дмитриев", "Борисов", "Андреев", "Васильев"}));
        QCOMPARE(w.selectedRows(), QList<int>({3}));

        clickRow(2);
        // Clicking the number box takes the focus from the grid, so keyUp then moves nothing and
        // asks nothing.
        QTest::mouseClick(w.numberBox(), Qt::LeftButton);
        m_msgs->clear();
        press("keyUp");
        QCOMPARE(gridColumn(w, "Фамилия"), QStringList({"Дмитриев", "Борисов", "Андреев", "Васильев"}));
        QCOMPARE(m_msgs->texts(), QStringList());
        w.close();
    }

    void orderRefusals()
    {
        addPlan(m_spec, m_prof, 1, 5);
        const qint64 existing = addOrder("1", m_spec, m_prof);
        // A copy of the only order: it is proposed as "2", and no rows come with it.
        handOver(KindPrZach, existing, true);
        frmPFSch w;
        w.show();
        QCOMPARE(w.numberBox()->text(), QString("2"));
        QCOMPARE(w.gridModel()->rowCount(), 0);
        QTest::mouseClick(w.okButton(), Qt::LeftButton);
        // Refused because an order with the same data exists.
        QVERIFY(m_msgs->last().startsWith("Невозможно выполнить сохранение, так как документ зачисления с такими данными"));
        // The second profile has no plan, so the next save is refused for missing control figures.
        choose(w.combo("Профиль подготовки"), "Информационные системы");
        QTest::mouseClick(w.okButton(), Qt::LeftButton);
        QCOMPARE(m_msgs->last(), QString("Невозможно сохранить документ зачисления, т.к. не введены контрольные цифры!"));
        QVERIFY(w.isVisible());
        QCOMPARE(TestSql::count("SELECT * FROM PrZach"), qint64(1));
    }

    // Empty lists are refused by print, check and enrolment; a change to an order with a
    // list asks before it is saved, and No keeps it unsaved.
    void orderQuestions()
    {
        addPlan(m_spec, m_prof, 1, 5);
        const qint64 empty = addOrder("1", m_spec, m_prof);
        handOver(KindPrZach, empty);
        {
            frmPFSch w;
            w.show();
            // The list is empty, so print, check and enrolment each refuse with their own message
            // and no seam is called.
            w.Toolbar1_ButtonClick("keyPrint");
            QCOMPARE(m_msgs->last(), QString("Список абитуриентов не заполнен."));
            m_msgs->answer(MsgAnswer::Ok);
            w.Toolbar1_ButtonClick("keyVerify");
            QCOMPARE(m_msgs->last(), QString("Список абитуриентов пуст. Для проверки заполните список."));
            m_msgs->answer(MsgAnswer::Ok);
            w.Toolbar1_ButtonClick("keySaveZach");
            QCOMPARE(m_msgs->last(), QString("Список абитуриентов пуст. Для зачисления заполните список."));
            QVERIFY(m_calls.isEmpty());
        }
        // An order in its own year, 2025, with a plan of that year and one row.
        const qint64 full = addOrder("2", m_spec, m_prof, "2025-08-03");
        addPlan(m_spec, m_prof, 1, 5, "2025-07-30");
        addListRow(full, addApplicant("Иванов"), 1, 100);
        handOver(KindPrZach, full);
        frmPFSch w;
        w.show();
        // Any change to an order that has rows brings the question. No keeps the window open and
        // the change unsaved.
        QTest::keyClicks(w.noteBox(), "x");
        m_msgs->clear();
        m_msgs->answer(MsgAnswer::No);
        QTest::mouseClick(w.okButton(), Qt::LeftButton);
        QCOMPARE(m_msgs->last(), QString("Вы изменили данные по документу зачисления! В этом случае рекомендуется заново "
                                         "провести процесс зачисления. Продолжить сохранение?"));
        QVERIFY(w.isVisible());
        QVERIFY(w.docChanged());
        m_msgs->answer(MsgAnswer::Yes);
        QTest::mouseClick(w.okButton(), Qt::LeftButton);
        QVERIFY(!w.isVisible());
        // Saved after Yes: the note is stored and the row is kept.
        QCOMPARE(FieldVal("SELECT Prim FROM PrZach WHERE ID=?", "Prim", {full}).toString(), QString("x"));
        QCOMPARE(TestSql::count("SELECT * FROM SpZach WHERE idPrz=?", {full}), qint64(1));
    }

    // An order with an enrolled row: its form of study, direction or year changed is not
    // saved, and the refusal names the enrolled, before any other refusal of the new key (no
    // plan for it, another order of it); the note alone still saves, with the question.
    void enrolledOrderKeepsItsKey_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("form of study") << 0;
        QTest::newRow("year") << 1;
        QTest::newRow("a form of study without a plan") << 2;
        QTest::newRow("the key of another order") << 3;
    }
    void enrolledOrderKeepsItsKey()
    {
        QFETCH(int, change);
        // Plans for 2026, for 2026 with fo 3, and for 2027. The form of study picked in case 2 has
        // none.
        addPlan(m_spec, m_prof, 1, 5);
        addPlan(m_spec, m_prof, 1, 5, "2026-07-30", 1, 3);
        addPlan(m_spec, m_prof, 1, 5, "2027-07-30");
        const qint64 order = addOrder("2", m_spec, m_prof);
        const qint64 abit = addApplicant("Римский-Корсаков");
        addApplication(abit, m_spec, m_prof);
        // The row is marked enrolled.
        addListRow(order, abit, 1, 100, 1, true);
        // In case 3, another order, "3", already holds fo 3 for the same direction and year. Cases
        // 0 and 3 pick the same form in the window.
        if (change == 3)
            addOrder("3", m_spec, m_prof, "2026-08-03", 1, 3);
        handOver(KindPrZach, order);
        frmPFSch w;
        w.show();
        if (change == 1)
            w.datePicker("Дата")->setDate(QDate(2027, 8, 3));
        else
            choose(w.combo("Форма обучения"), change == 2 ? "Заочная" : "Очно-заочная");
        m_msgs->clear();
        QTest::mouseClick(w.okButton(), Qt::LeftButton);
        QVERIFY(w.isVisible());
        // A single message: the refusal about the enrolled comes before any refusal about a
        // missing plan or a duplicate order.
        QCOMPARE(m_msgs->count(), 1);
        QVERIFY2(m_msgs->last().startsWith("Невозможно сохранить документ зачисления: по нему зачислены абитуриенты"),
                 qPrintable(m_msgs->last()));
        QVERIFY2(m_msgs->last().contains("Римский-Корсаков И. П. (") && m_msgs->last().contains(" — приказ № 2 ("),
                 qPrintable(m_msgs->last()));
        // The stored form and year are still those the order had.
        QCOMPARE(FieldVal("SELECT idFO FROM PrZach WHERE ID=?", "idFO", {order}).toLongLong(), qint64(2));
        QCOMPARE(FieldVal("SELECT dZach FROM PrZach WHERE ID=?", "dZach", {order}).toString().left(4), QString("2026"));
        // Back as it was, the note changed: saved after the list's question.
        if (change == 1)
            w.datePicker("Дата")->setDate(QDate(2026, 8, 20));
        else
            choose(w.combo("Форма обучения"), "Очная");
        // With the order back on its key, the note change saves once the list's question is
        // answered Yes. A later day in the same year keeps the key.
        QTest::keyClicks(w.noteBox(), "x");
        m_msgs->clear();
        m_msgs->answer(MsgAnswer::Yes);
        QTest::mouseClick(w.okButton(), Qt::LeftButton);
        QVERIFY2(!w.isVisible(), qPrintable(m_msgs->texts().join('\n')));
        QCOMPARE(FieldVal("SELECT Prim FROM PrZach WHERE ID=?", "Prim", {order}).toString(), QString("x"));
    }

    // A list out of date says so in the window, with why, until it is built anew; a current
    // one says nothing. The current row's reason stands in the window itself, below the rows,
    // where the keyboard brings it (Down to the grey row). F6, which the note names, builds
    // it anew by default.
    void staleListSaidInTheWindow()
    {
        addPlan(m_spec, m_prof, 1, 1);
        const qint64 order = addOrder("1", m_spec, m_prof);
        // Discipline 1 becomes the direction's test for 2026. The Svid points of 80 and 60 are
        // what the real build reads.
        TestSql::run("INSERT INTO SpPr (idSpec, idPredm, idprof, idstep, year, sort) VALUES (?, 1, ?, 1, 2026, 1)", {m_spec, m_prof});
        QList<qint64> abits;
        int points = 80;
        for (const char *fam : {"Андреев", "Борисов"}) { // 80 and 60
            abits << addApplicant(fam);
            addApplication(abits.last(), m_spec, m_prof);
            TestSql::run("INSERT INTO SdDoc (idAb, idDoc, Copy) VALUES (?, 2, 0)", {abits.last()});
            TestSql::run("INSERT INTO Svid (zpoint, idPredm, idAb, idTip) VALUES (?, 1, ?, 1)", {points, abits.last()});
            points -= 20;
        }
        // The real build, called directly before any window opens.
        QCOMPARE(ZachListFill(Db(), order, ZachMode::Exams, false).outcome, FillResult::Built);
        // Opens the order fresh each time and waits until the placement has finished, then 100 ms
        // more for the note, before running the given checks. The window is destroyed when the
        // lambda returns.
        auto opened = [&](auto check) {
            handOver(KindPrZach, order);
            SetStatusText(QString());
            frmPFSch w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            QTRY_VERIFY(CurrentStatusText() != QStringLiteral("Идет расчет мест по приоритетам..."));
            QTest::qWait(100);
            check(w);
        };
        opened([](frmPFSch &w) {
            QVERIFY(w.staleNote()->isHidden());
            QVERIFY(grey(w, 1));
            // On row 0, the taken row, the reason line below the rows is empty. On row 1 it names
            // the row by its number counted from 1.
            QCOMPARE(w.rowWhy()->text(), QString());
            key(w, Qt::Key_Down);
            QCOMPARE(w.rowWhy()->text(), QString("Строка 2: не прошел(ла) по конкурсу"));
        });
        // Борисов's mark raised 60 -> 70 elsewhere: the list keeps the points of its build.
        TestSql::run("UPDATE Svid SET zpoint=70 WHERE idAb=?", {abits[1]});
        // The changed Svid points no longer match the list's, so the note names Борисов and asks
        // for a new build with F6.
        opened([this](frmPFSch &w) {
            QTRY_VERIFY(w.staleNote()->isVisible());
            QVERIFY2(w.staleNote()->text().startsWith("Этот список устарел с его формирования — 1 человек(a) (Борисов И. П.): "
                                                      "изменились баллы или льготы. Сформируйте его заново (F6)."),
                     qPrintable(w.staleNote()->text().toUtf8()));
            w.resize(1366, 768);
            QTest::qWait(20);
            render(w, "frmPFSch-stale-1366x768.png");
            // F6, as the note says: its question takes «Да» by default.
            m_msgs->clear();
            m_calls.clear();
            w.grid()->setFocus();
            // F6 from the focused grid brings one question, defaulting to Yes, and one call of the
            // fill seam.
            press(QKeySequence(Qt::Key_F6));
            QCOMPARE(m_msgs->count(), 1);
            QCOMPARE(m_msgs->shown().first().defaultButton, MsgAnswer::Yes);
            QCOMPARE(m_calls.size(), 1);
        });
        // A real build takes in the new points, and the note goes away.
        QCOMPARE(ZachListFill(Db(), order, ZachMode::Exams, false).outcome, FillResult::Built);
        opened([](frmPFSch &w) { QVERIFY(w.staleNote()->isHidden()); });
    }

    // An enrolled row deleted in the order's window: the question says that her applications
    // stand and a build would list her again; «Да» withdraws them with the row, «Нет» keeps
    // the row marked, «Отмена» changes nothing. Neither way does the next build and enrolment
    // take her again.
    void enrolledRowTakenOff_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("after"); // rows of the order "applicant:enrolled:cancellation stands", her applications
        QTest::newRow("withdrawn") << int(MsgAnswer::Yes) << "Андреев:1:0 Борисов:1:0 | 0";
        QTest::newRow("kept marked") << int(MsgAnswer::No) << "Ёлкина:0:1 Андреев:1:0 Борисов:1:0 | 1";
        QTest::newRow("cancelled") << int(MsgAnswer::Cancel) << "Ёлкина:1:0 Андреев:1:0 Борисов:0:0 | 1";
    }
    void enrolledRowTakenOff()
    {
        QFETCH(int, answer);
        QFETCH(QString, after);
        // Two places for three applicants with 90, 80 and 70 points, so the real build and
        // enrolment take Ёлкина and Андреев.
        addPlan(m_spec, m_prof, 1, 2);
        const qint64 order = addOrder("1", m_spec, m_prof);
        TestSql::run("INSERT INTO SpPr (idSpec, idPredm, idprof, idstep, year, sort) VALUES (?, 1, ?, 1, 2026, 1)", {m_spec, m_prof});
        QList<qint64> abits;
        int points = 90;
        for (const char *fam : {"Ёлкина", "Андреев", "Борисов"}) {
            abits << addApplicant(QString::fromUtf8(fam));
            addApplication(abits.last(), m_spec, m_prof);
            TestSql::run("INSERT INTO SdDoc (idAb, idDoc, Copy) VALUES (?, 2, 0)", {abits.last()});
            TestSql::run("INSERT INTO Svid (zpoint, idPredm, idAb, idTip) VALUES (?, 1, ?, 1)", {points, abits.last()});
            points -= 10;
        }
        // The question quotes her as "Ёлкина А. С." from this name and patronymic.
        TestSql::run("UPDATE Abit SET Name='Анна', Otch='Сергеевна' WHERE ID=?", {abits[0]});
        QCOMPARE(ZachListFill(Db(), order, ZachMode::Exams, false).outcome, FillResult::Built);
        QCOMPARE(ZachListEnrol(Db(), order, ZachMode::Exams).outcome, EnrolResult::Enrolled);
        handOver(KindPrZach, order);
        frmPFSch w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_VERIFY(CurrentStatusText() != QStringLiteral("Идет расчет мест по приоритетам..."));
        w.selectOnly(0);
        w.grid()->setFocus();
        m_msgs->clear();
        // The answer comes from the data row: Yes, No or Cancel.
        m_msgs->answer(MsgAnswer(answer));
        key(w, Qt::Key_Delete);
        QCOMPARE(m_msgs->count(), 1);
        const ScriptedMessages::Shown &asked = m_msgs->shown().first();
        QCOMPARE(asked.buttons, MsgButtons::YesNoCancel);
        // Three buttons, with Cancel as the default.
        QCOMPARE(asked.defaultButton, MsgAnswer::Cancel);
        for (const char *part : {"Зачислена по этому приказу и потеряет зачисление:\nЁлкина А. С. — заявления на это направление: ",
                                 "следующее формирование списка снова включило бы ее",
                                 "«Да» — отозвать ее заявления на это направление вместе с зачислением и удалить строку",
                                 "«Нет» — заявления оставить, а строку не удалять"})
            QVERIFY2(asked.text.contains(QString::fromUtf8(part)), qPrintable(asked.text));
        // Runs a query with bound parameters and flattens the result: columns joined by ':', NULL
        // shown as '-', rows joined by spaces.
        const auto rowsText = [](const char *sql, const QVariantList &params) {
            QSqlQuery q(Db());
            q.prepare(QString::fromUtf8(sql));
            for (const QVariant &p : params)
                q.addBindValue(p);
            q.exec();
            QStringList out;
            while (q.next()) {
                QStringList cols;
                for (int i = 0; i < q.record().count(); ++i)
                    cols << (q.value(i).isNull() ? QStringLiteral("-") : q.value(i).toString());
                out << cols.join(':');
            }
            return out.join(' ');
        };
        // Built anew and enrolled again with every default: she is not taken again.
        ZachListFill(Db(), order, ZachMode::Exams, false);
        // After this rebuild and enrolment: with Yes she is gone with her applications and Борисов
        // takes her place. With No her row stays unenrolled with a cancellation that stands, and
        // Борисов is enrolled. With Cancel nothing changed and Борисов stays out.
        ZachListEnrol(Db(), order, ZachMode::Exams);
        // Ordered by surname in SQLite's default byte order, in which Ёлкина comes before Андреев,
        // as the expected strings show.
        const QString state = rowsText("SELECT a.Fam, z.Abzach, EXISTS (SELECT 1 FROM OtmZach o WHERE o.idAb=z.idAb AND "
                                       "o.idPrz=z.idPrz AND o.Zapret<>0) FROM SpZach z JOIN Abit a ON a.ID=z.idAb WHERE z.idPrz=? "
                                       "ORDER BY a.Fam", {order})
            + " | " + rowsText("SELECT COUNT(*) FROM PriorSpec WHERE idAb=?", {abits[0]});
        QCOMPARE(state, after);
        // Her Zach survives only when the deletion was cancelled.
        QCOMPARE(zach(abits[0]), answer == int(MsgAnswer::Cancel));
    }

    // A pass/fail discipline switches the sheet: grading systems of its kind, scores as
    // "Зачет"/"Незачет"; a graded one switches back.
    void passFailSheet()
    {
        const qint64 sheet = addSheet("1", 1);
        // Results 1 and 0 on a graded discipline show as plain numbers.
        addResult(sheet, addApplicant("Иванов"), 1);
        addResult(sheet, addApplicant("Петров"), 0);
        handOver(KindVedom, sheet);
        frmPFSch w;
        w.show();
        QComboBox *system = w.combo("Система оценивания");
        QCOMPARE(system->count(), 1);
        QCOMPARE(gridColumn(w, "Балл для зачисления"), QStringList({"1", "0"}));
        // Switching to the pass/fail discipline sets ZachetFlag to 1. It leaves one grading system
        // on offer, with none chosen, and turns the results into words.
        choose(w.combo("Дисциплина"), "Иностранный язык (зачетная система)");
        QCOMPARE(ListGlobals().ZachetFlag, 1);
        QCOMPARE(system->count(), 1);
        QCOMPARE(system->itemText(0), QString("Зачет/незачет"));
        QCOMPARE(system->currentIndex(), -1);
        QCOMPARE(gridColumn(w, "Балл для зачисления"), QStringList({"Зачет", "Незачет"}));
        QVERIFY(w.windowTitle().endsWith(" *"));
        w.close(); // "Сохранить изменения?" Yes: the save wants a grading system and the window stays
        QVERIFY(w.isVisible());
        // The save asked for on close is refused for the missing grading system.
        QCOMPARE(m_msgs->last(), QString("Необходимо обязательно выбрать строку в списке \"Система оценивания\"."));
        m_msgs->answer(MsgAnswer::No);
        w.close();
        QVERIFY(!w.isVisible());
        QCOMPARE(ListGlobals().ZachetFlag, 3);
    }

    // Average-score mode: the certificate average instead of the tests, and the check's wording.
    void averageScoreOrder()
    {
        SaveSetting("Setting", "Галка2", "1");
        addPlan(m_spec, m_prof, 1, 5);
        const qint64 order = addOrder("1", m_spec, m_prof);
        // The row's total is 0, and the column shows the average 4.25 with a decimal comma.
        addListRow(order, addApplicant("Иванов", 4.25), 1, 0);
        handOver(KindPrZach, order);
        frmPFSch w;
        w.show();
        QCOMPARE(gridColumn(w, "Средний балл аттестата"), QStringList({"4,25"}));
        // Cancel to the check's question, so no seam is called.
        m_msgs->answer(MsgAnswer::Cancel);
        w.Toolbar1_ButtonClick("keyVerify");
        QCOMPARE(m_msgs->last(), QString("Провести проверку оригиналов документа об образовании и совпадения контрольных цифр?"));
        QVERIFY(m_calls.isEmpty());
    }

    // The header's date and time boxes take a value typed whole wherever the click landed,
    // and Tab and Shift+Tab leave them for the next and the previous field.
    void headerDatesTyped_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("at"); // the click falls after this many characters of the box
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDateTime>("value");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // The time boxes keep today's date, so their expected values are built on it.
        const QDate today = QDate::currentDate();
        QTest::newRow("sheet, date, in the month") << int(KindVedom) << "Дата" << 4 << "01.08.2027"
                                                   << QDateTime(QDate(2027, 8, 1), QTime(0, 0)) << "Номер" << "Время начала";
        QTest::newRow("order, date, in the year") << int(KindPrZach) << "Дата" << 8 << "1.8.2027"
                                                  << QDateTime(QDate(2027, 8, 1), QTime(0, 0)) << "Номер"
                                                  << "Направление подготовки (специальность)";
        QTest::newRow("sheet, start, in the minutes") << int(KindVedom) << "Время начала" << 4 << "9:45"
                                                      << QDateTime(today, QTime(9, 45)) << "Дата" << "Время окончания";
        QTest::newRow("sheet, end, digits only") << int(KindVedom) << "Время окончания" << 1 << "1530"
                                                 << QDateTime(today, QTime(15, 30)) << "Время начала" << "Дисциплина";
    }
    void headerDatesTyped()
    {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(int, at);
        QFETCH(QString, typed);
        QFETCH(QDateTime, value);
        QFETCH(QString, before);
        QFETCH(QString, after);
        handOver(kind, 0, false, kind == KindVedom ? 1 : m_spec);
        frmPFSch w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QDateTimeEdit *box = w.datePicker(caption);
        QVERIFY(box);
        auto *inner = box->findChild<QLineEdit *>();
        QVERIFY(inner);
        const QString shown = inner->text();
        // x lies after the first at characters of the shown text plus a 3-pixel margin, but never
        // beyond 2 pixels short of the right edge. y is the middle of the box.
        const QPoint click(std::min(inner->width() - 2, 3 + inner->fontMetrics().horizontalAdvance(shown.left(at))),
                           inner->height() / 2);
        QTest::mouseClick(inner, Qt::LeftButton, Qt::NoModifier, click);
        // The click gives the focus to the date box itself, not to its inner line edit.
        QCOMPARE(QApplication::focusWidget(), box);
        QTest::keyClicks(box, typed);
        // The whole typed value replaces the box's value, wherever the click landed.
        QCOMPARE(box->dateTime(), value);
        // A second click, wherever it lands, types over again.
        QTest::mouseClick(inner, Qt::LeftButton, Qt::NoModifier, click);
        QTest::keyClicks(box, typed);
        QCOMPARE(box->dateTime(), value);
        QVERIFY(w.windowTitle().endsWith(" *"));

        // A field holds the focus when it or one of its children has it. Combos and date pickers
        // are found by caption, and the number box by "Номер".
        auto fieldHasFocus = [&](const QString &field) {
            QWidget *f = QApplication::focusWidget();
            QWidget *control = w.numberBox();
            if (field != QStringLiteral("Номер"))
                control = w.datePicker(field) ? static_cast<QWidget *>(w.datePicker(field)) : w.combo(field);
            return f && control && (f == control || control->isAncestorOf(f));
        };
        // Tab goes to the next field, Backtab back to this box, and Shift+Tab to the previous
        // field, with the value left untouched.
        QTest::keyClick(box, Qt::Key_Tab);
        QVERIFY2(fieldHasFocus(after), qPrintable(QApplication::focusWidget()->objectName()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_Tab, Qt::ShiftModifier);
        QVERIFY2(fieldHasFocus(before), qPrintable(QApplication::focusWidget()->objectName()));
        QCOMPARE(box->dateTime(), value);
        // No to the save question, so nothing is stored.
        m_msgs->answer(MsgAnswer::No);
        w.close();
    }

    // A time typed as a keyboard sends it, Shift before the colon, is saved as typed.
    void timeTypedWithShift_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QTime>("stored");
        QTest::newRow("16:00") << "16:00" << QTime(16, 0);
        QTest::newRow("10:30") << "10:30" << QTime(10, 30);
        QTest::newRow("9:45") << "9:45" << QTime(9, 45);
    }
    void timeTypedWithShift()
    {
        QFETCH(QString, typed);
        QFETCH(QTime, stored);
        handOver(KindVedom, 0, false, 1);
        frmPFSch w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        choose(w.combo("Система оценивания"), "Стобалльная");
        QDateTimeEdit *start = w.datePicker("Время начала");
        QDateTimeEdit *end = w.datePicker("Время окончания");
        start->setTime(QTime(8, 0)); // so that every end typed comes after the start
        start->setFocus(Qt::TabFocusReason);
        // TypeLikeAKeyboard sends the tab as keystrokes, which moves the focus to the end time.
        TypeLikeAKeyboard("\t");
        QCOMPARE(QApplication::focusWidget(), end);
        TypeLikeAKeyboard(typed);
        QCOMPARE(end->time(), stored);
        QTest::mouseClick(w.okButton(), Qt::LeftButton);
        QCOMPARE(m_msgs->texts(), QStringList());
        QVERIFY(!w.isVisible());
        // Read back through DateTimeFromDb so that only the time is compared.
        QCOMPARE(DateTimeFromDb(FieldVal("SELECT tEnd FROM Vedom WHERE ID=?", "tEnd", {w.docId()}).value()).time(), stored);
    }

    // A typed day or time that does not exist stays as typed and the save refuses it by name.
    void impossibleHeaderDateRefused_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("31st of February") << "Дата" << "31.02.2027"
                                          << "Значение \"31.02.2027\" в поле \"Дата\" не является датой. Введите существующую "
                                             "дату в виде ДД.ММ.ГГГГ (год с 1900 по 2099).";
        QTest::newRow("25 o'clock") << "Время начала" << "25:70"
                                    << "Значение \"25:70\" в поле \"Время начала\" не является временем. Введите время в "
                                       "виде ЧЧ:ММ (от 00:00 до 23:59).";
    }
    void impossibleHeaderDateRefused()
    {
        QFETCH(QString, caption);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        const qint64 sheet = addSheet("1", 1);
        handOver(KindVedom, sheet);
        frmPFSch w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QDateTimeEdit *box = w.datePicker(caption);
        box->setFocus();
        QTest::keyClicks(box, typed);
        // The box shows the impossible text exactly as typed.
        QCOMPARE(box->text(), typed);
        QVERIFY(w.docChanged());
        QTest::mouseClick(w.okButton(), Qt::LeftButton);
        QVERIFY(w.isVisible());
        QCOMPARE(m_msgs->last(), message);
        // The focus returns to the refused box, and the stored date is still the fixture's
        // 2026-07-10.
        QVERIFY(box->hasFocus());
        QCOMPARE(FieldVal("SELECT dVedom FROM Vedom WHERE ID=?", "dVedom", {sheet}).toString(), QString("2026-07-10"));
        m_msgs->answer(MsgAnswer::No);
        w.close();
    }

    // An applicant without an average (a row without a total) shows a blank cell, not 0.
    void blankAverageAndTotal_data()
    {
        QTest::addColumn<QString>("noExams");
        QTest::addColumn<QString>("column");
        QTest::newRow("average-score mode") << "1" << "Средний балл аттестата";
        QTest::newRow("exam mode") << "0" << "Общий балл";
    }
    void blankAverageAndTotal()
    {
        QFETCH(QString, noExams);
        QFETCH(QString, column);
        SaveSetting("Setting", "Галка2", noExams);
        addPlan(m_spec, m_prof, 1, 5);
        const qint64 order = addOrder("1", m_spec, m_prof);
        // Иванов has an average of 4.25 and a total of 250. Петров gets NULL in both columns.
        addListRow(order, addApplicant("Иванов", 4.25), 1, 250);
        const qint64 none = addApplicant("Петров");
        TestSql::run("UPDATE Abit SET SrBall=NULL WHERE ID=?", {none});
        TestSql::run("UPDATE SpZach SET Itogo=NULL WHERE ID=?", {addListRow(order, none, 1, 0, 2)});
        handOver(KindPrZach, order);
        frmPFSch w;
        w.show();
        QCOMPARE(gridColumn(w, "Фамилия"), QStringList({"Иванов", "Петров"}));
        // The blank cell holds a single space.
        QCOMPARE(gridColumn(w, column), QStringList({noExams == "1" ? "4,25" : "250", " "}));
    }

    // Enrolment through the window: the rows are reloaded with their marks before the
    // report of the enrolment is shown; a failed one says so, with the reason, and the
    // status line does not stay on the enrolment's progress.
    void enrolmentFromTheWindow()
    {
        SaveSetting("Setting", "Галка2", "1");
        // Wired again after init, so the enrolment seam is the real one rather than the recorder.
        WireDocumentWindow(); // the real enrolment
        addPlan(m_spec, m_prof, 1, 5);
        const qint64 order = addOrder("1", m_spec, m_prof);
        const qint64 a = addApplicant("Иванов", 4.5);
        addApplication(a, m_spec, m_prof);
        TestSql::run("INSERT INTO SdDoc (idAb, idDoc, Copy) VALUES (?, 2, 0)", {a});
        // One applicant with an original, a row not yet enrolled, and a plan of five places.
        addListRow(order, a, 1, 0);
        handOver(KindPrZach, order);
        frmPFSch w;
        w.show();
        QCOMPARE(gridColumn(w, "Зачислен"), QStringList({"Нет"}));

        // The report comes once the rows show what it reports.
        struct Sink final : MessageSink
        {
            // Member initialisers run before the constructor body, so previous holds the sink that
            // was in place before this one, and the destructor restores it.
            MessageSink *previous = CurrentMessageSink();
            frmPFSch *w = nullptr;
            QStringList texts, enrolledShown;
            Sink() { SetMessageSink(this); }
            ~Sink() override { SetMessageSink(previous); }
            MsgAnswer show(MsgIcon, const QString &text, MsgButtons, MsgAnswer) override
            {
                texts << text;
                // When the report comes, the Зачислен column is read from the grid at that moment,
                // which shows whether the rows were reloaded first.
                if (text.startsWith(QStringLiteral("Процесс зачисления")))
                    enrolledShown = gridColumn(*w, QStringLiteral("Зачислен"));
                // Ok to the question that starts the enrolment, and Yes to anything else.
                return text.startsWith(QStringLiteral("Провести зачисление")) ? MsgAnswer::Ok : MsgAnswer::Yes;
            }
        };
        {
            Sink sink;
            sink.w = &w;
            w.Toolbar1_ButtonClick("keySaveZach");
            QVERIFY2(!sink.texts.isEmpty() && sink.texts.last().startsWith("Процесс зачисления данного списка абитуриентов закончен."),
                     qPrintable(sink.texts.join(" | ")));
            QCOMPARE(sink.enrolledShown, QStringList({"Да"}));
        }
        QCOMPARE(CurrentStatusText(), QString("Готово."));

        // A failure: nothing enrolled, the reason told, the status line not left on the progress.
        TestSql::run("UPDATE SpZach SET Abzach=0 WHERE idPrz=?", {order});
        TestSql::run("UPDATE Abit SET Zach=0");
        // After the marks are reset, any update of Abzach on SpZach aborts with this message, so
        // the real enrolment fails.
        TestSql::run("CREATE TRIGGER refuse BEFORE UPDATE OF Abzach ON SpZach BEGIN SELECT RAISE(ABORT, 'диск полон'); END");
        w.RefList();
        m_msgs->clear();
        // Ok and Yes for the two questions, as the Sink answered them above.
        m_msgs->answer(MsgAnswer::Ok);
        m_msgs->answer(MsgAnswer::Yes);
        w.Toolbar1_ButtonClick("keySaveZach");
        // The reason comes through from the database error.
        QCOMPARE(m_msgs->last(), QString("Зачисление не выполнено.\nПричина: 1811 диск полон.\nНикто из абитуриентов списка не "
                                         "зачислен, отметки о зачислении не изменились."));
        // The status line ends on the failure, not on the enrolment's progress text.
        QTRY_COMPARE(CurrentStatusText(), QString("Зачисление не выполнено."));
        QCOMPARE(gridColumn(w, "Зачислен"), QStringList({"Нет"}));
        QVERIFY(!zach(a));
    }

    // Escape asks before a changed document is left; Cancel stays, No leaves unsaved.
    void escapeAsks()
    {
        const qint64 sheet = addSheet("1", 1);
        handOver(KindVedom, sheet);
        frmPFSch w;
        w.show();
        QCOMPARE(w.windowTitle(), QString("Экзаменационная ведомость: № 1"));
        QTest::keyClicks(w.noteBox(), "note");
        m_msgs->answer(MsgAnswer::Cancel);
        // Cancel keeps the window open; No closes it without saving and without DlgOk.
        QTest::keyClick(w.noteBox(), Qt::Key_Escape);
        QCOMPARE(m_msgs->last(), QString("Сохранить изменения?"));
        QVERIFY(w.isVisible());
        m_msgs->answer(MsgAnswer::No);
        QTest::keyClick(w.noteBox(), Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QVERIFY(!Hand().DlgOk);
        // Prim is still NULL, because the note was never stored.
        QVERIFY(FieldVal("SELECT Prim FROM Vedom WHERE ID=?", "Prim", {sheet}).isNull());
    }

    // Escape on a new document nobody has touched leaves at once and stores nothing: the
    // window holds nothing of the clerk's. Once anything is typed, it asks.
    void escapeOnAnUntouchedNewDocument_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::newRow("exam sheet") << int(KindVedom) << "Vedom";
        QTest::newRow("order") << int(KindPrZach) << "PrZach";
    }
    void escapeOnAnUntouchedNewDocument()
    {
        QFETCH(int, kind);
        QFETCH(QString, table);
        const qint64 stored = TestSql::count(QStringLiteral("SELECT ID FROM %1").arg(table));
        // Escape goes to the focused widget when that widget is inside the window, and to the
        // window itself otherwise.
        const auto escape = [](QWidget *w) {
            QWidget *focus = QApplication::focusWidget();
            QTest::keyClick(focus && w->isAncestorOf(focus) ? focus : w, Qt::Key_Escape);
        };
        {
            handOver(kind, 0);
            frmPFSch w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            m_msgs->clear();
            escape(&w);
            // An untouched window closes with no question and no DlgOk.
            QVERIFY(!w.isVisible());
            QCOMPARE(m_msgs->texts(), QStringList());
            QVERIFY(!Hand().DlgOk);
        }
        {
            handOver(kind, 0);
            frmPFSch w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.noteBox()->setFocus();
            QTest::keyClicks(w.noteBox(), "note");
            m_msgs->clear();
            m_msgs->answer(MsgAnswer::No);
            escape(&w);
            QCOMPARE(m_msgs->texts(), QStringList{"Сохранить изменения?"});
            QVERIFY(!w.isVisible());
        }
        // Neither window stored a row.
        QCOMPARE(TestSql::count(QStringLiteral("SELECT ID FROM %1").arg(table)), stored);
    }

    // A save refused leaves the window with the question's default turned to «Нет»: Escape,
    // Enter leaves it instead of being refused again; a change made after asks «Да» first.
    void escapeAfterARefusedSave()
    {
        const qint64 sheet = addSheet("1", 1);
        handOver(KindVedom, sheet);
        frmPFSch w;
        w.show();
        w.numberBox()->setFocus();
        w.numberBox()->selectAll();
        QTest::keyClick(w.numberBox(), Qt::Key_Delete);
        // Ctrl+Return saves, the empty number is refused, and the window stays.
        QTest::keyClick(w.numberBox(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_msgs->last(), QString("Необходимо обязательно заполнить поле \"Номер\"."));
        QVERIFY(w.isVisible());
        // A change since: saving is what the clerk most likely wants.
        QTest::keyClicks(w.noteBox(), "note");
        m_msgs->answer(MsgAnswer::Cancel);
        QTest::keyClick(w.noteBox(), Qt::Key_Escape);
        QCOMPARE(m_msgs->shown().last().text, QString("Сохранить изменения?"));
        // After a new change, the question defaults to Yes.
        QCOMPARE(m_msgs->shown().last().defaultButton, MsgAnswer::Yes);
        // Refused again through the question; the next Escape and Enter leave.
        m_msgs->answer(MsgAnswer::Yes);
        QTest::keyClick(w.noteBox(), Qt::Key_Escape);
        QCOMPARE(m_msgs->last(), QString("Необходимо обязательно заполнить поле \"Номер\"."));
        QVERIFY(w.isVisible());
        m_msgs->clear();
        QTest::keyClick(w.noteBox(), Qt::Key_Escape); // the question takes its default, as Enter does
        QCOMPARE(m_msgs->texts(), QStringList{"Сохранить изменения?"});
        // With the save refused and nothing changed since, the default is No. Taking it leaves the
        // window without saving.
        QCOMPARE(m_msgs->shown().last().defaultButton, MsgAnswer::No);
        QVERIFY(!w.isVisible());
        // Neither the cleared number nor the note was stored.
        QCOMPARE(FieldVal("SELECT nVedom FROM Vedom WHERE ID=?", "nVedom", {sheet}).toString(), QString("1"));
        QVERIFY(FieldVal("SELECT Prim FROM Vedom WHERE ID=?", "Prim", {sheet}).isNull());
    }

    // Enter in a header field goes on to the next field, as in a card, from the last to
    // "OK", where Enter saves; Ctrl+Enter saves from any field.
    void enterMovesOn_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to"); // empty: the "OK" button
        QTest::newRow("sheet, number") << int(KindVedom) << "Номер" << "Дата";
        QTest::newRow("sheet, date") << int(KindVedom) << "Дата" << "Время начала";
        QTest::newRow("sheet, end time") << int(KindVedom) << "Время окончания" << "Дисциплина";
        QTest::newRow("sheet, discipline") << int(KindVedom) << "Дисциплина" << "Уровень образования";
        QTest::newRow("sheet, last field") << int(KindVedom) << "Вид испытания" << "";
        QTest::newRow("order, direction") << int(KindPrZach) << "Направление подготовки (специальность)" << "Профиль подготовки";
        QTest::newRow("order, last field") << int(KindPrZach) << "Форма обучения" << "";
    }
    void enterMovesOn()
    {
        QFETCH(int, kind);
        QFETCH(QString, from);
        QFETCH(QString, to);
        addPlan(m_spec, m_prof, 1, 5);
        const qint64 doc = kind == KindVedom ? addSheet("1", 1) : addOrder("1", m_spec, m_prof);
        handOver(kind, doc);
        frmPFSch w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Looks a field up by caption: the number box for "Номер", otherwise a date picker,
        // otherwise a combo.
        auto control = [&](const QString &caption) -> QWidget * {
            if (caption == QStringLiteral("Номер"))
                return w.numberBox();
            if (QDateTimeEdit *d = w.datePicker(caption))
                return d;
            return w.combo(caption);
        };
        auto holds = [](QWidget *c) {
            QWidget *f = QApplication::focusWidget();
            return c && f && (f == c || c->isAncestorOf(f));
        };
        control(from)->setFocus(Qt::TabFocusReason);
        QVERIFY(holds(control(from)));
        TypeLikeAKeyboard("\r");
        QVERIFY(w.isVisible());
        // No messages, since moving on saves nothing.
        QVERIFY2(holds(to.isEmpty() ? w.okButton() : control(to)), qPrintable(QApplication::focusWidget()->objectName()));
        QCOMPARE(m_msgs->count(), 0);
        if (to.isEmpty()) { // Enter on "OK" saves the unchanged document and closes
            TypeLikeAKeyboard("\r");
            QVERIFY(!w.isVisible());
            QVERIFY(Hand().DlgOk);
            QCOMPARE(Hand().CurId, doc);
            return;
        }
        // The Ctrl+Enter case runs on a fresh window on the same document, with the focus put in
        // the same field.
        handOver(kind, doc);
        frmPFSch again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        again.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&again));
        QWidget *c = from == QStringLiteral("Номер") ? again.numberBox()
                     : again.datePicker(from)     ? static_cast<QWidget *>(again.datePicker(from))
                                                  : again.combo(from);
        c->setFocus(Qt::TabFocusReason);
        // Ctrl+Return from a header field saves and closes.
        press(QKeySequence(Qt::CTRL | Qt::Key_Return));
        QVERIFY(!again.isVisible());
        QVERIFY(Hand().DlgOk);
    }

    // A sheet may not end before it starts; its times are stored on its own day.
    void sheetTimes_data()
    {
        QTest::addColumn<QString>("day");   // typed into "Дата"; empty: left as it was
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("message"); // empty: saved
        QTest::addColumn<QDateTime>("storedStart");
        QTest::addColumn<QDateTime>("storedEnd");
        // The refusal shows 9:30 as 09:30 and names both fields.
        const QString refusal = "Значение поля \"Время окончания\" (09:30) раньше значения поля \"Время начала\" (11:00). "
                                "Измените введенное значение.";
        const QDate old(2026, 7, 10), moved(2027, 8, 1);
        QTest::newRow("ends before it starts") << "" << "11:00" << "9:30" << refusal << QDateTime(old, QTime(10, 0))
                                               << QDateTime(old, QTime(14, 0));
        QTest::newRow("another day, refused") << "01.08.2027" << "11:00" << "9:30" << refusal
                                              << QDateTime(old, QTime(10, 0)) << QDateTime(old, QTime(14, 0));
        QTest::newRow("ends as it starts") << "" << "11:00" << "11:00" << "" << QDateTime(old, QTime(11, 0))
                                           << QDateTime(old, QTime(11, 0));
        QTest::newRow("moved to another day") << "01.08.2027" << "9:00" << "13:30" << "" << QDateTime(moved, QTime(9, 0))
                                              << QDateTime(moved, QTime(13, 30));
        QTest::newRow("only the day moved") << "01.08.2027" << "" << "" << "" << QDateTime(moved, QTime(10, 0))
                                            << QDateTime(moved, QTime(14, 0));
    }
    void sheetTimes()
    {
        QFETCH(QString, day);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(QString, message);
        QFETCH(QDateTime, storedStart);
        QFETCH(QDateTime, storedEnd);
        const qint64 sheet = addSheet("1", 1);
        handOver(KindVedom, sheet);
        frmPFSch w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const QList<std::pair<QString, QString>> typed{{"Дата", day}, {"Время начала", start}, {"Время окончания", end}};
        // Only non-empty values are typed; an empty day or time leaves the box on its stored
        // value.
        for (const auto &[caption, text] : typed) {
            if (text.isEmpty())
                continue;
            w.datePicker(caption)->setFocus(Qt::TabFocusReason);
            TypeLikeAKeyboard(text);
        }
        // One OK click. A refused save stores nothing, so 10:00 and 14:00 on 2026-07-10 remain,
        // even when the day was changed too.
        QTest::mouseClick(w.okButton(), Qt::LeftButton);
        auto stored = [&](const char *column) {
            return DateTimeFromDb(FieldVal(QStringLiteral("SELECT %1 FROM Vedom WHERE ID=?").arg(column), column, {sheet}).value());
        };
        QCOMPARE(stored("tBegin"), storedStart);
        QCOMPARE(stored("tEnd"), storedEnd);
        if (message.isEmpty()) {
            QCOMPARE(m_msgs->texts(), QStringList());
            QVERIFY(!w.isVisible());
            return;
        }
        QCOMPARE(m_msgs->texts(), QStringList({message}));
        QVERIFY(w.isVisible());
        // After a refusal the focus goes to the end time.
        QVERIFY(w.datePicker("Время окончания")->hasFocus());
        m_msgs->answer(MsgAnswer::No);
        w.close();
    }

    // From the list of exam sheets: "keyAdd" opens the window modally; the sheet saved there
    // is listed and selected when it closes.
    void fromTheListWindow()
    {
        addSheet("3", 2);
        // Wired anew, so keyAdd in the list opens the real frmPFSch.
        WireListWindow(); // the real document window
        Hand().TipSpr = KindVedom;
        frmSprav list;
        list.resize(900, 500);
        list.show();
        list.Form_Load();
        QString title;
        bool seen = false;
        // keyAdd blocks in the window's modal loop. A zero-time single shot queued beforehand runs
        // inside that loop: it finds the window as the active modal widget, fills the two combos
        // and presses OK.
        QTimer::singleShot(0, [&] {
            auto *w = qobject_cast<frmPFSch *>(QApplication::activeModalWidget());
            QVERIFY(w);
            seen = true;
            title = w->windowTitle();
            choose(w->combo("Дисциплина"), "Математика");
            choose(w->combo("Система оценивания"), "Стобалльная");
            QTest::mouseClick(w->okButton(), Qt::LeftButton);
        });
        list.Toolbar1_ButtonClick("keyAdd");
        QVERIFY(seen);
        QCOMPARE(title, QString("Экзаменационная ведомость: Новое"));
        const qint64 saved = lastId("Vedom");
        // Saved as "4", the number after the stored "3".
        QCOMPARE(FieldVal("SELECT nVedom FROM Vedom WHERE ID=?", "nVedom", {saved}).toString(), QString("4"));
        QVERIFY(list.mainModel()->rowOfId(saved) >= 0);
        // The list shows the new sheet and has it selected.
        QCOMPARE(list.selectedId(list.mainList()), saved);
    }

    // The commands that live on the toolbar, which takes no focus, are in "Действия" with
    // their keys, pressed where the focus is.
    void menuKeys_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QKeySequence>("keys");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QList<MsgAnswer>>("answers");
        const QList<MsgAnswer> yes{MsgAnswer::Yes}, ok{MsgAnswer::Ok};
        QTest::newRow("sheet, print") << int(KindVedom) << "keyPrint" << QKeySequence("Ctrl+P") << "print" << yes;
        QTest::newRow("order, print") << int(KindPrZach) << "keyPrint" << QKeySequence("Ctrl+P") << "print" << yes;
        QTest::newRow("order, list") << int(KindPrZach) << "keyFormZach" << QKeySequence("F6") << "fill" << yes;
        QTest::newRow("order, check") << int(KindPrZach) << "keyVerify" << QKeySequence("F7") << "check" << ok;
        QTest::newRow("order, enrol") << int(KindPrZach) << "keySaveZach" << QKeySequence("F8") << "enrol" << ok;
        QTest::newRow("order, down") << int(KindPrZach) << "keyDown" << QKeySequence("Ctrl+Down") << "move" << QList<MsgAnswer>();
        QTest::newRow("order, up") << int(KindPrZach) << "keyUp" << QKeySequence("Ctrl+Up") << "move" << QList<MsgAnswer>();
    }
    void menuKeys()
    {
        QFETCH(int, kind);
        QFETCH(QString, button);
        QFETCH(QKeySequence, keys);
        QFETCH(QString, call);
        QFETCH(QList<MsgAnswer>, answers);
        // Three rows, so the selected middle row can move either way.
        handOver(kind, documentWithRows(kind, {"Андреев", "Борисов", "Васильев"}).first);
        frmPFSch w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QAction *item = w.menuItem(button);
        QVERIFY(item);
        QVERIFY(w.actionsMenu()->actions().contains(item));
        QVERIFY(item->isVisible());
        QCOMPARE(item->shortcut(), keys);
        // At open the grid has the focus, so the shortcut is pressed from there.
        QCOMPARE(QApplication::focusWidget(), w.grid());
        w.selectOnly(1); // a row that can go either way
        // The answers the command's question needs, if any; the moves need none.
        for (MsgAnswer a : answers)
            m_msgs->answer(a);
        press(keys);
        QVERIFY2(!m_calls.isEmpty(), qPrintable(m_msgs->texts().join(" | ")));
        QCOMPARE(m_calls.last().what, call);
        if (call == "move")
            QCOMPARE(m_calls.last().step, keys == QKeySequence("Ctrl+Up") ? -1 : 1);
        QVERIFY(w.isVisible());
    }

    // The order's commands are not offered in an exam sheet, the sheet's copy not in an order.
    void menuFollowsTheToolbar()
    {
        const qint64 sheet = addSheet("1", 1);
        handOver(KindVedom, sheet);
        frmPFSch s;
        // The windows are never shown; each QAction's visibility tells what the document kind
        // offers.
        QVERIFY(s.menuItem("keyCopy")->isVisible());
        for (const char *k : {"keyFormZach", "keyVerify", "keySaveZach", "keyUp", "keyDown"})
            QVERIFY2(!s.menuItem(k)->isVisible(), k);
        // The item texts carry the & accelerator and, after a tab, the key.
        QCOMPARE(s.menuItem("keyEdit")->text(), QString("&Изменить (открыть)\tEnter"));
        QCOMPARE(s.menuItem("keyDown")->text(), QString("Переместить строку вни&з\tCtrl+↓"));
        handOver(KindPrZach, addOrder("1", m_spec, m_prof));
        frmPFSch o;
        QVERIFY(!o.menuItem("keyCopy")->isVisible());
        QVERIFY(o.menuItem("keySaveZach")->isVisible());
    }

    // Alt and the menu's letter open "Действия" wherever the focus is; Esc closes it again.
    void actionsMenuByItsLetter()
    {
        handOver(KindVedom, addSheet("1", 1));
        frmPFSch w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::mouseClick(w.numberBox(), Qt::LeftButton);
        QWidget *f = QApplication::focusWidget();
        // Alt is pressed, the menu's letter is pressed and released with Alt held, and Alt is
        // released, as a keyboard sends them to the focused number box.
        QTest::keyPress(f, Qt::Key_Alt, Qt::AltModifier);
        QTest::sendKeyEvent(QTest::Press, f, Qt::Key(u'Д'), QString(), Qt::AltModifier);
        QTest::sendKeyEvent(QTest::Release, f, Qt::Key(u'Д'), QString(), Qt::AltModifier);
        QTest::keyRelease(f, Qt::Key_Alt);
        QTRY_VERIFY(w.actionsMenu()->isVisible());
        QTest::keyClick(w.actionsMenu(), Qt::Key_Escape);
        QTRY_VERIFY(!w.actionsMenu()->isVisible());
        QVERIFY(w.isVisible());
    }

    // F1 and "Помощь" open the manual at the page of exam sheets or of orders.
    void helpOpensItsPage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("page");
        QTest::newRow("sheet, F1") << int(KindVedom) << true << "exams";
        QTest::newRow("sheet, Помощь") << int(KindVedom) << false << "exams";
        QTest::newRow("order, F1") << int(KindPrZach) << true << "enrol";
        QTest::newRow("order, Помощь") << int(KindPrZach) << false << "enrol";
    }
    void helpOpensItsPage()
    {
        QFETCH(int, kind);
        QFETCH(bool, byKey);
        QFETCH(QString, page);
        // Needs the manual next to the program; otherwise the test fails at once.
        QVERIFY2(!ManualPath().isEmpty(), "the manual beside the program");
        handOver(kind, kind == KindVedom ? addSheet("1", 1) : addOrder("1", m_spec, m_prof));
        frmPFSch w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        if (byKey)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
        else
            QTest::mouseClick(w.helpButton(), Qt::LeftButton);
        QCOMPARE(m_msgs->texts(), QStringList());
        QPointer<QWidget> manual = ManualWindow();
        QVERIFY(manual && manual->isVisible());
        auto *text = manual->findChild<QTextBrowser *>();
        QVERIFY(text);
        // The page is the fragment of the browser's source: "exams" for a sheet and "enrol" for an
        // order.
        QCOMPARE(text->source().fragment(), page);
        // The browser has scrolled down to the fragment.
        QTRY_VERIFY(text->verticalScrollBar()->value() > 0);
        manual->close();
        // The QPointer goes null once the closed manual window has been deleted.
        QTRY_VERIFY(!manual);
        QVERIFY(w.isVisible());
    }

    // The grid opens on its first row, selected: the first Enter opens it.
    void firstEnterOpensTheRow_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("sheet") << int(KindVedom);
        QTest::newRow("order") << int(KindPrZach);
    }
    void firstEnterOpensTheRow()
    {
        QFETCH(int, kind);
        const auto [doc, rows] = documentWithRows(kind, {"Андреев", "Борисов"});
        qint64 opened = 0;
        ListSeams().openRecordEditor = [&] { opened = Hand().CurId; };
        handOver(kind, doc);
        frmPFSch w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // At open the grid has the focus and its first row is selected, so Enter opens that row's
        // ID.
        QCOMPARE(QApplication::focusWidget(), w.grid());
        TypeLikeAKeyboard("\r");
        QCOMPARE(opened, rows.first());
        QVERIFY(w.isVisible());
    }

    // A command that reloads the rows (the check, the enrolment) leaves the clerk on his row,
    // selected: the next Enter opens it.
    void enterAfterAReload_data()
    {
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("check") << QKeySequence(Qt::Key_F7);
        QTest::newRow("enrolment") << QKeySequence(Qt::Key_F8);
    }
    void enterAfterAReload()
    {
        QFETCH(QKeySequence, keys);
        const auto [doc, rows] = documentWithRows(KindPrZach, {"Андреев", "Борисов", "Васильев"});
        qint64 opened = 0;
        ListSeams().openRecordEditor = [&] { opened = Hand().CurId; };
        handOver(KindPrZach, doc);
        frmPFSch w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(QApplication::focusWidget(), w.grid());
        // Down to row 1 before the command, with Ok for the command's question.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        m_msgs->answer(MsgAnswer::Ok);
        press(keys);
        QCOMPARE(m_calls.size(), 1);
        QCOMPARE(QApplication::focusWidget(), w.grid());
        TypeLikeAKeyboard("\r");
        // Enter after the command opens row 1, so the selection stayed on it.
        QCOMPARE(opened, rows.at(1));
    }

    // From the last header field Tab goes to the rows, so that Tab and Enter open a row
    // and never close the document with "OK" unasked; on from the rows, Enter on a button
    // presses that button.
    void tabFromTheHeaderGoesToTheRows_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("last");
        QTest::newRow("sheet") << int(KindVedom) << "Вид испытания";
        QTest::newRow("order") << int(KindPrZach) << "Форма обучения";
    }
    void tabFromTheHeaderGoesToTheRows()
    {
        QFETCH(int, kind);
        QFETCH(QString, last);
        const auto [doc, rows] = documentWithRows(kind, {"Андреев"});
        qint64 opened = 0;
        ListSeams().openRecordEditor = [&] { opened = Hand().CurId; };
        handOver(kind, doc);
        frmPFSch w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QComboBox *field = w.combo(last);
        QVERIFY(field);
        // Clicks the editable combo's line edit to put the focus in the last header field.
        QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
        TypeLikeAKeyboard("\t");
        QCOMPARE(QApplication::focusWidget(), w.grid());
        TypeLikeAKeyboard("\r");
        QVERIFY(w.isVisible());
        QCOMPARE(opened, rows.first());
        // A sheet has buttons after the rows: Tab reaches cmdEx, and Enter on it calls the choose
        // seam without closing the window.
        if (kind == KindVedom) {
            TypeLikeAKeyboard("\t");
            QCOMPARE(QApplication::focusWidget(), w.findChild<QPushButton *>("cmdEx"));
            TypeLikeAKeyboard("\r");
            QVERIFY(w.isVisible());
            QCOMPARE(m_calls.last().what, QString("choose"));
        }
    }

    // A result opened from its sheet puts the focus in "Оценка": the score typed is saved
    // and the applicant stays.
    void markOpensOnTheScore()
    {
        WireListWindow(); // the real record editor
        const qint64 sheet = addSheet("1", 1);
        const qint64 a = addApplicant("Андреев");
        // A result with no score yet.
        const qint64 row = addResult(sheet, a, QVariant());
        handOver(KindVedom, sheet);
        frmPFSch w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const QRect rect = w.grid()->visualRect(w.gridModel()->index(0, 2));
        // Clicks a cell of row 0 to select it before Enter.
        QTest::mouseClick(w.grid()->viewport(), Qt::LeftButton, {}, rect.center());
        bool seen = false;
        // Runs inside the record editor's modal loop, which the Enter below starts.
        QTimer::singleShot(0, [&] {
            auto *ed = qobject_cast<frmSD1 *>(QApplication::activeModalWidget());
            QVERIFY(ed);
            seen = true;
            auto typeTheScore = [&] {
                QVERIFY(QTest::qWaitForWindowActive(ed));
                QCOMPARE(QApplication::focusWidget(), ed->text1(ed->fieldIdx("Оценка")));
                TypeLikeAKeyboard("85");
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
            };
            typeTheScore();
            if (ed->isVisible()) // refused: the test goes on
                ed->done(QDialog::Rejected);
        });
        TypeLikeAKeyboard("\r");
        QVERIFY(seen);
        // Saved as typed, on the same applicant, and shown in the grid once the editor has closed.
        QCOMPARE(FieldVal("SELECT Ocenka FROM Exam WHERE ID=?", "Ocenka", {row}).toString(), QString("85"));
        QCOMPARE(FieldVal("SELECT idAb FROM Exam WHERE ID=?", "idAb", {row}).toLongLong(), a);
        QCOMPARE(gridColumn(w, "Оценка"), QStringList({"85"}));
    }

    // An order with a long pass/fail test: its caption wraps, and at 1366×768 the whole row
    // shows, the columns that say why included.
    void orderRowFits_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("its size") << QSize();
        QTest::newRow("1366x768") << QSize(1366, 768);
    }
    void orderRowFits()
    {
        QFETCH(QSize, size);
        const QString longTest = "Основы безопасности жизнедеятельности";
        // Renames discipline 4, the pass/fail test in officeOrder, to a long caption.
        TestSql::run("UPDATE Predm SET Naim=? WHERE ID=4", {longTest});
        handOver(KindPrZach, officeOrder(12));
        frmPFSch w;
        if (size.isValid())
            w.resize(size);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::qWait(20);
        render(w, QString("frmPFSch-przach-long-%1x%2.png").arg(w.width()).arg(w.height()));
        QHeaderView *header = w.grid()->header();
        // The header adds the pass/fail suffix to the discipline's name.
        const QString caption = longTest + " (зачетная система)";
        int test = -1;
        for (int c = 0; c < w.gridModel()->columnCount(); ++c)
            if (w.gridModel()->headerData(c, Qt::Horizontal).toString() == caption)
                test = c;
        QVERIFY(test > 0);
        // The section is narrower than the caption's one-line width and the header is at least two
        // lines high, so the caption wraps.
        QVERIFY(header->sectionSize(test) < header->fontMetrics().horizontalAdvance(caption));
        QVERIFY(header->height() >= 2 * header->fontMetrics().lineSpacing());
        // At the window's own size only the wrapping is checked.
        if (!size.isValid())
            return;
        const int room = w.grid()->viewport()->width();
        for (const char *why : {"Основание зачисления", "Вид финансирования", "Документ об образовании"}) {
            int c = -1;
            for (int i = 0; i < w.gridModel()->columnCount(); ++i)
                if (w.gridModel()->headerData(i, Qt::Horizontal).toString() == QString::fromUtf8(why))
                    c = i;
            QVERIFY2(c > 0 && !header->isSectionHidden(c), why);
            // Each of the three columns is shown and lies wholly inside the viewport.
            QVERIFY2(header->sectionViewportPosition(c) >= 0 && header->sectionViewportPosition(c) + header->sectionSize(c) <= room,
                     why);
        }
        // The whole header fits without horizontal scrolling.
        QVERIFY(header->length() <= room);
    }

    // Both kinds at the size they open with, with rows as an office has them.
    void renderBoth()
    {
        const qint64 sheet = addSheet("12", 1);
        TestSql::run("INSERT INTO Prepod (Fam, Name, Otch) VALUES ('Кузнецова', 'Анна', 'Сергеевна')");
        TestSql::run("INSERT INTO PrV (idVedom, idPrepod) VALUES (?, ?)", {sheet, lastId("Prepod")});
        // The sheet gets an examiner and a direction. officeOrder(16, sheet) also gives each of
        // the 16 applicants a result on it.
        TestSql::run("INSERT INTO PRNAPR (idVedom, idSpec) VALUES (?, ?)", {sheet, m_spec});
        const qint64 order = officeOrder(16, sheet);
        handOver(KindVedom, sheet);
        frmPFSch s;
        s.show();
        QTest::qWait(20);
        render(s, "frmPFSch-vedom.png");
        s.resize(1366, 768);
        QTest::qWait(20);
        render(s, "frmPFSch-vedom-1366x768.png");
        handOver(KindPrZach, order);
        frmPFSch o;
        o.show();
        QTest::qWait(20);
        // 10 + 2 + 3 places from officeOrder's three plans.
        QCOMPARE(o.summa()->text(), QString("Контрольные цифры: 15"));
        render(o, "frmPFSch-przach.png");
        QMenu *menu = o.actionsMenu();
        // Popped up near the window's top left and saved once it is exposed.
        menu->popup(o.mapToGlobal(QPoint(4, 20)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        QVERIFY(menu->grab().save(TestPicture("frmPFSch-przach-menu.png")));
        menu->close();
    }
};

// QTEST_MAIN rather than the GUI-less form, because these tests show widgets.
QTEST_MAIN(TestDocWindow)
#include "tst_docwindow.moc"
