// What an enrolment stands on, kept on a real desktop: the documents chooser, the application
// card, the document card and the order's row card, driven with real keys and clicks under a
// window manager, each on an applicant enrolled by order № 5 on his application and his
// original «Аттестат об образовании». Whatever would take the ground from under the enrolment
// names the order in one question with «Нет» the default, and Enter writes nothing (what «Да»
// does is the property test's, tst_enrolstands); the row card refuses a kind he never applied
// for.
#include "base/globals.h"
#include "common/realinput.h"
#include "common/tempsettings.h"
#include "common/testdb.h"
#include "db/dbaccess.h"
#include "editor/layout/frmsd1.h"
#include "exchange/choicekinds.h"
#include "exchange/impcar.h"
#include "lists/listfixture.h"
#include "lists/listhandover.h"
#include "platform/messagebox.h"
#include "shell/listsource.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <optional>

static TempSettings g_settings;

namespace {

using TestSql::run;

QString value(const char *sql) { return FieldVal(QString::fromUtf8(sql), QStringLiteral("v")).toString(); }

// The enrolment's state: rows of the order, the applicant's mark, his attestat's flags.
QString enrolment()
{
    return value("SELECT (SELECT COUNT(*) FROM SpZach WHERE Abzach<>0) || '|' || (SELECT Zach FROM Abit WHERE ID=1) || '|' || "
                 "IFNULL((SELECT Copy || Vidan FROM SdDoc WHERE ID=2), '-') || '|' || "
                 "(SELECT group_concat(idBudget || ':' || idSpec || ':' || idFO) FROM PriorSpec WHERE ID=1) AS v");
}

// Whatever stays open when the test ends is closed, its boxes answered «Нет».
void closeLater(QDialog &dialog)
{
    QTimer::singleShot(25000, &dialog, [&dialog] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                box->done(QMessageBox::No);
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.done(QDialog::Rejected); });
    });
}

} // namespace

class TstStandsDesk : public QObject
{
    Q_OBJECT
private:
    std::optional<TestDb> m_db;
    QMessageBoxSink m_boxes;

    // The card of a row, as the lists open it for editing.
    static void openCard(int tip, qint64 id, qint64 parent)
    {
        ResetHandOver();
        HandOver &h = Hand();
        h.TipSpr = tip;
        h.CurId = id;
        h.ParentId = parent;
        h.EditExisting = true;
        h.SelMode = true;
    }

    // The clerk's answer to the question: Enter takes its default «Нет»; «Да» is clicked.
    static void answer(RealInput::BoxAnswers &answers, bool yes)
    {
        if (yes)
            answers.click(QStringLiteral("Да"));
        else
            answers.key(Qt::Key_Return);
    }

