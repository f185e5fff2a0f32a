#include "app/wiring.h"
#include "base/globals.h"
#include "base/sprkinds.h"
#include "campaignfixture.h"
#include "common/scriptedmessages.h"
#include "common/tempsettings.h"
#include "documents/docgridmodel.h"
#include "documents/docseams.h"
#include "documents/frmpfsch.h"
#include "platform/status.h"
#include "platform/messagebox.h"
#include "common/testpictures.h"
#include "enrolment/zachlist.h"
#include "enrolment/keptplacement.h"
#include "enrolment/takeoff.h"
#include "db/database.h"
#include "platform/textreport.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QColor>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

static TempSettings settingsFolder;

using namespace Campaign;

namespace {

QStringList gridColumn(const frmPFSch &w, const QString &caption)
{
    const DocGridModel *m = w.gridModel();
    int col = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == caption)
            col = c;
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->index(r, col).data().toString().trimmed();
    return out;
}

// Presses a toolbar button of the window as the user does.
void press(frmPFSch &w, const char *key)
{
    QAction *action = w.button(QString::fromLatin1(key));
    QVERIFY(action);
    QToolBar *bar = w.findChild<QToolBar *>();
    QVERIFY(bar);
    QWidget *button = bar->widgetForAction(action);
    QVERIFY(button && button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace

// The order's toolbar runs the enrolment itself: build, check, enrol, move and rebuild,
// with the window's rows reloaded after each.
class TestEnrolWindow : public QObject
{
    Q_OBJECT

    std::optional<TestDb> m_db;
    std::optional<ScriptedMessages> m_msgs;

    // Order 2: Химия, its maths test and one place of kind 1.
    static void chemistry()
    {
        QVERIFY(run("INSERT INTO Spec (ID, Naim, Code) VALUES (5, 'Химия', '04.03.01')"));
        QVERIFY(order(2, 5));
        QVERIFY(test(1, 1, {}, 2026, 5));
        QVERIFY(plan(1, 1, 5));
    }

    // The window shown, its list built (F6) and enrolled (F8) with every default: 1 and 4.
    void builtAndEnrolled(frmPFSch &w)
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        m_msgs->answer(MsgAnswer::Ok);
        press(w, "keyFormZach");
        m_msgs->clear();
        press(w, "keySaveZach");
        QCOMPARE(marked(), QStringLiteral("1 4"));
    }

private slots:
    void init()
    {
        QVERIFY(m_db.emplace().ok());
        m_msgs.emplace();
        WireDocumentWindow();
        Modes().NoExams = false;
        QVERIFY(run("INSERT INTO Spec (ID, Naim, Code) VALUES (1, 'Экономика', '38.03.01')"));
        QVERIFY(order());
        QVERIFY(test(1, 1));  // mathematics, 55
        QVERIFY(plan(1, 1));  // one place of kind 1
        QVERIFY(plan(2, 1));
        const double maths[] = {80, 70, 40, 60};
        for (qint64 id = 1; id <= 4; ++id) {
            QVERIFY(abit(id));
            QVERIFY(app(id, id == 4 ? 2 : 1));
            QVERIFY(doc(id, 2, id == 2)); // applicant 2 has only a copy
            QVERIFY(cert(id, 1, maths[id - 1]));
        }
        ResetHandOver();
        Hand().TipSpr = KindPrZach;
        Hand().CurId = 1;
        Hand().SelMode = true;
    }
    void cleanup()
    {
        m_msgs.reset();
        m_db.reset();
    }

    void throughTheToolbar()
    {
        frmPFSch w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        m_msgs->answer(MsgAnswer::Ok);
        press(w, "keyFormZach");
        // The build names whom it left out: applicant 3 is below the minimum.
        QCOMPARE(m_msgs->texts(),
                 QStringList({"Сформировать список рекомендуемых к зачислению абитуриентов?",
                              "Список абитуриентов, рекомендованных к зачислению, сформирован: строк в списке — 3.\n"
                              "Не включены в список 1 человек(a):\n"
                              "ниже минимального балла (55) по «Математика» — 1 человек(a) (Фамилия3 И.)."}));
        QTRY_COMPARE(CurrentStatusText(), QStringLiteral("Готово.")); // once the grey rows are worked out
        QCOMPARE(gridColumn(w, "Фамилия"), QStringList({"Фамилия1", "Фамилия2", "Фамилия4"}));
        QCOMPARE(gridColumn(w, "Математика"), QStringList({"80", "70", "60"}));

        // The check keeps the copy-only applicant; the enrolment takes the first of kind 1
        // and the one of kind 2.
        m_msgs->clear();
        m_msgs->answer(MsgAnswer::Ok);      // check?
        m_msgs->answer(MsgAnswer::Cancel);  // keep applicant 2
        press(w, "keyVerify");
        QCOMPARE(m_msgs->last().split('\n').value(2),
                 QStringLiteral("У одного или нескольких абитуриентов из списка рекомендуемых не сдан оригинал документа об образовании."));
        m_msgs->clear();
        m_msgs->answer(MsgAnswer::Ok);      // enrol?
        m_msgs->answer(MsgAnswer::Cancel);  // keep applicant 2
        m_msgs->answer(MsgAnswer::Yes);     // the report and the last question
        press(w, "keySaveZach");
        QCOMPARE(m_msgs->last(), QStringLiteral("Процесс зачисления данного списка абитуриентов закончен.\n"
                                                "Зачислено абитуриентов: 2.\nВсего зачислено абитуриентов: 2."));
        QCOMPARE(gridColumn(w, "Зачислен"), QStringList({"Да", "Нет", "Да"}));
        QCOMPARE(enrolledApplicants(), QStringLiteral("1 4"));

        // Down on the first row exchanges the places of the two rows of kind 1; the list
        // still shows them by total.
        const QString before = rows("SELECT sort FROM SpZach ORDER BY ID");
        w.grid()->setFocus();
        w.selectOnly(0);
        press(w, "keyDown");
        QCOMPARE(rows("SELECT sort FROM SpZach ORDER BY ID"),
                 QStringLiteral("%1 %2 %3").arg(before.section(' ', 1, 1), before.section(' ', 0, 0), before.section(' ', 2, 2)));

        // The row the enrolment passes over for want of an original stands in grey.
        QTRY_COMPARE(w.gridModel()->index(1, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(128, 128, 128));
        QVERIFY(!w.gridModel()->index(0, 3).data(Qt::ForegroundRole).isValid());

        // A move the ranking refuses says why in the window.
        m_msgs->clear();
        w.grid()->setFocus();
        w.selectOnly(1);
        press(w, "keyDown");
        QCOMPARE(m_msgs->texts(), QStringList({"Строка не перемещена: у строк разные виды финансирования. Переставить можно "
                                               "только строки, которые рейтинг не различает."}));

        // A rebuild keeps the enrolled rows with their marks.
        m_msgs->clear();
        m_msgs->answer(MsgAnswer::Yes);
        press(w, "keyFormZach");
        QCOMPARE(m_msgs->shown().first().icon, MsgIcon::Warning);
        QVERIFY(m_msgs->texts().first().endsWith(
            "\nЗачисленные (2) останутся в списке зачисленными, с их баллами; заново сформируются остальные строки."));
        QCOMPARE(gridColumn(w, "Зачислен"), QStringList({"Да", "Нет", "Да"}));
        QCOMPARE(enrolledApplicants(), QStringLiteral("1 4"));

        // Deleting an enrolled row names him, that he loses his enrolment and what follows;
        // «Отмена» is the default.
        m_msgs->clear();
        w.grid()->setFocus();
        w.selectOnly(0);
        press(w, "keyDel");
        QCOMPARE(m_msgs->count(), 1);
        QVERIFY2(m_msgs->texts().first().startsWith("Удалить выделенную строку абитуриента Фамилия1А И. (1)?\nЗачислен по этому приказу и "
                                                    "потеряет зачисление:\nФамилия1 И. — заявления на это направление: "),
                 qPrintable(m_msgs->texts().first()));
        QCOMPARE(m_msgs->shown().first().defaultButton, MsgAnswer::Cancel);
        QCOMPARE(enrolledApplicants(), QStringLiteral("1 4"));
    }

    // The places are worked out before the enrolment's report, under its progress: once the
    // report is answered nothing is left to work out, and the keys typed at once reach the rows.
    void placesKnownBeforeTheReport()
    {
        frmPFSch w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        m_msgs->answer(MsgAnswer::Ok);
        press(w, "keyFormZach");
        QTRY_COMPARE(CurrentStatusText(), QStringLiteral("Готово."));

        m_msgs->clear();
        m_msgs->answer(MsgAnswer::Ok);     // enrol?
        m_msgs->answer(MsgAnswer::Cancel); // keep applicant 2
        m_msgs->answer(MsgAnswer::Yes);
        QVariant greyAtReport;
        m_msgs->whenShown([&] { greyAtReport = w.gridModel()->index(1, 3).data(Qt::ForegroundRole); }); // the last: the report
        press(w, "keySaveZach");
        m_msgs->whenShown({});
        QVERIFY(m_msgs->last().startsWith(QStringLiteral("Процесс зачисления")));
        QCOMPARE(greyAtReport.value<QColor>(), QColor(128, 128, 128));
        // No event has run since the report was answered: the rows are already as placed,
        // and a key typed now moves the current row rather than waiting behind the work.
        QCOMPARE(w.gridModel()->index(1, 3).data(Qt::ForegroundRole).value<QColor>(), QColor(128, 128, 128));
        QVERIFY(CurrentStatusText() != PlacingText);
        w.grid()->setFocus();
        w.selectOnly(0);
        QTest::keyClick(w.grid(), Qt::Key_Down);
        QCOMPARE(w.grid()->currentIndex().row(), 1);
    }

    // The check's report comes over the rows as its removals left them and names whom they
    // took off; the grid lists the kinds of financing in the office's order, as the
    // enrolment decides them.
    void checkReportOverTheReloadedList()
    {
        QVERIFY(run("UPDATE Budget SET sort=CASE ID WHEN 2 THEN 1 WHEN 1 THEN 2 ELSE 3 END"));
        frmPFSch w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        m_msgs->answer(MsgAnswer::Ok);
        press(w, "keyFormZach");
        QCOMPARE(gridColumn(w, "Фамилия"), QStringList({"Фамилия4", "Фамилия1", "Фамилия2"}));

        m_msgs->clear();
        m_msgs->answer(MsgAnswer::Ok); // check?
        m_msgs->answer(MsgAnswer::Ok); // remove applicant 2
        QStringList seen;              // the surnames in the grid as each message is up
        m_msgs->whenShown([&] { seen << gridColumn(w, "Фамилия").join(','); });
        press(w, "keyVerify");
        m_msgs->whenShown({});
        QCOMPARE(seen.last(), QStringLiteral("Фамилия4,Фамилия1"));
        QCOMPARE(m_msgs->last().split('\n').value(2),
                 QStringLiteral("Удалены из списка не сдавшие оригинал документа об образовании: 1 человек(a) (Фамилия2 И.)."));
        QCOMPARE(gridColumn(w, "Фамилия"), QStringList({"Фамилия4", "Фамилия1"}));
    }

    // F6 works out the places of the rows it built before it says whom it left out: when the
    // report is up, the rows and their grey marks are there, nothing left to work out after it.
    void buildPlacesItsRowsBeforeItsReport()
    {
        frmPFSch w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        m_msgs->answer(MsgAnswer::Ok);
        QStringList seen; // the surnames, those grey marked, and the status line, as each message is up
        m_msgs->whenShown([&] {
            QStringList grey;
            for (int r = 0; r < w.gridModel()->rowCount(); ++r)
                if (w.gridModel()->grid().marked(r))
                    grey << gridColumn(w, "Фамилия").value(r);
            seen << gridColumn(w, "Фамилия").join(',') + QLatin1Char('|') + grey.join(',') + QLatin1Char('|') + CurrentStatusText();
        });
        press(w, "keyFormZach");
        m_msgs->whenShown({});
        QCOMPARE(m_msgs->count(), 2);
        QVERIFY(m_msgs->last().startsWith(QStringLiteral("Список абитуриентов, рекомендованных к зачислению, сформирован")));
        QCOMPARE(seen.last(), QStringLiteral("Фамилия1,Фамилия2,Фамилия4|Фамилия2|Готово."));
    }

    // The guard's question about many enrolments, shown as the office sees it: a few by name,
    // the others counted and listed in a report it names; the box with its question and its
    // buttons fits a 1366×768 screen.
    void guardQuestionFitsTheScreen()
    {
        QVERIFY(plan(1, 40));
        for (qint64 id = 100; id < 130; ++id) {
            QVERIFY(abit(id, 4.0, 12, "2026-07-01", true));
            QVERIFY(run("UPDATE Abit SET Fam=?, Name='Александра', Otch='Константиновна' WHERE ID=?",
                        {QStringLiteral("Константинопольская%1").arg(id), id}));
            QVERIFY(app(id));
            QVERIFY(doc(id));
            QVERIFY(row(id, 1, 1, id, 100, true));
        }
        const QString reports = m_db->dir() + QStringLiteral("/Документы");
        SetReportFolder(reports);
        m_msgs.reset();
        QMessageBoxSink sink;
        SetMessageSink(&sink);
        QRect shown;
        bool buttonsSeen = false, defaultNo = false;
        QString text;
        QTimer::singleShot(200, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown = box->frameGeometry();
            text = box->text();
            QAbstractButton *no = box->button(QMessageBox::No);
            defaultNo = box->defaultButton() == no;
            for (QAbstractButton *b : {box->button(QMessageBox::Yes), no})
                buttonsSeen = b && b->isVisible() && box->rect().contains(b->geometry().translated(b->parentWidget()->mapTo(box, QPoint())));
            box->grab().save(TestPicture(QStringLiteral("guard-question.png")));
            if (no)
                no->click();
        });
        bool committed = true;
        {
            DbTransaction tx(Db());
            QVERIFY(run("UPDATE Doc SET Naim='Свидетельство об образовании' WHERE ID=2"));
            committed = tx.commit();
        }
        SetMessageSink(nullptr);
        m_msgs.emplace();
        QVERIFY(!committed);
        QVERIFY2(shown.height() <= 768 && shown.width() <= 1366, qPrintable(QStringLiteral("%1×%2").arg(shown.width()).arg(shown.height())));
        QVERIFY(buttonsSeen);
        QVERIFY(defaultNo);
        QVERIFY2(text.contains(QStringLiteral("… и еще 24 человек(a).")), qPrintable(text));
        const QStringList written = QDir(reports).entryList({QStringLiteral("*.txt")});
        QCOMPARE(written.size(), 1);
        QFile report(QDir(reports).filePath(written.first()));
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QString all = QString::fromUtf8(report.readAll());
        for (qint64 id = 100; id < 130; ++id)
            QVERIFY(all.contains(QStringLiteral("Константинопольская%1 А. К. (%1) — приказ № 1").arg(id)));
    }

    // An enrolment the office cancelled keeping her row stands whatever becomes of her rows:
    // her application of that kind withdrawn, the check taking off those without an original
    // (her among them), an enrolment elsewhere on a better priority and a build here while it
    // stood, or every row deleted. The lists built anew and enrolled with every default
    // never take her by this order; deleting her marked row lifts it.
    void cancellationStands_data()
    {
        QTest::addColumn<QString>("then");
        QTest::newRow("her kind withdrawn") << "withdraw";
        QTest::newRow("no original, the check's removal") << "original";
        QTest::newRow("enrolled elsewhere, built here") << "elsewhere";
        QTest::newRow("every row deleted") << "all";
    }
    void cancellationStands()
    {
        QFETCH(QString, then);
        QVERIFY(app(1, 2, 1, 0, 2)); // her second kind
        QVERIFY(plan(2, 1));         // two places of kind 2
        frmPFSch w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const auto rowOf = [&w](const QString &fam) { return int(gridColumn(w, "Фамилия").indexOf(fam)); };
        const auto build = [&] { // F6 and «Да» when a list stands, as the clerk answers
            m_msgs->answer(MsgAnswer::Yes);
            press(w, "keyFormZach");
            QTRY_VERIFY(CurrentStatusText() != PlacingText);
        };
        const auto enrol = [&] { // F8 with every default
            m_msgs->clear();
            press(w, "keySaveZach");
            QTRY_VERIFY(CurrentStatusText() != PlacingText);
        };
        m_msgs->answer(MsgAnswer::Ok);
        press(w, "keyFormZach");
        enrol();
        QCOMPARE(marked(), QStringLiteral("1 4"));
        // Her enrolment deleted in the window, «Нет»: her row stays, the cancellation stands.
        m_msgs->clear();
        m_msgs->answer(MsgAnswer::No);
        w.grid()->setFocus();
        w.selectOnly(rowOf("Фамилия1"));
        press(w, "keyDel");
        QCOMPARE(marked(), QStringLiteral("4"));
        if (then == u"withdraw") {
            QVERIFY(run("DELETE FROM PriorSpec WHERE idAb=1 AND idBudget=1"));
            build();
        } else if (then == u"original") {
            QVERIFY(run("UPDATE SdDoc SET Copy=1 WHERE idAb=1"));
            m_msgs->clear();
            press(w, "keyVerify"); // every default: those without an original go
            QVERIFY2(m_msgs->last().contains(QStringLiteral("отменено приемной комиссией и остается в силе у 1 человек(a) (Фамилия1 И.)")),
                     qPrintable(m_msgs->last()));
            QVERIFY(rowOf("Фамилия1") >= 0);
            QVERIFY(run("UPDATE SdDoc SET Copy=0 WHERE idAb=1"));
            build();
        } else if (then == u"elsewhere") {
            QVERIFY(run("INSERT INTO Spec (ID, Naim, Code) VALUES (5, 'Химия', '04.03.01')"));
            QVERIFY(order(2, 5));
            QVERIFY(test(1, 1, {}, 2026, 5));
            QVERIFY(plan(1, 1, 5));
            QVERIFY(app(1, 1, 5, 0, 0)); // her first priority
            QCOMPARE(ZachListFill(Db(), 2, ZachMode::Exams, false).outcome, FillResult::Built);
            QCOMPARE(ZachListEnrol(Db(), 2, ZachMode::Exams).outcome, EnrolResult::Enrolled);
            QCOMPARE(marked(2), QStringLiteral("1"));
            build(); // here while she is enrolled there
            // Her enrolment there deleted with her application to it.
            const QString there = rows("SELECT ID FROM SpZach WHERE idPrz=2 AND idAb=1");
            DbTransaction t;
            QVERIFY(TakeOff(Db(), EnrolledRows(Db(), {there.toLongLong()}), TakeOffWay::Withdraw, true));
            QVERIFY(t.commit());
            build();
        } else {
            m_msgs->clear();
            m_msgs->answer(MsgAnswer::Yes);
            press(w, "keyAllDay");
            QVERIFY2(m_msgs->texts().first().contains(QStringLiteral("отменено приемной комиссией у: Фамилия1 И.")),
                     qPrintable(m_msgs->texts().first()));
            m_msgs->answer(MsgAnswer::Ok);
            press(w, "keyFormZach");
        }
        enrol();
        QCOMPARE(rows("SELECT COUNT(*) FROM SpZach WHERE idPrz=1 AND idAb=1 AND Abzach<>0"), QStringLiteral("0"));
        // Her row shows why, and the enrolment named her nowhere as taken.
        const int her = rowOf("Фамилия1");
        QVERIFY(her >= 0);
        QCOMPARE(w.gridModel()->grid().markReason(her), QStringLiteral("зачисление отменено приемной комиссией"));
        if (then == u"withdraw") { // as the office sees it, her row current
            w.resize(1366, 768);
            w.grid()->setFocus();
            w.selectOnly(her);
            QTest::qWait(50);
            w.grab().save(TestPicture(QStringLiteral("order-cancellation-stands-1366x768.png")));
        }
        // Deleting her marked row lifts it: built anew, she is enrolled again.
        m_msgs->clear();
        m_msgs->answer(MsgAnswer::Yes);
        w.grid()->setFocus();
        w.selectOnly(her);
        press(w, "keyDel");
        QVERIFY2(m_msgs->texts().first().contains(QStringLiteral("Удаление снимает отмену зачисления по этому приказу у: Фамилия1 И.")),
                 qPrintable(m_msgs->texts().first()));
        QCOMPARE(rows("SELECT COUNT(*) FROM OtmZach WHERE idAb=1 AND idPrz=1 AND Zapret<>0"), QStringLiteral("0"));
        build();
        enrol();
        QCOMPARE(rows("SELECT COUNT(*) FROM SpZach WHERE idPrz=1 AND idAb=1 AND Abzach<>0"), QStringLiteral("1"));
    }

    // The check's report and the enrolment's question come over the rows as the check left
    // them with their grey rows already known: none stands over a grid drawn all black.
    void messagesOverTheGreyRows_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("the check's report") << "keyVerify";
        QTest::newRow("the enrolment's question") << "keySaveZach";
    }
    void messagesOverTheGreyRows()
    {
        QFETCH(QString, command);
        QVERIFY(abit(5));
        QVERIFY(app(5, 1));
        QVERIFY(doc(5));
        QVERIFY(cert(5, 1, 75)); // beyond the one place of kind 1, once applicant 2 is taken off
        frmPFSch w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        m_msgs->answer(MsgAnswer::Ok);
        press(w, "keyFormZach");
        QTRY_VERIFY(CurrentStatusText() != PlacingText);
        m_msgs->clear();
        QStringList greyAt; // the grey surnames as each message is up
        m_msgs->whenShown([&] {
            QStringList grey;
            for (int r = 0; r < w.gridModel()->rowCount(); ++r)
                if (w.gridModel()->grid().marked(r))
                    grey << gridColumn(w, "Фамилия").value(r);
            greyAt << grey.join(',');
        });
        m_msgs->answer(MsgAnswer::Ok); // the command's own question
        m_msgs->answer(MsgAnswer::Ok); // applicant 2, without an original, taken off
        m_msgs->answer(MsgAnswer::No); // the enrolment's last question
        press(w, command.toLatin1().constData());
        m_msgs->whenShown({});
        QCOMPARE(m_msgs->count(), 3);
        QCOMPARE(greyAt.value(2), QStringLiteral("Фамилия5"));
    }

    // The enrolment builds its own list anew (it was out of date), and the one move it would
    // make is declined: the rows show the declined move, though nobody else was enrolled.
    void declinedMoveShownAfterTheEnrolment()
    {
        QVERIFY(plan(1, 1)); // two places of kind 1
        chemistry();
        frmPFSch w;
        builtAndEnrolled(w);
        QVERIFY(abit(6));
        QVERIFY(doc(6));
        QVERIFY(cert(6, 1, 95));
        QVERIFY(app(6, 1, 5));
        QCOMPARE(ZachListFill(Db(), 2, ZachMode::Exams, false).outcome, FillResult::Built);
        m_msgs->clear();
        QCOMPARE(ZachListEnrol(Db(), 2, ZachMode::Exams).outcome, EnrolResult::Enrolled);
        QVERIFY2(marked(2) == QStringLiteral("6"), qPrintable(m_msgs->texts().join("\n---\n")));
        QVERIFY(run("DELETE FROM PriorSpec WHERE idAb=2")); // no build lists him again: the check takes nobody off
        QVERIFY(app(6, 1, 1, 0, 0)); // this order now his first choice: its list is out of date
        m_msgs->clear();
        m_msgs->answer(MsgAnswer::Ok); // enrol?
        m_msgs->answer(MsgAnswer::Ok); // the list built anew
        m_msgs->answer(MsgAnswer::No); // his move declined
        press(w, "keySaveZach");
        QTRY_VERIFY(CurrentStatusText() != PlacingText);
        QVERIFY2(m_msgs->texts().join('\n').contains(QStringLiteral("Переходят по более высокому приоритету: 1 человек(a)")),
                 qPrintable(m_msgs->texts().join("\n---\n")));
        QVERIFY2(marked(2) == QStringLiteral("6"), qPrintable(m_msgs->texts().join("\n---\n")));
        const int his = int(gridColumn(w, "Фамилия").indexOf("Фамилия6"));
        QVERIFY(his >= 0);
        QVERIFY(w.gridModel()->grid().marked(his));
        QCOMPARE(w.gridModel()->grid().markReason(his), QStringLiteral("перевод отклонен: остается зачислен(а) в прежнем конкурсе"));
    }

    // An enrolment withdrawn with her applications to the direction says where she still
    // stands; the next enrolment of that other order names her among those it enrols.
    void withdrawalSaysWhereSheStands()
    {
        chemistry();
        QVERIFY(app(1, 1, 5, 0, 2)); // her second choice
        QVERIFY(run("UPDATE Abit SET Name='Анна', Otch='Петровна' WHERE ID=1"));
        frmPFSch w;
        builtAndEnrolled(w);
        m_msgs->clear();
        m_msgs->answer(MsgAnswer::Yes);
        w.grid()->setFocus();
        w.selectOnly(int(gridColumn(w, "Фамилия").indexOf("Фамилия1")));
        press(w, "keyDel");
        const QString asked = m_msgs->texts().value(0);
        for (const QString &part : {QStringLiteral("Зачислена по этому приказу и потеряет зачисление:\nФамилия1 А. П. — заявления на "
                                                   "это направление: «Бюджет субъектов РФ»; на другие направления: Химия "
                                                   "(«Бюджет субъектов РФ»)."),
                                    QStringLiteral("«Да» — отозвать ее заявления на это направление вместе с зачислением и удалить "
                                                   "строку; заявления на другие направления остаются, и по ним ее может "
                                                   "зачислить приказ того направления.")})
            QVERIFY2(asked.contains(part), qPrintable(asked));
        QCOMPARE(marked(), QStringLiteral("4"));
        // The order of her other direction enrols her, and its question says so by name.
        QCOMPARE(ZachListFill(Db(), 2, ZachMode::Exams, false).outcome, FillResult::Built);
        m_msgs->clear();
        QCOMPARE(ZachListEnrol(Db(), 2, ZachMode::Exams).outcome, EnrolResult::Enrolled);
        QString confirm;
        for (const QString &t : m_msgs->texts())
            if (t.endsWith(QStringLiteral("Выполнить зачисление списка абитуриентов, рекомендованных к зачислению?")))
                confirm = t;
        QVERIFY2(confirm.contains(QStringLiteral("Будут зачислены: \"Бюджет субъектов РФ\" — 1.\nФамилия1 А. П. — Бюджет субъектов РФ\n")),
                 qPrintable(confirm));
        QCOMPARE(marked(2), QStringLiteral("1"));
    }

    // The questions that name many people, shown as the office sees them: the box with its
    // question and buttons fits a 1366×768 screen. Many moving at once, the enrolment that
    // takes them, and every row of their order deleted.
    void questionsFitTheScreen_data()
    {
        QTest::addColumn<QString>("begins");
        QTest::newRow("the moves") << "Переходят по более высокому приоритету: ";
        QTest::newRow("the enrolment") << "Будут зачислены: ";
        QTest::newRow("every row deleted") << "Удалить все строки?";
    }
    void questionsFitTheScreen()
    {
        QFETCH(QString, begins);
        QVERIFY(run("INSERT INTO Spec (ID, Naim, Code) VALUES (5, 'Химия', '04.03.01'), (6, 'Физика', '03.03.02')"));
        QVERIFY(order(2, 5));
        QVERIFY(order(3, 6));
        for (qint64 spec : {5, 6}) {
            QVERIFY(test(1, 1, {}, 2026, spec));
            QVERIFY(plan(1, 40, spec));
        }
        const QStringList fam{"Александрова", "Белоусов", "Волконская", "Григорьев", "Дмитриева", "Ефремов", "Жукова",
                              "Зиновьев", "Игнатьева", "Калинин", "Лебедева", "Миронов", "Никитина", "Орлов",
                              "Павлова", "Романов", "Семенова", "Тихонов", "Ульянова", "Федоров", "Харитонова",
                              "Цветков", "Чернова", "Шаповалов", "Щербакова", "Юдин", "Яковлева", "Абрамов",
                              "Борисова", "Васильев", "Гусева", "Денисов", "Егорова", "Жданов", "Захарова"};
        for (qint64 i = 0; i < qint64(fam.size()); ++i) {
            const qint64 id = 100 + i;
            QVERIFY(abit(id));
            QVERIFY(run("UPDATE Abit SET Fam=?, Name='Мария', Otch='Игоревна' WHERE ID=?", {fam[int(i)], id}));
            QVERIFY(app(id, 1, 5));
            QVERIFY(doc(id));
            QVERIFY(cert(id, 1, 60 + i));
        }
        QCOMPARE(ZachListFill(Db(), 2, ZachMode::Exams, false).outcome, FillResult::Built);
        QCOMPARE(ZachListEnrol(Db(), 2, ZachMode::Exams).outcome, EnrolResult::Enrolled);
        for (qint64 i = 0; i < qint64(fam.size()); ++i)
            QVERIFY(app(100 + i, 1, 6, 0, 0));
        QCOMPARE(ZachListFill(Db(), 3, ZachMode::Exams, false).outcome, FillResult::Built);
        m_msgs->clear();
        QCOMPARE(ZachListEnrol(Db(), 3, ZachMode::Exams).outcome, EnrolResult::Enrolled);
        QString asked;
        for (const QString &t : m_msgs->texts())
            if (t.startsWith(begins) || t.contains(QLatin1Char('\n') + begins))
                asked = t;
        if (begins == u"Удалить все строки?") {
            QList<qint64> all;
            for (const QString &id : rows("SELECT ID FROM SpZach WHERE idPrz=3").split(' '))
                all << id.toLongLong();
            asked = TakeOffQuestion(begins, EnrolledRows(Db(), all), true);
        }
        QVERIFY(!asked.isEmpty());
        // Shown by the program's own box, answered by a click on «Да» once it is seen whole.
        m_msgs.reset();
        QMessageBoxSink sink;
        QRect shown;
        bool buttonsSeen = false;
        QTimer::singleShot(200, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QVERIFY(box);
            shown = box->frameGeometry();
            QPushButton *yes = qobject_cast<QPushButton *>(box->button(QMessageBox::Yes));
            buttonsSeen = yes && yes->isVisible() && box->rect().contains(yes->geometry().translated(yes->parentWidget()->mapTo(box, QPoint())));
            box->grab().save(TestPicture(QStringLiteral("question-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'))));
            if (yes)
                yes->click();
        });
        QCOMPARE(sink.show(MsgIcon::Question, asked, MsgButtons::YesNo, MsgAnswer::Yes), MsgAnswer::Yes);
        m_msgs.emplace();
        QVERIFY2(shown.height() <= 768 && shown.width() <= 1366, qPrintable(QStringLiteral("%1×%2").arg(shown.width()).arg(shown.height())));
        QVERIFY(buttonsSeen);
    }
};

QTEST_MAIN(TestEnrolWindow)
#include "tst_enrolwindow.moc"
