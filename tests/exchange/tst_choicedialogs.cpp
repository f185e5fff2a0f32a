/*
 * Drives the choice dialogs: ImpCar in each of its kinds, the frmInput date prompt, and
 * frmPrZayvAb's year and parameters pages, plus picture renders of the query windows. Each test
 * starts from a fresh TestDb filled by QueryFixture, with the shared globals and settings cleared.
 * ImpCar's period prompt is replaced by a lambda whose answer each test scripts. The dialogs
 * report back through shared state, which the tests read after OK, Cancel or Esc: Hand() for
 * ChoiceOk, DlgOk, ParentId and FilterId, and Modes() for the period, year and mode flags. Message
 * boxes are captured, and their answers queued, by ScriptedMessages.
 */
#include "app/wiring.h"
#include "base/globals.h"
#include "common/declinednames.h"
#include "common/scriptedmessages.h"
#include "common/testpictures.h"
#include "common/tempsettings.h"
#include "common/testdb.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "documents/docseams.h"
#include "exchange/findshow.h"
#include "exchange/frminput.h"
#include "exchange/frmprzayvab.h"
#include "exchange/frmseldialstud.h"
#include "exchange/impcar.h"
#include "lists/frmsprav.h"
#include "lists/listseams.h"
#include "queryfixture.h"
#include "shell/settings.h"
#include "shell/workmodes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>

// Lives for the whole process and exists before the first slot runs; init() empties it through
// TempSettings::clear, so settings written by one test are not seen by the next.
static TempSettings settingsFolder;

namespace {

// Called on every render, so the folder is created on demand; mkpath's result is ignored, and a
// folder that cannot be made shows up as render() returning false when the save fails.
QString pngDir()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/png");
    QDir().mkpath(dir);
    return dir;
}