    // A card edited by `edit`, saved by Ctrl+Enter, the question answered; closed unsaved
    // when it stays open.
    void saveCard(int tip, qint64 id, qint64 parent, const std::function<bool(frmSD1 &)> &edit, RealInput::BoxAnswers &answers)
    {
        openCard(tip, id, parent);
        frmSD1 card;
        QVERIFY(card.loaded());
        bool acted = false;
        QTimer::singleShot(0, &card, [&] {
            if (!RealInput::waitActive(&card) || !edit(card))
                return;
            acted = true;
            RealInput::key(Qt::Key_Return, Qt::ControlModifier);
            RealInput::waitFor([&] { return !card.isVisible() || answers.pending() == 0; });
            RealInput::settle(300);
            if (card.isVisible())
                RealInput::key(Qt::Key_Escape), RealInput::settle(200);
            // «Сохранить изменения?» after a refusal or «Нет»: the card goes unsaved.
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible())
                    box->done(QMessageBox::No);
            RealInput::waitFor([&card] { return !card.isVisible(); }, 3000);
            if (card.isVisible())
                card.done(QDialog::Rejected);
        });
        closeLater(card);
        card.exec();
        QVERIFY(acted);
    }

    // A check box of the card ticked by a click.
    static std::function<bool(frmSD1 &)> tick(const char *caption)
    {
        return [caption](frmSD1 &card) {
            QCheckBox *box = card.ch1(card.fieldIdx(QString::fromUtf8(caption)));
            if (!box)
                return false;
            RealInput::click(box);
            return RealInput::waitFor([box] { return box->isChecked(); });
        };
    }

    // Another item of a list field chosen from the keyboard: a click into it, then ↓.
    static std::function<bool(frmSD1 &)> nextItem(const char *caption)
    {
        return [caption](frmSD1 &card) {
            QComboBox *list = card.cm1(card.fieldIdx(QString::fromUtf8(caption)));
            if (!list)
                return false;
            RealInput::click(list);
            RealInput::settle(300);
            if (QWidget *popup = QApplication::activePopupWidget()) {
                RealInput::key(Qt::Key_Escape);
                RealInput::waitFor([popup] { return !popup->isVisible(); }, 2000);
            }
            const int before = list->currentIndex();
            RealInput::key(list->currentIndex() + 1 < list->count() ? Qt::Key_Down : Qt::Key_Up);
            return RealInput::waitFor([list, before] { return list->currentIndex() != before; });
        };
    }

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
        // Иванов enrolled by order № 5 (Экономика, Очная, Финансы) on his application 1 and his
        // original attestat (document 2); his passport (document 1) goes with no enrolment.
        QVERIFY(run(QStringLiteral("UPDATE SdDoc SET Copy=0 WHERE ID=1")));
        QVERIFY(run(QStringLiteral("INSERT INTO SpZach (ID, idPrz, idAb, idBudget, Abzach, sort) VALUES (1, 1, 1, 1, 1, 1)")));
        QVERIFY(run(QStringLiteral("UPDATE Abit SET Zach=1 WHERE ID=1")));
        // The order's plan has places of a second kind, which he did not apply for.
        QVERIFY(run(QStringLiteral("INSERT INTO Colm (ID, idSpec, idFO, idBudget, idStep, cmest, dateColm, idProf) "
                                   "VALUES (4, 1, 2, 2, 1, 5, '2024-07-01', 1)")));
        Modes().VedomDocOpen = false;
        ListGlobals() = ListFilterGlobals{};
    }
    void cleanup() { m_db.reset(); }

    // The documents chooser: the attestat unticked and OK. The question names the order;
    // «Нет» deletes nothing, «Да» deletes the attestat and cancels the enrolment in one go.
    void chooserNamesTheOrder_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("after");
        QTest::newRow("Нет") << false << "1|1|00|1:1:2";
    }
    void chooserNamesTheOrder()
    {
        QFETCH(bool, yes);
        QFETCH(QString, after);
        ResetHandOver();
        Hand().ParentId = 1;
        ImpCar chooser(ImpCarDocs);
        QAbstractButton *attestat = nullptr;
        for (int i = 0; chooser.option(i); ++i)
            if (chooser.option(i)->text().startsWith(QStringLiteral("Аттестат")))
                attestat = chooser.option(i);
        QVERIFY(attestat);
        QVERIFY(attestat->isChecked());
        RealInput::BoxAnswers answers;
        answer(answers, yes);
        bool acted = false;
        QTimer::singleShot(0, &chooser, [&] {
            if (!RealInput::waitActive(&chooser))
                return;
            // On its name: a page of long names makes the box wider than its text.
            RealInput::click(attestat, QPoint(attestat->height() + 10, attestat->height() / 2));
            if (!RealInput::waitFor([attestat] { return !attestat->isChecked(); }))
                return;
            acted = true;
            RealInput::key(Qt::Key_Return); // OK is the default button
            RealInput::waitFor([&] { return answers.pending() == 0; });
            RealInput::settle(300);
            if (chooser.isVisible())
                chooser.done(QDialog::Rejected);
        });
        closeLater(chooser);
        chooser.exec();
        QVERIFY(acted);
        QCOMPARE(answers.pending(), 0);
        QCOMPARE(answers.texts().size(), 1);
        QVERIFY2(answers.texts().first().contains(QStringLiteral("Иванов И. И. (9) — приказ № 5")), qPrintable(answers.texts().first()));
        QCOMPARE(enrolment(), after);
    }

    // The application card: its kind of financing or its direction changed and saved. One
    // question names the order; «Нет» saves nothing, «Да» saves it and cancels the enrolment.
    void applicationCardNamesTheOrder_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("after");
        QTest::newRow("kind, Нет") << "Вид финансирования" << false << "1|1|00|1:1:2";
        QTest::newRow("form, Нет") << "Форма обучения" << false << "1|1|00|1:1:2";
    }
    void applicationCardNamesTheOrder()
    {
        QFETCH(QString, field);
        QFETCH(bool, yes);
        QFETCH(QString, after);
        RealInput::BoxAnswers answers;
        answer(answers, yes);
        saveCard(17, 1, 1, nextItem(field.toUtf8().constData()), answers);
        QCOMPARE(answers.pending(), 0);
        QVERIFY2(!answers.texts().isEmpty() && answers.texts().first().contains(QStringLiteral("Иванов И. И. (9) — приказ № 5")),
                 qPrintable(answers.texts().join('\n')));
        const QString now = enrolment();
        QCOMPARE(now.section('|', 0, 2), after.section('|', 0, 2));
        if (!yes)
            QCOMPARE(now, after);
        else
            QVERIFY2(now.section('|', 3) != QStringLiteral("1:1:2"), qPrintable(now));
    }

    // The attestat's card: «Копия» or «Выдан» ticked and saved. A document handed back is
    // no more held than a copy: the same question, the same outcomes.
    void documentCardNamesTheOrder_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("after");
        QTest::newRow("Копия, Нет") << "Копия" << false << "1|1|00|1:1:2";
        QTest::newRow("Выдан, Нет") << "Выдан" << false << "1|1|00|1:1:2";
    }
    void documentCardNamesTheOrder()
    {
        QFETCH(QString, box);
        QFETCH(bool, yes);
        QFETCH(QString, after);
        RealInput::BoxAnswers answers;
        answer(answers, yes);
        saveCard(15, 2, 1, tick(box.toUtf8().constData()), answers);
        QCOMPARE(answers.pending(), 0);
        QVERIFY2(!answers.texts().isEmpty() && answers.texts().first().contains(QStringLiteral("Иванов И. И. (9) — приказ № 5")),
                 qPrintable(answers.texts().join('\n')));
        QCOMPARE(enrolment(), after);
    }

    // The order's row card: the enrolled row's kind changed to one he never applied for is
    // refused, naming the kind; nothing is written.
    void rowCardRefusesAKindNotAppliedFor()
    {
        // The order's key, as the document window hands it to the row card.
        ListFilterGlobals &g = ListGlobals();
        g.OrderSpecId = 1;
        g.OrderStepId = 1;
        g.OrderFOId = 2;
        g.OrderProfId = 1;
        g.AdmYear = 2024;
        RealInput::BoxAnswers answers;
        answers.key(Qt::Key_Return); // the refusal's OK
        saveCard(27, 1, 1, nextItem("Вид финансирования"), answers);
        QCOMPARE(answers.pending(), 0);
        const QString said = answers.texts().join('\n');
        QVERIFY2(said.contains(QStringLiteral("Иванов И. И. (9) — приказ № 5")) && said.contains(QStringLiteral("нет заявления")),
                 qPrintable(said));
        QCOMPARE(value("SELECT idBudget || ':' || Abzach AS v FROM SpZach WHERE ID=1"), QStringLiteral("1:1"));
        QCOMPARE(enrolment(), QStringLiteral("1|1|00|1:1:2"));
    }
};

QTEST_MAIN(TstStandsDesk)
#include "tst_standsdesk.moc"
