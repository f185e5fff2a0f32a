// The record editor as the user meets it: every kind opens with its fields, values,
// defaults and caption; keys, focus, change marking, the close question and the rules
// between fields; and each window rendered to a picture for a look.
#include "app/wiring.h"
#include "base/globals.h"
#include "base/sprkinds.h"
#include "common/blankkinds.h"
#include "common/keyboard.h"
#include "common/scriptedmessages.h"
#include "common/sexnames.h"
#include "db/dbupgrade.h"
#include "db/sqlfunctions.h"
#include "common/tempsettings.h"
#include "common/testdb.h"
#include "common/testpictures.h"
#include "db/dbaccess.h"
#include "declension/padegsave.h"
#include "documents/frmpfsch.h"
#include "editor/layout/edfields.h"
#include "editor/layout/frmsd1.h"
#include "lists/frmsprav.h"
#include "lists/listfixture.h"
#include "lists/listhandover.h"
#include "lists/listmodel.h"
#include "lists/listseams.h"
#include "platform/status.h"
#include "shell/listsource.h"
#include "shell/passcipher.h"
#include "shell/settings.h"
#include "shell/titlefit.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFrame>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolTip>
#include <QTreeView>
#include <QWheelEvent>
#include <QWindow>

#include <functional>

#include <memory>
#include <optional>

static TempSettings g_settings;

using TestSql::run;

class TstFrmSD1 : public QObject
{
    Q_OBJECT
private:
    std::optional<TestDb> m_db;
    std::optional<ScriptedMessages> m_msg;

    // Opens the editor as a list window's command does.
    std::unique_ptr<frmSD1> open(int tip, qint64 id, bool copy = false, qint64 parent = 0, qint64 filter = 0)
    {
        ResetHandOver();
        HandOver &h = Hand();
        h.TipSpr = tip;
        h.CurId = id;
        h.CopyMode = copy;
        h.NewMode = copy || id == 0;
        h.EditExisting = !copy && id > 0;
        h.ParentId = parent;
        h.FilterId = filter;
        h.SelMode = true;
        auto ed = std::make_unique<frmSD1>();
        return ed;
    }
    // Acts on the editor once the list window has shown it modally.
    static void whenEditorOpens(std::function<void(frmSD1 *)> act)
    {
        auto *timer = new QTimer;
        timer->setInterval(10);
        // As a clerk's keys, the test's act once the card is the active window: under load its
        // activation can come some ticks after it is shown (a second at most, then it acts anyway).
        auto waited = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [timer, act, waited] {
            auto *ed = qobject_cast<frmSD1 *>(QApplication::activeModalWidget());
            if (!ed || (QApplication::activeWindow() != ed && ++*waited < 100))
                return;
            timer->stop();
            timer->deleteLater();
            act(ed);
            if (ed->isVisible()) // the test went wrong: do not leave it waiting
                ed->done(QDialog::Rejected);
        });
        timer->start();
    }
    // Keys as a person's arrive: queued at the window, each going to whatever has the focus
    // when its turn comes, then the event loop runs ("\r" is Enter).
    static void typeQueued(QWidget *window, const QString &keys)
    {
        for (QChar c : keys) {
            const int key = c == QLatin1Char('\r') ? int(Qt::Key_Return) : int(c.toUpper().unicode());
            const QString text = c == QLatin1Char('\r') ? QString() : QString(c);
            QCoreApplication::postEvent(window->windowHandle(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, text));
            QCoreApplication::postEvent(window->windowHandle(), new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, text));
        }
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // What the document window hands to the editor for a row of order 1.
    static void handOverOrderOne()
    {
        ListFilterGlobals &g = ListGlobals();
        g.OrderSpecId = 1;
        g.OrderStepId = 1;
        g.OrderFOId = 2;
        g.OrderProfId = 1;
        g.AdmYear = 2024;
    }
    // The applicant's card shown with the focus on the surname, as a clerk starts on it.
    static bool showOnSurname(frmSD1 *ed)
    {
        ed->show();
        if (!QTest::qWaitForWindowExposed(ed))
            return false;
        ed->activateWindow();
        ed->text1(4)->setFocus();
        QCoreApplication::processEvents();
        return QApplication::focusWidget() == ed->text1(4);
    }
    // Shown and given the activation, as the card a clerk works in.
    static bool shownActive(QWidget *w)
    {
        w->show();
        if (!QTest::qWaitForWindowExposed(w))
            return false;
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    }
    // The window's own activation has come (it would read its list again otherwise, in the
    // middle of what a test does), and later ones fall within the same second: a test sees
    // what its commands read, not what a busy machine's clock made an activation read.
    static bool stillAndActive(frmSprav *w)
    {
        w->setClock([] { return QTime(10, 0, 0); });
        w->activateWindow();
        return QTest::qWaitForWindowActive(w);
    }
    std::unique_ptr<frmSprav> listWindow(int kind)
    {
        Hand().TipSpr = kind;
        auto w = std::make_unique<frmSprav>();
        w->resize(1200, 700);
        w->show();
        w->Form_Load();
        return w;
    }