// Renders a window at the size it opens with into the folder beside the test.
bool render(QWidget *w, const QString &name)
{
    // The window must be shown and its pending events handled before grab(), or the layout is not
    // applied and the picture would hold the widget at its unshown size.
    w->show();
    QCoreApplication::processEvents();
    // Returns whether the PNG was written; the caller wraps it in QVERIFY, so a failed save fails
    // the test.
    return w->grab().save(pngDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Indices of the ticked options in option order, so a test can compare the whole tick state with
// one QList, such as {1} for "only the second option ticked".
QList<int> ticked(const ImpCar &dlg)
{
    QList<int> out;
    for (int i = 0; i < dlg.itemCount(); ++i)
        if (dlg.option(i)->isChecked())
            out << i;
    return out;
}

// Exact text match over all options; returns the first matching index, or -1 when no option
// carries that text.
int indexOf(const ImpCar &dlg, const QString &text)
{
    for (int i = 0; i < dlg.itemCount(); ++i)
        if (dlg.option(i)->text() == text)
            return i;
    return -1;
}

} // namespace

// Each slot is one scenario; init and cleanup give every slot its own database and reset state, so
// the slots do not depend on their order.
class TestChoiceDialogs : public QObject
{
    Q_OBJECT

    std::optional<TestDb> m_db;
    // Counts how many times ImpCar asked for the period start; the directions test expects exactly
    // one prompt per OK that needs a period.
    int m_prompts = 0;
    // An invalid QDate confirms the prompt and keeps the date it offers; a valid date confirms it
    // and replaces that date.
    std::optional<QDate> m_promptAnswer; // nullopt: the prompt is cancelled

private slots:
    void init()
    {
        // emplace() destroys any previous TestDb and builds a new one, so each test starts from
        // the seeded reference books alone.
        QVERIFY(m_db.emplace().ok());
        // fill() stops at the first statement that fails and returns false, so a broken fixture
        // fails init before any test body runs.
        QVERIFY(QueryFixture::fill());
        // The shared state is reset after the database is filled, and before the prompt hook is
        // set below.
        InitSharedState();
        ResetHandOver();
        TempSettings::clear();
        m_prompts = 0;
        m_promptAnswer.reset();
        // The hook stands in for the interactive prompt: no answer means the clerk cancelled
        // (returns false), and an answer confirms it, writing the date back only when it is valid.
        ImpCar::setPeriodPrompt([this](QDate &date) {
            ++m_prompts;
            if (!m_promptAnswer)
                return false;
            if (m_promptAnswer->isValid())
                date = *m_promptAnswer;
            return true;
        });
    }
    void cleanup()
    {
        // The hook captures this; it is set to an empty function here so no dialog outside this
        // test object's life can call the lambda.
        ImpCar::setPeriodPrompt({});
        // Destroying the TestDb after each test drops every row the test wrote.
        m_db.reset();
    }

    // ---- documents of an applicant ----

    // The documents' chooser names the applicant in the dative.
    void documentsChooserDeclinesTheApplicant_data() { DeclinedNameRows(); }
    // Rows from DeclinedNameRows give the full name, the sex code and the expected dative form;
    // the chooser's group box must use that form in its title.
    void documentsChooserDeclinesTheApplicant()
    {
        QFETCH(QStringList, fio);
        QFETCH(int, pol);
        QFETCH(QString, dat);
        // AddNamedApplicant returns the new applicant's ID, which the dialog reads from
        // Hand().ParentId to find whom it works for.
        Hand().ParentId = AddNamedApplicant(fio, pol);
        QVERIFY(Hand().ParentId > 0);
        ImpCar dlg(ImpCarDocs);
        dlg.show();
        // One picture per data row, named by the data tag, so each declined name can be checked by
        // eye.
        QVERIFY(dlg.grab().save(TestPicture(QStringLiteral("documents-chooser-%1.png").arg(QString::fromUtf8(QTest::currentDataTag())))));
        // The title may take either a long or a short lead; both branches check the dative, but
        // the short one checks only its first word, e.g. "Иванову" from "Иванову И. И. (A-101)",
        // followed by a space.
        const QString title = dlg.findChild<QGroupBox *>(QStringLiteral("Frame1"))->title();
        // A long name gives way to a shorter lead ("Документы абитуриенту …").
        if (!title.startsWith(QStringLiteral("Документы абитуриенту ")))
            QCOMPARE(title, QStringLiteral("Выберите документы, которые нужно скопировать абитуриенту ") + dat + QLatin1Char(':'));
        else
            QVERIFY2(title.startsWith(QStringLiteral("Документы абитуриенту ") + dat.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ')),
                     qPrintable(title));
    }

    void documentsTickedAndAsked()
    {
        // The seeded document kinds are replaced by exactly three, so the option count and the
        // alphabetical order below are fixed.
        QVERIFY(TestSql::run("DELETE FROM Doc"));
        QVERIFY(TestSql::run("INSERT INTO Doc (ID, Naim) VALUES (1, 'Паспорт'), (2, 'Аттестат'), (3, 'Фотографии')"));
        // Applicant 1 already holds two passport rows (idDoc 1); the dialog should therefore open
        // with the passport ticked.
        QVERIFY(TestSql::run("INSERT INTO SdDoc (idAb, idDoc, sDoc, nDoc, cDoc) VALUES (1, 1, '45', '1', 1), (1, 1, '46', '2', 1)"));
        Hand().ParentId = 1;
        Hand().ChoiceOk = true;
        ImpCar dlg(ImpCarDocs);
        // Constructing the dialog clears ChoiceOk, which was set true just above, so a true value
        // later can only come from OK.
        QVERIFY(!Hand().ChoiceOk);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Документы"));
        // The clerk sees for whom he chooses.
        QCOMPARE(dlg.findChild<QGroupBox *>(QStringLiteral("Frame1"))->title(),
                 QStringLiteral("Выберите документы, которые нужно скопировать абитуриенту Иванову И. И. (A-101):"));
        {
            // A long name is shown within the frame.
            QVERIFY(TestSql::run("UPDATE Abit SET Fam='Константинопольская-Задунайская', RegN='0000012345' WHERE ID=2"));
            Hand().ParentId = 2;
            ImpCar longName(ImpCarDocs);
            const auto *frame = longName.findChild<QGroupBox *>(QStringLiteral("Frame1"));
            QVERIFY(frame->title().contains(QStringLiteral("Константинопольской")));
            // The title is measured in the dialog's font and must stay more than 16 pixels
            // narrower than the frame, so a long surname fits inside it.
            QVERIFY(QFontMetrics(longName.font()).horizontalAdvance(frame->title()) < frame->width() - 16);
            // Restored so the dialog opened again later works for applicant 1, like dlg.
            Hand().ParentId = 1;
        }
        // Options come sorted by name: "Аттестат" is first although its ID is 2.
        QCOMPARE(dlg.itemCount(), 3);
        QCOMPARE(dlg.option(0)->text(), QStringLiteral("Аттестат"));
        QCOMPARE(ticked(dlg), QList<int>{indexOf(dlg, "Паспорт")});
        // With only three options there is a single page, so neither page button is shown.
        QVERIFY(!dlg.pageButton(0)->isVisible() && !dlg.pageButton(1)->isVisible());

        // Ticked and held: asked, No keeps; a new tick adds; an untick asked, Yes deletes all.
        ScriptedMessages msgs;
        // The queued No answers the question about the passport the applicant already holds.
        msgs.answer(MsgAnswer::No);
        dlg.option(indexOf(dlg, "Фотографии"))->setChecked(true);
        dlg.Ok_Click();
        QCOMPARE(msgs.count(), 1);
        // The question defaults to No, so pressing Enter keeps the existing rows.
        QCOMPARE(msgs.shown().first().defaultButton, MsgAnswer::No);
        QVERIFY(msgs.last().startsWith(QStringLiteral("Для данного абитуриента документ Паспорт уже был внесен.")));
        // Answering No does not cancel the choice: OK still sets ChoiceOk and writes the new tick.
        QVERIFY(Hand().ChoiceOk);
        QCOMPARE(TestSql::count("SELECT * FROM SdDoc WHERE idAb=1 AND idDoc=1"), qint64(2));
        // A newly ticked kind gets one row with a blank series and number and cDoc set to 1.
        QCOMPARE(TestSql::count("SELECT * FROM SdDoc WHERE idAb=1 AND idDoc=3 AND cDoc=1 AND sDoc=' ' AND nDoc=' '"), qint64(1));

        msgs.clear();
        ImpCar again(ImpCarDocs);
        // Now both the passport and the photographs are held, so both open ticked.
        QCOMPARE(ticked(again).size(), 2);
        again.option(indexOf(again, "Паспорт"))->setChecked(false);
        // Answers are used in order: the first goes to the question about the unticked passport,
        // which is held; the second to the question about the photographs, which are ticked and
        // already held.
        msgs.answer(MsgAnswer::Yes); // delete the passports
        msgs.answer(MsgAnswer::Yes); // one more photograph row
        again.Ok_Click();
        QVERIFY(msgs.texts().first().contains(QStringLiteral("не выделен, но существует")));
        QCOMPARE(TestSql::count("SELECT * FROM SdDoc WHERE idAb=1 AND idDoc=1"), qint64(0));
        // Yes to the held photographs adds another row rather than keeping the old one alone, so
        // there are two photograph rows.
        QCOMPARE(TestSql::count("SELECT * FROM SdDoc WHERE idAb=1 AND idDoc=3"), qint64(2));
    }

    // 31 kinds: two pages; ticks survive paging and "+" ticks every page.
    void pagingAndMarks()
    {
        // Names are zero-padded ("Документ 01" to "Документ 31") so alphabetical order equals
        // numeric order and option(i) is the kind with ID i+1.
        QVERIFY(TestSql::run("DELETE FROM Doc"));
        for (int i = 1; i <= 31; ++i)
            QVERIFY(TestSql::run("INSERT INTO Doc (ID, Naim) VALUES (?, ?)", {i, QStringLiteral("Документ %1").arg(i, 2, 10, QLatin1Char('0'))}));
        Hand().ParentId = 2;
        ImpCar dlg(ImpCarDocs);
        dlg.show();
        QVERIFY(dlg.pageButton(1)->isVisible());
        // A page holds 30 options: indices 0 to 29 on page 0, and only index 30 on page 1.
        QVERIFY(dlg.option(29)->isVisible() && !dlg.option(30)->isVisible());
        QTest::mouseClick(dlg.pageButton(1), Qt::LeftButton);
        QCOMPARE(dlg.page(), 1);
        QVERIFY(!dlg.option(0)->isVisible() && dlg.option(30)->isVisible());
        // The second page reuses the first page's positions, so option 30 stands where option 0
        // stood.
        QCOMPARE(dlg.option(30)->pos(), dlg.option(0)->pos());
        // Clicking "next" on the last page leaves the page unchanged.
        QTest::mouseClick(dlg.pageButton(1), Qt::LeftButton);
        QCOMPARE(dlg.page(), 1);
        dlg.option(30)->setChecked(true);
        QTest::mouseClick(dlg.pageButton(0), Qt::LeftButton);
        QCOMPARE(dlg.page(), 0);
        // Ticks live on the options themselves, not on the page, so paging back keeps them.
        QVERIFY(dlg.option(30)->isChecked());
        // markButton(1) ticks all 31 options on both pages, and markButton(0) unticks them all.
        QTest::mouseClick(dlg.markButton(1), Qt::LeftButton);
        QCOMPARE(ticked(dlg).size(), 31);
        QTest::mouseClick(dlg.markButton(0), Qt::LeftButton);
        QCOMPARE(ticked(dlg).size(), 0);
        dlg.option(30)->setChecked(true);
        dlg.Ok_Click();
        // Only option 30 was ticked, so exactly one row for kind 31 is written for applicant 2.
        QCOMPARE(TestSql::count("SELECT * FROM SdDoc WHERE idAb=2 AND idDoc=31"), qint64(1));
        QVERIFY(render(new ImpCar(ImpCarDocs), QStringLiteral("ImpCar-documents")));
    }

    void examinersWithoutQuestions()
    {
        // Examiner 2 has no patronymic, and only examiner 1 is linked to sheet 401.
        QVERIFY(TestSql::run("INSERT INTO Prepod (ID, Fam, Name, Otch) VALUES (1, 'Яковлев', 'Яков', 'Яковлевич'), (2, 'Антонов', 'Антон', NULL)"));
        QVERIFY(TestSql::run("INSERT INTO PrV (idVedom, idPrepod) VALUES (401, 1)"));
        ScriptedMessages msgs;
        Hand().FilterId = 401;
        ImpCar dlg(ImpCarPrepodsAs);
        // The "As" kind opens as the plain examiners kind.
        QCOMPARE(dlg.kind(), int(ImpCarPrepods));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Экзаменаторы"));
        // Sorted by surname, the examiner with the null patronymic comes first and is shown with
        // two words only.
        QCOMPARE(dlg.option(0)->text(), QStringLiteral("Антонов Антон"));
        // Only the examiner already linked to the sheet opens ticked.
        QCOMPARE(ticked(dlg), QList<int>{1});
        dlg.option(0)->setChecked(true);
        dlg.option(1)->setChecked(false);
        dlg.Ok_Click();
        // Unlike documents, examiners are added and removed without any question.
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(TestSql::count("SELECT * FROM PrV WHERE idVedom=401 AND idPrepod=2"), qint64(1));
        QCOMPARE(TestSql::count("SELECT * FROM PrV WHERE idVedom=401 AND idPrepod=1"), qint64(0));
    }

    // Two directions ticked in one OK ask for the period once. The clerk is told how many
    // applicants came and of which period, also when the period the prompt offers (the
    // sheet's own day) finds nobody. A cancelled prompt writes nothing and leaves the choice
    // open; the next OK asks again.
    void directionsAskThePeriodOnce_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QList<qint64>>("onSheet");
        QTest::addColumn<QString>("told");
        const QString who = QStringLiteral(". Добавляются не зачисленные абитуриенты с заявлением на направления «Экономика», "
                                           "«Юриспруденция», зарегистрированные ");
        // Confirmed with the offered date, the period is the sheet's day alone; none of the
        // fixture's applicants registered that day, so 0 are added and the hint about an earlier
        // start follows.
        QTest::newRow("sheet's own day") << true << QList<qint64>{}
            << "В ведомость добавлено абитуриентов: 0" + who + "с 25.06.2024 по 25.06.2024.\nЧтобы добавить абитуриентов "
               "более раннего периода, снимите отметку направления, нажмите OK, затем отметьте его снова и укажите более "
               "раннее начало периода.";
        // After the cancel, the second OK answers with an early start. Applicants 1 and 4 are not
        // enrolled and registered before the sheet's day; 2 is enrolled and 3 registered after it.
        // So {1, 4} are added, and 4 appears once although it chose both directions.
        QTest::newRow("cancelled, then asked again") << false << QList<qint64>{1, 4}
            << "В ведомость добавлено абитуриентов: 2" + who + "с 01.01.2000 по 25.06.2024.";
    }
    void directionsAskThePeriodOnce()
    {
        QFETCH(bool, confirm);
        QFETCH(QList<qint64>, onSheet);
        QFETCH(QString, told);
        if (confirm)
            m_promptAnswer = QDate();
        ScriptedMessages msgs;
        Hand().FilterId = 401;
        ImpCar dlg(ImpCarSpecs);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Направление"));
        // markButton(1) ticks both directions, 301 and 302, so a single OK covers two directions.
        QTest::mouseClick(dlg.markButton(1), Qt::LeftButton);
        dlg.Ok_Click();
        // Two directions in one OK still give one prompt.
        QCOMPARE(m_prompts, 1);
        // DlgOk follows the prompt's answer: true when it was confirmed, false when it was
        // cancelled.
        QCOMPARE(Hand().DlgOk, confirm);
        if (!confirm) {
            QCOMPARE(TestSql::count("SELECT * FROM PRNAPR WHERE idVedom=401"), qint64(0));
            QCOMPARE(TestSql::count("SELECT * FROM Exam WHERE idVedom=401"), qint64(0));
            QCOMPARE(msgs.count(), 0);
            QVERIFY(!Hand().ChoiceOk);
            // After a cancel the dialog stays open, not accepted, so the clerk can press OK again.
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            m_promptAnswer = QDate(2000, 1, 1);
            dlg.Ok_Click();
            // The second OK asks again rather than reusing the cancelled prompt.
            QCOMPARE(m_prompts, 2);
            QVERIFY(Hand().ChoiceOk);
        }
        // Both paths end with both directions linked to the sheet.
        QCOMPARE(TestSql::count("SELECT * FROM PRNAPR WHERE idVedom=401"), qint64(2));
        QList<qint64> ids;
        QSqlQuery q(Db());
        QVERIFY(q.exec(QStringLiteral("SELECT idAb FROM Exam WHERE idVedom=401 ORDER BY idAb")));
        while (q.next())
            ids << q.value(0).toLongLong();
        QCOMPARE(ids, onSheet);
        // Exactly one message, the count of applicants added and their period, shown as
        // information.
        QCOMPARE(msgs.texts(), QStringList{told});
        QCOMPARE(msgs.shown().first().icon, MsgIcon::Information);

        // Unticking a direction drops its link and keeps the exam rows; nothing is said.
        msgs.clear();
        ImpCar again(ImpCarSpecs);
        // A new dialog opens with both directions ticked, and markButton(0) unticks them.
        QTest::mouseClick(again.markButton(0), Qt::LeftButton);
        again.Ok_Click();
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(TestSql::count("SELECT * FROM PRNAPR WHERE idVedom=401"), qint64(0));
        // The exam rows added earlier stay; only the direction links go.
        QCOMPARE(TestSql::count("SELECT * FROM Exam WHERE idVedom=401"), qint64(onSheet.size()));
    }

    // Opened from the keyboard, the first option has the keys and shows the focus mark.
    void firstOptionShowsTheFocus()
    {
        Hand().FilterId = 401;
        ImpCar dlg(ImpCarSpecs);
        dlg.show();
        dlg.activateWindow();
        // The focus checks are only meaningful once the window is really active.
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // QTRY polls, because focus arrives through events after activation.
        QTRY_COMPARE(QApplication::focusWidget(), dlg.option(0));
        QStyleOptionButton look;
        look.initFrom(dlg.option(0));
        QVERIFY(look.state & QStyle::State_HasFocus);
        // State_KeyboardFocusChange is what lets the style draw the focus mark, not just focus
        // itself.
        QVERIFY(look.state & QStyle::State_KeyboardFocusChange);
    }

    // "Все дисциплины" is a flag of its own: a discipline with the ID 5000 is one discipline.
    void disciplineChoice()
    {
        ScriptedMessages msgs;
        ImpCar dlg(ImpCarPredm);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Предмет"));
        // The disciplines are a single choice, so the mark-all and unmark-all buttons are hidden.
        QVERIFY(!dlg.markButton(0)->isVisible() && !dlg.markButton(1)->isVisible());
        // OK with nothing chosen shows the prompt to choose and leaves the dialog open with
        // ChoiceOk false.
        dlg.Ok_Click();
        QCOMPARE(msgs.last(), QStringLiteral("Не выбрана ни одна дисциплина для печати. Пожалуйста, выберите дисциплину "
                                            "в списке и повторите операцию."));
        QVERIFY(!Hand().ChoiceOk);
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(dlg.option(dlg.itemCount() - 1)->text(), QStringLiteral("Все дисциплины"));

        // Preset true so the test can show that choosing a real discipline clears the flag.
        Modes().AllPredm = true;
        dlg.option(indexOf(dlg, "Астрофизика"))->setChecked(true);
        dlg.Ok_Click();
        QVERIFY(Hand().ChoiceOk);
        // ParentId carries the discipline's own ID, 5000, and AllPredm becomes false, so that ID
        // is never read as "all".
        QCOMPARE(Hand().ParentId, qint64(5000));
        QVERIFY(!Modes().AllPredm);

        ImpCar all(ImpCarPredm);
        // The click lands at (8, 8), on the left edge of the button where its indicator is, the
        // way a clerk selects it.
        QTest::mouseClick(all.option(all.itemCount() - 1), Qt::LeftButton, {}, QPoint(8, 8));
        all.Ok_Click();
        QVERIFY(Modes().AllPredm);
        // Choosing "Все дисциплины" sets the flag and leaves ParentId at 0.
        QCOMPARE(Hand().ParentId, qint64(0));
    }

    // Past 30 options the single choice pages like the tick boxes, so every one is reached.
    void singleChoicePages()
    {
        // Forty forms are added to those FO already holds, hence the ">" in the count check below.
        for (int i = 1; i <= 40; ++i)
            QVERIFY(TestSql::run("INSERT INTO FO (Naim) VALUES (?)", {QStringLiteral("Форма %1").arg(i, 2, 10, QLatin1Char('0'))}));
        ScriptedMessages msgs;
        ImpCar dlg(ImpCarFO);
        dlg.show();
        QVERIFY(dlg.itemCount() > 40);
        QVERIFY(dlg.pageButton(1)->isVisible());
        const int last = dlg.itemCount() - 1;
        // The last option is off the first page until "next" is pressed.
        QVERIFY(!dlg.option(last)->isVisible());
        QTest::mouseClick(dlg.pageButton(1), Qt::LeftButton);
        QVERIFY(dlg.option(last)->isVisible());
        // OK before any choice shows the message about the form and chooses nothing.
        dlg.Ok_Click();
        QVERIFY(msgs.last().startsWith(QStringLiteral("Не выбрана форма обучения для печати.")));
        QTest::mouseClick(dlg.option(last), Qt::LeftButton, {}, QPoint(8, 8));
        dlg.Ok_Click();
        QVERIFY(Hand().ChoiceOk);
        // The last option is expected to carry the largest ID in FO; the ternary yields 0 only if
        // FO were empty.
        QCOMPARE(Hand().ParentId, TestSql::count("SELECT * FROM FO") > 0
                                      ? FieldVal(QStringLiteral("SELECT max(ID) AS m FROM FO"), QStringLiteral("m")).toLongLong()
                                      : 0);
    }

    // A subject too long for half the frame is shown whole: its page holds one column across
    // the frame, every option as wide as its text, and the pages still reach every option.
    void longOptionsShowWhole()
    {
        // One subject too long for half the frame, then twenty short ones, so the page layout must
        // handle mixed widths.
        QVERIFY(TestSql::run("INSERT INTO Predm (Naim) VALUES ('Собеседование по иностранному языку (зачет)')"));
        for (int i = 1; i <= 20; ++i)
            QVERIFY(TestSql::run("INSERT INTO Predm (Naim) VALUES (?)", {QStringLiteral("Предмет %1").arg(i, 2, 10, QLatin1Char('0'))}));
        ScriptedMessages msgs;
        ImpCar dlg(ImpCarPredm);
        dlg.show();
        const int long_ = indexOf(dlg, "Собеседование по иностранному языку (зачет)");
        QVERIFY(long_ >= 0);
        for (int i = 0; i < dlg.itemCount(); ++i) {
            QAbstractButton *b = dlg.option(i);
            // No option is narrower than its size hint, so none of its text is cut.
            QVERIFY2(b->sizeHint().width() <= b->width(), qPrintable(b->text()));
            // No option reaches past its parent's right edge.
            QVERIFY(b->geometry().right() <= b->parentWidget()->width());
        }
        QVERIFY(dlg.pageButton(1)->isVisible());
        const int last = dlg.itemCount() - 1;
        // Up to three "next" clicks, because the number of pages depends on how many subjects were
        // seeded.
        for (int page = 0; page < 3 && !dlg.option(last)->isVisible(); ++page)
            QTest::mouseClick(dlg.pageButton(1), Qt::LeftButton);
        QVERIFY(dlg.option(last)->isVisible());
        QVERIFY(render(new ImpCar(ImpCarPredm), QStringLiteral("ImpCar-discipline-long")));
    }

    // Kinds that cannot be read show "Нет данных" and OK writes nothing.
    void unreadableKinds()
    {
        // Dropping the table makes the dialog's query fail; the dialog must still open.
        QVERIFY(TestSql::run("DROP TABLE Doc"));
        Hand().ParentId = 1;
        ImpCar dlg(ImpCarDocs);
        QCOMPARE(dlg.itemCount(), 0);
        // A widget named "NoData" takes the place of the empty list.
        QVERIFY(dlg.findChild<QWidget *>(QStringLiteral("NoData")));
        const qint64 before = TestSql::count("SELECT * FROM SdDoc");
        dlg.Ok_Click();
        // OK on an empty, unreadable list writes no rows.
        QCOMPARE(TestSql::count("SELECT * FROM SdDoc"), before);
    }

    // The exam-sheet window's two "Изменить" buttons and the list window's copy of document
    // kinds reach the dialog through their seams, with the owner in hand.
    void callersReachTheDialog_data()
    {
        // Each caller index is paired with the kind and caption the dialog it opens must have.
        QTest::addColumn<int>("caller"); // 0 list window, 1 sheet examiners, 2 sheet directions
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::newRow("documents") << 0 << int(ImpCarDocs) << "Документы";
        QTest::newRow("examiners") << 1 << int(ImpCarPrepods) << "Экзаменаторы";
        QTest::newRow("directions") << 2 << int(ImpCarSpecs) << "Направление";
    }
    void callersReachTheDialog()
    {
        QFETCH(int, caller);
        QFETCH(int, kind);
        QFETCH(QString, caption);
        // Both seams must be wired, or ListSeams and DocumentSeams have no dialog to open.
        WireListWindow();
        WireDocumentWindow();
        int seenKind = -1;
        QString seenCaption;
        qint64 owner = 0;
        // The zero timer runs inside the modal dialog's event loop. It records the kind, the title
        // and the owner read from Hand(), then presses OK so the seam call can return. If no
        // ImpCar is the active modal widget, the recorded values stay at their defaults and the
        // comparisons fail.
        QTimer::singleShot(0, [&] {
            if (auto *dlg = qobject_cast<ImpCar *>(QApplication::activeModalWidget())) {
                seenKind = dlg->kind();
                seenCaption = dlg->windowTitle();
                // The documents dialog's owner is the applicant in ParentId; the sheet dialogs'
                // owner is the sheet in FilterId.
                owner = kind == ImpCarDocs ? Hand().ParentId : Hand().FilterId;
                dlg->Ok_Click();
            }
        });
        bool ok = false;
        if (caller == 0) {
            Hand().ParentId = 2;
            // The list window's seam returns nothing, so its result is read from ChoiceOk
            // afterwards.
            ListSeams().chooseDocKinds();
            ok = Hand().ChoiceOk;
        } else {
            // The sheet's two "Изменить" buttons share one seam, which takes 19 or 2 as its first
            // argument and sheet 401 as its second, and returns the result itself.
            ok = DocumentSeams().chooseMany(caller == 1 ? 19 : 2, 401);
        }
        QVERIFY(ok);
        QCOMPARE(seenKind, kind);
        QCOMPARE(seenCaption, caption);
        // The owner seen inside the dialog is 2 for the documents caller and 401 for the sheet
        // callers.
        QCOMPARE(owner, qint64(caller == 0 ? 2 : 401));
    }

    void cancelLeavesFlags()
    {
        Hand().ChoiceOk = true;
        ImpCar dlg(ImpCarFO);
        dlg.option(0)->setChecked(true);
        // A tick made before Cancel does not count: ChoiceOk is false afterwards.
        dlg.Cancel_Click();
        QVERIFY(!Hand().ChoiceOk);
    }

    // ---- the date prompt ----

    void datePrompt()
    {
        Hand().DlgOk = false;
        // PeriodStart starts equal to the sheet's day, so an unchanged value after OK shows the
        // picker's offered date was kept.
        Modes().PeriodStart = QDate(2024, 6, 25);
        frmInput ok(QDate(2024, 6, 25));
        QCOMPARE(ok.windowTitle(), QStringLiteral("Выберите начало периода:"));
        // What the day is for, whole inside the window.
        QCOMPARE(ok.purpose(), QStringLiteral("В ведомость будут добавлены абитуриенты направления, зарегистрированные с этого дня "
                                              "по 25.06.2024 (дата ведомости)."));
        ok.show();
        auto *said = ok.findChild<QLabel *>(QStringLiteral("Назначение"));
        QVERIFY(said && said->isVisible());
        // A wrapped label needs heightForWidth(width) pixels; no more than its height means no
        // line of the purpose is cut off.
        QVERIFY(said->heightForWidth(said->width()) <= said->height());
        QVERIFY(ok.rect().contains(QRect(said->mapTo(&ok, QPoint(0, 0)), said->size())));
        for (auto *b : ok.findChildren<QPushButton *>())
            QVERIFY(QRect(said->mapTo(&ok, QPoint(0, 0)), said->size()).bottom() < b->mapTo(&ok, QPoint(0, 0)).y());
        // bPrint_Click is the dialog's confirm action: it sets DlgOk and writes the picker's date
        // to PeriodStart.
        ok.bPrint_Click();
        QVERIFY(Hand().DlgOk);
        QCOMPARE(Modes().PeriodStart, QDate(2024, 6, 25));

        Hand().DlgOk = false;
        frmInput esc(QDate(2024, 6, 25));
        esc.show();
        // The picker is changed before Esc, so an unchanged PeriodStart afterwards proves that Esc
        // writes nothing.
        esc.picker()->setDate(QDate(2024, 1, 1));
        QTest::keyClick(&esc, Qt::Key_Escape);
        QVERIFY(!Hand().DlgOk);
        QCOMPARE(Modes().PeriodStart, QDate(2024, 6, 25));
    }

    // ---- year and parameters ----

    void yearPage()
    {
        // An applicant with no registration day must not add an empty year to the list.
        QVERIFY(TestSql::run("INSERT INTO Abit (ID, Fam, dReg) VALUES (10, 'Без даты', NULL)"));
        Modes().YearMode = 1;
        Modes().ReportTitle = QStringLiteral("Отчет по свидетельствам ЕГЭ");
        Hand().DlgOk = false;
        frmPrZayvAb dlg;
        QVERIFY(dlg.yearPage());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Отчет по свидетельствам ЕГЭ"));
        // Two years: the fixture's applicants registered in two distinct years, and the undated
        // applicant adds none.
        QCOMPARE(dlg.yearCombo()->count(), 2);
        QCOMPARE(dlg.yearCombo()->itemText(0), QStringLiteral("2024"));
        // The newest year is listed first and is preselected.
        QCOMPARE(dlg.yearCombo()->currentIndex(), 0);
        dlg.yearCombo()->setCurrentIndex(1);
        dlg.OKButton_Click();
        QVERIFY(Hand().DlgOk);
        // OK writes the chosen year's text and leaves year mode, so the next opening is not the
        // year page.
        QCOMPARE(Modes().PrintYear, QStringLiteral("2023"));
        QCOMPARE(Modes().YearMode, 0);
    }

    void yearPageEmptyAndClosed()
    {
        QVERIFY(TestSql::run("DELETE FROM Abit"));
        ScriptedMessages msgs;
        Modes().YearMode = 1;
        frmPrZayvAb dlg;
        // With no applicants the year list is empty.
        QCOMPARE(dlg.yearCombo()->count(), 0);
        dlg.OKButton_Click();
        QCOMPARE(msgs.last(), QStringLiteral("Выберите из списка год набора для печати отчета!"));
        QVERIFY(!Hand().DlgOk);
        // OK without a year keeps year mode on, so the page stays as it is.
        QCOMPARE(Modes().YearMode, 1);
        dlg.show();
        dlg.close();
        QVERIFY(!Hand().DlgOk);
        // Closing the window instead writes "0" as the year and leaves year mode.
        QCOMPARE(Modes().PrintYear, QStringLiteral("0"));
        QCOMPARE(Modes().YearMode, 0);
        // The next "Параметры" shows the parameters page.
        Modes().ParamMode = 1;
        frmPrZayvAb next;
        // With ParamMode set the same class opens its parameters page, and yearPage() reports
        // false.
        QVERIFY(!next.yearPage());
        QCOMPARE(next.windowTitle(), QStringLiteral("Параметры"));
    }

    void parametersPage_data()
    {
        // The stored template code, the index it selects, the index chosen in the test, and the
        // code OK saves for that index.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("choose");
        QTest::addColumn<QString>("saved");
        // The four rows fix the mapping of index to code: 0 is "3" (stored "0" also selects it), 1
        // is "4", 2 is "2", 3 is "1"; "6" matches none and selects nothing.
        QTest::newRow("3 is the first") << "3" << 0 << 1 << "4";
        QTest::newRow("0 reads as 3") << "0" << 0 << 2 << "2";
        QTest::newRow("1 is 2008") << "1" << 3 << 0 << "3";
        QTest::newRow("6 selects none") << "6" << -1 << 3 << "1";
    }
    void parametersPage()
    {
        QFETCH(QString, stored);
        QFETCH(int, selected);
        QFETCH(int, choose);
        QFETCH(QString, saved);
        SaveSetting(QStringLiteral("Setting"), QStringLiteral("Заявление"), stored);
        // "1" for Галка2 makes check2 open ticked, so the untick below is a real change.
        SaveSetting(QStringLiteral("Setting"), QStringLiteral("Галка2"), QStringLiteral("1"));
        Modes().ParamMode = 1;
        Hand().DlgOk = false;
        frmPrZayvAb dlg;
        QVERIFY(dlg.check2()->isChecked());
        QCOMPARE(dlg.templateCombo()->currentIndex(), selected);
        dlg.check2()->setChecked(false);
        if (selected < 0) {
            ScriptedMessages msgs;
            dlg.OKButton_Click();
            // OK with no template shows the message and sets no DlgOk.
            QCOMPARE(msgs.last(), QStringLiteral("Выберите из списка нужный шаблон!"));
            QVERIFY(!Hand().DlgOk);
            // Even the refused OK has already saved the check box as "0".
            QCOMPARE(GetSetting(QStringLiteral("Setting"), QStringLiteral("Галка2")), QStringLiteral("0"));
        }
        dlg.templateCombo()->setCurrentIndex(choose);
        dlg.OKButton_Click();
        QVERIFY(Hand().DlgOk);
        QCOMPARE(GetSetting(QStringLiteral("Setting"), QStringLiteral("Заявление")), saved);
        QCOMPARE(GetSetting(QStringLiteral("Setting"), QStringLiteral("Галка2")), QStringLiteral("0"));
        // A successful OK leaves parameters mode.
        QCOMPARE(Modes().ParamMode, 0);
    }

    // The check box's long caption wraps beside it; a click on the caption ticks the box.
    void captionTicksTheBox()
    {
        Modes().ParamMode = 1;
        frmPrZayvAb dlg;
        dlg.show();
        const bool before = dlg.check2()->isChecked();
        // The caption is a separate QLabel beside the check box, not the box's own text, so the
        // click must be passed on to toggle it.
        auto *caption = qobject_cast<QWidget *>(dlg.check2()->parentWidget()->findChild<QLabel *>());
        QVERIFY(caption);
        QTest::mouseClick(caption, Qt::LeftButton);
        // The test compares against the starting state, so it holds whether the box opened ticked
        // or not.
        QCOMPARE(dlg.check2()->isChecked(), !before);
    }

    // Esc closes the dialog as "Отмена" does; help is F1's.
    void escapeCloses()
    {
        ScriptedMessages msgs;
        Modes().ParamMode = 1;
        frmPrZayvAb dlg;
        dlg.show();
        QTest::keyClick(&dlg, Qt::Key_Escape);
        // Esc closes the window without any message and, like Cancel, leaves parameters mode.
        QVERIFY(!dlg.isVisible());
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(Modes().ParamMode, 0);
    }

    // Every window of the query and the choices, as it opens, with realistic data.
    void renderWindows()
    {
        // The query window is given a text, a list and a date-range condition before Ref(), so the
        // render shows filled conditions.
        auto *q = new frmSelectStud;
        q->setCondition(4, TextCond(4, "иван"));
        q->setCondition(7, ListCond(7, {{QStringLiteral("Женский"), 1}}));
        q->setCondition(2, DateCond(2, DateOp::Range, QDate(2024, 6, 1), QDate(2024, 6, 30)));
        q->Ref();
        QVERIFY(render(q, QStringLiteral("frmSelectStud")));
        // One condition dialog each for a text, a list and a date condition.
        QVERIFY(render(new frmSelDialStud(4, TextCond(4, "иван")), QStringLiteral("frmSelDialStud-text")));
        QVERIFY(render(new frmSelDialStud(14, ListCond(14, {{QStringLiteral("Среднее общее"), 101}})),
                       QStringLiteral("frmSelDialStud-list")));
        QVERIFY(render(new frmSelDialStud(2, DateCond(2, DateOp::Range, QDate(2024, 6, 1), QDate(2024, 6, 30))),
                       QStringLiteral("frmSelDialStud-date")));
        Hand().FilterId = 401;
        QVERIFY(render(new ImpCar(ImpCarSpecs), QStringLiteral("ImpCar-directions")));
        QVERIFY(render(new ImpCar(ImpCarPredm), QStringLiteral("ImpCar-discipline")));
        QVERIFY(render(new frmInput(QDate(2024, 6, 25)), QStringLiteral("frmInput")));
        Modes().YearMode = 1;
        Modes().ReportTitle = QStringLiteral("План приема и вступительные испытания");
        QVERIFY(render(new frmPrZayvAb, QStringLiteral("frmPrZayvAb-year")));
        Modes().YearMode = 0;
        Modes().ParamMode = 1;
        QVERIFY(render(new frmPrZayvAb, QStringLiteral("frmPrZayvAb-parameters")));
        Hand().TipSpr = 0;
        auto *result = new frmSprav;
        // The result window is given the query window's ssql2, so it lists what the query selects.
        result->sql2 = q->ssql2();
        result->resize(1000, 600);
        QVERIFY(render(result, QStringLiteral("result-window")));
        // The windows above were created with new and have no parent; they are released through
        // deleteLater.
        for (QWidget *w : QApplication::topLevelWidgets())
            w->deleteLater();
    }
};

// QTEST_MAIN supplies main() with a QApplication, which the widget tests need.
QTEST_MAIN(TestChoiceDialogs)
#include "tst_choicedialogs.moc"
