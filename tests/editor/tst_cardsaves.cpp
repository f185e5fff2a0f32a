// The card's saves on a real desktop: a score or a rector's name typed into a field and saved
// by Esc and «Да», by the window's close box and «Да», by Ctrl+Enter or by a click on OK,
// with real keys, a real question box and the window manager giving the card its activation
// back when it pleases. Every way stores what leaving the field stores.
#include "base/globals.h"
#include "common/realinput.h"
#include "common/tempsettings.h"
#include "common/testdb.h"
#include "db/dbaccess.h"
#include "editor/layout/frmsd1.h"
#include "lists/listfixture.h"
#include "lists/listhandover.h"
#include "platform/messagebox.h"
#include "shell/listsource.h"
#include "shell/passcipher.h"
#include "shell/settings.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <X11/Xlib.h>

#include <optional>

static TempSettings g_settings;

namespace {

// What a pager or the title bar's close button makes the window manager do: it asks the
// window to close (WM_DELETE_WINDOW), as a clerk's click on the cross does.
void closeBox(QWidget *w)
{
    Display *d = XOpenDisplay(nullptr);
    if (!d)
        return;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = Window(w->winId());
    e.xclient.message_type = XInternAtom(d, "_NET_CLOSE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = 2; // a pager's request, as the user's own
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XFlush(d);
    XCloseDisplay(d);
}

// The card saved the clerk's way: Esc and «Да», the close box and «Да», Ctrl+Enter, Tab on
// to OK and Enter, or a click on OK.
void saveBy(frmSD1 &card, const QString &how, RealInput::BoxAnswers &answers)
{
    if (how == QStringLiteral("Esc, Да")) {
        answers.key(Qt::Key_Return);
        RealInput::key(Qt::Key_Escape);
    } else if (how == QStringLiteral("close box, Да")) {
        answers.key(Qt::Key_Return);
        closeBox(&card);
    } else if (how == QStringLiteral("Ctrl+Enter")) {
        RealInput::key(Qt::Key_Return, Qt::ControlModifier);
    } else if (how == QStringLiteral("Enter on OK")) {
        // One Tab at a time, each seen to move the focus before the next.
        for (int n = 0; n < 80 && !card.okButton()->hasFocus(); ++n) {
            QWidget *before = QApplication::focusWidget();
            RealInput::key(Qt::Key_Tab);
            RealInput::waitFor([before] { return QApplication::focusWidget() != before; }, 2000);
        }
        RealInput::key(Qt::Key_Return);
    } else {
        RealInput::click(card.okButton());
    }
}

// The test's last word: a card still open after its steps (a refusal's warning or a question
// over it) is closed unsaved, its boxes answered, and the test fails on what it stored.
void closeUnsavedLater(frmSD1 &card, QMessageBox::StandardButton boxAnswer)
{
    QTimer::singleShot(20000, &card, [&card, boxAnswer] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                box->done(boxAnswer);
        QTimer::singleShot(0, &card, [&card] { card.done(QDialog::Rejected); });
    });
}

const char *const SaveWays[] = {"Esc, Да", "close box, Да", "Ctrl+Enter", "Enter on OK", "click on OK"};

} // namespace