private slots:
    void init()
    {
        m_msg.emplace();
        QVERIFY(m_db.emplace().ok());
        QVERIFY(ListFixture::fill());
        Modes().VedomDocOpen = false;
        ListGlobals() = ListFilterGlobals{};
    }
    void cleanup()
    {
        m_db.reset();
        m_msg.reset();
    }


    // Every kind opens new from its list window with its fields, caption and defaults.
    void newRows_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<int>("fields");
        QTest::addColumn<QString>("caption");
        const struct { int tip, n; const char *caption; } rows[] = {
            {1, 3, "Факультеты: Новый"}, {2, 5, "Направления подготовки (специальности): Новый"}, {3, 4, "Дисциплины: Новый"},
            {4, 3, "Экзаменаторы: Новый"}, {5, 3, "Виды испытаний: Новый"}, {6, 2, "Виды документов: Новый"},
            {7, 2, "Виды свидетельств: Новый"}, {8, 2, "Уровни образования: Новый"}, {9, 1, "Формы обучения: Новый"},
            {10, 2, "Виды финансирования: Новый"}, {11, 2, "Виды льгот/преимуществ: Новый"}, {12, 1, "Иностранные языки: Новый"},
            {13, 31, "Учреждение: Новый"}, {14, 4, "Основания зачисления: Новый"}, {15, 22, "Документы абитуриента: Новый"},
            {16, 6, "Вступительные испытания: Новый"}, {17, 6, "Приоритет направлений: Новый"},
            {18, 8, "Экзаменационная ведомость: Новый"}, {21, 43, "Абитуриенты: Новый"}, {22, 1, "Виды квалификаций (степеней): Новый"},
            {23, 13, "Свидетельства абитуриента: Новый"}, {24, 2, "Иностранные языки: Новый"}, {26, 3, "Зачисление: Новый"},
            {28, 8, "Контрольные цифры: Новый"}, {29, 3, "Профили подготовки: Новый"}, {30, 2, "Системы оценивания: Новый"},
            {37, 1, "Выберите "}, {38, 2, "Курсы: Новый"},
        };
        for (const auto &r : rows)
            QTest::addRow("kind %d", r.tip) << r.tip << r.n << QString::fromUtf8(r.caption);
    }
    void newRows()
    {
        QFETCH(int, tip);
        QFETCH(int, fields);
        QFETCH(QString, caption);
        auto ed = open(tip, 0, false, 1, 1);
        QVERIFY(ed->loaded());
        QCOMPARE(int(ed->defs().size()), fields);
        QCOMPARE(ed->windowTitle(), caption);
        QVERIFY(ed->isDirty());
        QCOMPARE(m_msg->count(), 0);
        // Dates of a new row are today's; combos with no default show nothing chosen. A date
        // written on a paper or of a life (issue, service, birth) is typed: it starts empty.
        const QHash<int, QStringList> typed{
            {15, {QStringLiteral("Дата выдачи"), QStringLiteral("Дата призыва на военную службу"), QStringLiteral("Дата увольнения в запас")}},
            {21, {QStringLiteral("Дата рождения")}},
            {23, {QStringLiteral("Дата выдачи")}},
        };
        for (int i = 0; i < fields; ++i)
            if (typed.value(tip).contains(ed->defs()[size_t(i)].caption))
                QCOMPARE(ed->dateText(i), QString());
            else if (QDateEdit *d = ed->dt1(i))
                QCOMPARE(d->date(), QDate::currentDate());
    }

    void newRowDefaults()
    {
        auto ed = open(21, 0);
        QCOMPARE(ed->text1(0)->text(), QStringLiteral("13"));
        QCOMPARE(ed->text1(1)->text(), QStringLiteral("1"));
        QCOMPARE(ed->cm1(20)->currentText(), QStringLiteral("Нет льгот"));
        QCOMPARE(ed->text3(18)->text(), QString::number(QDate::currentDate().year()));
        // The need of a hostel and the consents are the applicant's to state: none is ticked.
        for (int i : {34, 35, 38, 39, 40})
            QVERIFY2(!ed->ch1(i)->isChecked(), qPrintable(ed->defs()[size_t(i)].caption));
        QVERIFY(!ed->ch1(42)->isEnabled());
        // A detail row preselects its applicant; a filtered list its master row.
        ed = open(15, 0, false, 2);
        QCOMPARE(ed->cm1(0)->currentData().toLongLong(), 2);
        QCOMPARE(ed->text1(17)->text(), QStringLiteral("1"));
        QCOMPARE(ed->tag(17), QString());
        ed = open(16, 0, false, 0, 2);
        QCOMPARE(ed->cm1(0)->currentData().toLongLong(), 2);
        ed = open(16, 0, false, 0, 0);
        QCOMPARE(ed->cm1(0)->currentIndex(), -1);
        ed = open(2, 0, false, 0, 0);
        QCOMPARE(ed->cm1(0)->currentIndex(), -1);
        QCOMPARE(ed->cm1(4)->currentIndex(), 0);
        ed = open(28, 0, false, 0, 2);
        QCOMPARE(ed->cm1(1)->currentData().toLongLong(), 2);
        QCOMPARE(ed->tag(1), QString::number(ed->cm1(1)->currentIndex()));
        // A new discipline shows 0 and leaves it enabled.
        ed = open(3, 0);
        QCOMPARE(ed->text1(2)->text(), QStringLiteral("0"));
        QVERIFY(ed->text1(2)->isEnabled());
        // A record's lists never offer "<ВСЕ>", whatever the opener left in SelMode.
        ResetHandOver();
        Hand().TipSpr = 21;
        Hand().CurId = 1;
        frmSD1 abit;
        QCOMPARE(abit.cm1(9)->count(), 2);
        QCOMPARE(abit.cm1(9)->currentText(), QStringLiteral("Мужской"));
        QVERIFY(!Hand().SelMode);
        // The direction dialog opens on "<ВСЕ>".
        Hand().SelMode = false;
        Hand().TipSpr = 37;
        Hand().CurId = 0;
        frmSD1 dlg;
        QCOMPARE(dlg.cm1(0)->currentText(), QStringLiteral("<ВСЕ>"));
    }

    void editAndCopy()
    {
        auto ed = open(21, 1);
        QCOMPARE(ed->windowTitle(), QStringLiteral("Абитуриенты: Иванов Иван Иванович"));
        QVERIFY(!ed->isDirty());
        QCOMPARE(ed->text1(4)->text(), QStringLiteral("Иванов"));
        QCOMPARE(ed->cm1(9)->currentText(), QStringLiteral("Мужской"));
        QVERIFY(ed->text2(41)->toPlainText().contains(QStringLiteral("строка2")));
        QCOMPARE(ed->tag(4), QStringLiteral("Иванов"));
        QCOMPARE(ed->dt1(7)->date(), QDate(2006, 2, 1));
        // A copy keeps the values, is new, and never copies the enrolment mark.
        QVERIFY(run(QStringLiteral("UPDATE Abit SET Zach = 1 WHERE ID = 1")));
        ed = open(21, 1, true);
        QCOMPARE(ed->windowTitle(), QStringLiteral("Абитуриенты: Новый"));
        QVERIFY(ed->isDirty());
        QCOMPARE(ed->text1(0)->text(), QStringLiteral("9"));
        QVERIFY(!ed->ch1(42)->isChecked());
        QCOMPARE(ed->tag(42), QString());
        // An exam row is titled by its applicant.
        ed = open(18, 1);
        QCOMPARE(ed->windowTitle(), QStringLiteral("Экзаменационная ведомость: Иванов Иван Иванович 9"));
        QVERIFY(!ed->cm1(0)->isEnabled());
        // Its copy stays on the same sheet.
        ed = open(18, 1, true);
        QCOMPARE(ed->cm1(0)->currentData().toLongLong(), 1);
        QVERIFY(!ed->cm1(0)->isEnabled());
    }

    void missingRecord()
    {
        auto ed = open(1, 999);
        QVERIFY(!ed->loaded());
        QCOMPARE(ed->exec(), int(QDialog::Rejected));
        QCOMPARE(m_msg->last(), QStringLiteral("Не найдена редактируемая запись. Обновите окно (F5), выделите другую строку."));
        ed = open(1, 999, true);
        QCOMPARE(m_msg->last(), QStringLiteral("Не найдена копируемая запись. Обновите окно (F5), выделите другую строку."));
    }

    void readOnly()
    {
        ResetHandOver();
        Hand().TipSpr = 15;
        Hand().CurId = 2;
        frmSD1 ed(nullptr, true);
        for (int i = 0; i < int(ed.defs().size()); ++i) {
            QWidget *w = ed.FieldCtl(i);
            if (w && !qobject_cast<QLabel *>(w))
                QVERIFY2(!w->isEnabled(), qPrintable(ed.defs()[size_t(i)].caption));
        }
        QVERIFY(ed.label1(0)->isEnabled());
        QVERIFY(ed.Ok_Click()); // nothing changed: it closes without a write
        QVERIFY(!Hand().DlgOk);
    }

    // An applicant key above 32,767 opens, saves and is preselected.
    void wideApplicantKey()
    {
        QVERIFY(run(QStringLiteral("INSERT INTO Abit (ID, RegN, dReg, Fam, idPriv, obr) VALUES (70000, '70', '2024-06-20', 'Широков', 12, 1)")));
        auto ed = open(24, 0, false, 70000);
        QCOMPARE(ed->cm1(0)->currentData().toLongLong(), 70000);
        ed->cm1(1)->setCurrentIndex(0);
        QVERIFY(ed->Ok_Click());
        QVERIFY(Hand().DlgOk);
        QCOMPARE(ListHand().SelAbId, qint64(70000));
        ed = open(21, 70000);
        QCOMPARE(ed->text1(4)->text(), QStringLiteral("Широков"));
        ed->text1(5)->setText(QStringLiteral("Иван"));
        QVERIFY(ed->Ok_Click());
        QCOMPARE(Hand().CurId, qint64(70000));
    }

    // A new result opened from an exam sheet: the sheet's ID names no applicant.
    void examRowFromSheet()
    {
        Modes().VedomDocOpen = true;
        ResetHandOver();
        Hand().TipSpr = 18;
        Hand().ParentId = 1; // the sheet, which is also applicant 1's key
        Hand().VedomId = 1;
        Hand().SelMode = true;
        frmSD1 ed;
        QCOMPARE(ed.cm1(0)->currentData().toLongLong(), 1);
        QVERIFY(!ed.cm1(0)->isEnabled());
        QCOMPARE(ed.cm1(1)->currentIndex(), -1);
        // The sheet handed over as the master row alone is chosen too.
        Hand().VedomId = 0;
        frmSD1 ed3;
        QCOMPARE(ed3.cm1(0)->currentData().toLongLong(), 1);
        QCOMPARE(ed3.cm1(1)->currentIndex(), -1);
        // From the applicant's results the applicant is chosen.
        Modes().VedomDocOpen = false;
        auto ed2 = open(18, 0, false, 3);
        QCOMPARE(ed2->cm1(1)->currentData().toLongLong(), 3);
    }

    // The score field: a text for a graded discipline, the pass/fail list otherwise.
    void scoreForms()
    {
        QVERIFY(run(QStringLiteral("INSERT INTO Vedom (ID, nVedom, idPredm, idStatus) VALUES (4, '12', 4, 2)")));
        QVERIFY(run(QStringLiteral("INSERT INTO Exam (ID, idVedom, idAb, zpoint) VALUES (5, 4, 2, -1)")));
        auto ed = open(18, 5);
        QCOMPARE(ed->defs()[6].ctl, int(FkList));
        QVERIFY(!ed->cm1(6)->isHidden());
        QVERIFY(ed->text1(6)->isHidden());
        QCOMPARE(ed->cm1(6)->currentText(), QStringLiteral("Зачет"));
        // A new result starts graded; choosing a pass/fail sheet switches it, a graded one back.
        ed = open(18, 0, false, 2);
        ed->show();
        QCOMPARE(ed->defs()[6].ctl, int(FkText));
        ed->text1(6)->setText(QStringLiteral("55"));
        ed->cm1(0)->setCurrentIndex(ed->cm1(0)->findData(4));
        QCOMPARE(ed->defs()[6].ctl, int(FkList));
        QCOMPARE(ListGlobals().ZachetFlag, 1);
        ed->cm1(0)->setCurrentIndex(ed->cm1(0)->findData(1));
        QCOMPARE(ed->defs()[6].ctl, int(FkText));
        QCOMPARE(ed->text1(6)->text(), QStringLiteral("55"));
        QCOMPARE(ed->text1(6)->maxLength(), 20);
        // A certificate of a pass/fail discipline.
        ed = open(23, 2);
        QCOMPARE(ed->defs()[6].ctl, int(FkList));
        QCOMPARE(ed->cm1(6)->currentText(), QStringLiteral("Незачет"));
        ed = open(23, 0, false, 2);
        QCOMPARE(ed->defs()[6].ctl, int(FkText));
        QCOMPARE(ed->text1(6)->maxLength(), 6);
    }

    // Leaving "Оценка" copies a whole score into an empty "Балл для зачисления".
    void scoreCopy()
    {
        auto ed = open(18, 0, false, 2);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        ed->text1(3)->setFocus();
        QTest::keyClicks(ed->text1(3), QStringLiteral("75"));
        ed->text1(4)->setFocus();
        QCOMPARE(ed->text1(6)->text(), QStringLiteral("75"));
        ed->text1(3)->setText(QStringLiteral("80,5"));
        ed->text1(6)->clear();
        ed->text1(3)->setFocus();
        ed->text1(4)->setFocus();
        QCOMPARE(ed->text1(6)->text(), QString());
        QTest::keyClicks(ed->text1(4), QStringLiteral("80"));
        ed->text1(5)->setFocus();
        QCOMPARE(ed->text1(6)->text(), QStringLiteral("80"));
    }

    // The document fields follow the document type.
    void documentFields_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("on"); // field indexes switched on
        QTest::newRow("none") << "" << "";
        QTest::newRow("passport") << "Паспорт" << "6";
        QTest::newRow("military") << "Военный билет" << "14 15 16";
        QTest::newRow("diploma") << "Диплом ВПО" << "7 8 10 11 12";
        QTest::newRow("certificate") << "Аттестат об образовании" << "10 11 12";
        QTest::newRow("military office") << "Справка из военкомата для в/с" << "";
        QTest::newRow("work book") << "Трудовая книжка" << "";
    }
    void documentFields()
    {
        QFETCH(QString, type);
        QFETCH(QString, on);
        auto ed = open(15, 0, false, 1);
        ed->show();
        if (!type.isEmpty())
            ed->cm1(1)->setCurrentIndex(ed->cm1(1)->findText(type));
        QStringList list = on.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int i : {6, 7, 8, 10, 11, 12, 14, 15, 16}) {
            QWidget *w = ed->FieldCtl(i);
            const bool want = list.contains(QString::number(i));
            QVERIFY2(w->isEnabled() == want, qPrintable(QString::number(i)));
            if (!qobject_cast<QCheckBox *>(w) && !qobject_cast<QDateEdit *>(w))
                QCOMPARE(w->palette().color(QPalette::Base), want ? QColor(255, 255, 255) : QColor(224, 224, 224));
        }
        if (type == QStringLiteral("Военный билет")) {
            QTest::mouseClick(ed->ch1(14), Qt::LeftButton);
            QVERIFY(ed->ch1(14)->isChecked());
            QVERIFY(!ed->dt1(15)->isEnabled());
            QVERIFY(!ed->dt1(16)->isEnabled());
        }
    }

    // A value that cannot be stored cannot be typed either.
    void typingStopsAtTheColumn()
    {
        auto ed = open(1, 0);
        ed->show();
        ed->text1(0)->setFocus();
        QTest::keyClicks(ed->text1(0), QString(60, QLatin1Char('f')));
        QCOMPARE(ed->text1(0)->text().size(), 50);
        // A stored value longer than that is shown whole, and the save asks to shorten it.
        QVERIFY(run(QStringLiteral("UPDATE Fac SET Naim = ? WHERE ID = 1"), {QString(60, QLatin1Char('x'))}));
        QVERIFY(run(QStringLiteral("UPDATE Doc SET Prim = ? WHERE ID = 1"), {QString(300, QLatin1Char('y'))}));
        ed = open(1, 1);
        QCOMPARE(ed->text1(0)->text().size(), 60);
        ed->text1(1)->setText(QStringLiteral("9"));
        QVERIFY(!ed->Ok_Click());
        QCOMPARE(m_msg->last(), QStringLiteral("Значение в поле \"Наименование\" не может быть длиннее 50 символов."));
        ed = open(6, 1);
        QCOMPARE(ed->text2(1)->toPlainText().size(), 300);
    }

    void changeMarking()
    {
        auto ed = open(1, 1);
        ed->show();
        QCOMPARE(ed->windowTitle(), QStringLiteral("Факультеты: Экономический"));
        ed->text1(1)->setFocus();
        QTest::keyClick(ed->text1(1), Qt::Key_Backspace);
        QCOMPARE(ed->windowTitle(), QStringLiteral("Факультеты: Экономический *"));
        QTest::keyClicks(ed->text1(1), QStringLiteral("1"));
        QCOMPARE(ed->windowTitle(), QStringLiteral("Факультеты: Экономический *"));
        QVERIFY(ed->isDirty());
        // A discipline: ticking "Зачетная система" shows 0 and unticking brings the stored minimum back.
        ed = open(3, 1);
        ed->show();
        QTest::mouseClick(ed->ch1(3), Qt::LeftButton);
        QCOMPARE(ed->text1(2)->text(), QStringLiteral("0"));
        QVERIFY(!ed->text1(2)->isEnabled());
        QTest::mouseClick(ed->ch1(3), Qt::LeftButton);
        QCOMPARE(ed->text1(2)->text(), QStringLiteral("55"));
        QVERIFY(ed->isDirty());
    }

    // Enter goes from field to field, over a heading; Ctrl+Enter saves; Escape asks.
    void keys()
    {
        auto ed = open(21, 1);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        ed->text1(0)->setFocus();
        QTest::keyClick(ed->text1(0), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), ed->text1(1));
        ed->dt1(2)->setFocus();
        QTest::keyClick(ed->dt1(2), Qt::Key_Return); // field 3 is a heading
        QCOMPARE(QApplication::focusWidget(), ed->text1(4));
        // Before the two empty headings the focus stays.
        ed->ch1(35)->setFocus();
        QTest::keyClick(ed->ch1(35), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), ed->ch1(35));
        // The last field hands over to OK without pressing it.
        ed->ch1(42)->setEnabled(true);
        ed->ch1(42)->setFocus();
        QTest::keyClick(ed->ch1(42), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), ed->okButton());
        QVERIFY(ed->isVisible());
        // Enter in a multi-line text adds a line.
        ed->text2(12)->setFocus();
        QTest::keyClick(ed->text2(12), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), ed->text2(12));
        QVERIFY(ed->isDirty());
        // Escape on a changed row asks; Cancel keeps it open.
        m_msg->answer(MsgAnswer::Cancel);
        QTest::keyClick(ed->text2(12), Qt::Key_Escape);
        QCOMPARE(m_msg->last(), QStringLiteral("Сохранить изменения?"));
        QVERIFY(ed->isVisible());
        // Ctrl+Enter saves and closes.
        ed->text1(5)->setFocus();
        QTest::keyClick(ed->text1(5), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!ed->isVisible());
        QVERIFY(Hand().DlgOk);
        QCOMPARE(Hand().CurId, qint64(1));
    }

    // A save the clerk declined (the guard's «Нет», «Отмена» to unticking «Зачислен») would be
    // declined again: Esc then asks «Сохранить изменения?» with «Нет» the default, so that
    // Enter leaves the card; once he changes something, «Да» is the default again.
    void closeAfterADeclinedSaveDefaultsToNo_data()
    {
        QTest::addColumn<bool>("rowCard"); // else the enrolled applicant's attestat, made a copy
        QTest::newRow("the guard's question, «Нет»") << false;
        QTest::newRow("unticking «Зачислен», «Отмена»") << true;
    }
    void closeAfterADeclinedSaveDefaultsToNo()
    {
        QFETCH(bool, rowCard);
        QVERIFY(run(QStringLiteral("INSERT INTO SpZach (ID, idPrz, idAb, idBudget, Itogo, Abzach) VALUES (1, 1, 1, 1, 80, 1)")));
        QVERIFY(run(QStringLiteral("UPDATE Abit SET Zach=1 WHERE ID=1")));
        if (rowCard)
            handOverOrderOne();
        auto ed = rowCard ? open(26, 1, false, 1) : open(KindSdDoc, 2, false, 1);
        QVERIFY(shownActive(ed.get()));
        QCheckBox *box = ed->ch1(rowCard ? 2 : ed->fieldIdx(QStringLiteral("Копия")));
        QVERIFY(box && box->isChecked() == rowCard);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
        QCOMPARE(box->isChecked(), !rowCard);
        m_msg->answer(rowCard ? MsgAnswer::Cancel : MsgAnswer::No);
        QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(ed->isVisible());
        QCOMPARE(m_msg->count(), 1);
        QCOMPARE(TestSql::count(QStringLiteral("SELECT * FROM SpZach WHERE Abzach<>0")), 1);
        m_msg->answer(MsgAnswer::Cancel);
        QTest::keyClick(box, Qt::Key_Escape);
        QCOMPARE(m_msg->last(), QStringLiteral("Сохранить изменения?"));
        QCOMPARE(m_msg->shown().last().defaultButton, MsgAnswer::No);
        QVERIFY(ed->isVisible());
        if (rowCard)
            return;
        // A change after it (the document's number typed): the clerk means to save it.
        QLineEdit *field = ed->text1(ed->fieldIdx(QStringLiteral("Номер")));
        QVERIFY(field);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("1"));
        m_msg->answer(MsgAnswer::Cancel);
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(m_msg->shown().last().defaultButton, MsgAnswer::Yes);
    }

    // A card is finished from the keyboard: Enter walks to OK, which shows its focus and
    // saves on a second Enter; Enter on any focused button presses it.
    void enterFinishesTheCard()
    {
        auto ed = open(1, 0);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        QCOMPARE(ed->okButton()->toolTip(), QStringLiteral("Сохранить (Ctrl+Enter)"));
        const QImage okWithoutFocus = ed->okButton()->grab().toImage();
        ed->text1(0)->setFocus();
        QTest::keyClicks(ed->text1(0), QStringLiteral("Istoricheskiy"));
        QTest::keyClick(ed->text1(0), Qt::Key_Return);
        QTest::keyClick(ed->text1(1), Qt::Key_Return);
        QTest::keyClicks(ed->text1(2), QStringLiteral("IF"));
        QTest::keyClick(ed->text1(2), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), ed->okButton());
        QVERIFY(ed->isVisible());
        QVERIFY2(ed->okButton()->grab().toImage() != okWithoutFocus, "OK does not show that it has the focus");
        QTest::keyClick(ed->okButton(), Qt::Key_Return);
        QVERIFY(!ed->isVisible());
        QVERIFY(Hand().DlgOk);
        QCOMPARE(TestSql::count(QStringLiteral("SELECT * FROM Fac WHERE Naim = 'Istoricheskiy' AND Sokr = 'IF'")), 1);

        // Enter on "Отмена" asks as its click does.
        ed = open(1, 1);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        ed->text1(1)->setFocus();
        QTest::keyClicks(ed->text1(1), QStringLiteral("7"));
        ed->cancelButton()->setFocus(Qt::TabFocusReason);
        m_msg->answer(MsgAnswer::No);
        QTest::keyClick(ed->cancelButton(), Qt::Key_Return);
        QCOMPARE(m_msg->last(), QStringLiteral("Сохранить изменения?"));
        QVERIFY(!ed->isVisible());
        QVERIFY(!Hand().DlgOk);
    }

    // Ctrl+Enter saves wherever the focus is, on the buttons too.
    void ctrlEnterSavesFromAnywhere_data()
    {
        QTest::addColumn<QString>("focus");
        for (const char *name : {"Ok", "Cancel", "Komm2", "Text1_2"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void ctrlEnterSavesFromAnywhere()
    {
        QFETCH(QString, focus);
        auto ed = open(1, 1);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        ed->text1(1)->setFocus();
        QTest::keyClicks(ed->text1(1), QStringLiteral("42"));
        auto *target = ed->findChild<QWidget *>(focus);
        QVERIFY(target);
        target->setFocus(Qt::TabFocusReason);
        QTest::keyClick(target, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!ed->isVisible());
        QVERIFY(Hand().DlgOk);
        QCOMPARE(TestSql::count(QStringLiteral("SELECT * FROM Fac WHERE ID = 1 AND Code LIKE '%42'")), 1);
        QCOMPARE(m_msg->count(), 0);
    }

    // Every way of saving stores what leaving the field would have stored: a mark typed into
    // "Оценка" becomes the score for enrolment, an appeal score replaces it.
    void everySaveLeavesTheField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("stored");
        for (const char *how : {"Ctrl+Enter", "Esc, Да", "OK clicked", "Enter on OK"}) {
            QTest::newRow(qPrintable(QStringLiteral("mark, %1").arg(QString::fromUtf8(how))))
                << "Оценка" << QString::fromUtf8(how) << "75";
            QTest::newRow(qPrintable(QStringLiteral("appeal, %1").arg(QString::fromUtf8(how))))
                << "Балл апелляции" << QString::fromUtf8(how) << "80";
        }
    }
    void everySaveLeavesTheField()
    {
        QFETCH(QString, field);
        QFETCH(QString, how);
        QFETCH(QString, stored);
        if (field == QStringLiteral("Оценка"))
            QVERIFY(run(QStringLiteral("UPDATE Exam SET zpoint = NULL, Ocenka = NULL WHERE ID = 1")));
        auto ed = open(18, 1);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        ed->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ed.get()));
        const int i = ed->fieldIdx(field);
        ed->text1(i - 1)->setFocus(Qt::TabFocusReason);
        TypeLikeAKeyboard(QStringLiteral("\t") + stored);
        QCOMPARE(QApplication::focusWidget(), ed->text1(i));
        if (how == QStringLiteral("Ctrl+Enter")) {
            QTest::keyClick(ed->text1(i), Qt::Key_Return, Qt::ControlModifier);
        } else if (how == QStringLiteral("Esc, Да")) {
            m_msg->answer(MsgAnswer::Yes);
            QTest::keyClick(ed->text1(i), Qt::Key_Escape);
        } else if (how == QStringLiteral("OK clicked")) {
            QTest::mouseClick(ed->okButton(), Qt::LeftButton);
        } else {
            // Tab walks the fields to OK, Enter presses it.
            for (int n = 0; n < 10 && QApplication::focusWidget() != ed->okButton(); ++n)
                TypeLikeAKeyboard(QStringLiteral("\t"));
            QCOMPARE(QApplication::focusWidget(), ed->okButton());
            TypeLikeAKeyboard(QStringLiteral("\r"));
        }
        QVERIFY(!ed->isVisible());
        QCOMPARE(FieldVal(QStringLiteral("SELECT zpoint FROM Exam WHERE ID = 1"), QStringLiteral("zpoint")).toInt(), stored.toInt());
    }

    // Keys typed quickly after Enter arrive queued, as a person's do: none is lost to a
    // selection made after them.
    void typingRightAfterEnter()
    {
        auto ed = open(21, 1);
        QVERIFY(showOnSurname(ed.get()));
        typeQueued(ed.get(), QStringLiteral("\rДм"));
        typeQueued(ed.get(), QStringLiteral("итрий"));
        QCOMPARE(QApplication::focusWidget(), ed->text1(5));
        QCOMPARE(ed->text1(5)->text(), QStringLiteral("Дмитрий"));
    }

    // A click puts the cursor where it lands: a clerk who clicks behind a note or a surname to
    // add to it keeps what stood there. Entered by the keyboard, a field is selected whole.
    void clickPlacesTheCursor()
    {
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Abit SET Prim = 'звонить после 18' WHERE ID = 1")));
        auto ed = open(21, 1);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        QPlainTextEdit *note = ed->text2(ed->fieldIdx(QStringLiteral("Примечание")));
        note->ensurePolished();
        QTextCursor last(note->document());
        last.movePosition(QTextCursor::End);
        const QRect end = note->cursorRect(last);
        QTest::mouseClick(note->viewport(), Qt::LeftButton, {}, QPoint(end.right() + 20, end.center().y()));
        QTRY_VERIFY(note->hasFocus());
        QCoreApplication::processEvents(); // the clerk's pause between the click and the keys
        QTest::keyClicks(note, QStringLiteral(" 30"));
        QCOMPARE(note->toPlainText(), QStringLiteral("звонить после 18 30"));
        QLineEdit *fam = ed->text1(4);
        const QString surname = fam->text();
        QTest::mouseClick(fam, Qt::LeftButton, {}, QPoint(fam->width() - 5, fam->height() / 2));
        QTRY_VERIFY(fam->hasFocus());
        QCoreApplication::processEvents();
        QTest::keyClick(fam, Qt::Key_A);
        QCOMPARE(fam->text(), surname + QLatin1Char('a'));
        // Tab into the next field selects it whole, so what is typed replaces it.
        QTest::keyClick(fam, Qt::Key_Tab);
        auto *next = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(next);
        QCOMPARE(next->selectedText(), next->text());
    }

    // The card given back the activation (the clerk looked at another window) keeps the
    // cursor and selection where he left them: the next key adds to the address. A multi-line
    // box left by Tab shows no selection; Tab into a field still selects it whole.
    void comingBackKeepsTheCursor()
    {
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Abit SET AdrReg = 'г. Тверь, ул. Новая' WHERE ID = 1")));
        auto ed = open(21, 1);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        ed->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ed.get()));
        QPlainTextEdit *adr = ed->text2(ed->fieldIdx(QStringLiteral("Адрес регистрации")));
        QVERIFY(adr);
        QTextCursor last(adr->document());
        last.movePosition(QTextCursor::End);
        const QRect end = adr->cursorRect(last);
        QTest::mouseClick(adr->viewport(), Qt::LeftButton, {}, QPoint(end.right() + 20, end.center().y()));
        QTRY_VERIFY(adr->hasFocus());
        QCoreApplication::processEvents();
        QTest::keyClicks(adr, QStringLiteral(", 5"));
        QCOMPARE(adr->toPlainText(), QStringLiteral("г. Тверь, ул. Новая, 5"));

        QWidget other;
        other.setWindowTitle(QStringLiteral("Другое окно"));
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        ed->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ed.get()));
        QTRY_VERIFY(adr->hasFocus());
        QCoreApplication::processEvents();
        QTest::keyClick(adr, Qt::Key_Period);
        QCOMPARE(adr->toPlainText(), QStringLiteral("г. Тверь, ул. Новая, 5."));

        // A part chosen by the clerk stays chosen over the switch.
        QTest::keyClick(adr, Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(adr->textCursor().selectedText(), QStringLiteral("."));
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        ed->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ed.get()));
        QTRY_VERIFY(adr->hasFocus());
        QCOMPARE(adr->textCursor().selectedText(), QStringLiteral("."));

        // Tab leaves the box with nothing painted as chosen; the next field comes whole.
        QTest::keyClick(adr, Qt::Key_Tab);
        QVERIFY(!adr->hasFocus());
        QVERIFY(!adr->textCursor().hasSelection());
        auto *next = qobject_cast<QPlainTextEdit *>(QApplication::focusWidget());
        QVERIFY(next);
        QCOMPARE(next->textCursor().selectedText(), next->toPlainText());
    }

    // Keys typed the moment a new document's card opens land in its list of kinds, whose edit
    // is made only then: none is lost, the type-ahead completes them, the card is changed.
    void typingIntoAListRightAfterOpening()
    {
        auto ed = open(15, 0, false, 1);
        ed->show();
        QComboBox *kind = ed->cm1(1);
        QVERIFY(kind->count() > 1);
        const QString wanted = kind->itemText(1);
        const QString typed = wanted.left(3).toLower();
        int expected = -1;
        for (int i = 0; i < kind->count() && expected < 0; ++i)
            if (kind->itemText(i).startsWith(typed, Qt::CaseInsensitive))
                expected = i;
        typeQueued(ed.get(), typed);
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        QCOMPARE(QApplication::focusWidget(), kind);
        QVERIFY(kind->lineEdit());
        QCOMPARE(kind->currentIndex(), expected);
        QCOMPARE(kind->lineEdit()->text(), kind->itemText(expected));
        QCOMPARE(kind->lineEdit()->selectedText(), kind->itemText(expected).mid(typed.size()));
        QVERIFY(ed->isDirty());
        // The applicant's list, not yet touched, takes keys sent to it as they come.
        QComboBox *abit = ed->cm1(0);
        QVERIFY(!abit->lineEdit());
        const QString shown = abit->currentText();
        abit->setFocus();
        QTRY_VERIFY(abit->hasFocus());
        QVERIFY(abit->lineEdit());
        QCOMPARE(abit->lineEdit()->text(), shown);
    }

    // Correcting only the given name asks only about the given name's declined forms, naming
    // the applicant and each form as stored and as it would become.
    void givenNameFixAsksAboutItsFormsOnly()
    {
        QVERIFY(PadegSave(1));
        QVERIFY(run(QStringLiteral("UPDATE Abit SET obr = 1 WHERE ID = 1"))); // the consent the save asks for
        auto ed = open(21, 1);
        QVERIFY(showOnSurname(ed.get()));
        typeQueued(ed.get(), QStringLiteral("\rИоанн"));
        m_msg->answer(MsgAnswer::Yes);
        m_msg->answer(MsgAnswer::Yes);
        QTest::keyClick(ed->text1(5), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!ed->isVisible());
        QCOMPARE(m_msg->texts(),
                 (QStringList{QStringLiteral("Поменять у абитуриента «Иванов Иоанн Иванович» (рег. № 9) имя в родительном падеже «Ивана» на «Иоанна»?"),
                              QStringLiteral("Поменять у абитуриента «Иванов Иоанн Иванович» (рег. № 9) имя в дательном падеже «Ивану» на «Иоанну»?")}));
        QCOMPARE(FieldVal(QStringLiteral("SELECT ImARod FROM PADEG WHERE idab = 1"), QStringLiteral("ImARod")).toString(),
                 QStringLiteral("Иоанна"));
    }

    // A date is typed whole wherever it was clicked; Tab leaves it at once.
    void dateTyping_data()
    {
        QTest::addColumn<int>("at"); // the click falls after this many characters of "01.02.2006"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("date");
        QTest::newRow("day") << 1 << "15.03.2005" << QDate(2005, 3, 15);
        QTest::newRow("month") << 4 << "1.2.2016" << QDate(2016, 2, 1);
        QTest::newRow("year") << 8 << "31.12.1999" << QDate(1999, 12, 31);
        QTest::newRow("after the end") << 12 << "05112001" << QDate(2001, 11, 5);
    }
    void dateTyping()
    {
        QFETCH(int, at);
        QFETCH(QString, typed);
        QFETCH(QDate, date);
        auto ed = open(21, 1);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        const int born = ed->fieldIdx(QStringLiteral("Дата рождения"));
        QDateEdit *dt = ed->dt1(born);
        auto *inner = dt->findChild<QLineEdit *>();
        QVERIFY(inner);
        const QString shown = inner->text();
        QCOMPARE(shown, QStringLiteral("01.02.2006"));
        const int x = std::min(inner->width() - 2, 3 + inner->fontMetrics().horizontalAdvance(shown.left(at)));
        QTest::mouseClick(inner, Qt::LeftButton, Qt::NoModifier, QPoint(x, inner->height() / 2));
        QCOMPARE(QApplication::focusWidget(), dt);
        QTest::keyClicks(dt, typed);
        QCOMPARE(dt->date(), date);
        // A second click types over again.
        QTest::mouseClick(inner, Qt::LeftButton, Qt::NoModifier, QPoint(x, inner->height() / 2));
        QTest::keyClicks(dt, QStringLiteral("01.02.2016"));
        QCOMPARE(dt->date(), QDate(2016, 2, 1));
        QTest::keyClick(dt, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ed->text1(born + 1));
        QTest::keyClick(ed->text1(born + 1), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), dt);
        QTest::keyClick(dt, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), ed->text1(born - 1));
        QVERIFY(ed->isDirty());
    }

    // A date typed with the separator a Russian keyboard gives with Shift (a comma): the Shift
    // pressed before it is part of the typing and forgets nothing typed.
    void dateTypedWithShift()
    {
        auto ed = open(21, 1);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        ed->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ed.get()));
        const int born = ed->fieldIdx(QStringLiteral("Дата рождения"));
        ed->text1(born - 1)->setFocus(Qt::TabFocusReason);
        TypeLikeAKeyboard(QStringLiteral("\t15,03,2005"));
        QCOMPARE(ed->dt1(born)->date(), QDate(2005, 3, 15));
        TypeLikeAKeyboard(QStringLiteral("\r"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!ed->isVisible());
        QCOMPARE(FieldVal(QStringLiteral("SELECT dBirth FROM Abit WHERE ID = 1"), QStringLiteral("dBirth")).toString(),
                 QStringLiteral("2005-03-15"));
    }

    void firstFocus()
    {
        auto ed = open(21, 0);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        QCOMPARE(QApplication::focusWidget(), ed->text1(4));
        ed = open(15, 0, false, 1);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        QCOMPARE(QApplication::focusWidget(), ed->cm1(1));
    }

    // The applicant of a new document shows at once without the list of everyone, which is
    // read when the user opens it; the row stays unchanged by that.
    void applicantListIsReadOnFirstTouch()
    {
        auto ed = open(15, 0, false, 2);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        QComboBox *abit = ed->cm1(0);
        QCOMPARE(abit->count(), 1);
        QCOMPARE(abit->currentData().toLongLong(), 2);
        QVERIFY(!abit->currentText().isEmpty());
        const QString shown = abit->currentText();
        QCOMPARE(ed->tag(0), QStringLiteral("0"));
        const bool dirty = ed->isDirty();
        const QString title = ed->windowTitle();

        QTest::mouseClick(abit, Qt::LeftButton, {}, QPoint(abit->width() - 6, abit->height() / 2));
        QTRY_VERIFY(abit->view()->isVisible());
        abit->hidePopup();
        QCOMPARE(abit->count(), int(TestSql::count(QStringLiteral("SELECT * FROM Abit"))));
        QCOMPARE(abit->currentData().toLongLong(), 2);
        QCOMPARE(abit->currentText(), shown);
        QCOMPARE(ed->tag(0), QString::number(abit->currentIndex()));
        QCOMPARE(ed->isDirty(), dirty);
        QCOMPARE(ed->windowTitle(), title);
    }

    // The applicant list of an application is never read whole: the clerk types, the list
    // holds the applicants near what he typed (letter case aside), the first of them chosen,
    // and it goes on as he scrolls down to its end.
    void applicantListSearchesAsTheClerkTypes()
    {
        QVERIFY(run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600) "
                                   "INSERT INTO Abit (ID, RegN, Fam, Name, idPriv, obr) "
                                   "SELECT 10000 + i, 'N' || i, substr('АБВГДЕЖЗИКЛМНОПРСТУФХЦЧШЭЯ', 1 + i % 26, 1) || 'ов' || i, "
                                   "'Иван', 12, 1 FROM n")));
        QVERIFY(run(QStringLiteral("INSERT INTO Abit (ID, RegN, Fam, Name, idPriv, obr) VALUES "
                                   "(9001, 'А1', 'Абакумов', 'Иван', 12, 1), (9002, 'А2', 'абакумова', 'Анна', 12, 1), "
                                   "(9003, 'А3', 'Абакумовский', 'Олег', 12, 1)")));
        const qint64 total = TestSql::count(QStringLiteral("SELECT * FROM Abit"));
        auto ed = open(24, 0, false, 1);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        ed->activateWindow();
        QTRY_VERIFY(ed->isActiveWindow());
        QComboBox *abit = ed->cm1(0);
        QCOMPARE(abit->count(), 1); // the applicant in hand, read alone

        // A click into the text, Ctrl+A, then "Аба" with the Shift before the capital.
        QTest::mouseClick(abit, Qt::LeftButton, {}, QPoint(10, abit->height() / 2));
        QTRY_COMPARE(QApplication::focusWidget(), abit);
        auto key = [](int k, Qt::KeyboardModifiers mods = {}, const QString &text = {}) {
            QWidget *w = QApplication::focusWidget();
            QTest::sendKeyEvent(QTest::Press, w, Qt::Key(k), text, mods);
            QTest::sendKeyEvent(QTest::Release, w, Qt::Key(k), text, mods);
        };
        QTest::sendKeyEvent(QTest::Press, abit, Qt::Key_Control, QString(), Qt::ControlModifier);
        key(Qt::Key_A, Qt::ControlModifier);
        QTest::sendKeyEvent(QTest::Release, abit, Qt::Key_Control, QString(), Qt::NoModifier);
        QCOMPARE(abit->lineEdit()->selectedText(), abit->lineEdit()->text());
        QTest::sendKeyEvent(QTest::Press, abit, Qt::Key_Shift, QString(), Qt::ShiftModifier);
        key(0x410, Qt::ShiftModifier, QStringLiteral("А"));
        QTest::sendKeyEvent(QTest::Release, abit, Qt::Key_Shift, QString(), Qt::NoModifier);
        key(0x411, {}, QStringLiteral("б"));
        key(0x410, {}, QStringLiteral("а"));
        QVERIFY2(abit->count() < total, qPrintable(QString::number(abit->count())));
        QCOMPARE(abit->currentData().toLongLong(), 9001);
        QCOMPARE(abit->lineEdit()->text(), QStringLiteral("Абакумов Иван  А1"));
        QCOMPARE(abit->lineEdit()->selectedText(), QStringLiteral("кумов Иван  А1"));
        QCOMPARE(abit->itemText(abit->currentIndex() + 1), QStringLiteral("абакумова Анна  А2"));
        QCOMPARE(abit->itemText(abit->currentIndex() + 2), QStringLiteral("Абакумовский Олег  А3"));
        QVERIFY(ed->isDirty());

        // The list opened by the keyboard; End goes down to its end, which reads further on.
        QTest::sendKeyEvent(QTest::Press, abit, Qt::Key_Alt, QString(), Qt::AltModifier);
        key(Qt::Key_Down, Qt::AltModifier);
        QTest::sendKeyEvent(QTest::Release, abit, Qt::Key_Alt, QString(), Qt::NoModifier);
        QTRY_VERIFY(abit->view()->isVisible());
        const int shown = abit->count();
        QCOMPARE(abit->view()->currentIndex().row(), abit->currentIndex());
        QTest::keyClick(abit->view(), Qt::Key_End);
        QTRY_VERIFY(abit->count() > shown);
        QTest::keyClick(abit->view(), Qt::Key_Escape);
        QTRY_VERIFY(!abit->view()->isVisible());
        QCOMPARE(abit->currentData().toLongLong(), 9001);
    }

    // An applicant is chosen by his name typed as the list orders it: letter case aside, ё as
    // е, in the typing and in the leave step; the document is stored under him.
    void applicantTypedWithEForYo_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("chosen");
        QTest::newRow("федоров артем дмитриевич") << "федоров артем дмитриевич" << qint64(9001);
        QTest::newRow("capitals") << "ФЕДОРОВ АРТЕМ" << qint64(9001);
        QTest::newRow("федорова") << "федорова" << qint64(9002);
        QTest::newRow("ё typed, е stored") << "фёдот" << qint64(9003);
    }
    void applicantTypedWithEForYo()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, chosen);
        QVERIFY(run(QStringLiteral("INSERT INTO Abit (ID, RegN, Fam, Name, Otch, idPriv, obr) VALUES "
                                   "(9001, 'Ф1', 'Фёдоров', 'Артём', 'Дмитриевич', 12, 1), "
                                   "(9002, 'Ф2', 'Фёдорова', 'Алёна', 'Петровна', 12, 1), "
                                   "(9003, 'Ф3', 'Федотов', 'Иван', 'Ильич', 12, 1)")));
        auto ed = open(15, 0);
        QVERIFY(shownActive(ed.get()));
        QComboBox *abit = ed->cm1(0);
        QTest::mouseClick(abit, Qt::LeftButton, {}, QPoint(10, abit->height() / 2));
        QTRY_COMPARE(QApplication::focusWidget(), abit);
        TypeLikeAKeyboard(typed + QLatin1Char('\t'));
        QVERIFY(!abit->hasFocus());
        QCOMPARE(abit->currentData().toLongLong(), chosen);
        QVERIFY2(RuSortKeyStart(abit->currentText()).startsWith(RuSortKeyStart(typed)), qPrintable(abit->currentText()));
        ed->cm1(1)->setCurrentIndex(ed->cm1(1)->findData(5)); // a passport
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_msg->texts(), QStringList());
        QVERIFY(!ed->isVisible());
        QCOMPARE(FieldVal(QStringLiteral("SELECT group_concat(idAb) AS a FROM SdDoc WHERE idAb > 9000"), QStringLiteral("a")).toLongLong(),
                 chosen);
    }

    // The close box on a changed row: Cancel stays, No discards, Yes saves or stays on a refusal.
    void closeQuestion()
    {
        auto ed = open(1, 1);
        ed->show();
        QVERIFY(ed->close()); // unchanged: no question
        QCOMPARE(m_msg->count(), 0);

        ed = open(1, 1);
        ed->show();
        ed->text1(0)->setText(QString());
        m_msg->answer(MsgAnswer::Cancel);
        QVERIFY(!ed->close());
        QVERIFY(ed->isVisible());
        m_msg->answer(MsgAnswer::Yes); // the required name is empty: refused, stays open
        QVERIFY(!ed->close());
        QCOMPARE(m_msg->last(), QStringLiteral("Необходимо обязательно заполнить поле \"Наименование\"."));
        QCOMPARE(ed->focusWidget(), ed->text1(0));
        ed->text1(0)->setText(QStringLiteral("Экономики"));
        m_msg->answer(MsgAnswer::Yes);
        QVERIFY(ed->close());
        QVERIFY(Hand().DlgOk);
        QCOMPARE(TestSql::count(QStringLiteral("SELECT * FROM Fac WHERE Naim = 'Экономики'")), 1);

        // "Отмена" on a new applicant begun, No: nothing saved, the list is told not to refresh.
        ed = open(21, 0);
        ed->show();
        ed->text1(4)->setFocus();
        QTest::keyClicks(ed->text1(4), QStringLiteral("Z"));
        m_msg->answer(MsgAnswer::No);
        QTest::mouseClick(ed->cancelButton(), Qt::LeftButton);
        QVERIFY(!ed->isVisible());
        QVERIFY(ListHand().AbitDiscarded);
        QVERIFY(!Hand().DlgOk);

        // The direction dialog closes without a question.
        Hand().TipSpr = 37;
        Hand().SelMode = false;
        frmSD1 dlg;
        dlg.show();
        const int before = m_msg->count();
        QVERIFY(dlg.close());
        QVERIFY2(m_msg->count() == before, qPrintable(m_msg->last()));
    }

    // A write that fails keeps the dialog open with the input.
    void failedWriteKeepsTheDialog()
    {
        QVERIFY(run(QStringLiteral("CREATE TRIGGER nofac BEFORE UPDATE ON Fac BEGIN SELECT RAISE(ABORT, 'занято'); END")));
        auto ed = open(1, 1);
        ed->show();
        ed->text1(1)->setText(QStringLiteral("77"));
        QVERIFY(!ed->Ok_Click());
        QVERIFY(ed->isVisible());
        QVERIFY(!Hand().DlgOk);
        QCOMPARE(ed->text1(1)->text(), QStringLiteral("77"));
        QVERIFY(m_msg->last().startsWith(QStringLiteral("Возникла ошибка при сохранении данных.")));
    }

    // The working file moved away while the card is open: OK keeps the card with what was
    // typed and says where the file was.
    void movedFileKeepsTheCard()
    {
        auto ed = open(21, 1);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        QLineEdit *phone = ed->text1(ed->fieldIdx(QStringLiteral("Телефон")));
        phone->setFocus();
        QTest::keyClicks(phone, QStringLiteral("89270000000"));
        const QString moved = m_db->path() + QStringLiteral(".moved");
        QVERIFY(QFile::rename(m_db->path(), moved));
        QTest::mouseClick(ed->okButton(), Qt::LeftButton);
        QFile::rename(moved, m_db->path());
        QVERIFY(ed->isVisible());
        QVERIFY(!Hand().DlgOk);
        QCOMPARE(phone->text(), QStringLiteral("89270000000"));
        QVERIFY2(m_msg->last().contains(QStringLiteral("«%1» перемещён или удалён").arg(m_db->path())), qPrintable(m_msg->last()));
    }

    // The institution: the update account from the settings, the password hidden.
    void institution()
    {
        SaveSetting(QStringLiteral("Settings"), QStringLiteral("Логин"), QStringLiteral("office"));
        SaveSetting(QStringLiteral("Settings"), QStringLiteral("Пароль"), PassEncrypt(QStringLiteral("тайна")));
        auto ed = open(13, 0);
        QCOMPARE(ed->text1(27)->text(), QStringLiteral("150"));
        QVERIFY(ed->text1(26)->isReadOnly());
        QCOMPARE(ed->text1(29)->text(), QStringLiteral("office"));
        QCOMPARE(ed->text1(30)->echoMode(), QLineEdit::Password);
        // The stored password is not deciphered into the box, and saving keeps it.
        QCOMPARE(ed->text1(30)->text(), QString());
        QVERIFY(!ed->text1(30)->placeholderText().isEmpty());
        ed->text2(0)->setPlainText(QStringLiteral("Институт"));
        // Leaving the rector's surname fills the dative.
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        ed->text1(4)->setText(QStringLiteral("Петров"));
        ed->text1(5)->setText(QStringLiteral("Иван"));
        ed->text1(6)->setText(QStringLiteral("Сергеевич"));
        ed->text1(4)->setFocus();
        ed->text1(5)->setFocus();
        QCOMPARE(ed->text1(8)->text(), QStringLiteral("Петрову"));
        QCOMPARE(ed->text1(10)->text(), QStringLiteral("Сергеевичу"));
        QVERIFY(ed->Ok_Click());
        QCOMPARE(PassDecrypt(GetSetting(QStringLiteral("Settings"), QStringLiteral("Пароль"))), QStringLiteral("тайна"));
        // A password typed anew replaces it, enciphered.
        ed = open(13, Hand().CurId);
        ed->show();
        ed->text1(30)->setFocus();
        QTest::keyClicks(ed->text1(30), QStringLiteral("new-secret"));
        QVERIFY(ed->Ok_Click());
        const QString stored = GetSetting(QStringLiteral("Settings"), QStringLiteral("Пароль"));
        QVERIFY(!stored.contains(QStringLiteral("new-secret")));
        QCOMPARE(PassDecrypt(stored), QStringLiteral("new-secret"));
    }

    // The direction dialog: the choice is handed back only when OK goes through.
    void directionDialogResult()
    {
        ResetHandOver();
        Hand().TipSpr = 37;
        frmSD1 dlg;
        dlg.show();
        dlg.cm1(0)->setCurrentIndex(-1);
        QVERIFY(!dlg.Ok_Click());
        QCOMPARE(m_msg->last(), QStringLiteral("Необходимо обязательно выбрать строку в списке \"Направление подготовки\"."));
        QVERIFY(!Hand().ChoiceOk);
        dlg.cm1(0)->setCurrentIndex(dlg.cm1(0)->findData(2));
        QVERIFY(dlg.Ok_Click());
        QVERIFY(Hand().ChoiceOk);
        QCOMPARE(Hand().DlgSpecId, qint64(2));
        QVERIFY(!Hand().DlgOk);
    }

    // The profiles follow the direction.
    void profilesFollowTheDirection()
    {
        auto ed = open(17, 0, false, 3);
        ed->show();
        ed->cm1(1)->setCurrentIndex(ed->cm1(1)->findData(1));
        QCOMPARE(ed->cm1(2)->currentText(), QStringLiteral("Финансы"));
        ed->cm1(1)->setCurrentIndex(ed->cm1(1)->findData(2));
        QCOMPARE(ed->cm1(2)->count(), 0);
    }

    // A new entrance test under a direction filter offers that direction's profiles only,
    // whatever application was opened before it.
    void newTestOffersTheFilteredDirectionsProfiles()
    {
        WireListWindow();
        {
            auto app = open(17, 1); // an application to "Экономика", profile "Финансы"
            QCOMPARE(app->cm1(2)->currentText(), QStringLiteral("Финансы"));
        }
        auto w = listWindow(16);
        QVERIFY(stillAndActive(w.get()));
        w->filterCombo()->setCurrentIndex(w->filterCombo()->findText(QStringLiteral("Юриспруденция"), Qt::MatchStartsWith));
        bool seen = false;
        whenEditorOpens([&seen](frmSD1 *ed) {
            seen = true;
            QVERIFY(ed->cm1(0)->currentText().startsWith(QStringLiteral("Юриспруденция")));
            QCOMPARE(ed->cm1(2)->findText(QStringLiteral("Финансы")), -1);
            QCOMPARE(QApplication::focusWidget(), ed->cm1(1));
            const QString subject = ed->cm1(1)->itemText(0);
            TypeLikeAKeyboard(subject + QStringLiteral("\t"));
            QCOMPARE(QApplication::focusWidget(), ed->cm1(2));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            TypeLikeAKeyboard(QStringLiteral("\t") + ed->cm1(3)->itemText(0));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        });
        QTest::mouseClick(w->toolbar()->widgetForAction(w->button(QStringLiteral("keyAdd"))), Qt::LeftButton);
        QVERIFY(seen);
        QCOMPARE(m_msg->texts(), QStringList());
        QCOMPARE(TestSql::count(QStringLiteral("SELECT * FROM SpPr WHERE idSpec = 2 AND idprof IS NULL")), 2); // the fixture's and this
        QCOMPARE(TestSql::count(QStringLiteral("SELECT * FROM SpPr WHERE idSpec = 2 AND idprof IS NOT NULL")), 0);
    }

    // The limit of three applications is on adding: an applicant who holds more keeps his
    // applications editable; one given to another applicant counts against that one's.
    void applicationLimitIsForAdding_data()
    {
        QTest::addColumn<qint64>("row");
        QTest::addColumn<qint64>("giveTo"); // 0: the applicant stays
        QTest::addColumn<QString>("message");
        QTest::newRow("edited, applicant holds four") << qint64(2) << qint64(0) << QString();
        QTest::newRow("given to one who holds three")
            << qint64(5) << qint64(2)
            << QStringLiteral("Абитуриент вправе подать заявление и участвовать в конкурсе одновременно не более чем по трем "
                              "направлениям подготовки (специальностям). Невозможно передать ему это заявление!");
    }
    void applicationLimitIsForAdding()
    {
        QFETCH(qint64, row);
        QFETCH(qint64, giveTo);
        QFETCH(QString, message);
        QVERIFY(run(QStringLiteral("INSERT INTO PriorSpec (Sort, idSpec, idAb, idBudget, idFO, idStep) VALUES"
                                   " (3, 3, 1, 1, 2, 1), (4, 2, 1, 1, 1, 1), (3, 3, 2, 1, 2, 1)")));
        const qint64 fo = FieldVal(QStringLiteral("SELECT idFO FROM PriorSpec WHERE ID = ?"), QStringLiteral("idFO"), {row}).toLongLong();
        auto ed = open(17, row, false, 1);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        ed->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ed.get()));
        if (giveTo > 0) {
            QComboBox *abit = ed->cm1(0);
            QTest::mouseClick(abit, Qt::LeftButton, {}, QPoint(10, abit->height() / 2));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_End); // the list of everyone is read at a key
            const QString name = abit->itemText(abit->findData(giveTo));
            QVERIFY(!name.isEmpty());
            abit->lineEdit()->selectAll();
            TypeLikeAKeyboard(name);
        } else {
            QComboBox *form = ed->cm1(ed->fieldIdx(QStringLiteral("Форма обучения")));
            form->setFocus(Qt::TabFocusReason);
            QTest::keyClick(form, form->currentIndex() > 0 ? Qt::Key_Up : Qt::Key_Down);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_msg->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(ed->isVisible(), !message.isEmpty());
        const qint64 foNow = FieldVal(QStringLiteral("SELECT idFO FROM PriorSpec WHERE ID = ?"), QStringLiteral("idFO"), {row}).toLongLong();
        QCOMPARE(foNow != fo, giveTo == 0);
    }

    // The sex of a new applicant is guessed when its empty field is entered.
    void sexGuess()
    {
        auto ed = open(21, 0);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        ed->text1(6)->setText(QStringLiteral("Петровна"));
        ed->cm1(9)->setFocus();
        QCOMPARE(ed->cm1(9)->currentText(), QStringLiteral("Женский"));
    }


    // A date nobody typed is not stored: a new document's dates of issue and of service, a
    // new applicant's birth.
    void untypedDatesStayEmpty()
    {
        auto doc = open(15, 0, false, 2);
        QVERIFY(shownActive(doc.get()));
        QComboBox *kind = doc->cm1(1);
        QCOMPARE(QApplication::focusWidget(), kind);
        kind->setCurrentIndex(kind->findText(QStringLiteral("Военный билет")));
        QVERIFY(doc->dt1(doc->fieldIdx(QStringLiteral("Дата призыва на военную службу")))->isEnabled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_msg->texts(), QStringList());
        QCOMPARE(TestSql::count(QStringLiteral("SELECT * FROM SdDoc WHERE idAb = 2 AND idDoc = 20"
                                               " AND dDoc IS NULL AND dataprizuv IS NULL AND datayvoln IS NULL")),
                 1);

        auto ed = open(21, 0);
        ed->cm1(20)->setCurrentIndex(ed->cm1(20)->findData(12)); // "Льгота" is required
        ed->ch1(40)->setChecked(true); // the consent given
        QVERIFY(showOnSurname(ed.get()));
        TypeLikeAKeyboard(QStringLiteral("Новикова\tОльга\tПетровна"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_msg->texts(), QStringList());
        QCOMPARE(TestSql::count(QStringLiteral("SELECT * FROM Abit WHERE Fam = 'Новикова' AND dBirth IS NULL AND dReg IS NOT NULL")), 1);
    }

    // A mark opened from the applicant's results (Ctrl+5, Enter, Enter on the mark) opens on
    // the mark, as from its exam sheet: the digits typed replace the mark, not the applicant.
    void markFromApplicantOpensOnTheMark()
    {
        WireListWindow();
        auto a = listWindow(0);
        QVERIFY(stillAndActive(a.get()));
        a->selectId(a->mainList(), 1);
        a->mainList()->setFocus();
        QWidget *list = QApplication::focusWidget();
        QVERIFY(list);
        QTest::keyPress(list, Qt::Key_Control, Qt::ControlModifier);
        QTest::keyClick(list, Qt::Key_5, Qt::ControlModifier);
        QTest::keyRelease(list, Qt::Key_Control);
        QCOMPARE(a->detailKind(), 18);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), a->detailList());
        bool seen = false;
        whenEditorOpens([&seen](frmSD1 *ed) {
            seen = true;
            QCOMPARE(ed->recordId(), qint64(1));
            QCOMPARE(QApplication::focusWidget(), ed->text1(ed->fieldIdx(QStringLiteral("Оценка"))));
            TypeLikeAKeyboard(QStringLiteral("77\t"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        });
        QTest::keyClick(a->detailList(), Qt::Key_Return);
        QVERIFY(seen);
        QCOMPARE(m_msg->texts(), QStringList());
        QCOMPARE(TestSql::count(QStringLiteral("SELECT * FROM Exam WHERE ID = 1 AND idAb = 1 AND Ocenka = '77' AND zpoint = 77")), 1);
    }

    // A sex left blank is guessed from the name when the card is saved, however it is saved;
    // a sex never given shows blank in the list, neither man's nor woman's.
    void blankSexGuessedAtSave()
    {
        WireListWindow();
        auto a = listWindow(0);
        QVERIFY(stillAndActive(a.get()));
        int sexColumn = -1;
        for (int c = 0; c < a->mainModel()->columnCount(); ++c)
            if (a->mainModel()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Пол"))
                sexColumn = c;
        QVERIFY(sexColumn >= 0);
        QCOMPARE(a->mainModel()->cell(a->mainModel()->rowOfId(4), sexColumn).trimmed(), QString()); // Сидоров: never given
        {
            auto card = open(21, 4);
            QCOMPARE(card->cm1(9)->currentIndex(), -1);
            QCOMPARE(card->cm1(9)->currentText(), QString());
        }

        bool seen = false;
        whenEditorOpens([&seen](frmSD1 *ed) {
            seen = true;
            ed->cm1(20)->setCurrentIndex(ed->cm1(20)->findData(12)); // "Льгота" is required
            ed->ch1(40)->setChecked(true); // the consent given
            QCOMPARE(QApplication::focusWidget(), ed->text1(4));
            TypeLikeAKeyboard(QStringLiteral("Смирнова\tАнна\tПетровна\t01.02.2007"));
            QCOMPARE(ed->cm1(9)->currentIndex(), -1); // "Пол" not reached
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        });
        a->mainList()->setFocus();
        QTest::mouseClick(a->toolbar()->widgetForAction(a->button(QStringLiteral("keyAdd"))), Qt::LeftButton);
        QVERIFY(seen);
        QCOMPARE(m_msg->texts(), QStringList());
        const qint64 id = FieldVal(QStringLiteral("SELECT ID FROM Abit WHERE Fam = 'Смирнова'"), QStringLiteral("ID")).toLongLong();
        QVERIFY(id > 0);
        QCOMPARE(FieldVal(QStringLiteral("SELECT pol FROM Abit WHERE ID = ?"), QStringLiteral("pol"), {id}).toInt(), 1);
        QCOMPARE(a->mainModel()->cell(a->mainModel()->rowOfId(id), sexColumn), QStringLiteral("Женский"));
    }

    // A document added from the applicants window: the applicant keeps his place and his
    // documents are read again, the list of everyone is not (an applicant written behind
    // the window's back is not listed until the next refresh).
    void addedDocumentRefreshesOnlyTheApplicant()
    {
        WireListWindow();
        auto a = listWindow(0);
        QVERIFY(stillAndActive(a.get()));
        a->selectId(a->mainList(), 2);
        a->rb_Click(0);
        const int listed = a->mainModel()->rows();
        const int docs = a->detailModel()->rows();
        QVERIFY(run(QStringLiteral("INSERT INTO Abit (ID, RegN, Fam) VALUES (90000, '900', 'Незаметный')")));
        whenEditorOpens([](frmSD1 *ed) {
            QCOMPARE(ed->kind(), 15);
            QCOMPARE(ed->cm1(0)->currentData().toLongLong(), 2);
            ed->cm1(1)->setCurrentIndex(0);
            QTest::mouseClick(ed->okButton(), Qt::LeftButton);
        });
        a->detailList()->setFocus();
        a->Toolbar1_ButtonClick(QStringLiteral("keyAdd"));
        QCOMPARE(a->detailModel()->rows(), docs + 1);
        const qint64 added = FieldVal(QStringLiteral("SELECT max(ID) AS m FROM SdDoc WHERE idAb = 2"), QStringLiteral("m")).toLongLong();
        QCOMPARE(a->selectedId(a->detailList()), added);
        QCOMPARE(a->selectedId(a->mainList()), qint64(2));
        QCOMPARE(a->mainModel()->rows(), listed);
        QCOMPARE(a->mainModel()->rowOfId(90000), -1);
    }

    // An applicant saved from the applicants window: his row alone is read again and put
    // where a refresh would put it (the list of everyone is not read: an applicant written
    // behind the window's back stays unlisted), edited or new, sorted by a column or not.
    void savedApplicantRefreshesOnlyHisRow()
    {
        WireListWindow();
        auto a = listWindow(0);
        QVERIFY(stillAndActive(a.get()));
        QTreeView *list = a->mainList();
        QHeaderView *header = list->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 5, 5));
        QCOMPARE(a->sortColumn(), 3); // by surname
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(a->mainModel()->index(a->mainModel()->rowOfId(2), 2)).center());
        QTRY_COMPARE(a->selectedId(list), qint64(2));
        const int listed = a->mainModel()->rows();
        QVERIFY(run(QStringLiteral("INSERT INTO Abit (ID, RegN, Fam) VALUES (90000, '900', 'Незаметный')")));
        QSignalSpy reads(a->mainModel(), &QAbstractItemModel::modelReset);

        whenEditorOpens([](frmSD1 *ed) {
            QCOMPARE(ed->kind(), 21);
            ed->text1(4)->setText(QStringLiteral("Яковлева"));
            ed->cm1(20)->setCurrentIndex(ed->cm1(20)->findData(12)); // "Льгота" is required
            QTest::keyClick(ed->text1(4), Qt::Key_Return, Qt::ControlModifier);
        });
        list->setFocus();
        a->button(QStringLiteral("keyEdit"))->trigger();
        QCOMPARE(reads.count(), 0);
        QCOMPARE(a->mainModel()->rows(), listed);
        QCOMPARE(a->mainModel()->rowOfId(90000), -1);
        QCOMPARE(a->mainModel()->rowOfId(2), listed - 1); // last by surname now
        QCOMPARE(a->mainModel()->cell(listed - 1, 2), QStringLiteral("Яковлева"));
        QCOMPARE(a->selectedId(list), qint64(2));

        whenEditorOpens([](frmSD1 *ed) {
            ed->text1(4)->setText(QStringLiteral("Алексеев"));
            ed->cm1(20)->setCurrentIndex(ed->cm1(20)->findData(12));
            QTest::keyClick(ed->text1(4), Qt::Key_Return, Qt::ControlModifier);
        });
        list->setFocus();
        a->button(QStringLiteral("keyAdd"))->trigger();
        const qint64 added = FieldVal(QStringLiteral("SELECT ID FROM Abit WHERE Fam = 'Алексеев'"), QStringLiteral("ID")).toLongLong();
        QVERIFY(added > 0);
        QCOMPARE(reads.count(), 0);
        QCOMPARE(a->mainModel()->rows(), listed + 1);
        QCOMPARE(a->mainModel()->rowOfId(added), 0);
        QCOMPARE(a->selectedId(list), added);
        QCOMPARE(a->mainModel()->rowOfId(90000), -1);

        // As the list read whole shows them, but for the one written behind its back.
        QList<qint64> shown = a->mainModel()->ids();
        a->Ref();
        QList<qint64> whole = a->mainModel()->ids();
        whole.removeOne(90000);
        QCOMPARE(shown, whole);
    }

    // From the list window: a new faculty is added and selected, an applicant edited.
    void fromTheListWindow()
    {
        WireListWindow();
        auto w = listWindow(1);
        whenEditorOpens([](frmSD1 *ed) {
            QCOMPARE(ed->windowTitle(), QStringLiteral("Факультеты: Новый"));
            QTest::keyClicks(ed->text1(0), QStringLiteral("Filologicheskiy"));
            ed->text1(2)->setFocus();
            QTest::keyClicks(ed->text1(2), QStringLiteral("FF"));
            QTest::mouseClick(ed->okButton(), Qt::LeftButton);
        });
        w->mainList()->setFocus();
        w->Toolbar1_ButtonClick(QStringLiteral("keyAdd"));
        const qint64 id = FieldVal(QStringLiteral("SELECT ID FROM Fac WHERE Naim = 'Filologicheskiy'"), QStringLiteral("ID")).toLongLong();
        QVERIFY(id > 0);
        QCOMPARE(w->selectedId(w->mainList()), id);

        auto a = listWindow(0);
        a->selectId(a->mainList(), 2);
        whenEditorOpens([](frmSD1 *ed) {
            QCOMPARE(ed->kind(), 21);
            QCOMPARE(ed->text1(4)->text(), QStringLiteral("иванова"));
            ed->text1(4)->setText(QStringLiteral("Иванова"));
            ed->cm1(20)->setCurrentIndex(ed->cm1(20)->findData(12)); // "Льгота" is required
            QTest::keyClick(ed->text1(4), Qt::Key_Return, Qt::ControlModifier);
        });
        a->mainList()->setFocus();
        a->Toolbar1_ButtonClick(QStringLiteral("keyEdit"));
        QCOMPARE(FieldVal(QStringLiteral("SELECT Fam FROM Abit WHERE ID = 2"), QStringLiteral("Fam")).toString(), QStringLiteral("Иванова"));
        QCOMPARE(FieldVal(QStringLiteral("SELECT FamAIm FROM PADEG WHERE idab = 2"), QStringLiteral("FamAIm")).toString(), QStringLiteral("Иванова"));
        QCOMPARE(a->selectedId(a->mainList()), qint64(2));
    }


    // An enrolment row: choosing the applicant brings the financing of the application.
    void enrolmentRowFinancing()
    {
        handOverOrderOne();
        QVERIFY(run(QStringLiteral("INSERT INTO Colm (idSpec, idFO, idBudget, idStep, cmest, dateColm, idProf) VALUES (1, 2, 2, 1, 3, '2024-07-01', 1)")));
        auto ed = open(26, 0, false, 1);
        ed->show();
        QCOMPARE(ed->kind(), 27);
        QCOMPARE(ed->cm1(0)->count(), 1); // only the applicant who applied in the order's year
        QCOMPARE(ed->cm1(1)->count(), 2);
        ed->cm1(1)->setCurrentIndex(ed->cm1(1)->findData(2));
        ed->cm1(0)->setCurrentIndex(0);
        QCOMPARE(ed->cm1(1)->currentData().toLongLong(), 1);
        // The same applicant again keeps a financing changed by hand.
        ed->cm1(1)->setCurrentIndex(ed->cm1(1)->findData(2));
        ed->cm1(0)->setCurrentIndex(0);
        QCOMPARE(ed->cm1(1)->currentData().toLongLong(), 2);
    }

    // A row of an order given to another applicant carries his points and total, not the
    // previous applicant's: the order ranks by them.
    void enrolmentRowOfAnotherApplicant()
    {
        Modes().NoExams = false;
        handOverOrderOne();
        for (const char *sql : {"UPDATE SpPr SET idprof = 1, idstep = 1 WHERE ID = 1",
                                "INSERT INTO PriorSpec (Sort, idSpec, idAb, idBudget, idFO, idStep, idProf) VALUES (1, 1, 3, 1, 2, 1, 1)",
                                "INSERT INTO Svid (num, zpoint, point, idPredm, idAb, idTip) VALUES ('113', 90, 90, 1, 3, 1)",
                                "INSERT INTO SpZach (ID, idAb, idPrz, idBudget, Itogo, sort) VALUES (1, 1, 1, 1, 80, 999)",
                                "INSERT INTO SPZACHBALLS (IDPredm, IdSpZach, zp, sort) VALUES (1, 1, 80, 1)"})
            QVERIFY(run(QString::fromUtf8(sql)));
        auto ed = open(26, 1, false, 1);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        ed->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ed.get()));
        QComboBox *abit = ed->cm1(0);
        QTest::mouseClick(abit, Qt::LeftButton, {}, QPoint(10, abit->height() / 2));
        QVERIFY(abit->lineEdit());
        abit->lineEdit()->selectAll();
        TypeLikeAKeyboard(QStringLiteral("Петрова Мария Петровна 11"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_msg->texts(), QStringList());
        QVERIFY(!ed->isVisible());
        QCOMPARE(FieldVal(QStringLiteral("SELECT idAb FROM SpZach WHERE ID = 1"), QStringLiteral("idAb")).toLongLong(), 3);
        QCOMPARE(FieldVal(QStringLiteral("SELECT Itogo FROM SpZach WHERE ID = 1"), QStringLiteral("Itogo")).toInt(), 90);
        QCOMPARE(FieldVal(QStringLiteral("SELECT group_concat(zp) AS z FROM SPZACHBALLS WHERE IdSpZach = 1"), QStringLiteral("z")).toString(),
                 QStringLiteral("90"));
    }

    // An entrance test of a pass/fail discipline opens with its minimum locked and empty.
    void passFailMinimum()
    {
        QVERIFY(run(QStringLiteral("UPDATE SpPr SET minb = 30 WHERE ID = 2")));
        auto ed = open(16, 2);
        QVERIFY(ed->text1(5)->isReadOnly());
        QCOMPARE(ed->text1(5)->text(), QString());
        QVERIFY(!ed->label1(5)->isEnabled());
        QVERIFY(!ed->isDirty());
        ed->show();
        ed->cm1(1)->setCurrentIndex(ed->cm1(1)->findData(1));
        QVERIFY(!ed->text1(5)->isReadOnly());
        QVERIFY(ed->label1(5)->isEnabled());
        // A discipline stored pass/fail shows 0, disabled.
        QVERIFY(run(QStringLiteral("UPDATE Predm SET zachet = 1, min = 44 WHERE ID = 2")));
        ed = open(3, 2);
        QCOMPARE(ed->text1(2)->text(), QStringLiteral("0"));
        QVERIFY(!ed->text1(2)->isEnabled());
        ed->show();
        QTest::mouseClick(ed->ch1(3), Qt::LeftButton);
        QCOMPARE(ed->text1(2)->text(), QStringLiteral("44"));
    }


    // Every kind opens a stored row for editing and as the template of a copy.
    void editAndCopyEveryKind()
    {
        QVERIFY(run(QStringLiteral("INSERT INTO SpZach (ID, idAb, idPrz, idBudget, Abzach) VALUES (1, 1, 1, 1, 1)")));
        ListGlobals().OrderSpecId = 1;
        ListGlobals().OrderStepId = 1;
        ListGlobals().OrderFOId = 2;
        ListGlobals().OrderProfId = 1;
        ListGlobals().AdmYear = 2024;
        int opened = 0;
        for (int tip : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 21, 22, 23, 24, 26, 28, 29, 30, 34, 38}) {
            const int kind = EdKindOf(tip);
            const qint64 id = FieldVal(QStringLiteral("SELECT ID FROM %1 ORDER BY ID").arg(EdTable(kind)), QStringLiteral("ID")).toLongLong();
            QVERIFY2(id > 0, qPrintable(EdTable(kind)));
            auto ed = open(tip, id);
            QVERIFY2(ed->loaded(), qPrintable(EdTable(kind)));
            QVERIFY(!ed->isDirty());
            QVERIFY2(ed->windowTitle().startsWith(SprEdCaption(kind) + QStringLiteral(": ")), qPrintable(ed->windowTitle()));
            QVERIFY(!ed->windowTitle().endsWith(QStringLiteral("Новый")));
            if (tip == 26) {
                QCOMPARE(ed->cm1(0)->currentData().toLongLong(), 1);
                QVERIFY(ed->ch1(2)->isChecked());
            }
            QVERIFY(ed->Ok_Click()); // unchanged: closes without a write
            QVERIFY(!Hand().DlgOk);
            ed = open(tip, id, true);
            QVERIFY(ed->isDirty());
            QCOMPARE(ed->windowTitle(), SprEdCaption(kind) + QStringLiteral(": Новый"));
            ++opened;
        }
        QCOMPARE(opened, 28);
        QCOMPARE(m_msg->count(), 0);
    }


    // From the document window: a new result of the open sheet has the sheet chosen and
    // locked and no applicant; OK writes the row into the sheet.
    void fromTheDocumentWindow()
    {
        WireListWindow();
        ResetHandOver();
        Hand().TipSpr = KindVedom;
        Hand().CurId = 1;
        Hand().SelMode = true;
        frmPFSch w;
        QVERIFY(w.loaded());
        w.show();
        bool seen = false;
        whenEditorOpens([&seen](frmSD1 *ed) {
            seen = true;
            QCOMPARE(ed->kind(), 18);
            QCOMPARE(ed->cm1(0)->currentData().toLongLong(), 1);
            QVERIFY(!ed->cm1(0)->isEnabled());
            QCOMPARE(ed->cm1(1)->currentIndex(), -1);
            // The clerk opens the list of applicants and picks one.
            QComboBox *abit = ed->cm1(1);
            QTest::mouseClick(abit, Qt::LeftButton, {}, QPoint(abit->width() - 6, abit->height() / 2));
            abit->hidePopup();
            abit->setCurrentIndex(abit->findData(3));
            ed->text1(3)->setText(QStringLiteral("60"));
            ed->text1(6)->setText(QStringLiteral("60"));
            QTest::mouseClick(ed->okButton(), Qt::LeftButton);
        });
        w.Toolbar1_ButtonClick(QStringLiteral("keyAdd"));
        QVERIFY(seen);
        QCOMPARE(TestSql::count(QStringLiteral("SELECT * FROM Exam WHERE idVedom = 1 AND idAb = 3 AND zpoint = 60")), 1);
        w.bCancel_Click();
    }

    // A new entrance test starts in the intake year its direction's tests are entered for, or
    // in this year when they name an earlier one or none: the clerk does not type it each row.
    void newEntranceTestTakesTheIntakeYear_data()
    {
        const int now = QDate::currentDate().year();
        QTest::addColumn<qint64>("direction"); // the list's filter, 0 for «<ВСЕ>»
        QTest::addColumn<int>("year");
        QTest::newRow("tests of the coming intake") << qint64(2) << now + 1;
        QTest::newRow("last year's tests") << qint64(1) << now;
        QTest::newRow("a direction without tests") << qint64(3) << now;
        QTest::newRow("every direction") << qint64(0) << now + 1;
    }
    void newEntranceTestTakesTheIntakeYear()
    {
        QFETCH(qint64, direction);
        QFETCH(int, year);
        QVERIFY(run(QStringLiteral("UPDATE SpPr SET year = %1 WHERE idSpec = 2").arg(QDate::currentDate().year() + 1)));
        QVERIFY(run(QStringLiteral("UPDATE SpPr SET year = %1 WHERE idSpec = 1 AND year IS NOT NULL").arg(QDate::currentDate().year() - 1)));
        auto ed = open(KindSpPr, 0, false, 0, direction);
        QLineEdit *field = ed->text1(4);
        QVERIFY(field);
        QCOMPARE(field->text(), QString::number(year));
        // Every year fills the box: it is not marked as one at its limit.
        QVERIFY(field->toolTip().isEmpty());
        QVERIFY(field->palette().color(QPalette::Base) != QColor(255, 236, 179));
        // Saved as it stands, the row is of that year.
        if (direction > 0) {
            ed->cm1(1)->setCurrentIndex(ed->cm1(1)->findData(3));
            ed->cm1(3)->setCurrentIndex(0);
            QVERIFY(ed->Ok_Click());
            QCOMPARE(TestSql::count(QStringLiteral("SELECT * FROM SpPr WHERE idSpec = %1 AND idPredm = 3 AND year = %2")
                                        .arg(direction).arg(year)),
                     1);
        }
    }

    // What the card tells the clerk stands in the card, by its buttons, not on the main
    // window's line behind it: a value typed that is not in its list.
    void cardKeepsItsOwnStatusLine()
    {
        QStringList behind;
        SetStatusHandler([&behind](const QString &text) { behind << text; });
        auto ed = open(KindSpPr, 0, false, 0, 1);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        ed->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ed.get()));
        QComboBox *discipline = ed->cm1(1);
        discipline->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        TypeLikeAKeyboard(QStringLiteral("Щщ\t"));
        const QString note = QStringLiteral("Значение «Щщ» не найдено в списке «Дисциплина».");
        auto *line = ed->findChild<QLabel *>(QStringLiteral("StatusLine"));
        QVERIFY(line);
        QCOMPARE(line->text(), note);
        QVERIFY(line->isVisible());
        QVERIFY2(!behind.contains(note), qPrintable(behind.join(QLatin1Char('|'))));
        // In the card's own band, right of its buttons, within the card.
        const QRect band(line->mapTo(ed.get(), QPoint(0, 0)), line->size());
        QVERIFY(ed->rect().contains(band));
        QVERIFY(!band.intersects(ed->okButton()->geometry()));
        // Once the card has gone the main window's line has the texts again.
        ed->done(QDialog::Rejected);
        ed.reset();
        SetStatusText(QStringLiteral("Готово."));
        QCOMPARE(behind.value(behind.size() - 1), QStringLiteral("Готово."));
        SetStatusHandler(nullptr);
    }

    // The order row card tells a name not in its list whole, as typed (no line of it cut,
    // capitals and all), and says nothing of it once the field is cleared.
    void orderRowCardTellsTheNameWhole()
    {
        run(QStringLiteral("INSERT INTO PrZach (ID, prikaz, dZach, idFO, idStep, idSpec) VALUES (1, '5', '2024-08-01', 2, 1, 1)"));
        auto ed = open(KindSpZach, 0, false, 1, 1);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        ed->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ed.get()));
        QComboBox *who = ed->cm1(0);
        who->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        TypeLikeAKeyboard(QStringLiteral("Шевченко М\t"));
        auto *line = ed->findChild<QLabel *>(QStringLiteral("StatusLine"));
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("Значение «Шевченко М» не найдено в списке «Абитуриент»."));
        QVERIFY2(line->height() >= line->heightForWidth(line->width()),
                 qPrintable(QStringLiteral("%1 of %2").arg(line->height()).arg(line->heightForWidth(line->width()))));
        const QRect band(line->mapTo(ed.get(), QPoint(0, 0)), line->size());
        QVERIFY(ed->rect().contains(band));
        // Over no field, button or caption of the card.
        for (QWidget *w : ed->findChildren<QWidget *>()) {
            if (w == line || !w->isVisible() || w->objectName() == QStringLiteral("Frame1") || w->isAncestorOf(line)
                || w->window() != ed.get() || !w->parentWidget() || w->parentWidget()->objectName() == QStringLiteral("qt_scrollarea_viewport"))
                continue;
            if (w->parentWidget() != ed.get() && w->parentWidget()->objectName() != QStringLiteral("Frame1"))
                continue;
            const QRect at(w->mapTo(ed.get(), QPoint(0, 0)), w->size());
            QVERIFY2(!at.intersects(band), qPrintable(w->objectName()));
        }
        QVERIFY(ed->grab().save(TestPicture(QStringLiteral("order-row-card.png"))));
        // The clerk clears the name to choose again: the line says nothing of it any more.
        who->setFocus(Qt::TabFocusReason);
        who->lineEdit()->selectAll();
        QTest::keyClick(who->lineEdit(), Qt::Key_Delete);
        TypeLikeAKeyboard(QStringLiteral("\t"));
        QCOMPARE(who->currentText(), QString());
        QVERIFY2(line->text().isEmpty(), qPrintable(line->text()));
    }

    // Every one-line caption fits its label in the label's own font, bold headings too.
    void captionsFit_data()
    {
        QTest::addColumn<int>("tip");
        for (int tip : {13, 21, 15, 35, 28})
            QTest::addRow("kind %d", tip) << tip;
    }
    void captionsFit()
    {
        QFETCH(int, tip);
        auto ed = open(tip, 0, false, tip == 15 ? 1 : 0);
        for (int i = 0; i < int(ed->defs().size()); ++i) {
            const QLabel *l = ed->label1(i);
            if (!l || l->wordWrap() || l->text().isEmpty())
                continue;
            QVERIFY2(QFontMetrics(l->font()).horizontalAdvance(l->text()) <= l->width(), qPrintable(l->text()));
        }
    }

    // A stored fraction shows as a person writes it, and opening it changes nothing.
    void numbersAsWritten()
    {
        QVERIFY(run(QStringLiteral("UPDATE Abit SET SrBall = 4.1899999999999995 WHERE ID = 1")));
        QVERIFY(run(QStringLiteral("UPDATE Svid SET point = 70.5 WHERE ID = 1")));
        auto ed = open(21, 1);
        QCOMPARE(ed->text1(ed->fieldIdx(QStringLiteral("Средний балл")))->text(), QStringLiteral("4,19"));
        QVERIFY(!ed->isDirty());
        ed = open(23, 1);
        QCOMPARE(ed->text1(ed->fieldIdx(QStringLiteral("Балл")))->text(), QStringLiteral("70,5"));
    }

    // An olympiad's level and degree left blank reopen blank, also where a blank was stored as 0.
    void blankOlympiadStaysBlank_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("null") << "NULL";
        QTest::newRow("zero of earlier saves") << "0";
    }
    void blankOlympiadStaysBlank()
    {
        QFETCH(QString, stored);
        QVERIFY(run(QStringLiteral("UPDATE Svid SET UrOlimp = %1, StepDipl = %1 WHERE ID = 1").arg(stored)));
        auto ed = open(23, 1);
        QCOMPARE(ed->text1(ed->fieldIdx(QStringLiteral("Уровень олимпиады")))->text(), QString());
        QCOMPARE(ed->text1(ed->fieldIdx(QStringLiteral("Степень диплома олимпиады")))->text(), QString());
        QVERIFY(!ed->isDirty());
    }

    // Control characters pasted into a box never reach the file; tabs and line breaks do.
    void controlCharsDropped()
    {
        auto ed = open(21, 1);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        QLineEdit *fam = ed->text1(4);
        fam->setFocus();
        fam->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("Пет") + QChar(0) + QStringLiteral("ров\x1b"));
        QTest::keyClick(fam, Qt::Key_V, Qt::ControlModifier);
        QPlainTextEdit *note = ed->text2(ed->fieldIdx(QStringLiteral("Примечание")));
        note->setPlainText(QStringLiteral("строка1\tа\nстрока2\x07"));
        QTest::mouseClick(ed->okButton(), Qt::LeftButton);
        QVERIFY(!ed->isVisible());
        QCOMPARE(FieldVal(QStringLiteral("SELECT Fam FROM Abit WHERE ID = 1"), QStringLiteral("Fam")).toString(), QStringLiteral("Петров"));
        QCOMPARE(FieldVal(QStringLiteral("SELECT Prim FROM Abit WHERE ID = 1"), QStringLiteral("Prim")).toString(),
                 QStringLiteral("строка1\tа\nстрока2"));
    }

    // A typed day that does not exist stays as typed and is refused by name; the row keeps
    // its stored date.
    void impossibleDatesRefused_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("31st of February") << "31.02.2024";
        QTest::newRow("year 1") << "01.01.0001";
    }
    void impossibleDatesRefused()
    {
        QFETCH(QString, typed);
        auto ed = open(21, 1);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        QDateEdit *born = ed->dt1(ed->fieldIdx(QStringLiteral("Дата рождения")));
        born->setFocus();
        born->findChild<QLineEdit *>()->setText(typed);
        QTest::mouseClick(ed->okButton(), Qt::LeftButton);
        QVERIFY(ed->isVisible());
        QCOMPARE(m_msg->last(), QStringLiteral("Значение \"%1\" в поле \"Дата рождения\" не является датой. Введите существующую "
                                               "дату в виде ДД.ММ.ГГГГ (год с 1900 по 2099).").arg(typed));
        QCOMPARE(born->text(), typed);
        QVERIFY(born->hasFocus());
        QCOMPARE(FieldVal(QStringLiteral("SELECT dBirth FROM Abit WHERE ID = 1"), QStringLiteral("dBirth")).toString(),
                 QStringLiteral("2006-02-01"));
    }

    // A date nobody entered stays empty when the card is saved for something else: an
    // applicant's birth date when his phone changes, a document's date of issue.
    void emptyDatesStayEmpty()
    {
        QVERIFY(run(QStringLiteral("UPDATE Abit SET dBirth = NULL, obr = 1 WHERE ID = 1")));
        WireListWindow();
        auto a = listWindow(0);
        QVERIFY(stillAndActive(a.get()));
        a->selectId(a->mainList(), 1);
        bool seen = false;
        whenEditorOpens([&seen](frmSD1 *ed) {
            seen = true;
            const int born = ed->fieldIdx(QStringLiteral("Дата рождения"));
            QCOMPARE(ed->dt1(born)->text().trimmed(), QString());
            QLineEdit *phone = ed->text1(ed->fieldIdx(QStringLiteral("Телефон")));
            ed->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(ed));
            QTest::mouseClick(phone, Qt::LeftButton);
            QCOMPARE(QApplication::focusWidget(), phone);
            TypeLikeAKeyboard(QStringLiteral("+7 900 100-20-30"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        });
        a->mainList()->setFocus();
        QTest::mouseClick(a->toolbar()->widgetForAction(a->button(QStringLiteral("keyEdit"))), Qt::LeftButton);
        QVERIFY(seen);
        QCOMPARE(m_msg->texts(), QStringList());
        QCOMPARE(FieldVal(QStringLiteral("SELECT Tel FROM Abit WHERE ID = 1"), QStringLiteral("Tel")).toString(), QStringLiteral("+7 900 100-20-30"));
        QVERIFY(FieldVal(QStringLiteral("SELECT dBirth FROM Abit WHERE ID = 1"), QStringLiteral("dBirth")).isNull());

        auto doc = open(15, 2, false, 1); // a document without a date of issue
        doc->show();
        QVERIFY(QTest::qWaitForWindowExposed(doc.get()));
        doc->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(doc.get()));
        QCOMPARE(doc->dt1(4)->text().trimmed(), QString());
        QTest::mouseClick(doc->text1(3), Qt::LeftButton);
        TypeLikeAKeyboard(QStringLiteral("1"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!doc->isVisible());
        QCOMPARE(FieldVal(QStringLiteral("SELECT nDoc FROM SdDoc WHERE ID = 2"), QStringLiteral("nDoc")).toString(), QStringLiteral("991"));
        QVERIFY(FieldVal(QStringLiteral("SELECT dDoc FROM SdDoc WHERE ID = 2"), QStringLiteral("dDoc")).isNull());
    }

    // The clerk empties a date with Delete: an optional one is stored empty, one that must be
    // given is refused by name.
    void clerkEmptiesADate_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("message");
        QTest::newRow("birth date") << "Дата рождения" << "dBirth" << QString();
        QTest::newRow("registration date") << "Дата регистрации" << "dReg"
                                           << "Необходимо обязательно заполнить поле \"Дата регистрации\".";
    }
    void clerkEmptiesADate()
    {
        QFETCH(QString, field);
        QFETCH(QString, column);
        QFETCH(QString, message);
        QVERIFY(run(QStringLiteral("UPDATE Abit SET obr = 1 WHERE ID = 1"))); // his consent given
        const QString before = FieldVal(QStringLiteral("SELECT %1 FROM Abit WHERE ID = 1").arg(column), column).toString();
        auto ed = open(21, 1);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        ed->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ed.get()));
        QDateEdit *box = ed->dt1(ed->fieldIdx(field));
        QVERIFY(!box->findChild<QCalendarWidget *>()); // made when first opened, not with the card
        auto *inner = box->findChild<QLineEdit *>();
        QTest::mouseClick(inner, Qt::LeftButton, Qt::NoModifier, QPoint(6, inner->height() / 2));
        QCOMPARE(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(box->text().trimmed(), QString());
        QVERIFY(ed->windowTitle().endsWith(QStringLiteral(" *")));
        // Its calendar opens on this month.
        QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(box->width() - 6, box->height() / 2));
        QTRY_VERIFY(box->calendarWidget()->isVisible());
        QCOMPARE(box->calendarWidget()->yearShown(), QDate::currentDate().year());
        QTest::keyClick(box->calendarWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!box->calendarWidget()->isVisible());
        QCOMPARE(box->text().trimmed(), QString());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        const QVariant now = FieldVal(QStringLiteral("SELECT %1 FROM Abit WHERE ID = 1").arg(column), column).value();
        if (message.isEmpty()) {
            QCOMPARE(m_msg->texts(), QStringList());
            QVERIFY(!ed->isVisible());
            QVERIFY(now.isNull());
        } else {
            QCOMPARE(m_msg->texts(), QStringList{message});
            QVERIFY(ed->isVisible());
            QVERIFY(box->hasFocus());
            QCOMPARE(now.toString(), before);
            // A date typed again is taken.
            TypeLikeAKeyboard(QStringLiteral("20.06.2024"));
            QCOMPARE(box->date(), QDate(2024, 6, 20));
        }
    }

    // A phone with its blanks and dashes fits; a box that reaches its limit shows it is full,
    // in its colour and its tooltip, and says so when a key does not fit.
    void fullBoxesShowIt()
    {
        auto ed = open(21, 0);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        QLineEdit *phone = ed->text1(ed->fieldIdx(QStringLiteral("Телефон")));
        phone->setFocus();
        QTest::keyClicks(phone, QStringLiteral("+7 927 111-22-33"));
        QCOMPARE(phone->text(), QStringLiteral("+7 927 111-22-33"));
        QVERIFY(phone->toolTip().isEmpty());

        QLineEdit *months = ed->text1(ed->fieldIdx(QStringLiteral("Труд.стаж мес.")));
        const QColor plain = months->palette().color(QPalette::Base);
        months->setFocus();
        QTest::keyClicks(months, QStringLiteral("1"));
        QVERIFY(months->toolTip().isEmpty());
        QTest::keyClicks(months, QStringLiteral("12"));
        QCOMPARE(months->text(), QStringLiteral("11"));
        QCOMPARE(months->toolTip(), QStringLiteral("Поле заполнено: в нем помещается не больше 2 символов."));
        QVERIFY(months->palette().color(QPalette::Base) != plain);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), months->toolTip());
        QTest::keyClick(months, Qt::Key_Backspace);
        QVERIFY(months->toolTip().isEmpty());
        QCOMPARE(months->palette().color(QPalette::Base), plain);

        // A multi-line text too.
        QPlainTextEdit *note = ed->text2(ed->fieldIdx(QStringLiteral("Примечание")));
        note->setFocus();
        QApplication::clipboard()->setText(QString(210, QLatin1Char('x')));
        QTest::keyClick(note, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(note->toPlainText().size(), 200);
        QCOMPARE(note->toolTip(), QStringLiteral("Поле заполнено: в нем помещается не больше 200 символов."));
    }

    // A whole-number column takes a fraction, rounded as the write rounds it: half away from
    // zero. What is no number, or does not fit the column, is refused by name.
    void wholeNumberColumns_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("column"); // where it is stored, of the edited row
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored"); // invalid: refused
        QTest::addColumn<QString>("message");
        const QString ticket = QStringLiteral("№ билета (варианта)");
        const QString years = QStringLiteral("Труд.стаж лет");
        const QString bilet = QStringLiteral("SELECT Bilet FROM Exam WHERE ID = 1");
        const QString wLet = QStringLiteral("SELECT wLet FROM Abit WHERE ID = 1");
        QTest::newRow("ticket 12") << 18 << ticket << bilet << "12" << QVariant(12) << QString();
        QTest::newRow("ticket 12,5") << 18 << ticket << bilet << "12,5" << QVariant(13) << QString();
        QTest::newRow("ticket -3") << 18 << ticket << bilet << "-3" << QVariant(-3) << QString();
        QTest::newRow("ticket -2,5") << 18 << ticket << bilet << "-2,5" << QVariant(-3) << QString();
        QTest::newRow("ticket 12a") << 18 << ticket << bilet << "12a" << QVariant()
                                    << QStringLiteral("Значение в поле \"%1\" должно быть числом.").arg(ticket);
        QTest::newRow("ticket too large") << 18 << ticket << bilet << "3000000000" << QVariant()
                                          << QStringLiteral("Значение в поле \"%1\" должно лежать в пределах от "
                                                            "-2147483648 до 2147483647.").arg(ticket);
        QTest::newRow("experience 1,5") << 21 << years << wLet << "1,5" << QVariant(2) << QString();
        QTest::newRow("experience 0,4") << 21 << years << wLet << "0,4" << QVariant(0) << QString();
        QTest::newRow("experience 1,x") << 21 << years << wLet << "1,x" << QVariant()
                                        << QStringLiteral("Значение поля \"%1\" должно быть числом.").arg(years);
    }
    void wholeNumberColumns()
    {
        QFETCH(int, tip);
        QFETCH(QString, caption);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QFETCH(QString, message);
        auto ed = open(tip, 1);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        QLineEdit *box = ed->text1(ed->fieldIdx(caption));
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, typed);
        m_msg->answer(MsgAnswer::Ok); // an applicant without the consent is saved all the same
        QTest::mouseClick(ed->okButton(), Qt::LeftButton);
        if (stored.isValid()) {
            QVERIFY2(!ed->isVisible(), qPrintable(m_msg->last()));
            QCOMPARE(FieldVal(column, column.section(QLatin1Char(' '), 1, 1)).toLongLong(), stored.toLongLong());
            return;
        }
        QVERIFY(ed->isVisible());
        QCOMPARE(m_msg->last(), message);
        QCOMPARE(QApplication::focusWidget(), box);
        QCOMPARE(box->text(), typed);
    }

    // A long item in a card's list reads from its beginning, whether the record was copied,
    // edited or its direction came from the list's filter: drawn before the list is touched,
    // once the pointer comes over it, when the keyboard brings the focus (the whole text
    // chosen, so that typing replaces it) and when the focus leaves.
    void listsShowTheStartOfTheirText_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<qint64>("filter");
        QTest::addColumn<int>("field");
        QTest::newRow("profile, direction from the filter") << 29 << qint64(0) << false << qint64(9) << 0;
        QTest::newRow("profile copied") << 29 << qint64(7) << true << qint64(0) << 0;
        QTest::newRow("application copied") << 17 << qint64(20) << true << qint64(0) << 1;
        QTest::newRow("application edited") << 17 << qint64(20) << false << qint64(0) << 1;
    }
    void listsShowTheStartOfTheirText()
    {
        QFETCH(int, tip);
        QFETCH(qint64, id);
        QFETCH(bool, copy);
        QFETCH(qint64, filter);
        QFETCH(int, field);
        const QString name = QStringLiteral("Информационные системы и технологии в экономике, управлении и государственном секторе");
        QVERIFY(run(QStringLiteral("INSERT INTO Spec (ID, Naim, Code, Sokr, idFac, idCource) VALUES (9, '%1', '090900', 'ИСТ', 1, 1)").arg(name)));
        QVERIFY(run(QStringLiteral("INSERT INTO Profile (ID, idSpec, Naim, Sokr) VALUES (7, 9, 'Профиль', 'П')")));
        QVERIFY(run(QStringLiteral("INSERT INTO PriorSpec (ID, Sort, idSpec, idAb, idBudget, idFO, idStep, idProf)"
                                   " VALUES (20, 5, 9, 4, 1, 2, 1, 7)")));
        auto ed = open(tip, id, copy, 0, filter);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        ed->activateWindow();
        QCoreApplication::processEvents();
        QComboBox *list = ed->cm1(field);
        QVERIFY(list->currentText().startsWith(name));
        const int n = int(list->currentText().size());
        if (QLineEdit *edit = list->lineEdit()) {
            QCOMPARE(edit->cursorPosition(), 0);
        } else {
            list->grab(); // drawn as the edit it becomes
            auto *drawn = ed->findChild<QLineEdit *>(QStringLiteral("LazyEditStandIn"));
            QVERIFY(drawn);
            QCOMPARE(drawn->text(), list->currentText());
            QCOMPARE(drawn->cursorPosition(), 0);
            QTest::mouseMove(list);
            QTRY_VERIFY(list->lineEdit());
            QCOMPARE(list->lineEdit()->cursorPosition(), 0);
        }
        list->setFocus(Qt::TabFocusReason);
        QCOMPARE(list->lineEdit()->selectedText().size(), n);
        QCOMPARE(list->lineEdit()->cursorPosition(), 0);
        ed->okButton()->setFocus(Qt::TabFocusReason);
        QCOMPARE(list->lineEdit()->cursorPosition(), 0);
        ed->Cancel_Click();
    }

    // The leave step is the clerk's: a mark half typed when another window takes the
    // activation is finished after it, and the score for enrolment takes it whole.
    void awayAndBackMidMark_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("sql");
        QTest::newRow("exam mark") << 18 << "Оценка" << "SELECT printf('%g|%g', Ocenka, zpoint) AS v FROM Exam WHERE idAb = 2";
        QTest::newRow("certificate score") << 23 << "Балл" << "SELECT printf('%g|%g', point, zpoint) AS v FROM Svid WHERE idAb = 2";
    }
    void awayAndBackMidMark()
    {
        QFETCH(int, tip);
        QFETCH(QString, field);
        QFETCH(QString, sql);
        auto ed = open(tip, 0, false, 2);
        auto choose = [&ed](const char *caption, qint64 id) {
            QComboBox *c = ed->cm1(ed->fieldIdx(QString::fromUtf8(caption)));
            c->setCurrentIndex(c->findData(id));
        };
        if (tip == 18) {
            choose("Экзаменационная ведомость", 1); // Математика, graded
        } else {
            choose("Вид свидетельства (диплома)", 1);
            choose("Дисциплина", 1);
        }
        QVERIFY(shownActive(ed.get()));
        QLineEdit *mark = ed->text1(ed->fieldIdx(field));
        QLineEdit *score = ed->text1(ed->fieldIdx(QStringLiteral("Балл для зачисления")));
        QTest::mouseClick(mark, Qt::LeftButton);
        QTRY_VERIFY(mark->hasFocus());
        TypeLikeAKeyboard(QStringLiteral("7"));

        QWidget other;
        other.setWindowTitle(QStringLiteral("Другое окно"));
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(score->text(), QString()); // looking away is not leaving the field
        ed->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ed.get()));
        QTRY_VERIFY(mark->hasFocus());
        TypeLikeAKeyboard(QStringLiteral("5"));
        QCOMPARE(mark->text(), QStringLiteral("75"));
        QTest::keyClick(mark, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_msg->texts(), QStringList());
        QVERIFY(!ed->isVisible());
        QCOMPARE(FieldVal(sql, QStringLiteral("v")).toString(), QStringLiteral("75|75"));
    }

    // A sex nobody gave is taken from the name only when the name tells it.
    void storedSexFromTheName_data() { SexOfNameRows(); }
    void storedSexFromTheName()
    {
        QFETCH(QString, fam);
        QFETCH(QString, name);
        QFETCH(QString, otch);
        QFETCH(QString, stored);
        auto ed = open(21, 0);
        ed->cm1(20)->setCurrentIndex(ed->cm1(20)->findData(12)); // "Льгота" is required
        ed->ch1(40)->setChecked(true); // the consent given
        QVERIFY(shownActive(ed.get()));
        QTRY_COMPARE(QApplication::focusWidget(), ed->text1(4));
        TypeLikeAKeyboard(fam + QLatin1Char('\t') + name + QLatin1Char('\t') + otch);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_msg->texts(), QStringList());
        QVERIFY(!ed->isVisible());
        QCOMPARE(FieldVal(QStringLiteral("SELECT Fam || ' ' || Name || ':' || coalesce(pol, '-') AS p FROM Abit ORDER BY ID DESC LIMIT 1"),
                          QStringLiteral("p")).toString(),
                 fam + QLatin1Char(' ') + name + QLatin1Char(':') + stored);
    }

    // Entering an empty "Пол" proposes only what the name tells.
    void sexProposedOnEntering_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Анна") << "Анна" << "Женский";
        QTest::newRow("Ю") << "Ю" << "";
    }
    void sexProposedOnEntering()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        auto ed = open(21, 0);
        QVERIFY(shownActive(ed.get()));
        QTRY_COMPARE(QApplication::focusWidget(), ed->text1(4));
        TypeLikeAKeyboard(QStringLiteral("Мюллер\t") + name + QStringLiteral("\t\t\t\t"));
        QCOMPARE(QApplication::focusWidget(), ed->cm1(9));
        QCOMPARE(ed->cm1(9)->currentText(), shown);
        // Coming back from another window to the empty field proposes nothing new.
        if (!shown.isEmpty())
            return;
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        ed->text1(5)->setText(QStringLiteral("Анна"));
        ed->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ed.get()));
        QTRY_COMPARE(QApplication::focusWidget(), ed->cm1(9));
        QCOMPARE(ed->cm1(9)->currentText(), QString());
    }

    // A plan figure without a date holds in every year: it is saved again undated, and a
    // second undated figure of the same kind is refused by name.
    void undatedPlanFigure()
    {
        auto ed = open(28, 3);
        QVERIFY(shownActive(ed.get()));
        const int day = ed->fieldIdx(QStringLiteral("Дата зачисления"));
        QCOMPARE(ed->dt1(day)->text().trimmed(), QString());
        ed->dt1(day)->setFocus(Qt::TabFocusReason);
        TypeLikeAKeyboard(QStringLiteral("\t12"));
        QCOMPARE(QApplication::focusWidget(), ed->text1(ed->fieldIdx(QStringLiteral("Количество мест"))));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_msg->texts(), QStringList());
        QVERIFY(!ed->isVisible());
        QCOMPARE(FieldVal(QStringLiteral("SELECT cmest || '|' || coalesce(dateColm, '-') AS v FROM Colm WHERE ID = 3"), QStringLiteral("v")).toString(),
                 QStringLiteral("12|-"));

        // Its copy, undated too, repeats it.
        ed = open(28, 3, true);
        QVERIFY(shownActive(ed.get()));
        ed->text1(ed->fieldIdx(QStringLiteral("Количество мест")))->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(ed->isVisible());
        QCOMPARE(m_msg->texts().size(), 1);
        QVERIFY2(m_msg->last().contains(QStringLiteral("на каждый год")) && m_msg->last().contains(QStringLiteral("уже добавлены")),
                 qPrintable(m_msg->last()));
        QCOMPARE(TestSql::count(QStringLiteral("SELECT * FROM Colm WHERE idSpec = 2 AND dateColm IS NULL")), 1);
        m_msg->answer(MsgAnswer::No);
        ed->Cancel_Click();
    }

    // Up, Down or the wheel on an empty date starts at today, never on a day in 1800.
    void steppingAnEmptyDate_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Up") << "Up";
        QTest::newRow("Down") << "Down";
        QTest::newRow("wheel") << "wheel";
    }
    void steppingAnEmptyDate()
    {
        QFETCH(QString, how);
        auto ed = open(28, 3);
        QVERIFY(shownActive(ed.get()));
        QDateEdit *box = ed->dt1(ed->fieldIdx(QStringLiteral("Дата зачисления")));
        box->setFocus(Qt::TabFocusReason);
        if (how == QStringLiteral("Up")) {
            QTest::keyClick(box, Qt::Key_Up);
        } else if (how == QStringLiteral("Down")) {
            QTest::keyClick(box, Qt::Key_Down);
        } else {
            const QPoint at(box->width() / 3, box->height() / 2);
            QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &wheel);
        }
        QCOMPARE(box->date(), QDate::currentDate());
        QCOMPARE(box->text(), QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));
        QTest::keyClick(box, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_msg->texts(), QStringList());
        QCOMPARE(FieldVal(QStringLiteral("SELECT date(dateColm) AS d FROM Colm WHERE ID = 3"), QStringLiteral("d")).toString(),
                 QDate::currentDate().toString(Qt::ISODate));
    }

    // Esc on a card the clerk has not touched closes it without a question, a new one and a
    // copy alike; after a key it asks.
    void untouchedCardClosesAtOnce_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("copy");
        QTest::newRow("new faculty") << 1 << qint64(0) << false;
        QTest::newRow("new applicant") << 21 << qint64(0) << false;
        QTest::newRow("new document") << 15 << qint64(0) << false;
        QTest::newRow("copied faculty") << 1 << qint64(1) << true;
    }
    void untouchedCardClosesAtOnce()
    {
        QFETCH(int, tip);
        QFETCH(qint64, id);
        QFETCH(bool, copy);
        const QString table = tip == 1 ? QStringLiteral("Fac") : tip == 21 ? QStringLiteral("Abit") : QStringLiteral("SdDoc");
        const int rows = TestSql::count(QStringLiteral("SELECT * FROM %1").arg(table));
        auto show = [&] {
            auto ed = open(tip, id, copy, 1);
            if (!shownActive(ed.get()))
                return std::unique_ptr<frmSD1>();
            QCoreApplication::processEvents();
            if (!QApplication::focusWidget())
                ed->text1(0) ? ed->text1(0)->setFocus(Qt::TabFocusReason) : ed->cm1(1)->setFocus(Qt::TabFocusReason);
            return ed;
        };
        auto ed = show();
        QVERIFY(ed && QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(m_msg->texts(), QStringList());
        QVERIFY(!ed->isVisible());
        QVERIFY(!Hand().DlgOk);
        QCOMPARE(TestSql::count(QStringLiteral("SELECT * FROM %1").arg(table)), rows);

        ed = show();
        QVERIFY(ed && QApplication::focusWidget());
        TypeLikeAKeyboard(QStringLiteral("х"));
        m_msg->answer(MsgAnswer::Cancel);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(m_msg->texts(), QStringList{QStringLiteral("Сохранить изменения?")});
        QVERIFY(ed->isVisible());
        m_msg->answer(MsgAnswer::No);
        ed->Cancel_Click();
    }

    // A new card starts at the first field the clerk must fill: a new entrance test under
    // "<ВСЕ>" at its direction, under a direction at its discipline.
    void newCardStartsAtTheFirstFieldToFill_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<qint64>("filter");
        QTest::addColumn<QString>("field");
        QTest::newRow("entrance test under <ВСЕ>") << 16 << qint64(0) << "Направление подготовки (специальность)";
        QTest::newRow("entrance test of a direction") << 16 << qint64(1) << "Дисциплина";
        QTest::newRow("applicant") << 21 << qint64(0) << "Фамилия";
    }
    void newCardStartsAtTheFirstFieldToFill()
    {
        QFETCH(int, tip);
        QFETCH(qint64, filter);
        QFETCH(QString, field);
        auto ed = open(tip, 0, false, 0, filter);
        QVERIFY(shownActive(ed.get()));
        QTRY_COMPARE(QApplication::focusWidget(), ed->FieldCtl(ed->fieldIdx(field)));
        if (tip != 16 || filter != 0)
            return;
        // The clerk's first keys choose the direction.
        TypeLikeAKeyboard(QStringLiteral("Юрис\r"));
        QCOMPARE(ed->cm1(0)->currentData().toLongLong(), qint64(2));
        QCOMPARE(QApplication::focusWidget(), ed->cm1(1));
    }

    // Nothing the clerk did not type is stored: a document's untouched or switched-off
    // text fields stay empty.
    void documentStoresOnlyWhatWasTyped_data()
    {
        QTest::addColumn<qint64>("docType");
        QTest::newRow("passport") << qint64(5);
        QTest::newRow("certificate") << qint64(2);
    }
    void documentStoresOnlyWhatWasTyped()
    {
        QFETCH(qint64, docType);
        auto ed = open(15, 0, false, 3);
        QVERIFY(shownActive(ed.get()));
        QTRY_COMPARE(QApplication::focusWidget(), ed->cm1(1));
        const QString kind = ed->cm1(1)->itemText(ed->cm1(1)->findData(docType));
        TypeLikeAKeyboard(kind + QLatin1Char('\r'));
        QCOMPARE(ed->cm1(1)->currentData().toLongLong(), docType);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_msg->texts(), QStringList());
        QVERIFY(!ed->isVisible());
        QCOMPARE(TestSql::count(QStringLiteral("SELECT * FROM SdDoc WHERE idAb = 3 AND (gosvo IS NOT NULL OR kodpodr IS NOT NULL"
                                               " OR specD IS NOT NULL OR sDoc IS NOT NULL OR nDoc IS NOT NULL)")),
                 0);
        QCOMPARE(TestSql::count(QStringLiteral("SELECT * FROM SdDoc WHERE idAb = 3")), 1);
    }

    // A file of an earlier release held 10 characters of a country and a speciality: once
    // opened, it takes from the card what the card's fields take.
    void longCountryAndSpecialityOfAnOlderFile()
    {
        QVERIFY(RebuildTableWithColumnType(Db(), QStringLiteral("SdDoc"), QStringLiteral("gosvo"), QStringLiteral("VARCHAR(10)")));
        QVERIFY(RebuildTableWithColumnType(Db(), QStringLiteral("SdDoc"), QStringLiteral("specD"), QStringLiteral("VARCHAR(10)")));
        QCOMPARE(UpgradeStructure(Db()), UpgradeResult::Done);
        QCOMPARE(m_msg->texts(), QStringList());
        const QString country = QStringLiteral("Российская Федерация");
        const QString speciality = QStringLiteral("Техническое обслуживание и ремонт автомобильного транспорта");
        auto ed = open(15, 0, false, 3);
        QVERIFY(shownActive(ed.get()));
        QTRY_COMPARE(QApplication::focusWidget(), ed->cm1(1));
        TypeLikeAKeyboard(QStringLiteral("Диплом ВПО\r"));
        QCOMPARE(ed->cm1(1)->currentText(), QStringLiteral("Диплом ВПО"));
        ed->text1(7)->setFocus();
        TypeLikeAKeyboard(country);
        ed->text2(8)->setFocus();
        TypeLikeAKeyboard(speciality);
        QCOMPARE(ed->text1(7)->text(), country);
        QCOMPARE(ed->text2(8)->toPlainText(), speciality);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(m_msg->texts(), QStringList());
        QVERIFY(!ed->isVisible());
        QCOMPARE(FieldVal(QStringLiteral("SELECT gosvo || '|' || specD AS v FROM SdDoc WHERE idAb = 3"), QStringLiteral("v")).toString(),
                 country + QLatin1Char('|') + speciality);
    }

    // A card whose caption is wider than its fields grows to show the caption whole, as far
    // as the screen has room.
    void longCaptionShowsWhole()
    {
        QVERIFY(run(QStringLiteral("UPDATE Abit SET Fam = 'Яковлева-Преображенская', Name = 'Татьяна', Otch = 'Алексеевна' WHERE ID = 1")));
        auto ed = open(15, 1, false, 1);
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        QVERIFY2(ed->windowTitle().contains(QStringLiteral("Яковлева-Преображенская Татьяна Алексеевна")), qPrintable(ed->windowTitle()));
        const QRect area = ed->screen()->availableGeometry();
        QCOMPARE(ed->width(), std::min(TitleBarWidth(ed.get(), ed->windowTitle() + QStringLiteral(" *")), area.width() - 16));
        QVERIFY(ed->width() <= area.width());
        // None of its contents is cut.
        QVERIFY(ed->rect().contains(ed->findChild<QFrame *>(QStringLiteral("Frame1"))->geometry()));
        for (QPushButton *b : {ed->okButton(), ed->cancelButton()})
            QVERIFY(ed->rect().contains(b->geometry()));
        QVERIFY(ed->grab().save(TestPicture(QStringLiteral("editor_sddoc_longname.png"))));
    }

    void render_data()
    {
        QTest::addColumn<int>("tip");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("file");
        QTest::newRow("applicant") << 21 << qint64(1) << "editor_abit.png";
        QTest::newRow("new applicant") << 21 << qint64(0) << "editor_abit_new.png";
        QTest::newRow("faculty") << 1 << qint64(1) << "editor_fac.png";
        QTest::newRow("plan") << 28 << qint64(1) << "editor_colm.png";
        QTest::newRow("document") << 15 << qint64(1) << "editor_sddoc.png";
        QTest::newRow("document without a date of issue") << 15 << qint64(2) << "editor_sddoc_nodate.png";
        QTest::newRow("applicant without a birth date") << 21 << qint64(4) << "editor_abit_nodate.png";
        QTest::newRow("institution") << 13 << qint64(0) << "editor_setting.png";
        QTest::newRow("exam") << 18 << qint64(1) << "editor_exam.png";
        for (int tip : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 21, 22, 23, 24, 26, 28, 29, 30, 34, 37, 38})
            QTest::addRow("new, kind %d", tip) << tip << qint64(0) << QStringLiteral("editor_new_%1.png").arg(tip, 2, 10, QLatin1Char('0'));
    }
    void render()
    {
        QFETCH(int, tip);
        QFETCH(qint64, id);
        QFETCH(QString, file);
        auto ed = open(tip, id, false, tip == 15 ? 1 : 0);
        QVERIFY(ed->loaded());
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        QVERIFY(ed->grab().save(TestPicture(file)));
        // Nothing lies outside the form (the dialog, or the scrolling form on a small screen).
        QWidget *form = ed->findChild<QWidget *>(QStringLiteral("EditorContent"));
        if (!form)
            form = ed.get();
        for (QWidget *w : form->findChildren<QWidget *>()) {
            if (!w->isVisible() || w->parentWidget() == nullptr)
                continue;
            const QRect r(w->mapTo(form, QPoint(0, 0)), w->size());
            QVERIFY2(form->rect().contains(r), qPrintable(w->objectName()));
        }
        for (QPushButton *b : {ed->okButton(), ed->cancelButton()})
            QVERIFY(ed->rect().contains(QRect(b->mapTo(ed.get(), QPoint(0, 0)), b->size())));
        ed->Cancel_Click();
    }

    // Exam-list numbers are never shared, as the exam list prints them: a new or copied
    // applicant takes the one after the highest held, and a number another holds is replaced
    // with a question, as a registration number is.
    void examListNumbers()
    {
        QVERIFY(run(QStringLiteral("UPDATE Abit SET nExlist = CASE ID WHEN 1 THEN '5' WHEN 2 THEN '41' WHEN 3 THEN '7' END")));
        // Added last, a copy that kept its template's number.
        QVERIFY(run(QStringLiteral("INSERT INTO Abit (ID, RegN, Fam, nExlist) VALUES (20, '20', 'Копия', '5')")));
        auto ed = open(21, 0);
        QCOMPARE(ed->text1(1)->text(), QStringLiteral("42"));
        ed = open(21, 2, true);
        QCOMPARE(ed->text1(1)->text(), QStringLiteral("42"));

        ed = open(21, 0);
        ed->cm1(20)->setCurrentIndex(ed->cm1(20)->findData(12)); // "Льгота" is required
        ed->ch1(40)->setChecked(true); // the consent given
        ed->text1(4)->setText(QStringLiteral("Новиков"));
        ed->text1(1)->setText(QStringLiteral("41"));
        m_msg->answer(MsgAnswer::No);
        QVERIFY(!ed->Ok_Click());
        QCOMPARE(m_msg->texts().size(), 1);
        QVERIFY(m_msg->last().contains(QStringLiteral("номер экзаменационного листа уже имеется у абитуриента \"иванова Анна Ивановна\"")));
        QVERIFY(m_msg->last().contains(QStringLiteral(": 42.")));
        QCOMPARE(TestSql::count(QStringLiteral("SELECT ID FROM Abit WHERE Fam = 'Новиков'")), 0);
        m_msg->answer(MsgAnswer::Yes);
        QVERIFY(ed->Ok_Click());
        QCOMPARE(FieldVal(QStringLiteral("SELECT nExlist FROM Abit WHERE Fam = 'Новиков'"), QStringLiteral("nExlist")).toString(),
                 QStringLiteral("42"));
        // The applicant's own number is his: saved again, no question.
        const qint64 id = FieldVal(QStringLiteral("SELECT ID FROM Abit WHERE Fam = 'Новиков'"), QStringLiteral("ID")).toLongLong();
        ed = open(21, id);
        ed->text1(5)->setText(QStringLiteral("Пётр"));
        QVERIFY(ed->Ok_Click());
        QCOMPARE(m_msg->texts().size(), 2);
    }

    // An exam-list number is another's however it is written: zeros in front, letter case,
    // a Latin letter drawn as a Cyrillic one. The card names the holder and offers the number
    // after the highest written in digits alone.
    void examListNumberWrittenOtherwise_data()
    {
        QTest::addColumn<QString>("held");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("offered");
        QTest::newRow("217 beside 00217") << "00217" << "217" << "00218";
        QTest::newRow("00005 beside 5") << "5" << "00005" << "6";
        QTest::newRow("12а beside 12А") << "12А" << "12а" << "1";
        QTest::newRow("Latin 301a beside 301а") << "301а" << "301a" << "1";
    }
    void examListNumberWrittenOtherwise()
    {
        QFETCH(QString, held);
        QFETCH(QString, typed);
        QFETCH(QString, offered);
        QVERIFY(run(QStringLiteral("UPDATE Abit SET nExlist = NULL")));
        QVERIFY(TestSql::run(QStringLiteral("UPDATE Abit SET nExlist = '%1' WHERE ID = 2").arg(held)));
        auto ed = open(21, 0);
        QCOMPARE(ed->text1(1)->text(), offered);
        ed->cm1(20)->setCurrentIndex(ed->cm1(20)->findData(12)); // "Льгота" is required
        ed->ch1(40)->setChecked(true); // the consent given
        ed->text1(4)->setText(QStringLiteral("Новиков"));
        QVERIFY(shownActive(ed.get()));
        ed->text1(1)->setFocus(Qt::TabFocusReason);
        ed->text1(1)->selectAll();
        TypeLikeAKeyboard(typed);
        QCOMPARE(ed->text1(1)->text(), typed);
        m_msg->answer(MsgAnswer::No);
        QVERIFY(!ed->Ok_Click());
        QCOMPARE(m_msg->texts().size(), 1);
        QVERIFY2(m_msg->last().contains(QStringLiteral("номер экзаменационного листа уже имеется у абитуриента \"иванова Анна Ивановна\"")),
                 qPrintable(m_msg->last()));
        QVERIFY2(m_msg->last().contains(QStringLiteral(": %1.").arg(offered)), qPrintable(m_msg->last()));
        QCOMPARE(TestSql::count(QStringLiteral("SELECT ID FROM Abit WHERE Fam = 'Новиков'")), 0);
    }

    // A number or a name pasted with a blank of any kind around or inside it is the one held
    // with the ordinary space, and one held with such a blank is the one pasted plainly: the
    // card asks about a registration or exam-list number another holds and refuses a second
    // document kind of one name.
    void numbersAndNamesWithEveryBlank_data() { BlankKindRows(); }
    void numbersAndNamesWithEveryBlank()
    {
        QFETCH(QString, blank);
        QFETCH(QString, where);
        auto paste = [](QLineEdit *box, const QString &text) {
            box->setFocus(Qt::TabFocusReason);
            box->selectAll();
            QApplication::clipboard()->setText(text);
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        };
        // Anna holds hers with the blank, Maria hers written plainly.
        QVERIFY(run(QStringLiteral("UPDATE Abit SET RegN = ?, nExlist = ? WHERE ID = 2"),
                    {WithBlank(QStringLiteral("12 А"), blank, where), WithBlank(QStringLiteral("Э 7"), blank, where)}));
        QVERIFY(run(QStringLiteral("UPDATE Abit SET RegN = '0031 Б', nExlist = 'Э 8' WHERE ID = 3")));
        const struct { QString typed; bool examList; const char *holder; } tries[] = {
            {QStringLiteral("12 А"), false, "иванова Анна Ивановна"},
            {WithBlank(QStringLiteral("31 Б"), blank, where), false, "Петрова Мария Петровна"},
            {QStringLiteral("Э 7"), true, "иванова Анна Ивановна"},
            {WithBlank(QStringLiteral("Э 8"), blank, where), true, "Петрова Мария Петровна"},
        };
        for (const auto &t : tries) {
            auto ed = open(21, 0);
            ed->cm1(20)->setCurrentIndex(ed->cm1(20)->findData(12)); // "Льгота" is required
            ed->ch1(40)->setChecked(true); // the consent given
            ed->text1(4)->setText(QStringLiteral("Новиков"));
            ed->show();
            QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
            paste(ed->text1(t.examList ? 1 : 0), t.typed);
            m_msg->clear();
            m_msg->answer(MsgAnswer::No);
            QVERIFY(!ed->Ok_Click());
            QCOMPARE(m_msg->texts().size(), 1);
            const QString asked = t.examList ? QStringLiteral("номер экзаменационного листа уже имеется у абитуриента \"%1\"")
                                             : QStringLiteral("Такой регистрационный номер абитуриента уже имеется \"%1\"");
            QVERIFY2(m_msg->last().contains(asked.arg(QString::fromUtf8(t.holder))), qPrintable(m_msg->last()));
            QCOMPARE(TestSql::count(QStringLiteral("SELECT ID FROM Abit WHERE Fam = 'Новиков'")), 0);
        }
        // A document kind of the name another holds, with the blank or without it.
        const qint64 kinds = TestSql::count(QStringLiteral("SELECT ID FROM Doc"));
        QVERIFY(run(QStringLiteral("INSERT INTO Doc (Naim) VALUES (?), ('Справка об обучении')"),
                    {WithBlank(QStringLiteral("Справка с места работы"), blank, where)}));
        for (const QString &typed : {QStringLiteral("справка с места работы"), WithBlank(QStringLiteral("Справка об обучении"), blank, where)}) {
            auto ed = open(6, 0);
            ed->show();
            QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
            paste(ed->text1(0), typed);
            m_msg->clear();
            QVERIFY(!ed->Ok_Click());
            QVERIFY2(m_msg->last().endsWith(QStringLiteral("поля \"Наименование\" уже имеется в другой строке справочника. "
                                                            "Измените введенное значение.")),
                     qPrintable(m_msg->last()));
        }
        QCOMPARE(TestSql::count(QStringLiteral("SELECT ID FROM Doc")), kinds + 2);
    }

    // The wheel scrolls the applicant's card; a list or a date it passes over keeps its value.
    // In the field the clerk is in, the wheel chooses as it does in any list.
    void wheelScrollsTheCard()
    {
        auto ed = open(21, 1);
        QVERIFY(shownActive(ed.get()));
        ed->text1(4)->setFocus(Qt::TabFocusReason);
        QComboBox *level = ed->cm1(ed->fieldIdx(QStringLiteral("Уровень образования")));
        QDateEdit *birth = ed->dt1(ed->fieldIdx(QStringLiteral("Дата рождения")));
        QVERIFY(level->count() > 1);
        const int chosen = level->currentIndex();
        const QDate born = birth->date();
        auto wheel = [](QWidget *w, int notches) {
            const QPointF at = QRectF(w->rect()).center();
            QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(w, &e);
        };
        auto *scroll = ed->findChild<QScrollArea *>(QStringLiteral("EditorScroll"));
        QVERIFY(scroll);
        scroll->verticalScrollBar()->setValue(0);
        wheel(birth, -2);
        wheel(level, -1);
        wheel(level, 1);
        QCOMPARE(level->currentIndex(), chosen);
        QCOMPARE(birth->date(), born);
        QCOMPARE(QApplication::focusWidget(), ed->text1(4));
        QVERIFY(!ed->isDirty());
        wheel(birth, -2);
        QVERIFY(scroll->verticalScrollBar()->value() > 0);

        level->setFocus(Qt::TabFocusReason);
        wheel(level, chosen + 1 < level->count() ? -1 : 1);
        QVERIFY(level->currentIndex() != chosen);
        ed->Cancel_Click();
    }

    // A document, an application, a certificate or a language opened again starts on its own
    // first field: the first key never replaces the applicant's name.
    void existingRowOpensAtItsOwnField_data()
    {
        QTest::addColumn<int>("tip");
        for (int tip : {15, 17, 23, 24})
            QTest::addRow("kind %d", tip) << tip;
    }
    void existingRowOpensAtItsOwnField()
    {
        QFETCH(int, tip);
        auto ed = open(tip, 1, false, 1);
        const QString name = ed->cm1(0)->currentText();
        QVERIFY(!name.isEmpty());
        QVERIFY(shownActive(ed.get()));
        QTRY_VERIFY(QApplication::focusWidget());
        QWidget *f = QApplication::focusWidget();
        QVERIFY2(f == ed->FieldCtl(1) || ed->FieldCtl(1)->isAncestorOf(f), qPrintable(f->objectName()));
        TypeLikeAKeyboard(QStringLiteral("Ж"));
        QCOMPARE(ed->cm1(0)->currentText(), name);
        ed->done(QDialog::Rejected);
    }

    // On a screen smaller than the form (the offscreen screen is 800x600) the dialog fits the
    // screen and scrolls; the field that takes the focus is scrolled into view.
    void smallScreenScrolls()
    {
        auto ed = open(21, 1, false, 0);
        QVERIFY(ed->loaded());
        ed->show();
        QVERIFY(QTest::qWaitForWindowExposed(ed.get()));
        const QRect area = ed->screen()->availableGeometry();
        QVERIFY(ed->width() <= area.width() && ed->height() <= area.height());
        auto *scroll = ed->findChild<QScrollArea *>(QStringLiteral("EditorScroll"));
        QVERIFY(scroll);
        QVERIFY(scroll->widget()->height() > scroll->viewport()->height());
        // The buttons stay in sight below the scrolling fields, whatever is scrolled.
        scroll->verticalScrollBar()->setValue(0);
        for (QPushButton *b : {ed->okButton(), ed->cancelButton()}) {
            QVERIFY(b->isVisibleTo(ed.get()));
            QCOMPARE(b->parentWidget(), ed.get());
            QVERIFY(ed->rect().contains(b->geometry()));
            QVERIFY(b->geometry().top() >= scroll->geometry().bottom());
        }
        // The field that takes the focus is scrolled into view.
        QLineEdit *last = ed->text1(ed->fieldIdx(QStringLiteral("E-mail")));
        last->setFocus();
        QCoreApplication::processEvents();
        const QRect shown(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size());
        QVERIFY(scroll->viewport()->rect().contains(shown));
        ed->Cancel_Click();
    }
};

QTEST_MAIN(TstFrmSD1)
#include "tst_frmsd1.moc"