class TstCardSaves : public QObject
{
    Q_OBJECT
private:
    std::optional<TestDb> m_db;
    QMessageBoxSink m_boxes;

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
        QVERIFY(ListFixture::fill());
        Modes().VedomDocOpen = false;
        ListGlobals() = ListFilterGlobals{};
    }
    void cleanup() { m_db.reset(); }

    void savesKeepTheLeaveStep_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("fromSheet");
        QTest::addColumn<bool>("typedAtOnce"); // the card opens on the field: no click first
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("stored");
        struct Row
        {
            const char *name;
            int tip, id;
            bool fromSheet, typedAtOnce;
            const char *setup, *field, *typed, *sql, *stored;
        };
        const char *exam = "SELECT printf('%s|%s|%g', coalesce(Ocenka,'-'), coalesce(OcenkaAp,'-'), coalesce(zpoint,-1)) AS v FROM Exam WHERE ID = 1";
        const char *svid = "SELECT printf('%g|%g', coalesce(point,-1), coalesce(zpoint,-1)) AS v FROM Svid WHERE ID = 1";
        const Row rows[] = {
            {"exam mark", 18, 1, false, false, "UPDATE Exam SET Ocenka = NULL, zpoint = NULL WHERE ID = 1", "Оценка", "64", exam, "64|-|64"},
            {"exam mark corrected", 18, 1, true, true, "UPDATE Exam SET Ocenka = '61', zpoint = 61 WHERE ID = 1", "Оценка", "75", exam, "75|-|75"},
            // Opened from the applicant's results (Ctrl+5, Enter on the mark).
            {"exam mark corrected from the applicant", 18, 1, false, true, "UPDATE Exam SET Ocenka = '61', zpoint = 61 WHERE ID = 1",
             "Оценка", "77", exam, "77|-|77"},
            // An appeal decides the score: the mark corrected under it leaves the score alone.
            {"exam mark corrected under an appeal", 18, 1, true, true,
             "UPDATE Exam SET Ocenka = '50', OcenkaAp = '50', zpoint = 50 WHERE ID = 1", "Оценка", "40", exam, "40|50|50"},
            {"appeal score", 18, 1, false, false, "UPDATE Exam SET Ocenka = '75', zpoint = 75 WHERE ID = 1", "Балл апелляции", "90", exam, "75|90|90"},
            {"certificate score", 23, 1, false, false, "UPDATE Svid SET point = NULL, zpoint = NULL WHERE ID = 1", "Балл", "64", svid, "64|64"},
            {"certificate score corrected", 23, 1, false, false, "UPDATE Svid SET point = 47, zpoint = 47 WHERE ID = 1", "Балл", "80", svid, "80|80"},
            {"rector", 13, 1, false, false,
             "INSERT INTO Setting (ID, Name, FamIm, ImIm, OthIm, FamDat, ImDat, OthDat) VALUES"
             " (1, 'Институт', 'Петров', 'Иван', 'Сергеевич', 'Петрову', 'Ивану', 'Сергеевичу')",
             "Фамилия", "Смирнов", "SELECT FamDat || ' ' || ImDat AS v FROM Setting WHERE ID = 1", "Смирнову Ивану"},
        };
        for (const char *how : SaveWays)
            for (const Row &r : rows)
                QTest::addRow("%s, %s", r.name, how)
                    << r.tip << r.id << r.fromSheet << r.typedAtOnce << QString::fromUtf8(r.setup) << QString::fromUtf8(r.field)
                    << QString::fromUtf8(r.typed) << QString::fromUtf8(r.sql) << QString::fromUtf8(r.stored);
    }
    void savesKeepTheLeaveStep()
    {
        QFETCH(int, tip);
        QFETCH(int, id);
        QFETCH(bool, fromSheet);
        QFETCH(bool, typedAtOnce);
        QFETCH(QString, setup);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, sql);
        QFETCH(QString, stored);
        const QString how = QString::fromUtf8(QTest::currentDataTag()).section(QStringLiteral(", "), 1);
        if (tip == 13) {
            QVERIFY(TestSql::run(QStringLiteral("DELETE FROM Setting")));
            SaveSetting(QStringLiteral("Settings"), QStringLiteral("Логин"), QStringLiteral("office"));
            SaveSetting(QStringLiteral("Settings"), QStringLiteral("Пароль"), PassEncrypt(QStringLiteral("тайна")));
        }
        QVERIFY(TestSql::run(setup));

        ResetHandOver();
        HandOver &h = Hand();
        h.TipSpr = tip;
        h.CurId = id;
        h.EditExisting = true;
        h.SelMode = true;
        if (fromSheet) { // the row opened from its exam sheet, as the document window opens it
            Modes().VedomDocOpen = true;
            h.ParentId = 1;
            h.VedomId = 1;
        } else if (typedAtOnce) {
            h.ParentId = 1; // the applicant, as the applicants window hands his row over
        }
        frmSD1 card;
        QVERIFY(card.loaded());
        QLineEdit *box = card.text1(card.fieldIdx(field));
        QVERIFY(box);
        RealInput::BoxAnswers answers;
        bool acted = false;
        QTimer::singleShot(0, &card, [&] {
            acted = true;
            if (!RealInput::waitActive(&card))
                return;
            if (!typedAtOnce) { // the clerk clicks into the field and marks what it holds
                RealInput::click(box);
                if (!RealInput::waitFor([box] { return box->hasFocus(); }))
                    return;
                RealInput::key(Qt::Key_End);
                RealInput::key(Qt::Key_Home, Qt::ShiftModifier);
            }
            if (!RealInput::waitFor([box] { return box->hasFocus() && box->selectedText() == box->text(); }))
                return;
            RealInput::type(typed);
            if (!RealInput::waitFor([box, typed] { return box->text() == typed; }))
                return;
            saveBy(card, how, answers);
            RealInput::waitFor([&card] { return !card.isVisible(); });
        });
        closeUnsavedLater(card, QMessageBox::Ok);
        card.exec();
        QVERIFY(acted);
        QCOMPARE(box->text(), typed);
        QCOMPARE(answers.pending(), 0);
        QVERIFY(Hand().DlgOk);
        QCOMPARE(FieldVal(sql, QStringLiteral("v")).toString(), stored);
    }

    // Edits typed field by field and saved every way, each storing what the fields' leave
    // steps make of them, with no question but the close question: an appeal cleared gives
    // the score back to the mark; a sex the office kept against the patronymic is not asked
    // about again when the edit changes neither.
    void editsSavedEveryWay_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("tip");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QStringList>("steps"); // "field=typed"; nothing typed clears the field
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("stored");
        const char *exam = "SELECT printf('%s|%s|%g', coalesce(Ocenka,'-'), coalesce(OcenkaAp,'-'), coalesce(zpoint,-1)) AS v FROM Exam WHERE ID = 1";
        const char *appealed = "UPDATE Exam SET Ocenka = '70', OcenkaAp = '85', zpoint = 85 WHERE ID = 1";
        struct Row
        {
            const char *name;
            int tip;
            const char *setup;
            QStringList steps;
            const char *sql, *stored;
        };
        const Row rows[] = {
            {"appeal cleared", 18, appealed, {"Балл апелляции="}, exam, "70|-|70"},
            {"mark retyped, appeal cleared", 18, appealed, {"Оценка=70", "Балл апелляции="}, exam, "70|-|70"},
            {"mark corrected, appeal cleared", 18, appealed, {"Оценка=72", "Балл апелляции="}, exam, "72|-|72"},
            {"appeal cleared, mark corrected", 18, appealed, {"Балл апелляции=", "Оценка=74"}, exam, "74|-|74"},
            {"appeal cleared, score set apart", 18, "UPDATE Exam SET Ocenka = '70', OcenkaAp = '85', zpoint = 90 WHERE ID = 1",
             {"Балл апелляции="}, exam, "70|-|90"},
            {"sex kept against the patronymic, phone changed", 21,
             "UPDATE Abit SET Fam = 'Никитин', Name = 'Артём', Otch = 'Андреевич', pol = 1, obr = 1, Tel = NULL WHERE ID = 1",
             {"Телефон=+7 900 100-20-30"}, "SELECT Tel || ' ' || pol AS v FROM Abit WHERE ID = 1", "+7 900 100-20-30 1"},
        };
        for (const char *how : SaveWays)
            for (const Row &r : rows)
                QTest::addRow("%s, %s", r.name, how) << QString::fromUtf8(how) << r.tip << QString::fromUtf8(r.setup) << r.steps << QString::fromUtf8(r.sql)
                                                     << QString::fromUtf8(r.stored);
    }
    void editsSavedEveryWay()
    {
        QFETCH(int, tip);
        QFETCH(QString, setup);
        QFETCH(QString, how);
        QFETCH(QStringList, steps);
        QFETCH(QString, sql);
        QFETCH(QString, stored);
        QVERIFY(TestSql::run(setup));
        ResetHandOver();
        HandOver &h = Hand();
        h.TipSpr = tip;
        h.CurId = 1;
        h.EditExisting = true;
        h.SelMode = true;
        frmSD1 card;
        QVERIFY(card.loaded());
        auto *scroll = card.findChild<QScrollArea *>(QStringLiteral("EditorScroll"));
        RealInput::BoxAnswers answers;
        int done = 0;
        QTimer::singleShot(0, &card, [&] {
            if (!RealInput::waitActive(&card))
                return;
            for (const QString &step : steps) {
                QLineEdit *box = card.text1(card.fieldIdx(step.section(QLatin1Char('='), 0, 0)));
                const QString typed = step.section(QLatin1Char('='), 1);
                if (!box)
                    return;
                if (scroll) {
                    scroll->ensureWidgetVisible(box);
                    RealInput::settle();
                }
                // A click the window manager's placing of the card sent astray is made again.
                for (int tries = 0; tries < 3 && !box->hasFocus(); ++tries) {
                    RealInput::click(box);
                    RealInput::waitFor([box] { return box->hasFocus(); }, 5000);
                }
                if (!box->hasFocus())
                    return;
                // Cleared first, so that a value typed again over itself is seen to arrive.
                RealInput::key(Qt::Key_End);
                RealInput::key(Qt::Key_Home, Qt::ShiftModifier);
                RealInput::key(Qt::Key_Delete);
                if (!RealInput::waitFor([box] { return box->text().isEmpty(); }))
                    return;
                RealInput::type(typed);
                if (!RealInput::waitFor([box, typed] { return box->text() == typed; }))
                    return;
                ++done;
            }
            saveBy(card, how, answers);
            RealInput::waitFor([&card] { return !card.isVisible(); });
        });
        closeUnsavedLater(card, QMessageBox::Ok);
        card.exec();
        QCOMPARE(done, int(steps.size()));
        QCOMPARE(answers.pending(), 0);
        QVERIFY2(answers.texts().size() == (how.endsWith(QStringLiteral("Да")) ? 1 : 0), // the close question only
                 qPrintable(answers.texts().join(QLatin1Char('\n'))));
        QVERIFY(Hand().DlgOk);
        QCOMPARE(FieldVal(sql, QStringLiteral("v")).toString(), stored);
    }

    // A sex kept against the patronymic is asked about over the card when the edit changes the
    // name, the question answered by keys: «Отмена» gives the card back with the focus on
    // «Пол», «Да» (Enter) stores the sex the patronymic states.
    void sexAgainstThePatronymicIsAsked()
    {
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Abit SET pol = 1, obr = 1 WHERE ID = 1"))); // Иванов Иван Иванович
        ResetHandOver();
        Hand().TipSpr = 21;
        Hand().CurId = 1;
        Hand().EditExisting = true;
        Hand().SelMode = true;
        frmSD1 card;
        QComboBox *sex = card.cm1(card.fieldIdx(QStringLiteral("Пол")));
        QLineEdit *regN = card.text1(card.fieldIdx(QStringLiteral("Регистрационный номер")));
        QLineEdit *otch = card.text1(card.fieldIdx(QStringLiteral("Отчество")));
        const QString question = QStringLiteral("Пол \"Женский\" не соответствует отчеству \"Петрович\". Записать пол \"Мужской\"?");
        RealInput::BoxAnswers answers;
        bool acted = false, backOnSex = false;
        QTimer::singleShot(0, &card, [&] {
            acted = true;
            if (!RealInput::waitActive(&card))
                return;
            RealInput::click(regN);
            if (!RealInput::waitFor([regN] { return regN->hasFocus(); }))
                return;
            RealInput::key(Qt::Key_End);
            RealInput::type(QStringLiteral("0"));
            RealInput::click(otch);
            if (!RealInput::waitFor([otch] { return otch->hasFocus(); }))
                return;
            RealInput::key(Qt::Key_End);
            RealInput::key(Qt::Key_Home, Qt::ShiftModifier);
            RealInput::type(QStringLiteral("Петрович"));
            if (!RealInput::waitFor([otch] { return otch->text() == QStringLiteral("Петрович"); }))
                return;
            answers.key(Qt::Key_Escape);
            RealInput::key(Qt::Key_Return, Qt::ControlModifier);
            backOnSex = RealInput::waitFor([&] { return answers.texts().size() == 1 && card.isActiveWindow() && sex->hasFocus(); });
            if (!backOnSex)
                return;
            answers.key(Qt::Key_Return);
            RealInput::key(Qt::Key_Return, Qt::ControlModifier);
            RealInput::waitFor([&card] { return !card.isVisible(); });
        });
        closeUnsavedLater(card, QMessageBox::Cancel);
        card.exec();
        QVERIFY(acted);
        QVERIFY(backOnSex);
        QCOMPARE(answers.texts(), (QStringList{question, question}));
        QVERIFY(Hand().DlgOk);
        QCOMPARE(FieldVal(QStringLiteral("SELECT RegN || ' ' || Otch || ' ' || pol AS v FROM Abit WHERE ID = 1"), QStringLiteral("v")).toString(),
                 QStringLiteral("90 Петрович 0"));
    }

    // Real notches over the applicant's card on a laptop's screen: the card scrolls, the level
    // and the birth date under the pointer stay as they were.
    void wheelScrollsTheCard()
    {
        ResetHandOver();
        Hand().TipSpr = 21;
        Hand().CurId = 1;
        Hand().EditExisting = true;
        Hand().SelMode = true;
        frmSD1 card;
        auto *scroll = card.findChild<QScrollArea *>(QStringLiteral("EditorScroll"));
        QVERIFY(scroll);
        QComboBox *level = card.cm1(card.fieldIdx(QStringLiteral("Уровень образования")));
        QDateEdit *birth = card.dt1(card.fieldIdx(QStringLiteral("Дата рождения")));
        const int chosen = level->currentIndex();
        const QDate born = birth->date();
        card.show();
        QVERIFY(RealInput::waitActive(&card));
        RealInput::wheel(birth, -2);
        RealInput::settle();
        QCOMPARE(birth->date(), born);
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
        scroll->ensureWidgetVisible(level);
        RealInput::settle();
        RealInput::wheel(level, -1);
        RealInput::settle();
        QCOMPARE(level->currentIndex(), chosen);
        QVERIFY(!card.isDirty());
        card.done(QDialog::Rejected);
    }
};

QTEST_MAIN(TstCardSaves)
#include "tst_cardsaves.moc"
