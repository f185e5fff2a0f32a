#include "app/frmmain.h"
#include "app/wiring.h"
#include "base/globals.h"
#include "base/sprkinds.h"
#include "common/keyboard.h"
#include "common/declinednames.h"
#include "common/scriptedmessages.h"
#include "common/tempsettings.h"
#include "common/testpictures.h"
#include "common/testdb.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "documents/docheader.h"
#include "listfixture.h"
#include "lists/frmsprav.h"
#include "lists/listcommands.h"
#include "lists/listhandover.h"
#include "lists/listmodel.h"
#include "lists/listseams.h"
#include "platform/status.h"
#include "platform/statusline.h"
#include "shell/comboauto.h"
#include "shell/mainwindow.h"
#include "shell/settings.h"

#include <sqlite3.h>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPointer>
#include <QScrollBar>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <functional>
#include <memory>

static TempSettings settingsFolder;

namespace {

using ListFixture::run;

QStringList column(const ListModel *m, int col)
{
    QStringList out;
    for (int r = 0; r < m->rows(); ++r)
        out << m->cell(r, col);
    return out;
}

QStringList captions(const ListModel *m)
{
    QStringList out;
    for (int c = 1; c < m->columnCount(); ++c)
        out << m->headerData(c, Qt::Horizontal).toString();
    return out;
}

QString setting(const QString &key) { return GetSetting(QStringLiteral("User"), key); }

// The statement of the working connection that stepped through a table or index the most,
// from its making until stop().
struct FullScans
{
    int steps = 0;
    QByteArray sql;

    FullScans()
    {
        sqlite3_trace_v2(
            SqliteHandle(Db()), SQLITE_TRACE_PROFILE,
            [](unsigned, void *ctx, void *p, void *) {
                auto *w = static_cast<FullScans *>(ctx);
                auto *stmt = static_cast<sqlite3_stmt *>(p);
                const int n = sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_FULLSCAN_STEP, 0);
                if (n > w->steps) {
                    w->steps = n;
                    w->sql = sqlite3_sql(stmt);
                }
                return 0;
            },
            this);
    }
    FullScans(const FullScans &) = delete;
    FullScans &operator=(const FullScans &) = delete;
    ~FullScans() { stop(); }
    void reset()
    {
        steps = 0;
        sql.clear();
    }
    void stop() { sqlite3_trace_v2(SqliteHandle(Db()), 0, nullptr, nullptr); }
};

// Every statement run on the working connection while it watched.
struct Statements
{
    QList<QByteArray> sql;

    Statements()
    {
        sqlite3_trace_v2(
            SqliteHandle(Db()), SQLITE_TRACE_STMT,
            [](unsigned, void *ctx, void *p, void *) {
                static_cast<Statements *>(ctx)->sql << QByteArray(sqlite3_sql(static_cast<sqlite3_stmt *>(p)));
                return 0;
            },
            this);
    }
    Statements(const Statements &) = delete;
    Statements &operator=(const Statements &) = delete;
    ~Statements() { stop(); }
    void stop() { sqlite3_trace_v2(SqliteHandle(Db()), 0, nullptr, nullptr); }
    // The first statement that read the list of applicants anew (its count or a page), if any.
    QByteArray listRead() const
    {
        for (const QByteArray &one : sql)
            if (one.contains("OFFSET") || one.contains("count(*) FROM Abit"))
                return one;
        return {};
    }
};

// The texts of every row of a list, as it shows them.
QList<QStringList> everyCell(const ListModel *m)
{
    QList<QStringList> out;
    for (int r = 0; r < m->rows(); ++r) {
        QStringList row;
        for (int c = 1; c < m->columnCount(); ++c)
            row << m->cell(r, c);
        out << row;
    }
    return out;
}

// What each widget was asked to paint while it watched.
struct Painted : QObject
{
    QHash<QObject *, QRegion> regions;
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            regions[o] += static_cast<QPaintEvent *>(e)->region();
        return false;
    }
};

// What the record editor or the document window was handed when it opened.
struct Opened
{
    QString window;
    int tipSpr = -1;
    qint64 curId = -1;
    bool copyMode = false, newMode = false, editExisting = false;
    qint64 parentId = -1, filterId = -1;
};

} // namespace

class TestListWindow : public QObject
{
    Q_OBJECT

    TestDb *m_db = nullptr;
    ScriptedMessages *m_msgs = nullptr;
    QTime m_now{10, 0, 0};
    QList<Opened> m_opened;
    std::function<void()> m_editorAction; // what the stand-in editor does before it closes
    std::vector<std::unique_ptr<frmSprav>> m_windows;

    frmSprav *open(int kind, const QString &sql2 = {})
    {
        Hand().TipSpr = kind;
        auto w = std::make_unique<frmSprav>();
        w->sql2 = sql2;
        w->setClock([this] { return m_now; });
        w->resize(1200, 700);
        w->show();
        w->Form_Load();
        frmSprav *p = w.get();
        m_windows.push_back(std::move(w));
        return p;
    }

    void record(const char *window)
    {
        const HandOver &h = Hand();
        m_opened.append({QString::fromLatin1(window), h.TipSpr, h.CurId, h.CopyMode, h.NewMode, h.EditExisting,
                         h.ParentId, h.FilterId});
        Hand().DlgOk = false;
        if (m_editorAction)
            m_editorAction();
    }

    void tick() { m_now = m_now.addSecs(1); }

    // A click on the row of a record where it shows in the list (twice: a double click).
    static void clickRow(QTreeView *list, qint64 id, bool twice = false)
    {
        auto *model = static_cast<ListModel *>(list->model());
        const QModelIndex index = model->index(model->rowOfId(id), 2);
        list->scrollTo(index);
        const QPoint at = list->visualRect(index).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        if (twice)
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        QCoreApplication::processEvents();
    }

    // Four applications of one applicant, in priority order other than by name.
    // A list window opened from the main window's menu, on the test's clock.
    frmSprav *fromMenu(frmMain &main, const char *item)
    {
        main.menuItem(QString::fromLatin1(item))->trigger();
        auto *w = qobject_cast<frmSprav *>(main.mdiArea()->activeSubWindow()->widget());
        if (w)
            w->setClock([this] { return m_now; });
        return w;
    }

    static void addApplications()
    {
        run("INSERT INTO Spec (ID, Naim, Code, Sokr, idFac, idCource) VALUES (4, 'Биология', '', 'Би', 1, 1),"
            " (5, 'Астрономия', '', 'Ас', 1, 1)");
        run("INSERT INTO PriorSpec (ID, Sort, idSpec, idAb, idBudget, idFO, idStep) VALUES"
            " (10, 1, 2, 4, 1, 2, 1), (11, 2, 1, 4, 1, 2, 1), (12, 3, 4, 4, 1, 2, 1), (13, 4, 5, 4, 1, 2, 1)");
    }
    static QString priorities()
    {
        QStringList out;
        QSqlQuery q(Db());
        q.exec("SELECT ID, Sort FROM PriorSpec WHERE idAb = 4 ORDER BY ID");
        while (q.next())
            out << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
        return out.join(QLatin1Char(' '));
    }

    static void closeModalWhenUp()
    {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            modal->close();
            return;
        }
        QTimer::singleShot(10, [] { closeModalWhenUp(); });
    }

    // A child window chosen as the clerk does: "Окно" opened with a click on the menu bar,
    // the window's line clicked in it.
    static void chooseFromWindowMenu(frmMain &main, const QWidget *child)
    {
        QMenu *menu = main.menuBar()->findChild<QMenu *>(QStringLiteral("mnuWindow"));
        QVERIFY(menu);
        QTest::mouseClick(main.menuBar(), Qt::LeftButton, {}, main.menuBar()->actionGeometry(menu->menuAction()).center());
        QTRY_VERIFY(menu->isVisible());
        QAction *line = nullptr;
        for (QAction *a : menu->actions())
            if (a->text().endsWith(QLatin1Char(' ') + child->windowTitle()))
                line = a;
        QVERIFY(line);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(line).center());
        QTRY_VERIFY(!menu->isVisible());
        giveBackAfterAMenu(main);
    }

    // A menu gone, the window manager gives the main window the keys again (this platform
    // leaves them with the menu's window).
    static void giveBackAfterAMenu(frmMain &main)
    {
        QCoreApplication::processEvents();
        if (!main.isActiveWindow()) {
            main.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&main));
        }
        QCoreApplication::processEvents();
    }

    // The main window deactivated by another top-level window and activated again.
    static void awayAndBack(frmMain &main)
    {
        QWidget other;
        other.setWindowTitle(QStringLiteral("Другое окно"));
        other.resize(300, 200);
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        other.close();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QCoreApplication::processEvents();
    }

    // A key with modifiers as a keyboard sends it: the modifiers go down first, up last.
    static void chord(Qt::Key key, Qt::KeyboardModifiers mods)
    {
        QWidget *w = QApplication::focusWidget();
        QVERIFY(w);
        Qt::KeyboardModifiers down;
        if (mods & Qt::ControlModifier) {
            down |= Qt::ControlModifier;
            QTest::keyPress(w, Qt::Key_Control, down);
        }
        if (mods & Qt::ShiftModifier) {
            down |= Qt::ShiftModifier;
            QTest::keyPress(w, Qt::Key_Shift, down);
        }
        QTest::keyClick(w, key, mods);
        QWidget *now = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::focusWidget();
        if (!now)
            return;
        if (mods & Qt::ShiftModifier)
            QTest::keyRelease(now, Qt::Key_Shift, mods & Qt::ControlModifier);
        if (mods & Qt::ControlModifier)
            QTest::keyRelease(now, Qt::Key_Control);
    }

private slots:
    void init()
    {
        TempSettings::clear();
        m_db = new TestDb;
        QVERIFY(m_db->ok());
        QVERIFY(ListFixture::fill());
        m_msgs = new ScriptedMessages;
        ResetHandOver();
        ListHand() = ListHandOverState{};
        Modes().NoExams = false;
        Modes().AutoComplete = true;
        m_opened.clear();
        m_editorAction = nullptr;
        ListSeams().openRecordEditor = [this] { record("editor"); };
        ListSeams().openDocumentWindow = [this] { record("document"); };
        ListSeams().openImport = [this] { record("import"); };
        ListSeams().chooseDocKinds = [this] { record("choice"); };
        SetStatusText(QStringLiteral("-"));
    }
    void cleanup()
    {
        m_windows.clear();
        WireListWindow();
        delete m_msgs;
        m_msgs = nullptr;
        delete m_db;
        m_db = nullptr;
    }

    // ---- every kind: caption, columns, rows on the fixture ----

    void kinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<int>("rows");
        auto row = [](int kind, const char *caption, QStringList columns, int rows) {
            QTest::addRow("%d", kind) << kind << QString::fromUtf8(caption) << columns << rows;
        };
        row(0, "Абитуриенты",
            {"Регистрационный номер", "Фамилия", "Имя", "Отчество", "Дата регистрации", "№ экз.листа", "Зачислен", "Льгота",
             "Дата рождения", "Пол", "Гражданство", "Телефон", "Уровень образования", "Год окончания", "Средний балл",
             "Нужд. в общежитии", "Примечание", "Национальность", "E-mail"},
            4);
        row(1, "Факультеты", {"Наименование", "Код", "Сокращение"}, 2);
        row(2, "Направления подготовки (специальности)", {"Факультет", "Наименование", "Код", "Сокращение", "Курс"}, 3);
        row(3, "Дисциплины", {"Наименование", "Код", "Минимальный балл", "Зачетная система"}, 12);
        row(4, "Экзаменаторы", {"Фамилия", "Имя", "Отчество"}, 4);
        row(5, "Виды испытаний", {"Наименование", "Используется при зачислении", "Примечание"}, 2);
        row(6, "Виды документов", {"Наименование", "Примечание"}, 21);
        row(7, "Виды свидетельств", {"Наименование", "Сокращение"}, 10);
        row(8, "Уровни образования", {"Наименование", "Сокращение"}, 5);
        row(9, "Формы обучения", {"Наименование"}, 3);
        row(10, "Виды финансирования", {"Наименование", "Сокращение"}, 3);
        row(11, "Виды льгот/преимуществ", {"Основание зачисления", "Наименование"}, 18);
        row(12, "Иностранные языки", {"Наименование"}, 4);
        row(14, "Основания зачисления", {"Наименование", "Сокращение", "Без вступительных испытаний", "Примечание"}, 3);
        row(16, "Вступительные испытания",
            {"Направление подготовки (специальность)", "Дисциплина", "Профиль подготовки", "Квалификация (степень)",
             "Год зачисления", "Минимальный балл"},
            3);
        row(19, "Экзаменационные ведомости",
            {"Номер", "Дата", "Время начала", "Время окончания", "Дисциплина", "Уровень образования", "Система оценивания",
             "Форма экзамена", "Вид испытания", "Примечание"},
            2);
        row(22, "Виды квалификаций (степеней)", {"Наименование"}, 3);
        row(26, "Зачисление",
            {"Номер", "Дата", "Направление подготовки (специальность)", "Профиль подготовки", "Курс", "Форма обучения",
             "Квалификация (степень)", "Примечание"},
            2);
        row(28, "Контрольные цифры",
            {"Квалификация (степень)", "Форма обучения", "Направление подготовки (специальность)", "Профиль подготовки",
             "Вид финансирования", "Дата зачисления", "Количество мест", "Примечание"},
            2);
        row(29, "Профили подготовки", {"Направление подготовки (специальность)", "Наименование", "Сокращение"}, 2);
        row(30, "Системы оценивания", {"Наименование", "Зачетная система"}, 2);
        row(34, "Склонение ФИО абитуриентов",
            {"Регистрационный номер", "Фамилия", "Имя", "Отчество", "Фамилия (родительный падеж)", "Имя (родительный падеж)",
             "Отчество (родительный падеж)", "Фамилия (дательный падеж)", "Имя (дательный падеж)",
             "Отчество (дательный падеж)"},
            2);
        row(38, "Курсы", {"Наименование", "Сокращение"}, 5);
    }
    void kinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(QStringList, columns);
        QFETCH(int, rows);

        frmSprav *w = open(kind);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(captions(w->mainModel()), columns);
        QCOMPARE(w->mainModel()->rows(), rows);
        QVERIFY(w->mainList()->isColumnHidden(0));
        // The key column holds a blank until a sort writes keys, and each row is keyed "R" + ID.
        const int r = w->mainModel()->rows() - 1;
        QCOMPARE(w->mainModel()->index(r, 0).data(ListModel::KeyRole).toString(),
                 QStringLiteral("R%1").arg(w->mainModel()->rowId(r)));
        // A filter combo only where the kind has a master filter, "<ВСЕ>" first.
        QCOMPARE(!w->filterCombo()->isHidden(), SprFilterKind(kind) > 0);
        if (SprFilterKind(kind) > 0) {
            QCOMPARE(w->filterCombo()->itemText(0), QStringLiteral("<ВСЕ>"));
            QCOMPARE(w->filterCombo()->currentIndex(), 0);
        }
        QCOMPARE(!w->sexCombo()->isHidden(), kind == 0);
        QCOMPARE(!w->detailList()->isHidden(), kind == 0);
        QCOMPARE(w->buttonShown("keyAdd"), kind != 34);
        QCOMPARE(w->buttonShown("keyImp"), !QList<int>({16, 19, 26, 28, 34, 38}).contains(kind));
        QCOMPARE(w->buttonShown("keyUp"), QList<int>({0, 11, 16}).contains(kind));
        QCOMPARE(w->buttonShown("keySved"), kind == 19 || kind == 26);
        QCOMPARE(w->buttonShown("PrintV"), kind == 0);
    }

    // Cell texts: blanks for empty values, one line, dates and times in the short form,
    // the computed pass/fail scores and the joined names.
    void cellTexts()
    {
        frmSprav *w = open(0);
        const ListModel *m = w->mainModel();
        const int ivanov = m->rowOfId(1);
        QCOMPARE(m->cell(ivanov, 17), QStringLiteral("строка1 строка2"));
        QCOMPARE(m->cell(ivanov, 5), QStringLiteral("20.06.2024"));
        QCOMPARE(m->cell(ivanov, 10), QStringLiteral("Мужской"));
        QCOMPARE(m->cell(ivanov, 8), QStringLiteral("Нет льгот"));
        QCOMPARE(m->cell(ivanov, 15), QStringLiteral("4,5"));
        QCOMPARE(m->cell(m->rowOfId(4), 10), QStringLiteral(" ")); // no mark stored: neither sex
        QCOMPARE(m->cell(m->rowOfId(4), 4), QStringLiteral(" "));
        QCOMPARE(m->cell(m->rowOfId(2), 10), QStringLiteral("Женский"));

        frmSprav *v = open(19);
        const int sheet = v->mainModel()->rowOfId(1);
        QCOMPARE(v->mainModel()->cell(sheet, 3), QStringLiteral("9:00:00"));
        QCOMPARE(v->mainModel()->cell(sheet, 4), QStringLiteral("12:30:00"));
        QCOMPARE(v->mainModel()->cell(sheet, 2), QStringLiteral("01.06.2024"));
        QCOMPARE(v->mainModel()->cell(v->mainModel()->rowOfId(2), 3), QStringLiteral(" "));

        frmSprav *s = open(2);
        QCOMPARE(column(s->mainModel(), 1), (QStringList{" ", "Экономический", "Юридический"}));
        frmSprav *t = open(16);
        QCOMPARE(column(t->mainModel(), 1),
                 (QStringList{"Экономика - 080100  1 курс", "Экономика - 080100  1 курс", "Юриспруденция  1 курс"}));
        QCOMPARE(column(t->mainModel(), 2), (QStringList{"Математика", "Иностранный язык (зачетная система)", "Русский язык"}));
        QCOMPARE(t->mainModel()->cell(1, 5), QStringLiteral(" "));
        frmSprav *z = open(26);
        QCOMPARE(z->mainModel()->cell(0, 3), QStringLiteral("Эк (080100)"));
        frmSprav *d = open(34);
        QCOMPARE(column(d->mainModel(), 5), (QStringList{"ивановой", "Иванова"}));
    }

    // ---- the applicants window's filters ----

    void applicantFilters_data()
    {
        QTest::addColumn<int>("direction"); // filter item index (0 "<ВСЕ>")
        QTest::addColumn<int>("sex");       // 0 "<ВСЕ>", 1 male, 2 female
        QTest::addColumn<QStringList>("regNs");
        QTest::newRow("all") << 0 << 0 << QStringList{"9", "10", "11", "12"};
        QTest::newRow("female") << 0 << 2 << QStringList{"10", "11"};
        QTest::newRow("male, a missing mark not") << 0 << 1 << QStringList{"9"};
        QTest::newRow("direction 1, listed once") << 1 << 0 << QStringList{"9", "10"};
        QTest::newRow("direction 1 female") << 1 << 2 << QStringList{"10"};
        QTest::newRow("direction 2 male") << 2 << 1 << QStringList{"9"};
        QTest::newRow("direction 3, none") << 3 << 0 << QStringList{};
    }
    void applicantFilters()
    {
        QFETCH(int, direction);
        QFETCH(int, sex);
        QFETCH(QStringList, regNs);
        frmSprav *w = open(0);
        QCOMPARE(w->filterCombo()->count(), 4);
        QCOMPARE(w->sexCombo()->count(), 3);
        w->filterCombo()->setCurrentIndex(direction);
        w->sexCombo()->setCurrentIndex(sex);
        QCOMPARE(column(w->mainModel(), 1), regNs);
    }

    void filterTypedOverShowsNothing()
    {
        frmSprav *w = open(0);
        QCOMPARE(w->mainModel()->rows(), 4);
        w->filterCombo()->lineEdit()->setText(QStringLiteral("нет такого"));
        w->Ref();
        QCOMPARE(w->mainModel()->rows(), 0);
        QCOMPARE(w->detailModel()->rows(), 0);
        // A text that is no direction stays, and the clerk is told why the list is empty.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->filterCombo()->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(w->filterCombo()->hasFocus());
        w->sexCombo()->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(w->sexCombo()->hasFocus());
        QCOMPARE(w->filterCombo()->currentText(), QStringLiteral("нет такого"));
        QCOMPARE(CurrentStatusText(), QStringLiteral("Значение «нет такого» не найдено в списке «%1».")
                                          .arg(w->filterCombo()->toolTip()));

        // The sex filter is a choice: a letter typed chooses its item, no free text stays.
        w->filterCombo()->setCurrentIndex(0);
        QVERIFY(!w->sexCombo()->isEditable());
        QVERIFY(!w->sexCombo()->lineEdit());
        TypeLikeAKeyboard(QStringLiteral("ж"));
        QCOMPARE(w->sexCombo()->currentText(), QStringLiteral("Женский"));
        QCOMPARE(column(w->mainModel(), 1), (QStringList{"10", "11"}));
    }

    void queryResultWindow()
    {
        // A query built on the list's own select shows every column, the joined names too.
        frmSprav *w = open(0, ApplicantListSelect()
                                  + QStringLiteral(" LEFT JOIN PriorSpec AS pr ON pr.idAb=a.ID"
                                                   " WHERE pr.idSpec=2 OR a.ID=3 ORDER BY a.Fam"));
        QCOMPARE(w->windowTitle(), QStringLiteral("Абитуриенты: Результат выборки"));
        QCOMPARE(column(w->mainModel(), 2), (QStringList{"Иванов", "Петрова"}));
        QCOMPARE(column(w->mainModel(), 8), (QStringList{"Нет льгот", " "}));
        QCOMPARE(column(w->mainModel(), 10), (QStringList{"Мужской", "Женский"}));
        QVERIFY(w->mainModel()->cell(0, 13) != QStringLiteral(" ")); // his level of education
        QVERIFY(!w->filterCombo()->isEnabled());
        QVERIFY(!w->sexCombo()->isEnabled());
    }

    // ---- filter choices in the settings ----

    void filterPersistence()
    {
        SaveSetting("User", "DG2", "5"); // three faculties' worth of items would be needed
        frmSprav *w = open(2);
        QCOMPARE(w->filterCombo()->currentIndex(), 0);
        QCOMPARE(w->mainModel()->rows(), 3);
        w->filterCombo()->setCurrentIndex(2);
        QCOMPARE(setting("DG2"), QStringLiteral("2"));
        QCOMPARE(column(w->mainModel(), 2), QStringList{"Юриспруденция"});
        m_windows.clear();

        run("INSERT INTO Fac (ID, Naim, Code, Sokr) VALUES (3, 'Аграрный', '00', 'АФ')"); // sorts first now
        frmSprav *again = open(2);
        QCOMPARE(again->filterCombo()->currentIndex(), 2);
        QCOMPARE(again->filterCombo()->currentText(), QStringLiteral("Экономический"));

        SaveSetting("User", "DG0", "-1");
        SaveSetting("User", frmSprav::sexSettingKey(), "2");
        frmSprav *a = open(0);
        QCOMPARE(a->filterCombo()->currentIndex(), 0);
        QCOMPARE(a->sexCombo()->currentIndex(), 2);
        a->sexCombo()->setCurrentIndex(1);
        QCOMPARE(setting(frmSprav::sexSettingKey()), QStringLiteral("1"));
        QCOMPARE(setting("DG0"), QStringLiteral("0")); // the direction keeps its own key
    }

    void activationRefreshesOncePerSecond()
    {
        frmSprav *w = open(1);
        QCOMPARE(w->mainModel()->rows(), 2);
        run("INSERT INTO Fac (Naim) VALUES ('Новый')");
        w->Form_Activate();
        QCOMPARE(w->mainModel()->rows(), 2);
        tick();
        w->Form_Activate();
        QCOMPARE(w->mainModel()->rows(), 3);
    }

    // ---- detail tabs ----

    void detailTabs_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("cellColumn");
        QTest::addColumn<QStringList>("cells");
        QTest::newRow("documents") << 0 << 18 << 1 << QStringList{"Аттестат об образовании", "Паспорт"};
        QTest::newRow("applications") << 1 << 5 << 1
                                      << QStringList{"Экономика - 080100  1 курс", "Юриспруденция  1 курс"};
        QTest::newRow("results") << 2 << 7 << 6 << QStringList{"70"};
        QTest::newRow("languages") << 3 << 1 << 1 << QStringList{"Английский", "Немецкий"};
        QTest::newRow("certificates") << 4 << 12 << 6 << QStringList{"Незачет", "80"};
    }
    void detailTabs()
    {
        QFETCH(int, tab);
        QFETCH(int, columns);
        QFETCH(int, cellColumn);
        QFETCH(QStringList, cells);
        frmSprav *w = open(0);
        w->selectOnly(w->mainList(), w->mainModel()->rowOfId(1));
        QCOMPARE(Hand().ParentId, 1);
        w->tab(tab)->click();
        QCOMPARE(w->detailModel()->columnCount() - 1, columns);
        QCOMPARE(column(w->detailModel(), cellColumn), cells);
        QCOMPARE(w->selectedRow(w->detailList()), 0); // the top row
        QCOMPARE(w->noSort(), tab == 1);
        QCOMPARE(w->buttonEnabled("keyCopyTo"), tab == 0);
        QVERIFY(!w->buttonEnabled("keyUp"));

        // Another applicant: his rows; none selected in an empty list.
        w->selectOnly(w->mainList(), w->mainModel()->rowOfId(4));
        QCOMPARE(w->detailModel()->rows(), 0);
    }

    // Clicks through the list as a user does: each click shows the clicked applicant's rows,
    // whichever tab is chosen, and the arrow keys follow as well.
    void detailFollowsTheClickedRow()
    {
        frmSprav *w = open(0);
        QTreeView *list = w->mainList();
        const auto click = [&](qint64 id) {
            const QModelIndex index = w->mainModel()->index(w->mainModel()->rowOfId(id), 2);
            list->scrollTo(index);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
            QCoreApplication::processEvents();
        };
        for (int tab : {0, 1}) {
            w->tab(tab)->click();
            click(1);
            QCOMPARE(Hand().ParentId, 1);
            const int first = w->detailModel()->rows();
            QVERIFY(first > 0);
            click(3);
            QCOMPARE(w->selectedId(list), 3);
            QCOMPARE(Hand().ParentId, 3);
            QCOMPARE(w->detailModel()->rows(), tab == 0 ? 0 : 1);
            click(1);
            QCOMPARE(Hand().ParentId, 1);
            QCOMPARE(w->detailModel()->rows(), first);
        }
        // Keys move the current row one step: the details follow.
        list->setFocus();
        const int row = list->currentIndex().row();
        QTest::keyClick(list, row + 1 < w->mainModel()->rows() ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(Hand().ParentId, w->selectedId(list));
        // Ctrl-click adds a row to the selection: the details show the row clicked last.
        const QModelIndex other = w->mainModel()->index(w->mainModel()->rowOfId(2), 2);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->visualRect(other).center());
        QCOMPARE(Hand().ParentId, 2);
    }

    // Column captions are never cut: each column is at least as wide as its caption, also
    // when dragged narrower.
    void columnsShowTheirCaptions_data()
    {
        QTest::addColumn<int>("kind");
        for (int kind : {0, 19, 26, 28, 34})
            QTest::addRow("%d", kind) << kind;
    }
    void columnsShowTheirCaptions()
    {
        QFETCH(int, kind);
        frmSprav *w = open(kind);
        for (QTreeView *list : {w->mainList(), w->detailList()}) {
            if (list->isHidden())
                continue;
            const QFontMetrics fm = list->header()->fontMetrics();
            for (int c = 1; c < list->model()->columnCount(); ++c) {
                const QString caption = list->model()->headerData(c, Qt::Horizontal).toString();
                QVERIFY2(list->columnWidth(c) > fm.horizontalAdvance(caption), qPrintable(caption));
            }
            list->header()->resizeSection(1, 5);
            QVERIFY(list->columnWidth(1) > fm.horizontalAdvance(list->model()->headerData(1, Qt::Horizontal).toString()));
        }
    }

    // In the applicants window as wide as a 1024-pixel main window allows, the filters and the
    // tabs stay on the toolbar, each tab wide enough for its caption; the direction filter's
    // drop-down is as wide as its longest item.
    void filtersAndTabsAt1024()
    {
        frmSprav *w = open(0);
        w->resize(1010, 600);
        QCoreApplication::processEvents();
        const QRect bar = w->toolbar()->rect();
        for (int i = 0; i < 5; ++i) {
            QRadioButton *rb = w->tab(i);
            QVERIFY2(rb->isVisible(), qPrintable(rb->text()));
            QVERIFY2(rb->width() >= rb->sizeHint().width(), qPrintable(rb->text()));
            QVERIFY(bar.contains(QRect(rb->mapTo(w->toolbar(), QPoint(0, 0)), rb->size())));
        }
        for (QComboBox *combo : {w->filterCombo(), w->sexCombo()}) {
            QVERIFY(combo->isVisible());
            QVERIFY(combo->width() >= 70);
        }
        // Nothing is pushed off the toolbar into its overflow menu.
        for (const char *key : {"keyUp", "keyDown", "keyAdd", "keyDel"}) {
            QWidget *button = w->toolbar()->widgetForAction(w->button(QString::fromLatin1(key)));
            QVERIFY2(button && button->isVisible(), key);
        }
        QComboBox *filter = w->filterCombo();
        const QString longest = QStringLiteral("Направление подготовки с очень длинным наименованием - 080100 1 курс");
        filter->addItem(longest);
        FitPopupToItems(filter);
        filter->showPopup();
        QTRY_VERIFY(filter->view()->isVisible());
        QVERIFY(filter->view()->width() > filter->view()->fontMetrics().horizontalAdvance(longest));
        filter->hidePopup();
    }

    void applicationsKeepTheirPriority()
    {
        frmSprav *w = open(0);
        w->selectOnly(w->mainList(), w->mainModel()->rowOfId(1));
        w->tab(1)->click();
        emit w->detailList()->header()->sectionClicked(2);
        emit w->detailList()->header()->sectionClicked(2);
        QCOMPARE(column(w->detailModel(), 1), (QStringList{"Экономика - 080100  1 курс", "Юриспруденция  1 курс"}));
        // While the applications are shown the main list does not sort either.
        emit w->mainList()->header()->sectionClicked(1);
        QCOMPARE(column(w->mainModel(), 1), (QStringList{"9", "10", "11", "12"}));
        // The next tab sorts by the header at the same place.
        w->tab(4)->click();
        QCOMPARE(w->sortColumn(true), 3);
        QVERIFY(w->sortDescending(true));
        QCOMPARE(column(w->detailModel(), 2), (QStringList{"Математика", "Иностранный язык (зачетная система)"}));
    }

    void examModeHidesTheExamTab()
    {
        Modes().NoExams = true;
        frmSprav *w = open(0);
        QVERIFY(w->tab(2)->isHidden());
        QVERIFY(!w->printItem("keyExList")->isVisible());
        QVERIFY(w->printItem("keyCard")->isVisible());
        Modes().NoExams = false;
        tick();
        w->Form_Activate();
        QVERIFY(!w->tab(2)->isHidden());
        QVERIFY(w->printItem("keyIndVed")->isVisible());
    }

    // ---- sorting ----

    void sorting()
    {
        // Text: Russian, without regard to case, ё beside е.
        frmSprav *p = open(4);
        QCOMPARE(column(p->mainModel(), 1), (QStringList{"алексеев", "Елисеев", "ёлкин", "Яковлев"}));
        emit p->mainList()->header()->sectionClicked(1); // the same header again reverses
        QCOMPARE(column(p->mainModel(), 1), (QStringList{"Яковлев", "ёлкин", "Елисеев", "алексеев"}));
        emit p->mainList()->header()->sectionClicked(2); // another header keeps the direction
        QCOMPARE(column(p->mainModel(), 2), (QStringList{"Яков", "Пётр", "Олег", "Егор"}));
        p->ColumnClick(p->mainList(), 1);                // the key column does nothing
        QCOMPARE(p->sortColumn(), 3);
        p->Ref();                                        // a refresh keeps the sort
        QCOMPARE(column(p->mainModel(), 2), (QStringList{"Яков", "Пётр", "Олег", "Егор"}));

        // Numbers: 9 before 10.
        frmSprav *v = open(19);
        QCOMPARE(column(v->mainModel(), 1), (QStringList{"9", "10"}));
        // Dates across years.
        frmSprav *a = open(0);
        QCOMPARE(column(a->mainModel(), 1), (QStringList{"9", "10", "11", "12"})); // registration numbers by value
        emit a->mainList()->header()->sectionClicked(9);                           // "Дата рождения"
        QCOMPARE(column(a->mainModel(), 9), (QStringList{" ", "15.01.2005", "01.02.2006", "03.03.2006"}));
        emit a->mainList()->header()->sectionClicked(9);
        QCOMPARE(column(a->mainModel(), 9), (QStringList{"03.03.2006", "01.02.2006", "15.01.2005", " "}));
        // Lists in a stored order do not sort by headers.
        frmSprav *b = open(10);
        const QStringList stored = column(b->mainModel(), 1);
        QCOMPARE(stored.first(), QStringLiteral("Бюджет субъектов РФ"));
        emit b->mainList()->header()->sectionClicked(1);
        emit b->mainList()->header()->sectionClicked(1);
        QCOMPARE(column(b->mainModel(), 1), stored);
    }

    void selectionFollowsTheRecordInHand()
    {
        SetRecordInHand(KindFac, 2);
        frmSprav *w = open(KindFac);
        QCOMPARE(w->selectedId(w->mainList()), 2);
        // A detail row just saved: its applicant is selected.
        frmSprav *a = open(0);
        Hand().TipSpr = 15;
        Hand().NewMode = true;
        ListHand().SelAbId = 3;
        SetRecordInHand(15, 1);
        a->Ref();
        QCOMPARE(a->selectedId(a->mainList()), 3);
        QCOMPARE(Hand().ParentId, 3);
        Hand().NewMode = false;
        // A record handed that is not listed: the list stands on its first row.
        SetRecordInHand(KindAbit, 77);
        a->Ref();
        QCOMPARE(a->selectedRow(a->mainList()), 0);
        QCOMPARE(a->detailModel()->rows(), 2);
    }

    void statusLine()
    {
        frmSprav *w = open(1);
        w->selectOnly(w->mainList(), 1);
        QTest::keyClick(w->mainList(), Qt::Key_Up);
        QCOMPARE(CurrentStatusText(), QStringLiteral("Строка: 1. Всего строк: 2. Выделено строк: 1."));
        frmSprav *a = open(0);
        a->selectOnly(a->mainList(), 2);
        a->StatusRef(a->mainList());
        QCOMPARE(CurrentStatusText(), QStringLiteral("Строка: 3. Всего строк: 4. "));
        frmSprav *d = open(34);
        SetStatusText("-");
        d->selectOnly(d->mainList(), 0);
        QTest::keyClick(d->mainList(), Qt::Key_Down);
        QCOMPARE(CurrentStatusText(), QStringLiteral("-"));
    }

    // The status line tells the rows the list shows now: after a filter is chosen, and when
    // windows take turns, within one second too.
    void statusLineDescribesTheActiveWindow()
    {
        frmSprav *s = open(KindSpec);
        s->filterCombo()->setCurrentIndex(1); // one faculty's directions
        clickRow(s->mainList(), 1);
        QCOMPARE(CurrentStatusText(), QStringLiteral("Строка: 1. Всего строк: 1. Выделено строк: 1."));
        s->filterCombo()->setCurrentIndex(0); // <ВСЕ>
        QCOMPARE(CurrentStatusText(), QStringLiteral("Строка: %1. Всего строк: 3. Выделено строк: 1.")
                                          .arg(s->mainModel()->rowOfId(1) + 1));

        frmMain main;
        main.show();
        main.menuItem("mnuSpravAb")->trigger();
        auto *a = qobject_cast<frmSprav *>(main.mdiArea()->activeSubWindow()->widget());
        a->setClock([this] { return m_now; });
        clickRow(a->mainList(), 2);
        const QString applicants = QStringLiteral("Строка: %1. Всего строк: 4. ").arg(a->mainModel()->rowOfId(2) + 1);
        QCOMPARE(CurrentStatusText(), applicants);
        main.menuItem("mnuReg")->trigger();
        QMdiSubWindow *journal = main.mdiArea()->activeSubWindow();
        QVERIFY(CurrentStatusText() != applicants);
        main.menuItem("mnuSpravAb")->trigger();
        QCOMPARE(CurrentStatusText(), applicants);
        main.mdiArea()->setActiveSubWindow(journal);
        QVERIFY(CurrentStatusText() != applicants);
        main.toolButton(QStringLiteral("Search"))->trigger();
        QCOMPARE(CurrentStatusText(), QStringLiteral("Запросу соответствует 4 абитуриента."));
    }

    // A long direction in the filter is read from its beginning, as chosen before or after a save.
    void filterShowsTheStartOfItsText()
    {
        const QString name = QStringLiteral("Информационные системы и технологии в экономике, управлении и государственном секторе");
        run(QStringLiteral("INSERT INTO Spec (ID, Naim, Code, Sokr, idFac) VALUES (9, '%1', '090900', 'ИСТ', 1)").arg(name));
        frmSprav *first = open(0);
        const int index = first->filterCombo()->findText(name, Qt::MatchContains);
        QVERIFY(index > 0);
        first->filterCombo()->setCurrentIndex(index); // as a save that follows its row sets it
        QLineEdit *edit = first->filterCombo()->lineEdit();
        QVERIFY(edit->text().contains(name));
        QCOMPARE(edit->cursorPosition(), 0);
        frmSprav *again = open(0); // the choice kept in the settings
        QCOMPARE(again->filterCombo()->currentIndex(), index);
        QCOMPARE(again->filterCombo()->lineEdit()->cursorPosition(), 0);
    }

    // The colour the list paints its selected row in, read from the painted list.
    static QColor selectionShown(QTreeView *list)
    {
        const QModelIndexList rows = list->selectionModel()->selectedRows(1);
        if (rows.isEmpty())
            return {};
        const QRect cell = list->visualRect(rows.first());
        return QColor::fromRgb(list->viewport()->grab().toImage().pixel(cell.left() + 1, cell.top() + 1));
    }

    // Enter in the applicants list moves to the detail list: the list that has the focus
    // shows its selection in the focus colour, the other one greyed.
    void focusIsPlainToSee()
    {
        frmSprav *w = open(0);
        QTreeView *main = w->mainList();
        QTreeView *detail = w->detailList();
        clickRow(main, 1);
        QVERIFY(detail->selectionModel()->hasSelection());
        const QColor focus = selectionShown(main);
        const QColor grey = QColor::fromRgb(w->palette().color(QPalette::Active, QPalette::Midlight).rgb());
        QVERIFY(focus != grey);
        QVERIFY(focus != QColor::fromRgb(w->palette().color(QPalette::Active, QPalette::Base).rgb()));
        QCOMPARE(selectionShown(detail), grey);
        QTest::keyClick(main, Qt::Key_Return);
        QCOMPARE(w->focusWidget(), detail);
        QCOMPARE(selectionShown(detail), focus);
        QCOMPARE(selectionShown(main), grey);
        QTest::keyClick(detail, Qt::Key_Escape);
        QCOMPARE(selectionShown(main), focus);
        QCOMPARE(selectionShown(detail), grey);
    }

    // A card opened over the window and closed, as another window activated and the list
    // window activated again, repaints of the lists no more than the rows with the focus frame.
    void activationRepaintsNoListWhole()
    {
        frmSprav *w = open(0);
        QTreeView *main = w->mainList();
        QTreeView *detail = w->detailList();
        clickRow(main, 1);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCoreApplication::processEvents();
        Painted painted;
        qApp->installEventFilter(&painted);
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&painted);
        QCOMPARE(w->focusWidget(), main);
        for (QTreeView *list : {main, detail}) {
            QVERIFY(!painted.regions.contains(list->header()->viewport()));
            QVERIFY(!painted.regions.value(list).intersects(list->contentsRect()));
        }
        QVERIFY(!painted.regions.contains(detail->viewport()));
        const QRect cell = main->visualRect(main->currentIndex());
        const QRect row(0, cell.top(), main->viewport()->width(), cell.height());
        QVERIFY(row.contains(painted.regions.value(main->viewport()).boundingRect()));
    }

    // The focus moving between the lists repaints their selected rows, not the lists whole
    // with their headers and scroll bars, and the focus going away and back to the list
    // that had it repaints the other list not at all.
    void focusMoveRepaintsTheSelectionAlone()
    {
        frmSprav *w = open(0);
        QTreeView *main = w->mainList();
        QTreeView *detail = w->detailList();
        clickRow(main, 1);
        QCoreApplication::processEvents();
        Painted painted;
        const auto rowOf = [](QTreeView *list) {
            const QRect cell = list->visualRect(list->selectionModel()->selectedRows(1).first());
            return QRect(0, cell.top(), list->viewport()->width(), cell.height());
        };
        qApp->installEventFilter(&painted);
        QTest::keyClick(main, Qt::Key_Return);
        QCOMPARE(w->focusWidget(), detail);
        QCoreApplication::processEvents();
        for (QTreeView *list : {main, detail}) {
            QVERIFY(!painted.regions.value(list).intersects(list->contentsRect())); // its border at most
            QVERIFY(!painted.regions.contains(list->header()->viewport()));
            QVERIFY(!painted.regions.contains(list->verticalScrollBar()));
            const QRegion region = painted.regions.value(list->viewport());
            QVERIFY(!region.isEmpty());
            QVERIFY2(rowOf(list).contains(region.boundingRect()), qPrintable(list->objectName()));
        }
        painted.regions.clear();
        w->filterCombo()->setFocus();
        detail->setFocus();
        QCoreApplication::processEvents();
        QVERIFY(!painted.regions.contains(main->viewport()));
        QVERIFY(!painted.regions.contains(detail->header()->viewport()));
        QVERIFY(rowOf(detail).contains(painted.regions.value(detail->viewport()).boundingRect()));
        qApp->removeEventFilter(&painted);
    }

    // The applications tab keeps both lists in their stored order: the headers then offer
    // no sorting, and say why.
    void applicationsTabHeadersDoNotSort()
    {
        frmSprav *w = open(0);
        QHeaderView *header = w->mainList()->header();
        QVERIFY(header->sectionsClickable());
        QVERIFY(header->toolTip().isEmpty());
        const int sortColumn = w->sortColumn();
        QTest::mouseClick(w->tab(1), Qt::LeftButton);
        QVERIFY(w->noSort());
        for (QTreeView *list : {w->mainList(), w->detailList()}) {
            QVERIFY(!list->header()->sectionsClickable());
            QVERIFY(list->header()->toolTip().contains(QStringLiteral("Специальности")));
        }
        const QStringList before = column(w->mainModel(), 3);
        const int x = header->sectionViewportPosition(3) + header->sectionSize(3) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        QCOMPARE(w->sortColumn(), sortColumn);
        QCOMPARE(column(w->mainModel(), 3), before);
        QTest::mouseClick(w->tab(0), Qt::LeftButton);
        QVERIFY(header->sectionsClickable());
        QVERIFY(header->toolTip().isEmpty());
    }

    // ---- dispatch: toolbar, the main window's menu, keys ----

    void dispatch_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("how");  // "button:key", "key:code" on the main list, "detail:code"
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("tipSpr");
        QTest::addColumn<qint64>("curId");
        QTest::addColumn<QString>("mode"); // new, edit, copy
        QTest::addRow("add button") << 1 << "button:keyAdd" << "editor" << 1 << qint64(0) << "new";
        QTest::addRow("edit button") << 1 << "button:keyEdit" << "editor" << 1 << qint64(2) << "edit";
        QTest::addRow("copy button") << 1 << "button:keyCopy" << "editor" << 1 << qint64(2) << "copy";
        QTest::addRow("Insert") << 2 << "key:Insert" << "editor" << 2 << qint64(0) << "new";
        QTest::addRow("Enter") << 2 << "key:Enter" << "editor" << 2 << qint64(2) << "edit";
        QTest::addRow("F9") << 2 << "key:F9" << "editor" << 2 << qint64(2) << "copy";
        QTest::addRow("applicant edit") << 0 << "button:keyEdit" << "editor" << 21 << qint64(1) << "edit";
        QTest::addRow("applicant Enter") << 0 << "key:Enter" << "" << -1 << qint64(-1) << "";
        QTest::addRow("detail Insert") << 0 << "detail:Insert" << "editor" << 15 << qint64(0) << "new";
        QTest::addRow("detail Enter") << 0 << "detail:Enter" << "editor" << 15 << qint64(1) << "edit";
        QTest::addRow("detail button") << 0 << "detailbutton:keyCopy" << "editor" << 15 << qint64(1) << "copy";
        QTest::addRow("sheet add") << 19 << "button:keyAdd" << "document" << 19 << qint64(0) << "new";
        QTest::addRow("order copy") << 26 << "key:F9" << "document" << 26 << qint64(3) << "copy";
        QTest::addRow("declension edit") << 34 << "button:keyEdit" << "editor" << 34 << qint64(1) << "edit";
        QTest::addRow("declension add") << 34 << "button:keyAdd" << "" << -1 << qint64(-1) << "";
        QTest::addRow("declension Enter") << 34 << "key:Enter" << "" << -1 << qint64(-1) << "";
        QTest::addRow("shift+Insert") << 1 << "key:Shift+Insert" << "" << -1 << qint64(-1) << "";
        QTest::addRow("import") << 2 << "button:keyImp" << "import" << 2 << qint64(-2) << "";
    }
    void dispatch()
    {
        QFETCH(int, kind);
        QFETCH(QString, how);
        QFETCH(QString, window);
        QFETCH(int, tipSpr);
        QFETCH(qint64, curId);
        QFETCH(QString, mode);
        frmSprav *w = open(kind);
        QTreeView *list = w->mainList();
        if (kind == 0) {
            w->selectOnly(list, 0);                             // applicant 1, "9"
            w->selectOnly(w->detailList(), 1);                  // his passport
        } else {
            w->selectOnly(list, list->model()->rowCount() - 1);
        }
        const QString what = how.section(':', 1);
        const QString type = how.section(':', 0, 0);
        if (type == "button") {
            list->setFocus();
            w->Toolbar1_ButtonClick(what);
        } else if (type == "detailbutton") {
            w->detailList()->setFocus();
            w->button(what)->trigger();
        } else {
            QTreeView *target = type == "detail" ? w->detailList() : list;
            const Qt::KeyboardModifiers mods = what.startsWith("Shift+") ? Qt::ShiftModifier : Qt::NoModifier;
            const QString name = QString(what).remove("Shift+");
            const Qt::Key key = name == "Insert" ? Qt::Key_Insert : name == "Enter" ? Qt::Key_Return : Qt::Key_F9;
            QTest::keyClick(target, key, mods);
        }
        if (window.isEmpty()) {
            QVERIFY2(m_opened.isEmpty(), qPrintable(m_opened.value(0).window));
            if (how == "key:Enter" && kind == 0)
                QCOMPARE(w->focusWidget(), w->detailList());
            return;
        }
        QCOMPARE(m_opened.size(), 1);
        const Opened o = m_opened.first();
        QCOMPARE(o.window, window);
        QCOMPARE(o.tipSpr, tipSpr);
        if (curId >= 0)
            QCOMPARE(o.curId, curId);
        if (mode == "new")
            QVERIFY(o.newMode && !o.copyMode && !o.editExisting);
        if (mode == "edit")
            QVERIFY(!o.newMode && !o.copyMode && o.editExisting);
        if (mode == "copy")
            QVERIFY(o.newMode && o.copyMode && !o.editExisting);
        if (type == "detail" && what == "Insert")
            QCOMPARE(o.parentId, 1);
    }

    void menuItemsPressTheButtons()
    {
        // The main window's "Действия" items reach the window by button key, shown or not.
        frmSprav *w = open(34);
        w->selectOnly(w->mainList(), 0);
        for (const char *key : {"keyAdd", "keyCopy", "keyDel"})
            w->Toolbar1_ButtonClick(QString::fromLatin1(key));
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(m_msgs->count(), 0);
        w->Toolbar1_ButtonClick("keyEdit");
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first().curId, 2);
    }

    void escapeAndFocus()
    {
        frmSprav *w = open(2);
        w->mainList()->setFocus();
        QTest::keyClick(w->mainList(), Qt::Key_Escape);
        QCOMPARE(w->focusWidget(), w->filterCombo());
        QTest::keyClick(w->filterCombo(), Qt::Key_Return);
        QCOMPARE(w->focusWidget(), w->mainList());
        frmSprav *f = open(1);
        f->mainList()->setFocus();
        QTest::keyClick(f->mainList(), Qt::Key_Escape);
        QCOMPARE(f->focusWidget(), f->mainList());
        frmSprav *a = open(0);
        a->detailList()->setFocus();
        QTest::keyClick(a->detailList(), Qt::Key_Escape);
        QCOMPARE(a->focusWidget(), a->mainList());
    }

    void doubleClicks()
    {
        frmSprav *w = open(38);
        run("DELETE FROM COURCE");
        w->Ref();
        QTest::mouseDClick(w->mainList()->viewport(), Qt::LeftButton);
        QTRY_COMPARE(m_opened.size(), 1);
        QVERIFY(m_opened.first().newMode);
        run("DELETE FROM Abit");
        run("DELETE FROM PADEG");
        frmSprav *d = open(34);
        QTest::mouseDClick(d->mainList()->viewport(), Qt::LeftButton);
        QTest::qWait(20);
        QCOMPARE(m_opened.size(), 1);
    }

    void detailAddRefusals()
    {
        frmSprav *w = open(0);
        w->mainList()->selectionModel()->clearSelection(); // nobody chosen
        w->detailList()->setFocus();
        w->Toolbar1_ButtonClick("keyAdd");
        QCOMPARE(m_msgs->last(), QStringLiteral("Сначала выберите абитуриента, для которого необходимо ввести данные."));
        w->selectOnly(w->mainList(), 0);
        w->tab(2)->click();
        run("DELETE FROM Exam");
        run("DELETE FROM Vedom");
        w->detailList()->setFocus();
        w->Toolbar1_ButtonClick("keyAdd");
        QCOMPARE(m_msgs->last(), QStringLiteral("Список экзаменационных ведомостей пуст. Сначала заполните список "
                                                "экзаменационных ведомостей, после чего можно будет вводить данные."));
        QVERIFY(m_opened.isEmpty());
    }

    void orderNeedsPlanFigures()
    {
        frmSprav *w = open(26);
        w->selectId(w->mainList(), 3); // direction 2 by correspondence: its figures are for full-time study
        w->mainList()->setFocus();
        w->Toolbar1_ButtonClick("keyEdit");
        QCOMPARE(m_msgs->last(), PlanMissingText);
        QVERIFY(m_opened.isEmpty());
        // A figure without a date counts for every year.
        run("INSERT INTO Colm (idSpec, idFO, idBudget, idStep, cmest) VALUES (2, 1, 1, 1, 3)");
        w->Toolbar1_ButtonClick("keyEdit");
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first().window, QStringLiteral("document"));
    }

    // A plan figure whose date is blank text counts for every year, as one without a date
    // does: the order opens from the list as it counts in the order window.
    void orderPlanWithABlankDate_data()
    {
        QTest::addColumn<QVariant>("date");
        QTest::newRow("none") << QVariant();
        QTest::newRow("empty text") << QVariant(QStringLiteral(""));
        QTest::newRow("blanks") << QVariant(QStringLiteral("  "));
    }
    void orderPlanWithABlankDate()
    {
        QFETCH(QVariant, date);
        run("INSERT INTO Colm (idSpec, idFO, idBudget, idStep, cmest, dateColm) VALUES (2, 1, 1, 1, 3, ?)", {date});
        frmSprav *w = open(26);
        w->selectId(w->mainList(), 3);
        w->mainList()->setFocus();
        QTest::keyClick(w->mainList(), Qt::Key_Return);
        QCOMPARE(m_msgs->count(), 0);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first().window, QStringLiteral("document"));
    }

    void printCommands()
    {
        QList<PrintMember> printed;
        ListSeams().printApplicant = [&](frmSprav *, PrintCall c) { printed << c.member; };
        int summaries = 0, zachLists = 0;
        ListSeams().printSummarySheet = [&] { ++summaries; };
        ListSeams().printZachLists = [&] { ++zachLists; };
        Modes().ZayavForm = 3;
        frmSprav *w = open(0);
        w->mainList()->selectionModel()->clearSelection(); // nobody chosen
        m_msgs->answer(MsgAnswer::Yes);
        w->Toolbar1_ButtonClick("PrintV");
        QCOMPARE(m_msgs->last(), QStringLiteral("Печатать заявление абитуриента?"));
        m_msgs->answer(MsgAnswer::No);
        w->printItem("keyCard")->trigger();
        QCOMPARE(printed, QList<PrintMember>{PrintMember::ZayavlenieNovoe});
        open(19)->Toolbar1_ButtonClick("keySved");
        open(26)->Toolbar1_ButtonClick("keySved");
        QCOMPARE(summaries, 1);
        QCOMPARE(zachLists, 1);
    }

    // ---- the hand-over: after the editor saved ----

    void filterFollowsTheSavedRow()
    {
        frmSprav *w = open(2);
        w->filterCombo()->setCurrentIndex(1); // Экономический
        w->mainList()->setFocus();
        m_editorAction = [] {
            QCOMPARE(Hand().FilterId, 1);
            run("INSERT INTO Spec (ID, Naim, idFac) VALUES (10, 'Право', 2)");
            Hand().CurId = 10;
            Hand().DlgOk = true;
        };
        w->Toolbar1_ButtonClick("keyAdd");
        QCOMPARE(w->filterCombo()->currentIndex(), 2);
        QCOMPARE(setting("DG2"), QStringLiteral("2"));
        QCOMPARE(w->selectedId(w->mainList()), 10);

        // Under "<ВСЕ>" the filter stays.
        w->filterCombo()->setCurrentIndex(0);
        m_editorAction = [] {
            run("INSERT INTO Spec (ID, Naim, idFac) VALUES (11, 'Аудит', 1)");
            Hand().CurId = 11;
            Hand().DlgOk = true;
        };
        w->Toolbar1_ButtonClick("keyAdd");
        QCOMPARE(w->filterCombo()->currentIndex(), 0);
        QCOMPARE(w->selectedId(w->mainList()), 11);
    }

    // A new order saved in its window: the list stands on it with the keys, not only with the
    // highlight; Home goes to the first order and Enter opens the one highlighted.
    void newOrderIsTheKeysRow()
    {
        frmSprav *w = open(26);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTreeView *list = w->mainList();
        w->selectOnly(list, 0);
        list->setFocus();
        m_editorAction = [] {
            run("INSERT INTO PrZach (ID, prikaz, dZach, idFO, idStep, idSpec) VALUES (40, '55', '2024-08-05', 2, 1, 1)");
            SetRecordInHand(KindPrZach, 40);
            Hand().CurId = 40;
            Hand().DlgOk = true;
        };
        w->Toolbar1_ButtonClick("keyAdd");
        const int row = w->mainModel()->rowOfId(40);
        QVERIFY(row > 0);
        QCOMPARE(w->selectedRow(list), row);
        QCOMPARE(list->currentIndex().row(), row);
        // The focus that comes back with the window finds the keys on the same row.
        list->clearFocus();
        list->setFocus(Qt::ActiveWindowFocusReason);
        QCOMPARE(list->currentIndex().row(), row);
        // A list left with its highlight and no current row (its rows told anew) takes the
        // keys back on the highlighted row, not on the first.
        list->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        QCOMPARE(w->selectedRow(list), row);
        list->clearFocus();
        list->setFocus(Qt::ActiveWindowFocusReason);
        QCOMPARE(list->currentIndex().row(), row);
        QTest::keyClick(list, Qt::Key_Home);
        QCOMPARE(w->selectedRow(list), 0);
        QCOMPARE(list->currentIndex().row(), 0);
    }

    void notSavedNothingRefreshed()
    {
        frmSprav *w = open(1);
        w->selectOnly(w->mainList(), 0);
        m_editorAction = [] { run("INSERT INTO Fac (Naim) VALUES ('Новый')"); };
        w->Toolbar1_ButtonClick("keyEdit");
        QCOMPARE(w->mainModel()->rows(), 2);
        // An applicant's editor left without saving: no refresh, no copy.
        frmSprav *a = open(0);
        a->selectId(a->mainList(), 1);
        m_editorAction = [] {
            ListHand().AbitDiscarded = true;
            Hand().DlgOk = true;
        };
        run("DELETE FROM Abit WHERE ID=4");
        a->Toolbar1_ButtonClick("keyCopy");
        QCOMPARE(a->mainModel()->rows(), 4);
        QVERIFY(!ListHand().AbitDiscarded);
        QCOMPARE(m_msgs->count(), 0);
    }

    void windowClosedWhileTheEditorIsOpen()
    {
        for (const char *key : {"keyAdd", "keyEdit", "keyCopy"}) {
            frmSprav *w = open(1);
            w->selectOnly(w->mainList(), 0);
            w->mainList()->setFocus();
            m_editorAction = [this] {
                Hand().DlgOk = true;
                m_windows.clear();
            };
            w->Toolbar1_ButtonClick(QString::fromLatin1(key));
            QVERIFY(m_windows.empty());
        }
    }

    void applicantCopy()
    {
        frmSprav *w = open(0);
        w->filterCombo()->setCurrentIndex(1);
        w->selectId(w->mainList(), 1);
        m_editorAction = [] {
            run("INSERT INTO Abit (ID, RegN, Fam) VALUES (50, '50', 'Копия')");
            Hand().CurId = 50;
            Hand().DlgOk = true;
        };
        m_msgs->answer(MsgAnswer::Yes);
        w->Toolbar1_ButtonClick("keyCopy");
        QCOMPARE(m_msgs->last(), QStringLiteral("У копируемого абитуриента уже были заполнены документы, специальности, "
                                                "иностранные языки. Копировать эти данные новому абитуриенту?"));
        QCOMPARE(RowCount("SELECT * FROM SdDoc WHERE idAb=50"), 2);
        QCOMPARE(RowCount("SELECT * FROM PriorSpec WHERE idAb=50"), 2);
        // Listed under its direction, selected, its documents shown.
        QCOMPARE(w->selectedId(w->mainList()), 50);
        QCOMPARE(w->detailModel()->rows(), 2);
    }

    void newApplicantHiddenByTheFilters()
    {
        frmSprav *w = open(0);
        w->filterCombo()->setCurrentIndex(1);
        w->sexCombo()->setCurrentIndex(2);
        m_editorAction = [] {
            run("INSERT INTO Abit (ID, RegN, Fam, pol) VALUES (60, '60', 'Новиков', 0)");
            Hand().CurId = 60;
            Hand().DlgOk = true;
        };
        w->Toolbar1_ButtonClick("keyAdd");
        QCOMPARE(w->filterCombo()->currentIndex(), 0);
        QCOMPARE(w->sexCombo()->currentIndex(), 0);
        QCOMPARE(w->selectedId(w->mainList()), 60);
    }

    void detailRowSaved()
    {
        frmSprav *w = open(0);
        w->filterCombo()->setCurrentIndex(2); // direction 2: applicants 1 and 3
        w->selectId(w->mainList(), 3);
        w->tab(3)->click();
        w->detailList()->setFocus();
        m_editorAction = [] {
            QCOMPARE(Hand().ParentId, 3);
            run("INSERT INTO YazAb (ID, idAb, idInYaz) VALUES (30, 3, 2)");
            Hand().CurId = 30;
            ListHand().SelAbId = 3;
            Hand().DlgOk = true;
        };
        w->Toolbar1_ButtonClick("keyAdd");
        QCOMPARE(w->filterCombo()->currentIndex(), 0);
        QCOMPARE(w->mainModel()->rows(), 4);
        QCOMPARE(w->selectedId(w->mainList()), 3);
        QCOMPARE(column(w->detailModel(), 1), QStringList{"Испанский"});
        QCOMPARE(w->selectedId(w->detailList()), 30);
        QVERIFY(!ListHand().DetailSaved);
    }

    void copyDocumentKinds()
    {
        frmSprav *w = open(0);
        w->selectId(w->mainList(), 1);
        w->selectOnly(w->detailList(), 1);
        w->detailList()->setFocus();
        m_editorAction = [] { run("DELETE FROM SdDoc WHERE ID=2"); };
        w->Toolbar1_ButtonClick("keyCopyTo");
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first().window, QStringLiteral("choice"));
        QCOMPARE(m_opened.first().parentId, 1);
        QCOMPARE(w->detailModel()->rows(), 1);
        QCOMPARE(w->selectedId(w->detailList()), 1);
        // No applicant in hand: the dialog is not opened.
        w->filterCombo()->setCurrentIndex(3);
        w->Toolbar1_ButtonClick("keyCopyTo");
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_msgs->last(), QStringLiteral("Список абитуриентов пуст. Сначала заполните список абитуриентов, после "
                                                "чего можно будет вводить данные."));
    }

    // ---- inside the main window ----

    void fromTheMainWindow()
    {
        frmMain main;
        main.show();
        main.menuItem("mnuSpravAb")->trigger();
        auto *w = qobject_cast<frmSprav *>(main.mdiArea()->subWindowList().value(0)->widget());
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Абитуриенты"));
        QCOMPARE(w->mainModel()->columnCount(), 20);
        QCOMPARE(w->mainModel()->rows(), 4);
        QVERIFY(ActionsMenu()->menuAction()->isVisible());

        // "Действия" presses the window's buttons, on the list that has the focus.
        w->selectId(w->mainList(), 3);
        w->mainList()->setFocus();
        main.menuItem("mnuDS2")->trigger();
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.first().tipSpr, 21);
        QCOMPARE(m_opened.first().curId, 3);
        w->detailList()->setFocus();
        main.menuItem("mnuDS1")->trigger();
        QCOMPARE(m_opened.size(), 2);
        QCOMPARE(m_opened.last().tipSpr, 15);
        QCOMPARE(m_opened.last().parentId, 3);

        // "Обновить" refreshes the active list.
        run("INSERT INTO Abit (RegN, Fam) VALUES ('13', 'Новый')");
        main.menuItem("mnuViewRefresh")->trigger();
        QCOMPARE(w->mainModel()->rows(), 5);

        // Another kind's window: the menu stays; a journal: it goes.
        main.menuItem("mnuSprFac")->trigger();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 2);
        QVERIFY(ActionsMenu()->menuAction()->isVisible());
        main.menuItem("mnuReg")->trigger();
        QVERIFY(!ActionsMenu()->menuAction()->isVisible());
        main.menuItem("mnuSpravAb")->trigger();
        QVERIFY(ActionsMenu()->menuAction()->isVisible());
        QCOMPARE(main.mdiArea()->activeSubWindow()->widget(), w);
    }

    // An order opened and closed leaves its ID in hand: the applicants window keeps its
    // own applicant instead of the one whose ID is the order's number.
    void anotherKindsRecordLeavesTheRowAlone()
    {
        frmMain main;
        main.show();
        main.menuItem("mnuSpravAb")->trigger();
        auto *w = qobject_cast<frmSprav *>(main.mdiArea()->activeSubWindow()->widget());
        QVERIFY(w);
        w->setClock([this] { return m_now; });
        clickRow(w->mainList(), 3);
        QCOMPARE(w->selectedId(w->mainList()), 3);

        main.menuItem("mnuZachAb")->trigger();
        auto *orders = qobject_cast<frmSprav *>(main.mdiArea()->activeSubWindow()->widget());
        QVERIFY(orders && orders != w);
        orders->setClock([this] { return m_now; });
        // The document window hands its document's ID back when it closes.
        m_editorAction = [] { Hand().CurId = 1; };
        clickRow(orders->mainList(), 1, true);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.last().window, QStringLiteral("document"));

        tick();
        main.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(w->parentWidget()));
        QCOMPARE(main.mdiArea()->activeSubWindow()->widget(), w);
        QCOMPARE(w->selectedId(w->mainList()), 3);
        QCOMPARE(Hand().ParentId, 3);
        // The orders list selects it: it is one of its own.
        tick();
        main.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(orders->parentWidget()));
        QCOMPARE(orders->selectedId(orders->mainList()), 1);
    }

    // The row the clerk chose stays the current one: a card opened and closed unsaved, F5,
    // a filter that hides the row for a while, another window and back (with the file
    // changed meanwhile, so that the list is read again); "Изменить" and "Удалить" act on it.
    void theClerksRowOutlivesRefreshes()
    {
        frmMain main;
        main.show();
        frmSprav *a = fromMenu(main, "mnuSpravAb");
        QVERIFY(a);
        QTreeView *list = a->mainList();

        clickRow(list, 1, true); // Иванов's card, closed without saving
        QTRY_COMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.last().curId, 1);
        clickRow(list, 3); // Петрова
        main.menuItem("mnuViewRefresh")->trigger();
        QCOMPARE(a->selectedId(list), 3);
        QCOMPARE(Hand().ParentId, 3);

        // A card saved: the saved applicant is selected once, then the clerk's click wins.
        m_editorAction = [] {
            SetRecordInHand(21, 1);
            Hand().DlgOk = true;
        };
        clickRow(list, 1);
        main.menuItem("mnuDS2")->trigger();
        QCOMPARE(a->selectedId(list), 1);
        m_editorAction = nullptr;
        clickRow(list, 3);
        a->filterCombo()->setCurrentIndex(1); // Экономика: she did not apply there
        QCOMPARE(a->mainModel()->rowOfId(3), -1);
        a->filterCombo()->setCurrentIndex(0);
        QCOMPARE(a->selectedId(list), 3);
        emit list->header()->sectionClicked(2); // by surname
        QCOMPARE(a->selectedId(list), 3);

        main.menuItem("mnuZachAb")->trigger();
        QVERIFY(main.mdiArea()->activeSubWindow()->widget() != a);
        run("INSERT INTO Abit (ID, RegN, Fam) VALUES (50, '50', 'Новикова')");
        tick();
        main.menuItem("mnuSpravAb")->trigger();
        QCOMPARE(main.mdiArea()->activeSubWindow()->widget(), a);
        QVERIFY(a->mainModel()->rowOfId(50) >= 0);
        QCOMPARE(a->selectedId(list), 3);
        QCOMPARE(Hand().ParentId, 3);

        main.menuItem("mnuDS2")->trigger();
        QCOMPARE(m_opened.last().curId, 3);
        m_msgs->answer(MsgAnswer::Yes);
        main.menuItem("mnuDS4")->trigger();
        QCOMPARE(m_msgs->last(), QStringLiteral("Невозможно удалить строку \"Петрова М. П. (11)\", так как она используется в "
                                                "справочнике \"Приоритет направлений\"."));
    }

    // With the documents sorted by name, deleting an application leaves the others in
    // priority order, and a move then exchanges priorities with the neighbour in that order.
    void applicationsStayInPriorityOrder()
    {
        addApplications();
        frmSprav *a = open(0);
        QTreeView *detail = a->detailList();
        clickRow(a->mainList(), 4);
        QHeaderView *header = detail->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(1) + 5, 5));
        QCOMPARE(a->sortColumn(true), 2);
        a->tab(1)->click();
        const QStringList names{"Юриспруденция  1 курс", "Экономика - 080100  1 курс", "Биология  1 курс",
                                "Астрономия  1 курс"};
        QCOMPARE(column(a->detailModel(), 1), names);

        clickRow(detail, 11);
        m_msgs->answer(MsgAnswer::Yes);
        QTest::keyClick(detail, Qt::Key_Delete);
        QCOMPARE(column(a->detailModel(), 1), (QStringList{names[0], names[2], names[3]}));
        QVERIFY(!header->isSortIndicatorShown());

        clickRow(detail, 12); // Биология, the second choice now
        QTRY_VERIFY(a->buttonEnabled("keyUp"));
        a->button("keyUp")->trigger();
        QCOMPARE(priorities(), QStringLiteral("10:3 12:1 13:4"));
        QCOMPARE(column(a->detailModel(), 1), (QStringList{names[2], names[0], names[3]}));
        QCOMPARE(a->selectedId(detail), 12);
    }

    // Whatever order the list shows, a move counts neighbours in the stored order.
    void moveCountsTheStoredOrder()
    {
        addApplications();
        frmSprav *a = open(0);
        clickRow(a->mainList(), 4);
        a->tab(1)->click();
        a->detailModel()->sortByColumn(2, false, SortKind::Text); // by name, as if shown so
        clickRow(a->detailList(), 12);                            // Биология, third in priority
        QTRY_VERIFY(a->buttonEnabled("keyUp"));
        a->button("keyUp")->trigger();
        QCOMPARE(priorities(), QStringLiteral("10:1 11:3 12:2 13:4"));
        QCOMPARE(a->selectedId(a->detailList()), 12);
    }

    // A long campaign's applicants window reads its first page alone; the status line counts
    // every row, typing finds a surname further down (the status line follows); a header click
    // sorts the whole list and the rows are still read by pages, typing and the keys going by
    // the new order.
    void longListShowsItsFirstPageAtOnce()
    {
        QVERIFY(run("WITH RECURSIVE n(i) AS (SELECT 13 UNION ALL SELECT i + 1 FROM n WHERE i < 312)"
                    " INSERT INTO Abit (ID, RegN, Fam, pol) SELECT 100 + i, CAST(i AS TEXT), 'Фам' || CAST(1000 - i AS TEXT),"
                    " i % 2 FROM n"));
        frmSprav *w = open(0);
        ListModel *m = w->mainModel();
        QTreeView *list = w->mainList();
        QCOMPARE(m->rows(), 304);
        QVERIFY(!m->whole());
        QCOMPARE(m->rowsRead(), m->pageRows());
        clickRow(list, 1);
        QCOMPARE(CurrentStatusText(), QStringLiteral("Строка: 1. Всего строк: 304. "));
        list->setFocus();
        TypeLikeAKeyboard(QStringLiteral("Фам750"));
        QCOMPARE(m->cell(list->currentIndex().row(), 1), QStringLiteral("250"));
        QCOMPARE(list->currentIndex().row(), 241);
        QCOMPARE(CurrentStatusText(), QStringLiteral("Строка: 242. Всего строк: 304. ")); // the row typing found
        QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(m->cell(list->currentIndex().row(), 1), QStringLiteral("312"));
        QVERIFY(!m->whole()); // pages alone were read
        // The clerk clicks "Фамилия": the list stands by surname, read by pages still, the
        // current applicant current in his new place, the status line saying where.
        const int readBefore = m->rowsRead();
        QHeaderView *header = list->header();
        const int x = header->sectionViewportPosition(2) + header->sectionSize(2) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        QCOMPARE(w->sortColumn(), 3);
        QVERIFY(!m->whole());
        QVERIFY(m->rowsRead() - readBefore <= 2 * m->pageRows());
        QCOMPARE(m->rows(), 304);
        QCOMPARE(m->cell(list->currentIndex().row(), 1), QStringLiteral("312"));
        QCOMPARE(list->currentIndex().row(), 4);
        QCOMPARE(CurrentStatusText(), QStringLiteral("Строка: 5. Всего строк: 304. "));
        QCOMPARE(m->cell(0, 2), QStringLiteral("Иванов"));
        QCOMPARE(m->cell(4, 2), QStringLiteral("Фам688"));
        // Typing finds a surname further down in the new order (a search of its own, begun
        // after the pause that ends the one before); the last row is the last surname.
        QTest::qWait(QApplication::keyboardInputInterval() + 100);
        TypeLikeAKeyboard(QStringLiteral("Фам750"));
        QCOMPARE(list->currentIndex().row(), 66);
        QCOMPARE(m->cell(66, 1), QStringLiteral("250"));
        QCOMPARE(CurrentStatusText(), QStringLiteral("Строка: 67. Всего строк: 304. "));
        QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(list->currentIndex().row(), 303);
        QCOMPARE(m->cell(303, 2), QStringLiteral("Фам987"));
        // The same header again reverses the order.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        QCOMPARE(m->cell(0, 2), QStringLiteral("Фам987"));
        QCOMPARE(list->currentIndex().row(), 0);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        QVERIFY(!m->whole());
        w->Ref();
        QCOMPARE(m->rows(), 304);
        QVERIFY(!m->whole());
        QCOMPARE(m->cell(303, 2), QStringLiteral("Фам987"));
        QCOMPARE(list->currentIndex().row(), 303);
    }

    // A long list sorted by a header and a direction chosen, then every direction again: the
    // order it had comes back with no table read whole, the chosen applicant current again;
    // once the file has changed the list is read anew.
    void filterBackToAllKeepsTheSortedOrder()
    {
        QVERIFY(run("WITH RECURSIVE n(i) AS (SELECT 13 UNION ALL SELECT i + 1 FROM n WHERE i < 312)"
                    " INSERT INTO Abit (ID, RegN, Fam, pol) SELECT 100 + i, CAST(i AS TEXT), 'Фам' || CAST(1000 - i AS TEXT),"
                    " i % 2 FROM n"));
        QVERIFY(run("INSERT INTO PriorSpec (idSpec, idAb, Sort) SELECT 1, ID, 1 FROM Abit WHERE ID > 100 AND ID % 3 = 0"));
        frmSprav *w = open(0);
        ListModel *m = w->mainModel();
        QTreeView *list = w->mainList();
        QHeaderView *header = list->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(2) + header->sectionSize(2) / 2, header->height() / 2));
        QCOMPARE(w->sortColumn(), 3);
        clickRow(list, 400); // "300", Фам700
        QCOMPARE(CurrentStatusText(), QStringLiteral("Строка: 17. Всего строк: 304. "));
        QList<qint64> sorted;
        for (int r = 0; r < m->rows(); ++r)
            sorted << m->rowId(r);
        FullScans worst;
        QComboBox *direction = w->filterCombo();
        const int economics = direction->findData(QVariant(qint64(1)));
        QVERIFY(economics > 0);
        direction->setCurrentIndex(economics);
        QCOMPARE(m->rows(), 102); // Иванов, иванова and a hundred of them
        QCOMPARE(m->cell(0, 2), QStringLiteral("Иванов"));
        worst.reset();
        direction->setCurrentIndex(0);
        worst.stop();
        QVERIFY2(worst.steps <= m->pageRows(), worst.sql.constData());
        QVERIFY(!m->whole());
        QCOMPARE(m->rows(), 304);
        QList<qint64> again;
        for (int r = 0; r < m->rows(); ++r)
            again << m->rowId(r);
        QCOMPARE(again, sorted);
        QCOMPARE(w->selectedId(list), 400);
        QCOMPARE(CurrentStatusText(), QStringLiteral("Строка: 17. Всего строк: 304. "));
        QCOMPARE(m->cell(16, 2), QStringLiteral("Фам700"));
        // A surname changed meanwhile: the order is read again and shows it.
        direction->setCurrentIndex(economics);
        QVERIFY(run("UPDATE Abit SET Fam = 'Аалто' WHERE ID = 400"));
        direction->setCurrentIndex(0);
        QCOMPARE(m->cell(0, 2), QStringLiteral("Аалто"));
        QCOMPARE(w->selectedId(list), 400);
        QCOMPARE(list->currentIndex().row(), 0);
    }

    // An applicant deleted with everything of his, as a clerk does it (his list row by the
    // order window's command, his rows on each tab, then himself), reads no table whole: not
    // the list of every applicant, not every list row of the year.
    void deletingAnApplicantReadsNoWholeTable()
    {
        QVERIFY(run("WITH RECURSIVE n(i) AS (SELECT 13 UNION ALL SELECT i + 1 FROM n WHERE i < 412)"
                    " INSERT INTO Abit (ID, RegN, Fam, Zach) SELECT 100 + i, CAST(i AS TEXT), 'Фам', i % 10 = 0 FROM n"));
        QVERIFY(run("INSERT INTO SpZach (idAb, idPrz, Abzach) SELECT ID, 1, Zach FROM Abit WHERE ID > 100"));
        QVERIFY(run("INSERT INTO SpZach (ID, idAb, idPrz, Abzach) VALUES (900, 1, 1, 1)"));
        QVERIFY(run("UPDATE Abit SET Zach = 1 WHERE ID = 1"));
        frmSprav *w = open(0);
        FullScans worst;
        QList<qint64> listRows;
        QSqlQuery rows(Db());
        QVERIFY(rows.exec("SELECT ID FROM SpZach WHERE idAb = 1"));
        while (rows.next())
            listRows << rows.value(0).toLongLong();
        QCOMPARE(DeleteDocRows(KindPrZach, listRows), int(listRows.size()));
        w->selectId(w->mainList(), 1);
        for (int tab = 1; tab < 5; ++tab) {
            w->rb_Click(tab);
            if (w->detailModel()->rows() == 0)
                continue;
            w->detailList()->selectAll();
            m_msgs->answer(MsgAnswer::Yes);
            w->SprDel(w->detailList());
            QCOMPARE(w->detailModel()->rows(), 0);
        }
        w->selectId(w->mainList(), 1);
        w->mainList()->setFocus();
        m_msgs->answer(MsgAnswer::Yes);
        w->SprDel(w->mainList());
        worst.stop();
        QCOMPARE(TestSql::count("SELECT ID FROM Abit WHERE ID = 1"), qint64(0));
        QCOMPARE(w->mainModel()->rows(), 403);
        QVERIFY2(worst.steps < 100, worst.sql.constData());
    }

    // Applicants deleted from a long list read by pages leave the rest as it was read: the list
    // is neither counted nor read again (not after a command of the order window cancelled an
    // enrolment either, whose row was read again at once), stands on the row that took the
    // first one's place, and shows what the list read anew shows, in its order.
    void deletedApplicantsLeaveTheListAsRead_data()
    {
        QTest::addColumn<int>("sortCol"); // 0: the list's own order
        QTest::addColumn<QList<int>>("places"); // the rows selected, as the list shows them
        QTest::newRow("one far down") << 0 << QList<int>{300};
        QTest::newRow("the first") << 0 << QList<int>{0};
        QTest::newRow("several, one enrolled") << 0 << QList<int>{5, 6, 64, 299};
        QTest::newRow("sorted by surname, one far down") << 3 << QList<int>{250};
        QTest::newRow("sorted by surname, the last") << 3 << QList<int>{399};
    }
    void deletedApplicantsLeaveTheListAsRead()
    {
        QFETCH(int, sortCol);
        QFETCH(QList<int>, places);
        QVERIFY(run("DELETE FROM Abit"));
        QVERIFY(run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
                    " INSERT INTO Abit (ID, RegN, Fam, Zach) SELECT 1000 + (i * 7) % 400, CAST(i AS TEXT),"
                    " 'Фам' || substr('000' || CAST(i * 37 % 400 AS TEXT), -3), 0 FROM n"));
        frmSprav *w = open(0);
        QTreeView *list = w->mainList();
        ListModel *m = w->mainModel();
        QVERIFY(!m->whole());
        if (sortCol > 0)
            QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {},
                              QPoint(list->header()->sectionViewportPosition(sortCol - 1) + 5, 5));
        QVERIFY(!m->whole());
        int zachs = -1;
        for (int c = 1; c < m->columnCount(); ++c)
            if (m->columns().at(c).field == QLatin1String("zachs"))
                zachs = c;
        QVERIFY(zachs > 0);
        // The first one chosen was enrolled until the order window deleted his row, which took
        // his mark off and had his row read again at once; the second (when more are chosen)
        // stays enrolled, and stays.
        const qint64 cancelled = m->rowId(places.first());
        const qint64 stays = places.size() > 1 ? m->rowId(places.at(1)) : 0;
        QVERIFY(run("UPDATE Abit SET Zach = 1 WHERE ID IN (?, ?)", {cancelled, stays}));
        QVERIFY(run("INSERT INTO SpZach (ID, idAb, idPrz, Abzach) VALUES (900, ?, 1, 1), (901, ?, 1, 1)", {cancelled, stays}));
        w->Ref();
        QCOMPARE(m->cell(m->rowOfId(cancelled), zachs), QStringLiteral("Да"));
        QCOMPARE(DeleteDocRows(KindPrZach, {900}), 1);
        QCOMPARE(m->cell(m->rowOfId(cancelled), zachs), QStringLiteral("Нет"));

        QList<qint64> chosen;
        for (int p : places)
            chosen << m->rowId(p);
        list->selectionModel()->clearSelection();
        for (int p : places)
            list->selectionModel()->select(m->index(p, 1), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list->selectionModel()->setCurrentIndex(m->index(places.first(), 1), QItemSelectionModel::NoUpdate);
        list->setFocus();
        Statements statements;
        m_msgs->answer(MsgAnswer::Yes);
        w->SprDel(list);
        statements.stop();
        QVERIFY2(statements.listRead().isEmpty(), statements.listRead().constData());
        for (qint64 id : chosen)
            QCOMPARE(TestSql::count(QStringLiteral("SELECT ID FROM Abit WHERE ID = %1").arg(id)), qint64(id == stays ? 1 : 0));
        QCOMPARE(m->rows(), 400 - int(places.size()) + (stays != 0 ? 1 : 0));
        if (stays != 0)
            QVERIFY(m->rowOfId(stays) >= 0);
        const int stands = qMin(places.first(), m->rows() - 1);
        QCOMPARE(list->currentIndex().row(), stands);
        const qint64 standsOn = w->selectedId(list);
        QCOMPARE(standsOn, m->rowId(stands));
        const QList<QStringList> shown = everyCell(m);
        w->Ref();
        QCOMPARE(everyCell(m), shown);
        QCOMPARE(w->selectedId(list), standsOn);
    }

    // A row deleted from an applicant's rows on a tab leaves the others as they were read,
    // in their order, read neither again nor whole: the list stands on the row that took its
    // place and shows what the tab read anew shows.
    void deletedDetailRowLeavesTheOthersAsRead_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("more"); // rows added so that the applicant has three or more
        QTest::newRow("documents") << 0 << "INSERT INTO SdDoc (ID, idAb, idDoc, sDoc, nDoc) VALUES (3, 1, 1, '1', '2')";
        QTest::newRow("applications") << 1 << "INSERT INTO PriorSpec (ID, Sort, idSpec, idAb, idBudget, idFO, idStep) VALUES (6, 3, 1, 1, 2, 1, 1)";
        QTest::newRow("results") << 2 << "INSERT INTO Exam (ID, Ocenka, zpoint, idVedom, idAb) VALUES (2, '50', 50, 2, 1), (3, '60', 60, 1, 1)";
        QTest::newRow("languages") << 3 << "INSERT INTO YazAb (ID, idAb, idInYaz) VALUES (3, 1, 2)";
        QTest::newRow("certificates") << 4 << "INSERT INTO Svid (ID, num, point, zpoint, idPredm, idAb, idTip) VALUES (3, '113', 55, 55, 1, 1, 1)";
    }
    void deletedDetailRowLeavesTheOthersAsRead()
    {
        QFETCH(int, tab);
        QFETCH(QString, more);
        QVERIFY(run(more));
        frmSprav *w = open(0);
        w->selectId(w->mainList(), 1);
        w->rb_Click(tab);
        QTreeView *list = w->detailList();
        ListModel *m = w->detailModel();
        QVERIFY(m->rows() >= 3);
        const qint64 gone = m->rowId(1);
        w->selectOnly(list, 1);
        list->setFocus();
        Statements statements;
        m_msgs->answer(MsgAnswer::Yes);
        w->SprDel(list);
        statements.stop();
        for (const QByteArray &one : std::as_const(statements.sql))
            QVERIFY2(!one.contains("listrow("), one.constData());
        QCOMPARE(m->rowOfId(gone), -1);
        QCOMPARE(w->selectedRow(list), 1);
        const QList<QStringList> shown = everyCell(m);
        const qint64 standsOn = w->selectedId(list);
        w->rb_Click(tab);
        QCOMPARE(everyCell(m), shown);
        QCOMPARE(m->rowId(1), standsOn);
    }

    // An applicant deleted from the middle of the list leaves the list on the one who took his
    // place, whose details are read once: not first those of the list's top row.
    void deletedApplicantsPlaceReadOnce()
    {
        QVERIFY(run("INSERT INTO Abit (ID, RegN, Fam) VALUES (501, '501', 'Фам'), (502, '502', 'Фам'), (503, '503', 'Фам')"));
        QVERIFY(run("INSERT INTO SdDoc (idAb, idDoc) VALUES (503, 1)"));
        frmSprav *w = open(0);
        w->rb_Click(0);
        QTreeView *list = w->mainList();
        w->selectId(list, 501);
        QSignalSpy reads(w->detailModel(), &QAbstractItemModel::modelReset);
        w->selectId(list, 502); // from no details to none, as the deletion starts
        const qsizetype oneRead = reads.size();
        QVERIFY(oneRead > 0);
        QVERIFY(w->mainModel()->rowOfId(502) > 0);
        reads.clear();
        list->setFocus();
        m_msgs->answer(MsgAnswer::Yes);
        w->SprDel(list);
        QCOMPARE(TestSql::count("SELECT ID FROM Abit WHERE ID = 502"), qint64(0));
        QCOMPARE(w->selectedId(list), 503);
        QCOMPARE(w->detailModel()->rows(), 1);
        QCOMPARE(reads.size(), oneRead);
    }

    // The count deleted stays on the status line while the focus comes back to the list,
    // 0 after a refusal too; a header sort tells the row's new place.
    void statusLineKeepsTheDeletedCount()
    {
        frmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        frmSprav *a = fromMenu(main, "mnuSpravAb");
        QVERIFY(a);
        QTreeView *list = a->mainList();
        clickRow(list, 3);
        QCOMPARE(CurrentStatusText(), QStringLiteral("Строка: 3. Всего строк: 4. "));
        // The refusal's box takes the focus and gives it back.
        QWidget box;
        m_msgs->answer(MsgAnswer::Yes);
        m_msgs->whenShown([&box, &main] {
            box.show();
            box.activateWindow();
            box.setFocus();
            QCoreApplication::processEvents();
            box.hide();
            main.activateWindow();
        });
        QTest::keyClick(list, Qt::Key_Delete);
        QTRY_COMPARE(QApplication::focusWidget(), list);
        QCoreApplication::processEvents();
        QCOMPARE(CurrentStatusText(), QStringLiteral("Удалено строк: 0"));

        run("INSERT INTO Abit (ID, RegN, Fam) VALUES (60, '60', 'Лишний')");
        main.menuItem("mnuViewRefresh")->trigger();
        clickRow(list, 60);
        m_msgs->answer(MsgAnswer::Yes);
        QTest::keyClick(list, Qt::Key_Delete);
        QTRY_COMPARE(QApplication::focusWidget(), list);
        QCoreApplication::processEvents();
        QCOMPARE(CurrentStatusText(), QStringLiteral("Удалено строк: 1"));
        m_msgs->whenShown(nullptr);

        // Петрова is third by registration number and by surname, second by surname backwards.
        clickRow(list, 3);
        QCOMPARE(CurrentStatusText(), QStringLiteral("Строка: 3. Всего строк: 4. "));
        QHeaderView *header = list->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 5, 5));
        QCOMPARE(a->mainModel()->rowOfId(3), 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 5, 5));
        QCOMPARE(a->mainModel()->rowOfId(3), 1);
        QCOMPARE(CurrentStatusText(), QStringLiteral("Строка: 2. Всего строк: 4. "));
    }

    // The count deleted is an outcome told once: the clerk who goes to another window and
    // comes back finds the line telling his row again.
    void deletedCountGoesWithAWindowSwitch()
    {
        frmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        frmSprav *a = fromMenu(main, "mnuSpravAb");
        QVERIFY(a);
        QTreeView *list = a->mainList();
        clickRow(list, 3);
        m_msgs->answer(MsgAnswer::Yes);
        QTest::keyClick(list, Qt::Key_Delete);
        QCoreApplication::processEvents();
        QCOMPARE(CurrentStatusText(), QStringLiteral("Удалено строк: 0"));
        QMdiSubWindow *mine = main.mdiArea()->activeSubWindow();
        frmSprav *faculties = fromMenu(main, "mnuSprFac");
        QVERIFY(faculties);
        QCoreApplication::processEvents();
        main.mdiArea()->setActiveSubWindow(mine);
        QCoreApplication::processEvents();
        QCOMPARE(CurrentStatusText(), QStringLiteral("Строка: 3. Всего строк: 4. "));
    }

    // A save after which the filter follows the saved row to its master row: the line tells
    // the row the list stands on, not the one it stood on before the filter moved.
    void statusTellsTheSavedRowAfterTheFilterMoved()
    {
        frmSprav *w = open(2);
        w->filterCombo()->setCurrentIndex(1); // Экономический
        w->mainList()->setFocus();
        w->StatusRef(w->mainList());
        m_editorAction = [] {
            run("INSERT INTO Spec (ID, Naim, idFac) VALUES (10, 'Право', 2), (11, 'Аудит', 2), (12, 'Бизнес', 2)");
            Hand().CurId = 10;
            Hand().DlgOk = true;
        };
        w->Toolbar1_ButtonClick("keyAdd");
        QCOMPARE(w->filterCombo()->currentIndex(), 2);
        const int row = w->selectedRow(w->mainList());
        QCOMPARE(w->mainModel()->rowId(row), 10);
        QVERIFY(row > 0);
        QCOMPARE(CurrentStatusText(), QStringLiteral("Строка: %1. Всего строк: %2. Выделено строк: 1.")
                                          .arg(row + 1)
                                          .arg(w->mainModel()->rows()));
    }

    // A card opened by a double click shows nothing of the list behind it on its own status
    // line: what the list says of its rows stays on the main window's line.
    void cardShowsNoneOfTheListsLine_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("applicants") << int(KindAbitList);
        QTest::newRow("declension") << int(KindPadegList);
    }
    void cardShowsNoneOfTheListsLine()
    {
        QFETCH(int, kind);
        frmSprav *w = open(kind);
        QTreeView *list = w->mainList();
        QVERIFY(w->mainModel()->rows() > 0);
        QStringList onCard;
        m_editorAction = [&onCard] {
            QDialog card;
            card.setWindowModality(Qt::ApplicationModal);
            TakeStatusLine(&card, [&onCard](const QString &text) { onCard << text; });
            card.show();
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            card.hide();
        };
        const QModelIndex first = w->mainModel()->index(0, 2);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(first).center());
        QTRY_COMPARE(m_opened.size(), 1);
        QVERIFY2(onCard.isEmpty(), qPrintable(onCard.join(QLatin1Char('|'))));
    }

    // A refusal longer than the status line is read whole at 1366 pixels: the line wraps
    // onto the lines it needs, and a short text that follows takes one line again.
    void longRefusalReadWhole()
    {
        frmMain main;
        main.resize(1366, 740);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QVERIFY(fromMenu(main, "mnuSpravAb"));
        auto *line = main.statusBar()->findChild<QLabel *>(QStringLiteral("Status"));
        QVERIFY(line);
        const QString refusal = QStringLiteral("Строка не перемещена: она первая среди строк абитуриента «Иванов Иван Иванович "
                                               "(00009)» с видом финансирования «Бюджет субъектов РФ» и формой обучения «Очная»; "
                                               "строки переставляются только внутри него.");
        const int oneLine = line->height();
        SetStatusText(refusal);
        QTRY_VERIFY(line->height() >= line->heightForWidth(line->width()));
        QTRY_VERIFY(main.statusBar()->height() > line->geometry().bottom());
        QVERIFY(line->height() > oneLine);
        QVERIFY(line->fontMetrics().horizontalAdvance(refusal) > line->width());
        QVERIFY(line->geometry().top() >= 0);
        QTRY_VERIFY(main.statusBar()->geometry().bottom() < main.height());
        QVERIFY(main.grab().save(TestPicture(QStringLiteral("long-refusal.png"))));
        SetStatusText(QStringLiteral("Строка: 1. Всего строк: 4. "));
        QTRY_COMPARE(line->height(), oneLine);
    }

    // A list window closed: the window that becomes active does not show its rows' count.
    void closedListLeavesNoStatus()
    {
        frmMain main;
        main.show();
        auto *other = new QWidget;
        other->setWindowTitle(QStringLiteral("Помощник"));
        main.mdiArea()->addSubWindow(other)->show();
        frmSprav *w = fromMenu(main, "mnuSprFac");
        QVERIFY(w);
        clickRow(w->mainList(), 1);
        QVERIFY(CurrentStatusText().contains(QStringLiteral("Всего строк")));
        main.mdiArea()->activeSubWindow()->close();
        QTRY_COMPARE(main.mdiArea()->subWindowList().size(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(main.mdiArea()->activeSubWindow()->widget(), other);
        QVERIFY2(!CurrentStatusText().contains(QStringLiteral("Всего строк")), qPrintable(CurrentStatusText()));
    }

    // A list window opened from the menu or the toolbar takes the keys at once.
    void openedListTakesTheKeys_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("tipSpr");
        QTest::newRow("Факультеты") << "mnuSprFac" << 1;
        QTest::newRow("Направления") << "mnuSprSpec" << 2;
        QTest::newRow("Формы обучения") << "mnuSprFO" << 9;
        QTest::newRow("Контрольные цифры") << "mnuSprMest" << 28;
        QTest::newRow("Абитуриенты") << "mnuSpravAb" << 21;
        QTest::newRow("Абитуриенты, toolbar") << "tool:SpravStud" << 21;
        QTest::newRow("Направления, toolbar") << "tool:SpravSpec" << 2;
    }
    void openedListTakesTheKeys()
    {
        QFETCH(QString, how);
        QFETCH(int, tipSpr);
        frmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        if (how.startsWith("tool:"))
            main.toolButton(how.mid(5))->trigger();
        else
            main.menuItem(how)->trigger();
        auto *w = qobject_cast<frmSprav *>(main.mdiArea()->activeSubWindow()->widget());
        QVERIFY(w);
        QTRY_COMPARE(QApplication::focusWidget(), w->mainList());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.last().tipSpr, tipSpr);
        // A list opens on its first row, the applicants window too: Down goes on from it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(w->selectedRow(w->mainList()), 1);
        if (tipSpr != 21) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QCOMPARE(m_opened.size(), 2);
            QCOMPARE(m_opened.last().curId, w->mainModel()->rowId(0));
        }
    }

    // A journal opened from the menu takes the keys at once, on a highlighted row that the
    // status line names.
    void openedJournalTakesTheKeys()
    {
        run("INSERT INTO SdDoc (idAb, idDoc, sDoc, nDoc, Copy) VALUES (2, 5, '4511', '1', 0), (3, 5, '4512', '2', 0)");
        frmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        main.menuItem("mnuUchDoc")->trigger();
        QWidget *journal = main.mdiArea()->activeSubWindow()->widget();
        auto *list = journal->findChild<QTreeView *>(QStringLiteral("Лист"));
        QVERIFY(list);
        QVERIFY(list->model()->rowCount() > 1);
        QTRY_COMPARE(QApplication::focusWidget(), list);
        QCOMPARE(list->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(list->currentIndex().row(), 0);
        QVERIFY2(CurrentStatusText().startsWith(QStringLiteral("Строка: 1. ")), qPrintable(CurrentStatusText()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(list->currentIndex().row(), 1);
        QVERIFY(list->selectionModel()->isRowSelected(1));
        QVERIFY2(CurrentStatusText().startsWith(QStringLiteral("Строка: 2. ")), qPrintable(CurrentStatusText()));
    }

    // The institution's card closed, or the applicants window maximised: the keys go to the
    // list, not to the direction filter.
    void focusComesBackToTheList()
    {
        frmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        frmSprav *a = fromMenu(main, "mnuSpravAb");
        QVERIFY(a);
        QTRY_COMPARE(QApplication::focusWidget(), a->mainList());
        m_msgs->answer(MsgAnswer::No); // should the card ask to save
        QTimer::singleShot(0, [] { closeModalWhenUp(); });
        main.menuItem("mnuSpravMe")->trigger();
        main.activateWindow(); // as the window manager does when the card has gone
        QTRY_COMPARE(QApplication::focusWidget(), a->mainList());
        main.mdiArea()->activeSubWindow()->showMaximized();
        QTRY_VERIFY(main.mdiArea()->activeSubWindow()->isMaximized());
        QCoreApplication::processEvents();
        QTRY_COMPARE(QApplication::focusWidget(), a->mainList());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.last().tipSpr, 21);
    }
    // Coming back to a list reads it again only when the file changed since it read it:
    // by this program or by another connection.
    void activationReadsOnlyAChangedFile()
    {
        frmMain main;
        main.show();
        frmSprav *a = fromMenu(main, "mnuSpravAb");
        QVERIFY(a);
        clickRow(a->mainList(), 2);
        QSignalSpy reads(a->mainModel(), &QAbstractItemModel::modelReset);
        const auto away = [&] {
            main.menuItem("mnuSprFac")->trigger();
            tick();
            main.menuItem("mnuSpravAb")->trigger();
            QCOMPARE(main.mdiArea()->activeSubWindow()->widget(), a);
        };
        away();
        QCOMPARE(reads.count(), 0);
        QCOMPARE(a->selectedId(a->mainList()), 2);
        QCOMPARE(Hand().ParentId, 2);
        run("UPDATE Abit SET Tel = '555' WHERE ID = 2");
        away();
        QCOMPARE(reads.count(), 1);
        QCOMPARE(a->mainModel()->cell(a->mainModel()->rowOfId(2), 12), QStringLiteral("555"));
        QCOMPARE(a->selectedId(a->mainList()), 2);
        away();
        QCOMPARE(reads.count(), 1);
        // A document of his deleted: the list of everyone is still what it shows.
        clickRow(a->mainList(), 1);
        clickRow(a->detailList(), 2);
        m_msgs->answer(MsgAnswer::Yes);
        QTest::keyClick(a->detailList(), Qt::Key_Delete);
        QCOMPARE(TestSql::count(QStringLiteral("SELECT * FROM SdDoc WHERE ID = 2")), 0);
        away();
        QCOMPARE(reads.count(), 1);
        // F5 reads whatever the file says.
        main.menuItem("mnuViewRefresh")->trigger();
        QCOMPARE(reads.count(), 2);
    }

    // A document deleted with the enrolment that stood on it: the list of everyone shows him
    // no longer enrolled once the clerk comes back to it, without moving off his row.
    // A command that cancels an enrolment has the applicant's row read again at once in every
    // list window that holds it (the applicants window, a query's window): no arrow, click,
    // F5 or return to the window is waited for. Ctrl+P prints the list as the file has it.
    void cancelledEnrolmentIsShown_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("the attestat deleted from the lower list") << "document";
        QTest::newRow("the application deleted from the lower list") << "application";
        QTest::newRow("a card saved: the attestat handed back") << "card";
        QTest::newRow("the documents chooser: the attestat unticked") << "chooser";
    }
    void cancelledEnrolmentIsShown()
    {
        QFETCH(QString, way);
        run("UPDATE SdDoc SET Copy = 1 WHERE ID = 1");
        run("INSERT INTO SpZach (ID, idPrz, idAb, idBudget, Abzach) VALUES (1, 1, 1, 1, 1)");
        run("UPDATE Abit SET Zach = 1 WHERE ID = 1");
        frmMain main;
        main.show();
        frmSprav *query = open(0, ApplicantListSelect() + QStringLiteral(" WHERE a.ID IN (1, 3) ORDER BY a.Fam"));
        frmSprav *a = fromMenu(main, "mnuSpravAb");
        QVERIFY(a);
        int zach = -1;
        for (int c = 0; c < a->mainModel()->columnCount(); ++c)
            if (a->mainModel()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Зачислен"))
                zach = c;
        QVERIFY(zach > 0);
        const auto mark = [zach](frmSprav *w) { return w->mainModel()->cell(w->mainModel()->rowOfId(1), zach); };
        QString printed;
        ListSeams().printList = [&](frmSprav *w) { printed = mark(w); };
        clickRow(a->mainList(), 1);
        QCOMPARE(mark(a), QStringLiteral("Да"));
        QCOMPARE(mark(query), QStringLiteral("Да"));
        // The card and the chooser write as theirs do: one transaction, the guard at its commit.
        const auto write = [](const char *sql) {
            DbTransaction tx(Db());
            return run(QString::fromUtf8(sql)) && tx.commit();
        };
        m_msgs->answer(MsgAnswer::Yes);
        if (way == QStringLiteral("document") || way == QStringLiteral("application")) {
            if (way == QStringLiteral("application"))
                QTest::mouseClick(a->tab(1), Qt::LeftButton);
            clickRow(a->detailList(), way == QStringLiteral("document") ? 2 : 1);
            QTest::keyClick(a->detailList(), Qt::Key_Delete);
        } else if (way == QStringLiteral("card")) {
            clickRow(a->detailList(), 2);
            m_editorAction = [&] {
                QVERIFY(write("UPDATE SdDoc SET Vidan = 1 WHERE ID = 2"));
                Hand().CurId = 2;
                Hand().DlgOk = true;
            };
            QTest::keyClick(a->detailList(), Qt::Key_Return);
        } else {
            ListSeams().chooseDocKinds = [&] { QVERIFY(write("DELETE FROM SdDoc WHERE ID = 2")); };
            a->mainList()->setFocus();
            QTest::keyClick(a->mainList(), Qt::Key_D, Qt::ControlModifier);
        }
        QVERIFY2(m_msgs->last().contains(QStringLiteral("приказ № 5")), qPrintable(m_msgs->last()));
        QCOMPARE(TestSql::count(QStringLiteral("SELECT * FROM SpZach")), 0);
        QCOMPARE(a->selectedId(a->mainList()), 1);
        QCOMPARE(mark(a), QStringLiteral("Нет"));
        QCOMPARE(mark(query), QStringLiteral("Нет"));
        a->mainList()->setFocus();
        main.menuItem("mnuFilePrint")->trigger();
        QCOMPARE(printed, QStringLiteral("Нет"));

        // A list the file changed under behind the program's commands is printed as the file has it.
        run("UPDATE Abit SET Zach = 1 WHERE ID = 1");
        QCOMPARE(mark(a), QStringLiteral("Нет"));
        main.menuItem("mnuFilePrint")->trigger();
        QCOMPARE(printed, QStringLiteral("Да"));
    }

    // A row a refresh selects, far down a long list, is scrolled into view.
    void selectedRowIsScrolledIntoView()
    {
        for (int i = 0; i < 300; ++i)
            run(QStringLiteral("INSERT INTO Abit (RegN, Fam) VALUES ('%1', 'Абитуриент')").arg(100 + i));
        frmSprav *w = open(0);
        QTreeView *list = w->mainList();
        const qint64 last = w->mainModel()->rowId(w->mainModel()->rows() - 1);
        clickRow(list, w->mainModel()->rowId(0));
        m_editorAction = [last] {
            Hand().CurId = last;
            Hand().DlgOk = true;
        };
        w->Toolbar1_ButtonClick("keyEdit");
        QCOMPARE(w->selectedId(list), last);
        QVERIFY(list->viewport()->rect().contains(list->visualRect(list->currentIndex()).center()));
    }

    // The toolbar's buttons take no focus: a click on one acts on the list the clerk last
    // clicked in, also after he went to another window and came back, and the question
    // names the row it would delete.
    void toolbarActsOnTheListLastClicked_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("byWindowMenu"); // back by "Окно", else by "Справочники"
        for (const char *key : {"keyDel", "keyEdit", "keyAdd", "keyCopy", "keyUp"})
            for (bool byWindowMenu : {true, false})
                QTest::addRow("%s, %s", key, byWindowMenu ? "Окно" : "Справочники") << QString::fromLatin1(key) << byWindowMenu;
    }
    void toolbarActsOnTheListLastClicked()
    {
        QFETCH(QString, key);
        QFETCH(bool, byWindowMenu);
        frmMain main;
        main.resize(1366, 768);
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        frmSprav *a = fromMenu(main, "mnuSpravAb");
        QVERIFY(a);
        QMdiSubWindow *sub = main.mdiArea()->activeSubWindow();
        const bool moves = key == QStringLiteral("keyUp");
        if (moves)
            QTest::mouseClick(a->tab(1), Qt::LeftButton); // "Специальности"
        frmSprav *tests = fromMenu(main, "mnuSprVst");
        QVERIFY(tests);
        main.mdiArea()->setActiveSubWindow(sub);
        clickRow(a->mainList(), 1); // Иванов
        main.mdiArea()->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(tests->parentWidget()));
        tick();
        if (byWindowMenu)
            main.mdiArea()->setActiveSubWindow(sub);
        else
            main.menuItem("mnuSpravAb")->trigger();
        QCOMPARE(main.mdiArea()->activeSubWindow(), sub);
        QCOMPARE(a->selectedId(a->mainList()), 1);

        // His passport, or his second choice, in the lower list.
        ListModel *details = a->detailModel();
        const int row = moves ? details->rowOfId(2) : int(column(details, 1).indexOf(QStringLiteral("Паспорт")));
        QVERIFY(row >= 0);
        const qint64 detailId = details->rowId(row);
        clickRow(a->detailList(), detailId);
        QTRY_VERIFY(!moves || a->buttonEnabled("keyUp"));
        m_msgs->answer(MsgAnswer::Yes);
        QWidget *button = a->toolbar()->widgetForAction(a->button(key));
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QCoreApplication::processEvents();

        QCOMPARE(TestSql::count("SELECT * FROM Abit WHERE ID = 1"), 1);
        if (key == QStringLiteral("keyDel")) {
            QCOMPARE(m_msgs->texts(),
                     QStringList{QStringLiteral("Удалить выделенную строку \"Паспорт 4510 № 123456\" абитуриента Иванова И. И. (9)?")});
            QCOMPARE(TestSql::count(QStringLiteral("SELECT * FROM SdDoc WHERE ID = %1").arg(detailId)), 0);
            QCOMPARE(TestSql::count("SELECT * FROM SdDoc WHERE idAb = 1"), 1);
        } else if (moves) {
            QCOMPARE(TestSql::count("SELECT * FROM PriorSpec WHERE ID = 2 AND Sort = 1"), 1);
            QCOMPARE(a->selectedId(a->detailList()), 2);
        } else {
            QCOMPARE(m_opened.size(), 1);
            QCOMPARE(m_opened.last().tipSpr, 15);
            QCOMPARE(m_opened.last().curId, key == QStringLiteral("keyAdd") ? 0 : detailId);
            if (key == QStringLiteral("keyAdd"))
                QCOMPARE(m_opened.last().parentId, 1);
        }
        // The keys go on in the list the clerk works in.
        QCOMPARE(QApplication::focusWidget(), a->detailList());
    }

    // A saved applicant's row is read alone and put where a refresh of the list would put
    // it: whichever tab was chosen when the list was sorted and when he was saved.
    void savedApplicantStandsWhereARefreshPutsHim_data()
    {
        QTest::addColumn<int>("sortTab");
        QTest::addColumn<int>("clicks"); // on "Фамилия": 0 none, 1 ascending, 2 descending
        QTest::addColumn<int>("saveTab");
        for (int sortTab : {0, 1})
            for (int clicks : {0, 1, 2})
                for (int saveTab : {0, 1, 3})
                    QTest::addRow("sorted on tab %d by %d clicks, saved on tab %d", sortTab, clicks, saveTab)
                        << sortTab << clicks << saveTab;
    }
    void savedApplicantStandsWhereARefreshPutsHim()
    {
        QFETCH(int, sortTab);
        QFETCH(int, clicks);
        QFETCH(int, saveTab);
        const char *names[] = {"Дурново", "Алексеев", "Борисов", "Дурново", "Волков", "Гусев", "Дурново", "Абрамов"};
        for (int i = 0; i < 40; ++i)
            run(QStringLiteral("INSERT INTO Abit (ID, RegN, Fam) VALUES (%1, '%2', '%3')")
                    .arg(100 + i)
                    .arg(200 - i)
                    .arg(QString::fromUtf8(names[i % 8])));
        frmSprav *a = open(0);
        QTreeView *list = a->mainList();
        QTest::mouseClick(a->tab(sortTab), Qt::LeftButton);
        QHeaderView *header = list->header();
        for (int c = 0; c < clicks; ++c)
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 5, 5));
        QTest::mouseClick(a->tab(saveTab), Qt::LeftButton);

        m_editorAction = [] {
            run("UPDATE Abit SET Fam = 'Алексеев', Tel = '5' WHERE ID = 105");
            Hand().CurId = 105;
            SetRecordInHand(21, 105);
            Hand().DlgOk = true;
        };
        clickRow(list, 105, true);
        QTRY_COMPARE(m_opened.size(), 1);
        QCOMPARE(a->selectedId(list), 105);
        const QList<qint64> put = a->mainModel()->ids();
        a->Ref();
        QCOMPARE(a->mainModel()->ids(), put);
        QCOMPARE(a->selectedId(list), 105);
    }

    // The current applicant stays in view as a header sorts the list, either way.
    void sortKeepsTheCurrentRowInView()
    {
        for (int i = 0; i < 300; ++i)
            run(QStringLiteral("INSERT INTO Abit (RegN, Fam) VALUES ('%1', 'Абитуриент')").arg(100 + i));
        frmSprav *w = open(0);
        QTreeView *list = w->mainList();
        clickRow(list, 1); // Иванов, among the first by registration number, last but two by surname
        QHeaderView *header = list->header();
        const auto inView = [list] {
            return list->viewport()->rect().contains(list->visualRect(list->currentIndex()).center());
        };
        for (int c = 0; c < 2; ++c) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(2) + 5, 5));
            QCOMPARE(w->selectedId(list), 1);
            QVERIFY2(inView(), qPrintable(QString::number(list->currentIndex().row())));
        }
        QCOMPARE(CurrentStatusText(), QStringLiteral("Строка: %1. Всего строк: 304. ").arg(list->currentIndex().row() + 1));
    }

    // The list with the keys frames its current row, and only while it has them; the frame is
    // the list's own plain line, not a cell's focus frame.
    void currentRowFramedWhileFocused()
    {
        frmSprav *w = open(0);
        QTreeView *list = w->mainList();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        clickRow(list, 1);
        QTRY_COMPARE(QApplication::focusWidget(), list);
        const QRgb frame = list->palette().color(QPalette::Highlight).darker(140).rgb();
        const auto rowEdge = [list](int row) {
            const QRect r = list->visualRect(list->model()->index(row, 2));
            const QImage shot = list->viewport()->grab().toImage();
            return shot.pixel(list->viewport()->width() / 2, r.top());
        };
        const int current = list->currentIndex().row();
        QCOMPARE(rowEdge(current), frame);
        QVERIFY(rowEdge(current + 1) != frame);
        QTest::mouseClick(w->detailList()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(QApplication::focusWidget() != list);
        QVERIFY(rowEdge(current) != frame);
    }

    // Shift with an arrow takes the next row into the selection: the row the frame leaves stays
    // selected, and is repainted across all the same, not only its current cell.
    void frameLeavesTheRowWhole()
    {
        frmSprav *w = open(KindFac);
        QTreeView *list = w->mainList();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(list->model()->rowCount() >= 2);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 1)).center());
        QTRY_COMPARE(QApplication::focusWidget(), list);
        const int from = list->currentIndex().row();
        const bool last = from + 1 == list->model()->rowCount();
        const int oldRow = list->visualRect(list->currentIndex()).center().y();
        QCoreApplication::processEvents();
        Painted painted;
        qApp->installEventFilter(&painted);
        QTest::keyPress(list, Qt::Key_Shift, Qt::ShiftModifier);
        QTest::keyClick(list, last ? Qt::Key_Up : Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyRelease(list, Qt::Key_Shift);
        QCoreApplication::processEvents();
        qApp->removeEventFilter(&painted);
        QCOMPARE(list->currentIndex().row(), last ? from - 1 : from + 1);
        QCOMPARE(list->selectionModel()->selectedRows().size(), 2);
        const QRegion region = painted.regions.value(list->viewport());
        for (int x : {2, list->viewport()->width() / 2, list->viewport()->width() - 3})
            QVERIFY2(region.contains(QPoint(x, oldRow)), qPrintable(QString::number(x)));
    }

    // A card closed by Esc and «Нет»: the list window is active again and its list takes the
    // keys, even where the window manager activates nothing once the card has gone.
    void keysComeBackAfterACard_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::newRow("Факультеты") << "mnuSprFac";
        QTest::newRow("Абитуриенты") << "mnuSpravAb";
    }
    void keysComeBackAfterACard()
    {
        QFETCH(QString, menu);
        WireListWindow(); // the real card
        frmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        main.menuItem(menu)->trigger();
        auto *w = qobject_cast<frmSprav *>(main.mdiArea()->activeSubWindow()->widget());
        QVERIFY(w);
        w->setClock([this] { return m_now; });
        QTRY_COMPARE(QApplication::focusWidget(), w->mainList());
        QVERIFY(w->mainModel()->rows() > 1);
        // The question's box has the activation when it closes, and the card goes the moment
        // it has; nobody gives the activation back.
        QWidget box;
        m_msgs->whenShown([&box] {
            box.show();
            box.activateWindow();
            QCoreApplication::processEvents();
        });
        m_msgs->answer(MsgAnswer::No);
        QPointer<QWidget> card;
        int tries = 0;
        std::function<void()> escape = [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal && QApplication::activeWindow() == modal && QApplication::focusWidget()) {
                card = modal;
                // A card with something typed asks before it closes; an untouched one would not.
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("x"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            } else if (++tries < 300) {
                QTimer::singleShot(10, escape);
            } else if (modal) {
                modal->close(); // the test went wrong: do not leave it waiting
            }
        };
        QTimer::singleShot(0, escape);
        QTest::keyClick(w->mainList(), Qt::Key_Insert);
        QVERIFY(card.isNull());
        QCOMPARE(m_msgs->texts(), QStringList{QStringLiteral("Сохранить изменения?")});
        box.hide();
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), &main);
        QCOMPARE(QApplication::focusWidget(), w->mainList());
        w->selectOnly(w->mainList(), 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(w->selectedRow(w->mainList()), 1);
    }

    // A row moved: the status line names its new place.
    void statusLineFollowsAMove()
    {
        frmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        frmSprav *a = fromMenu(main, "mnuSpravAb");
        QVERIFY(a);
        clickRow(a->mainList(), 1);
        QTest::mouseClick(a->tab(1), Qt::LeftButton); // "Специальности"
        clickRow(a->detailList(), 2);                 // his second choice
        QCOMPARE(CurrentStatusText(), QStringLiteral("Строка: 2. Всего строк: 2. Выделено строк: 1."));
        QTRY_VERIFY(a->buttonEnabled("keyUp"));
        QTest::mouseClick(a->toolbar()->widgetForAction(a->button("keyUp")), Qt::LeftButton);
        QCOMPARE(a->selectedRow(a->detailList()), 0);
        QCOMPARE(CurrentStatusText(), QStringLiteral("Строка: 1. Всего строк: 2. Выделено строк: 1."));
    }

    // The applicants window, opened on a campaign that takes a while to read, is painted with
    // its frame and says it is reading before the read holds the thread.
    void firstReadShowsTheWindowReading()
    {
        frmMain main;
        main.resize(1366, 768);
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        struct Watch : QObject
        {
            int paints = 0;
            int paintsBeforeRead = -1;
            QString statusAtRead;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                if (e->type() == QEvent::Paint
                    && (qobject_cast<frmSprav *>(o) || (o->parent() && o->parent()->objectName() == QStringLiteral("Спр"))))
                    ++paints;
                if (e->type() == QEvent::Show) {
                    if (auto *w = qobject_cast<frmSprav *>(o); w && paintsBeforeRead < 0)
                        connect(w->mainModel(), &QAbstractItemModel::modelReset, this, [this, w] {
                            if (paintsBeforeRead < 0 && w->mainModel()->rows() > 0) {
                                paintsBeforeRead = paints;
                                statusAtRead = CurrentStatusText();
                            }
                        });
                }
                return false;
            }
        } watch;
        qApp->installEventFilter(&watch);
        frmSprav *a = fromMenu(main, "mnuSpravAb");
        qApp->removeEventFilter(&watch);
        QVERIFY(a);
        QCOMPARE(watch.statusAtRead, QStringLiteral("Идет чтение списка..."));
        QVERIFY(watch.paintsBeforeRead > 0);
        QCOMPARE(a->mainModel()->rows(), 4);
        QVERIFY(a->StatusLine().contains(QStringLiteral("Всего строк: 4.")));
    }

    // ---- deletion and moves through the window ----

    void deletion()
    {
        frmSprav *w = open(1);
        w->selectId(w->mainList(), 1);
        w->mainList()->setFocus();
        m_msgs->answer(MsgAnswer::Yes);
        QTest::keyClick(w->mainList(), Qt::Key_Delete);
        QCOMPARE(m_msgs->last(), QStringLiteral("Невозможно удалить строку \"Экономический\", так как она используется в "
                                                "справочнике \"Направления подготовки (специальности)\"."));
        QCOMPARE(w->mainModel()->rows(), 2);
        QCOMPARE(CurrentStatusText(), QStringLiteral("Удалено строк: 0"));

        run("INSERT INTO Fac (ID, Naim) VALUES (5, 'Ядерный')");
        w->Ref();
        w->selectId(w->mainList(), 5); // the last row
        m_msgs->answer(MsgAnswer::Yes);
        w->Toolbar1_ButtonClick("keyDel");
        QCOMPARE(w->mainModel()->rows(), 2);
        QCOMPARE(w->selectedRow(w->mainList()), 1); // the new last row
        QCOMPARE(CurrentStatusText(), QStringLiteral("Удалено строк: 1"));

        // A detail row of the applicants window: the detail list reloads.
        frmSprav *a = open(0);
        a->selectId(a->mainList(), 1);
        a->selectOnly(a->detailList(), 0);
        a->detailList()->setFocus();
        m_msgs->answer(MsgAnswer::Yes);
        a->Toolbar1_ButtonClick("keyDel");
        QCOMPARE(column(a->detailModel(), 1), QStringList{"Паспорт"});
        QCOMPARE(a->mainModel()->rows(), 4);
        QCOMPARE(a->selectedRow(a->detailList()), 0);
    }

    void moves()
    {
        frmSprav *w = open(14); // grounds in their sort order: 3, 1, 2
        QCOMPARE(column(w->mainModel(), 2), (QStringList{"Без испытаний", "Вне конкурса", "По конкурсу"}));
        w->mainList()->setFocus();
        w->selectOnly(w->mainList(), 0);
        w->Toolbar1_ButtonClick("keyUp1"); // the first row up: nothing
        QCOMPARE(column(w->mainModel(), 2), (QStringList{"Без испытаний", "Вне конкурса", "По конкурсу"}));
        w->Toolbar1_ButtonClick("keyDown1");
        QCOMPARE(column(w->mainModel(), 2), (QStringList{"Вне конкурса", "Без испытаний", "По конкурсу"}));
        QCOMPARE(w->selectedRow(w->mainList()), 1);
        w->selectOnly(w->mainList(), 2);
        w->Toolbar1_ButtonClick("keyDown1"); // the last row down: nothing
        QCOMPARE(w->mainModel()->rowId(2), 2);
        QCOMPARE(m_msgs->count(), 0);
        // The focus elsewhere: nothing.
        w->toolbar()->setFocus();
        w->Toolbar1_ButtonClick("keyUp1");
        QCOMPARE(w->mainModel()->rowId(2), 2);

        // The applications of an applicant, on their tab.
        frmSprav *a = open(0);
        a->selectId(a->mainList(), 1);
        a->tab(1)->click();
        QVERIFY(!a->buttonEnabled("keyUp"));
        QTest::mouseClick(a->detailList()->viewport(), Qt::LeftButton, {}, a->detailList()->visualRect(a->detailModel()->index(1, 1)).center());
        QTRY_VERIFY(a->buttonEnabled("keyUp"));
        a->detailList()->setFocus();
        a->Toolbar1_ButtonClick("keyUp");
        QCOMPARE(column(a->detailModel(), 1), (QStringList{"Юриспруденция  1 курс", "Экономика - 080100  1 курс"}));
        QCOMPARE(a->selectedRow(a->detailList()), 0);
        QCOMPARE(a->sortColumn(true), 1);
        // No row selected: the warning.
        a->detailList()->selectionModel()->clearSelection();
        a->Toolbar1_ButtonClick("keyDown");
        QCOMPARE(m_msgs->last(), QStringLiteral("Не выделена строка. Сначала выделите строку, которую нужно переместить."));
        // A click in the main list disables the moves again.
        QTest::mouseClick(a->mainList()->viewport(), Qt::LeftButton, {}, a->mainList()->visualRect(a->mainModel()->index(0, 1)).center());
        QTRY_VERIFY(!a->buttonEnabled("keyUp"));
    }

    // ---- the keys come back to the clerk's list ----

    // The applicants window left through "Окно" (or by another program) and brought back:
    // the keys and the toolbar act on the list the clerk last clicked, the upper one, not
    // on the lower list a window's focus may have passed through.
    void backInTheListLastUsed_data()
    {
        QTest::addColumn<bool>("byWindowMenu"); // else another top-level window
        QTest::addColumn<int>("tab");
        QTest::addColumn<bool>("maximized");
        for (bool byWindowMenu : {true, false})
            for (int tab : {0, 2})
                for (bool maximized : {true, false})
                    QTest::addRow("%s, tab %d%s", byWindowMenu ? "Окно" : "another window", tab, maximized ? ", maximized" : "")
                        << byWindowMenu << tab << maximized;
    }
    void backInTheListLastUsed()
    {
        QFETCH(bool, byWindowMenu);
        QFETCH(int, tab);
        QFETCH(bool, maximized);
        frmMain main;
        main.resize(1366, 768);
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        frmSprav *a = fromMenu(main, "mnuSpravAb");
        QVERIFY(a);
        if (maximized)
            main.mdiArea()->activeSubWindow()->showMaximized();
        if (tab != 0)
            QTest::mouseClick(a->tab(tab), Qt::LeftButton);
        clickRow(a->mainList(), 3); // Петрова: a document of none, a result of none
        frmSprav *sheets = fromMenu(main, "mnuExVedom");
        QVERIFY(sheets);
        tick();
        chooseFromWindowMenu(main, a);
        QCOMPARE(main.mdiArea()->activeSubWindow()->widget(), a);
        if (!byWindowMenu)
            awayAndBack(main);
        QCOMPARE(QApplication::focusWidget(), a->mainList());
        const int row = a->mainModel()->rowOfId(3);
        QCOMPARE(main.statusText(), QStringLiteral("Строка: %1. Всего строк: 4. ").arg(row + 1));
        // The keys move in the applicants, and the status line follows them.
        const Qt::Key away = row > 0 ? Qt::Key_Up : Qt::Key_Down;
        const int there = row > 0 ? row - 1 : row + 1;
        QTest::keyClick(QApplication::focusWidget(), away);
        QCOMPARE(a->selectedRow(a->mainList()), there);
        QCOMPARE(main.statusText(), QStringLiteral("Строка: %1. Всего строк: 4. ").arg(there + 1));
        QTest::keyClick(QApplication::focusWidget(), away == Qt::Key_Up ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(a->selectedId(a->mainList()), 3);

        m_msgs->answer(MsgAnswer::No);
        QTest::mouseClick(a->toolbar()->widgetForAction(a->button("keyDel")), Qt::LeftButton);
        QCOMPARE(m_msgs->texts(), QStringList{QStringLiteral("Удалить абитуриента Петровой М. П. (11)?")});
        QCOMPARE(QApplication::focusWidget(), a->mainList());
    }

    // The delete question names the row that goes by the columns that tell it apart, not by
    // its master row; a row of an applicant also names its applicant.
    void deleteQuestionNamesTheRow_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("tab"); // the applicants window's tab; -1: the main list
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("setup"); // a statement run on the fixture first
        QTest::addColumn<QString>("question");
        const auto ask = [](const char *name) { return QStringLiteral("Удалить выделенную строку \"%1\"?").arg(QString::fromUtf8(name)); };
        const auto his = [](const char *name) {
            return QStringLiteral("Удалить выделенную строку \"%1\" абитуриента Иванова И. И. (9)?").arg(QString::fromUtf8(name));
        };
        QTest::newRow("entrance test") << 16 << -1 << qint64(2) << QString()
                                       << ask("Иностранный язык (зачетная система), Экономика - 080100 1 курс");
        QTest::newRow("entrance test of a profile")
            << 16 << -1 << qint64(2) << "UPDATE SpPr SET idProf=1, idStep=2, year=2024 WHERE ID=2"
            << ask("Иностранный язык (зачетная система), Экономика - 080100 1 курс, Финансы, Магистр, 2024");
        QTest::newRow("plan figure") << 28 << -1 << qint64(1) << QString()
                                     << ask("Экономика - 080100 1 курс, Финансы, Бакалавр, Очная, Бюджет субъектов РФ");
        QTest::newRow("direction") << 2 << -1 << qint64(1) << QString() << ask("Экономика, 080100, 1 курс");
        QTest::newRow("benefit") << 11 << -1 << qint64(12) << QString() << ask("Нет льгот");
        QTest::newRow("profile") << 29 << -1 << qint64(1) << QString() << ask("Финансы, Экономика - 080100 1 курс");
        QTest::newRow("examiner") << 4 << -1 << qint64(1)
                                  << "INSERT INTO Prepod (ID, Fam, Name, Otch) VALUES (5, 'Яковлев', 'Пётр', 'Ильич')"
                                  << ask("Яковлев Яков Яковлевич");
        QTest::newRow("exam sheet") << 19 << -1 << qint64(1) << "UPDATE Vedom SET nVedom='9' WHERE ID=3"
                                    << ask("10 от 01.06.2024, Математика");
        QTest::newRow("order") << 26 << -1 << qint64(1) << "UPDATE PrZach SET prikaz='5' WHERE ID=3"
                               << ask("5 от 01.08.2024, Эк (080100), Финансы, Очная, Бакалавр");
        QTest::newRow("document") << 0 << 0 << qint64(1) << QString() << his("Паспорт 4510 № 123456");
        QTest::newRow("certificate") << 0 << 4 << qint64(1) << QString() << his("Единый государственный экзамен, Математика");
        QTest::newRow("application") << 0 << 1 << qint64(2) << QString()
                                     << his("Юриспруденция 1 курс, Бакалавр, Очная, Оплата стоимости обучения");
    }
    void deleteQuestionNamesTheRow()
    {
        QFETCH(int, kind);
        QFETCH(int, tab);
        QFETCH(qint64, id);
        QFETCH(QString, setup);
        QFETCH(QString, question);
        if (!setup.isEmpty())
            QVERIFY(TestSql::run(setup));
        frmSprav *w = open(kind);
        QTreeView *list = w->mainList();
        if (tab >= 0) {
            clickRow(list, 1);
            QTest::mouseClick(w->tab(tab), Qt::LeftButton);
            list = w->detailList();
        }
        clickRow(list, id);
        QCOMPARE(w->selectedId(list), id);
        m_msgs->answer(MsgAnswer::No);
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(m_msgs->texts(), QStringList{question});
    }

    // The delete questions of the applicants window name him in the genitive: his own row
    // and a row of his documents.
    void deleteQuestionsDeclineTheApplicant_data() { DeclinedNameRows(); }
    void deleteQuestionsDeclineTheApplicant()
    {
        QFETCH(QStringList, fio);
        QFETCH(int, pol);
        QFETCH(QString, rod);
        const qint64 id = AddNamedApplicant(fio, pol);
        QVERIFY(id > 0);
        QVERIFY(run(QStringLiteral("INSERT INTO SdDoc (idAb, idDoc, sDoc, nDoc) VALUES (%1, 1, '45', '1')").arg(id)));
        frmSprav *a = open(0);
        clickRow(a->mainList(), id);
        QCOMPARE(a->selectedId(a->mainList()), id);
        m_msgs->answer(MsgAnswer::No);
        QTest::mouseClick(a->toolbar()->widgetForAction(a->button("keyDel")), Qt::LeftButton);
        QCOMPARE(m_msgs->last(), QStringLiteral("Удалить абитуриента ") + rod + QLatin1Char('?'));
        QTest::keyClick(a->mainList(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), a->detailList());
        m_msgs->answer(MsgAnswer::No);
        QTest::mouseClick(a->toolbar()->widgetForAction(a->button("keyDel")), Qt::LeftButton);
        QVERIFY2(m_msgs->last().endsWith(QStringLiteral("\" абитуриента ") + rod + QLatin1Char('?')), qPrintable(m_msgs->last()));
    }

    // Tab is the clerk's own move between the lists: the toolbar follows it.
    void tabKeyChoosesTheList()
    {
        frmSprav *a = open(0);
        clickRow(a->mainList(), 1);
        QTest::keyClick(a->mainList(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), a->detailList());
        const QString document = a->detailModel()->cell(a->selectedRow(a->detailList()), 1).trimmed();
        m_msgs->answer(MsgAnswer::No);
        QTest::mouseClick(a->toolbar()->widgetForAction(a->button("keyDel")), Qt::LeftButton);
        QVERIFY(m_msgs->last().startsWith(QStringLiteral("Удалить выделенную строку \"%1 ").arg(document)));
        QVERIFY(m_msgs->last().endsWith(QStringLiteral("\" абитуриента Иванова И. И. (9)?")));
        QTest::keyPress(a->detailList(), Qt::Key_Shift, Qt::ShiftModifier);
        QTest::keyClick(a->detailList(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Shift);
        QCOMPARE(QApplication::focusWidget(), a->mainList());
        m_msgs->answer(MsgAnswer::No);
        QTest::mouseClick(a->toolbar()->widgetForAction(a->button("keyDel")), Qt::LeftButton);
        QCOMPARE(m_msgs->last(), QStringLiteral("Удалить абитуриента Иванова И. И. (9)?"));
    }

    // A right click that chooses a row tells it on the status line as a left click does.
    void rightClickWritesTheStatus_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("faculties") << 1;
        QTest::newRow("applicants") << 0;
    }
    void rightClickWritesTheStatus()
    {
        QFETCH(int, kind);
        frmSprav *w = open(kind);
        QTreeView *list = w->mainList();
        ListModel *m = w->mainModel();
        QVERIFY(m->rows() >= 2);
        clickRow(list, m->rowId(0));
        // Through the window, as the platform sends it: the press, then the context menu.
        const QPoint at = list->viewport()->mapTo(w, list->visualRect(m->index(1, 2)).center());
        QTest::mouseClick(w->windowHandle(), Qt::RightButton, {}, at);
        QCoreApplication::processEvents();
        QCOMPARE(w->selectedRow(list), 1);
        QVERIFY2(CurrentStatusText().startsWith(QStringLiteral("Строка: 2. ")), qPrintable(CurrentStatusText()));
    }

    // ---- moves stay within their master row ----

    // Under "<ВСЕ>" the last benefit of one ground stands next to the first of the next, and
    // the last test of one direction next to the first of another: neither passes the other.
    void movesStayWithinTheirGroup_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("master");
        QTest::newRow("benefits") << 11 << "Priv" << "idZachGr";
        QTest::newRow("entrance tests") << 16 << "SpPr" << "idSpec";
    }
    void movesStayWithinTheirGroup()
    {
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(QString, master);
        frmSprav *w = open(kind);
        QCOMPARE(w->filterCombo()->currentIndex(), 0); // "<ВСЕ>"
        QTreeView *list = w->mainList();
        ListModel *m = w->mainModel();
        const auto masterOf = [&](qint64 id) {
            return FieldVal(QStringLiteral("SELECT %1 FROM %2 WHERE ID=?").arg(master, table), master, {id}).value().toLongLong();
        };
        const auto sorts = [&] {
            QStringList out;
            QSqlQuery q(Db());
            q.exec(QStringLiteral("SELECT ID, sort FROM %1 ORDER BY ID").arg(table));
            while (q.next())
                out << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
            return out.join(QLatin1Char(' '));
        };
        int edge = -1; // the first row of a group that follows another
        for (int r = 1; r < m->rows() && edge < 0; ++r)
            if (masterOf(m->rowId(r)) != masterOf(m->rowId(r - 1)))
                edge = r;
        QVERIFY(edge > 0);
        const QString before = sorts();
        const auto press = [&](const char *key) {
            QWidget *button = w->toolbar()->widgetForAction(w->button(key));
            QVERIFY(button && button->isVisible());
            QTest::mouseClick(button, Qt::LeftButton);
            QCoreApplication::processEvents();
        };
        const qint64 first = m->rowId(edge), last = m->rowId(edge - 1);
        clickRow(list, first);
        press("keyUp");
        QCOMPARE(sorts(), before);
        QCOMPARE(w->selectedId(list), first);
        clickRow(list, last);
        press("keyDown");
        QCOMPARE(sorts(), before);
        QCOMPARE(w->selectedId(list), last);
        QCOMPARE(m_msgs->count(), 0);
        // Within a group the move is made.
        int pair = -1; // a row whose upper neighbour is of its group
        for (int r = 1; r < m->rows() && pair < 0; ++r)
            if (masterOf(m->rowId(r)) == masterOf(m->rowId(r - 1)))
                pair = r;
        QVERIFY(pair > 0);
        const qint64 next = m->rowId(pair);
        clickRow(list, next);
        press("keyUp");
        QVERIFY(sorts() != before);
        QCOMPARE(w->selectedId(list), next);
        QCOMPARE(w->selectedRow(list), pair - 1);
    }

    // ---- the toolbar's own commands have keys ----

    // The tabs of the applicants window by keys from either list: the keys stay in that
    // list, which shows the tab chosen; "Испытания" only in exam mode.
    void tabsByKeys_data()
    {
        QTest::addColumn<bool>("fromDetail");
        QTest::newRow("upper list") << false;
        QTest::newRow("lower list") << true;
    }
    void tabsByKeys()
    {
        QFETCH(bool, fromDetail);
        frmSprav *a = open(0);
        clickRow(a->mainList(), 1);
        QTreeView *list = fromDetail ? a->detailList() : a->mainList();
        if (fromDetail)
            QTest::keyClick(a->mainList(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), list);
        const struct
        {
            Qt::Key key;
            int tab;
        } steps[] = {{Qt::Key_2, 1}, {Qt::Key_3, 3}, {Qt::Key_4, 4}, {Qt::Key_5, 2}, {Qt::Key_1, 0}};
        for (const auto &step : steps) {
            chord(step.key, Qt::ControlModifier);
            QVERIFY(a->tab(step.tab)->isChecked());
            QCOMPARE(a->detailKind(), DetailTabKind(step.tab));
            QCOMPARE(QApplication::focusWidget(), list);
        }
        // Applications entered without a click: Ctrl+2, then Insert in the lower list.
        chord(Qt::Key_2, Qt::ControlModifier);
        if (!fromDetail)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), a->detailList());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Insert);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.last().tipSpr, DetailTabKind(1));
        QCOMPARE(m_opened.last().parentId, 1);
        // Without exams the tab and its key are gone.
        Modes().NoExams = true;
        a->Form_Activate();
        chord(Qt::Key_5, Qt::ControlModifier);
        QVERIFY(a->tab(1)->isChecked());
    }

    // The print buttons, which take no focus, by a key: the applicant's documents to choose
    // from, the recommended lists, the rating sheet.
    void printByKeys()
    {
        QList<PrintMember> printed;
        ListSeams().printApplicant = [&](frmSprav *, PrintCall c) { printed << c.member; };
        int summaries = 0, zachLists = 0;
        ListSeams().printSummarySheet = [&] { ++summaries; };
        ListSeams().printZachLists = [&] { ++zachLists; };
        frmSprav *a = open(0);
        clickRow(a->mainList(), 1);
        QTest::keyClick(a->mainList(), Qt::Key_Return); // in the lower list
        chord(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QWidget *popup = QApplication::activePopupWidget();
        QVERIFY(popup);
        QCOMPARE(static_cast<QObject *>(popup), a->printItem("keyZ")->parent());
        QTest::keyClick(popup, Qt::Key_Down);
        m_msgs->answer(MsgAnswer::No);
        QTest::keyClick(popup, Qt::Key_Return);
        QTRY_COMPARE(m_msgs->texts(), QStringList{QStringLiteral("Печатать карточку абитуриента Иванова И. И. (9)?")});
        QVERIFY(printed.isEmpty());
        frmSprav *orders = open(26);
        clickRow(orders->mainList(), 1);
        chord(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(zachLists, 1);
        frmSprav *sheets = open(19);
        clickRow(sheets->mainList(), 1);
        chord(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(summaries, 1);
        QCOMPARE(zachLists, 1);
    }

    // What only the toolbar's buttons did has its key: the rows moved by Ctrl with an arrow
    // (an applicant's priorities from the lower list, without a click first), the import,
    // the copy of document kinds.
    void rowMovesByKeys_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("sorts"); // ID:sort of the table afterwards
        QTest::newRow("kinds of financing") << 10 << qint64(1) << int(Qt::Key_Down) << QStringLiteral("1:2 2:3 3:1");
        QTest::newRow("grounds") << 14 << qint64(2) << int(Qt::Key_Up) << QStringLiteral("1:3 2:2 3:1");
        QTest::newRow("benefits") << 11 << qint64(4) << int(Qt::Key_Up) << QStringLiteral("1:2 3:4 4:3");
        QTest::newRow("entrance tests") << 16 << qint64(1) << int(Qt::Key_Down) << QStringLiteral("1:2 2:1 4:3");
        QTest::newRow("priorities") << 0 << qint64(10) << int(Qt::Key_Down) << QStringLiteral("10:2 11:1 12:3 13:4");
    }
    void rowMovesByKeys()
    {
        QFETCH(int, kind);
        QFETCH(qint64, id);
        QFETCH(int, key);
        QFETCH(QString, sorts);
        const QString table = kind == 0 ? QStringLiteral("PriorSpec") : SprTable(kind);
        QStringList ids;
        for (const QString &pair : sorts.split(QLatin1Char(' ')))
            ids << pair.section(QLatin1Char(':'), 0, 0);
        const auto now = [&] {
            QStringList out;
            QSqlQuery q(Db());
            q.exec(QStringLiteral("SELECT ID, %1 FROM %2 WHERE ID IN (%3) ORDER BY ID")
                       .arg(kind == 0 ? QStringLiteral("Sort") : QStringLiteral("sort"), table, ids.join(QLatin1Char(','))));
            while (q.next())
                out << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
            return out.join(QLatin1Char(' '));
        };
        if (kind == 0)
            addApplications();
        frmSprav *w = open(kind);
        QTreeView *list = w->mainList();
        if (kind == 0) {
            clickRow(list, 4);
            chord(Qt::Key_2, Qt::ControlModifier);
            QTest::keyClick(list, Qt::Key_Return);
            list = w->detailList();
            QCOMPARE(QApplication::focusWidget(), list);
        } else {
            clickRow(list, id);
        }
        QCOMPARE(w->selectedId(list), id);
        chord(Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(now(), sorts);
        QCOMPARE(w->selectedId(list), id);
        QCOMPARE(QApplication::focusWidget(), list);
    }

    void importAndCopyByKeys()
    {
        frmSprav *f = open(1);
        clickRow(f->mainList(), 1);
        chord(Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(m_opened.last().window, QStringLiteral("import"));
        frmSprav *a = open(0);
        clickRow(a->mainList(), 1);
        QTest::keyClick(a->mainList(), Qt::Key_Return);
        chord(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(m_opened.size(), 2);
        QCOMPARE(m_opened.last().window, QStringLiteral("choice"));
        // Only where the button is offered: the documents tab.
        chord(Qt::Key_2, Qt::ControlModifier);
        chord(Qt::Key_D, Qt::ControlModifier);
        QCOMPARE(m_opened.size(), 2);
        chord(Qt::Key_I, Qt::ControlModifier);
        QCOMPARE(m_opened.last().window, QStringLiteral("import"));
    }

    // A list opened afresh from the menu has a current row for the keys: the first Enter
    // opens it, the first End goes to the last row.
    void freshListHasACurrentRow_data()
    {
        QTest::addColumn<QString>("item");
        QTest::newRow("exam sheets") << QStringLiteral("mnuExVedom");
        QTest::newRow("orders") << QStringLiteral("mnuZachAb");
        QTest::newRow("faculties") << QStringLiteral("mnuSprFac");
    }
    void freshListHasACurrentRow()
    {
        QFETCH(QString, item);
        for (bool byEnd : {false, true}) {
            frmMain main;
            main.resize(1366, 768);
            main.show();
            QVERIFY(QTest::qWaitForWindowActive(&main));
            frmSprav *w = fromMenu(main, item.toLatin1().constData());
            QVERIFY(w);
            QCoreApplication::processEvents();
            QTreeView *list = w->mainList();
            QCOMPARE(QApplication::focusWidget(), list);
            QVERIFY(w->mainModel()->rows() >= 2);
            if (byEnd) {
                m_msgs->answer(MsgAnswer::Ok);
                QTest::keyClick(list, Qt::Key_End);
                QCOMPARE(w->selectedRow(list), w->mainModel()->rows() - 1);
            } else {
                m_opened.clear();
                QTest::keyClick(list, Qt::Key_Return);
                QCOMPARE(w->selectedRow(list), 0);
                if (item == QStringLiteral("mnuZachAb"))
                    continue; // an order opens once its plan figures are in
                QCOMPARE(m_opened.size(), 1);
                QCOMPARE(m_opened.last().curId, w->mainModel()->rowId(0));
            }
        }
    }

    // A window closed (Ctrl+F4, «Закрыть окно») gives the keys back to the window the clerk
    // came from, not to the first one opened.
    void closingReturnsToTheWindowBefore_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("Ctrl+F4") << true;
        QTest::newRow("Закрыть окно") << false;
    }
    void closingReturnsToTheWindowBefore()
    {
        QFETCH(bool, byKey);
        frmMain main;
        main.resize(1366, 768);
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        QVERIFY(fromMenu(main, "mnuSprFac"));
        frmSprav *a = fromMenu(main, "mnuSpravAb");
        QVERIFY(a);
        clickRow(a->mainList(), 1);
        QVERIFY(fromMenu(main, "mnuZachAb"));
        if (byKey)
            chord(Qt::Key_F4, Qt::ControlModifier);
        else
            main.menuItem(QStringLiteral("mnuFileClose"))->trigger();
        QTRY_COMPARE(main.mdiArea()->subWindowList().size(), 2);
        QCOMPARE(main.mdiArea()->activeSubWindow()->widget(), a);
        QTRY_COMPARE(QApplication::focusWidget(), a->mainList());
    }

    // "Действия" lists the active window's own commands with their keys, and only its own.
    void actionsMenuOffersTheWindowsCommands()
    {
        int zachLists = 0;
        ListSeams().printZachLists = [&] { ++zachLists; };
        frmMain main;
        main.resize(1366, 768);
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        const auto offered = [] {
            QStringList out;
            for (QAction *a : ActionsMenu()->actions())
                if (!a->isSeparator() && a->isVisible() && !a->objectName().startsWith(QStringLiteral("mnuDS")))
                    out << a->text() + QLatin1Char('\t') + a->shortcut().toString(QKeySequence::PortableText);
            return out;
        };
        frmSprav *a = fromMenu(main, "mnuSpravAb");
        QVERIFY(a);
        QCOMPARE(offered(), QStringList({"Печать документов...\tCtrl+Shift+P", "Вкладка «Документы»\tCtrl+1",
                                         "Вкладка «Специальности»\tCtrl+2", "Вкладка «Ин.языки»\tCtrl+3",
                                         "Вкладка «Свидетельства»\tCtrl+4", "Вкладка «Испытания»\tCtrl+5",
                                         "Импорт...\tCtrl+I", "Скопировать из справочника «Документы»...\tCtrl+D",
                                         "Переместить строку вверх\tCtrl+Up", "Переместить строку вниз\tCtrl+Down"}));
        frmSprav *orders = fromMenu(main, "mnuZachAb");
        QVERIFY(orders);
        QCOMPARE(offered(), QStringList{"Список рекомендованных к зачислению\tCtrl+Shift+P"});
        // Chosen with the mouse from the menu bar.
        QMenu *menu = ActionsMenu();
        QTest::mouseClick(main.menuBar(), Qt::LeftButton, {}, main.menuBar()->actionGeometry(menu->menuAction()).center());
        QTRY_VERIFY(menu->isVisible());
        QAction *item = orders->findChild<QAction *>(QStringLiteral("mnukeySved"));
        QVERIFY(item);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        QTRY_COMPARE(zachLists, 1);
        giveBackAfterAMenu(main);
        fromMenu(main, "mnuSprFac");
        QCOMPARE(offered(), QStringList{"Импорт...\tCtrl+I"});
        // The key of one window does not reach another.
        chord(Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(zachLists, 1);
        chooseFromWindowMenu(main, a);
        QCOMPARE(offered().size(), 10);
        chord(Qt::Key_2, Qt::ControlModifier);
        QVERIFY(a->tab(1)->isChecked());
    }

    // ---- the current row draws the tallest capitals whole ----

    // The frame of the row the keys are in, and its highlight, leave the dots of Ё and the
    // breve of Й whole: the surname's ink lies between the frame's lines, in the same rows
    // of pixels as when the list has not the keys and draws no frame. LIST_PICTURES names a
    // folder for the pictures, enlarged, for a person to look at.
    void currentRowLeavesCapitalsWhole_data()
    {
        QTest::addColumn<QString>("surname");
        QTest::newRow("Ё") << QStringLiteral("Ёлкина");
        QTest::newRow("Й") << QStringLiteral("Йодова");
    }
    void currentRowLeavesCapitalsWhole()
    {
        QFETCH(QString, surname);
        QVERIFY(run(QStringLiteral("INSERT INTO Abit (ID, RegN, Fam, Name, Otch) VALUES (20, '20', '%1', 'Ёлка', 'Йовна')")
                        .arg(surname)));
        frmSprav *w = open(0);
        QTreeView *list = w->mainList();
        ListModel *m = w->mainModel();
        clickRow(list, 20);
        QCOMPARE(QApplication::focusWidget(), list);
        const QRect cell = list->visualRect(m->index(m->rowOfId(20), 2));
        const QRect row(0, cell.top(), list->viewport()->width(), cell.height());
        const QImage framed = list->viewport()->grab().toImage();
        QTest::keyClick(list, Qt::Key_Return); // the keys go to the lower list: no frame
        QCOMPARE(QApplication::focusWidget(), w->detailList());
        const QImage plain = list->viewport()->grab().toImage();

        // The rows of pixels the surname inks, against its cell's background.
        const auto inkRows = [&](const QImage &image) {
            QList<int> rows;
            const QColor back = image.pixelColor(cell.right() - 2, cell.center().y());
            for (int y = row.top(); y <= row.bottom(); ++y) {
                for (int x = cell.left() + 1; x < cell.right() - 1; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (qAbs(c.red() - back.red()) + qAbs(c.green() - back.green()) + qAbs(c.blue() - back.blue()) > 120) {
                        rows << y;
                        break;
                    }
                }
            }
            return rows;
        };
        if (const QByteArray folder = qgetenv("LIST_PICTURES"); !folder.isEmpty()) {
            const QRect around = QRect(cell.left() - 8, row.top() - 4, cell.width() + 8, row.height() + 8).intersected(framed.rect());
            for (const auto &[name, image] : {std::pair{"framed", framed}, std::pair{"plain", plain}})
                image.copy(around).scaled(around.size() * 8).save(QStringLiteral("%1/%2-%3.png").arg(QString::fromLocal8Bit(folder), surname, QLatin1String(name)));
        }
        const QList<int> inked = inkRows(plain);
        QVERIFY(!inked.isEmpty());
        QVERIFY2(inked.first() > row.top() && inked.last() < row.bottom(),
                 qPrintable(QStringLiteral("ink %1..%2 in the row %3..%4").arg(inked.first()).arg(inked.last()).arg(row.top()).arg(row.bottom())));
        // With the frame the same glyphs show, their faintest edge aside.
        QList<int> framedInk = inkRows(framed);
        framedInk.removeAll(row.top());
        framedInk.removeAll(row.bottom());
        QVERIFY(!framedInk.isEmpty());
        QVERIFY2(qAbs(framedInk.first() - inked.first()) <= 1 && qAbs(framedInk.last() - inked.last()) <= 1,
                 qPrintable(QStringLiteral("framed ink %1..%2, plain %3..%4").arg(framedInk.first()).arg(framedInk.last()).arg(inked.first()).arg(inked.last())));
    }

    // The plan figures opened on a 1366×768 screen show the columns that tell one direction's
    // rows apart, the kind of financing and the places among them, without scrolling.
    void planFiguresShowWhatTellsRowsApart()
    {
        frmMain main;
        main.resize(1366, 768);
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        frmSprav *w = fromMenu(main, "mnuSprMest");
        QVERIFY(w);
        QCOMPARE(w->WinKind(), int(KindColm));
        QCoreApplication::processEvents();
        QTreeView *list = w->mainList();
        const QStringList shown = [&] {
            QStringList out;
            for (int c = 1; c < w->mainModel()->columnCount(); ++c) {
                const int right = list->header()->sectionViewportPosition(c) + list->header()->sectionSize(c);
                if (!list->isColumnHidden(c) && right <= list->viewport()->width())
                    out << w->mainModel()->headerData(c, Qt::Horizontal).toString();
            }
            return out;
        }();
        for (const char *caption : {"Направление подготовки (специальность)", "Профиль подготовки", "Форма обучения",
                                    "Вид финансирования", "Дата зачисления", "Количество мест"})
            QVERIFY2(shown.contains(QString::fromUtf8(caption)), caption);
        // The window stays within the main window's area.
        QVERIFY(main.mdiArea()->viewport()->rect().contains(main.mdiArea()->activeSubWindow()->geometry()));
    }

    // A child window maximised and restored hides and shows its lists, and Qt passes the
    // focus on as if by Tab, to the filter or the other list: the keys come back to the
    // list the clerk works in, and Down moves in it, not in the filter.
    // The direction filter typed over so that it is no direction: Enter shows what it says, no
    // rows, at once (not the rows of the direction the typing passed through), and the line
    // keeps saying why; a refresh shows the same.
    void filterTypedToNothingShowsNothingAtOnce()
    {
        frmSprav *w = open(0);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTreeView *list = w->mainList();
        list->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(list, Qt::Key_Escape); // to the filter, its text chosen whole
        QComboBox *filter = w->filterCombo();
        QCOMPARE(QApplication::focusWidget(), filter);
        TypeLikeAKeyboard(QStringLiteral("Эк"));
        QVERIFY(filter->currentText().startsWith(QStringLiteral("Экономика")));
        QCOMPARE(column(w->mainModel(), 1), (QStringList{"9", "10"}));
        TypeLikeAKeyboard(QStringLiteral("х\r"));
        QCOMPARE(QApplication::focusWidget(), list);
        QCOMPARE(filter->currentText(), QStringLiteral("Экх"));
        const QString note = QStringLiteral("Значение «Экх» не найдено в списке «%1».").arg(filter->toolTip());
        QCOMPARE(w->mainModel()->rows(), 0);
        QCOMPARE(w->detailModel()->rows(), 0);
        QCOMPARE(CurrentStatusText(), note);
        w->Ref(); // F5
        QCOMPARE(w->mainModel()->rows(), 0);
        QCOMPARE(CurrentStatusText(), note);
        // The text mended, the direction's rows come back and the line tells of them.
        QTest::keyClick(list, Qt::Key_Escape);
        TypeLikeAKeyboard(QStringLiteral("Юр\r"));
        QCOMPARE(column(w->mainModel(), 1), (QStringList{"9", "11"}));
        QVERIFY2(CurrentStatusText().startsWith(QStringLiteral("Строка: 1. Всего строк: 2.")), qPrintable(CurrentStatusText()));
    }

    // Letters typed in the applicants list find the applicant by his surname wherever the
    // current cell is (the registration number after a save), Ё and Е alike; digits typed in
    // the number's column still find a number.
    void typedSearchFindsTheSurname_data()
    {
        QTest::addColumn<int>("column"); // the column the clerk stands in, as the model counts
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("found");
        QTest::newRow("surname from the number") << 1 << QStringLiteral("Пет") << qint64(3);
        QTest::newRow("surname from a date") << 9 << QStringLiteral("Сид") << qint64(4);
        QTest::newRow("е finds ё") << 1 << QStringLiteral("Федо") << qint64(5);
        QTest::newRow("Ё finds Е") << 2 << QStringLiteral("Ёж") << qint64(6);
        QTest::newRow("letter case aside") << 2 << QStringLiteral("иВАНОВА") << qint64(2);
        QTest::newRow("a number in its column") << 1 << QStringLiteral("13") << qint64(5);
        QTest::newRow("a first name in its column") << 3 << QStringLiteral("Олег") << qint64(6);
    }
    void typedSearchFindsTheSurname()
    {
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(qint64, found);
        QVERIFY(run("INSERT INTO Abit (ID, RegN, Fam, Name) VALUES (5, '13', 'Фёдоров', 'Пётр'), (6, '14', 'Ежов', 'Олег')"));
        frmSprav *w = open(0);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTreeView *list = w->mainList();
        const QModelIndex cell = w->mainModel()->index(w->mainModel()->rowOfId(1), column);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(cell).center());
        QCoreApplication::processEvents();
        QCOMPARE(w->selectedId(list), 1);
        QCOMPARE(list->currentIndex().column(), column);
        TypeLikeAKeyboard(typed);
        QCOMPARE(w->selectedId(list), found);
        QCOMPARE(w->detailModel()->rows(), found == 1 ? 2 : 0); // his documents
    }

    // A filter chosen on a sorted list far down shows the list's top with its first row
    // current: the commands and the lower list act on a row the clerk sees.
    void filterOnASortedListShowsItsTop()
    {
        QVERIFY(run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200)"
                    " INSERT INTO Abit (ID, RegN, Fam, Name, pol) SELECT 100 + i, printf('%05d', 100 + i),"
                    " 'Яковлев' || printf('%03d', i), 'Яков', 0 FROM n"));
        QVERIFY(run("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 150)"
                    " INSERT INTO PriorSpec (Sort, idSpec, idAb, idBudget, idFO, idStep) SELECT 1, 3, 100 + i, 1, 2, 1 FROM n"));
        frmSprav *w = open(0);
        QTreeView *list = w->mainList();
        QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {},
                          QPoint(list->header()->sectionViewportPosition(2) + 10, list->header()->height() / 2)); // «Фамилия»
        QCOMPARE(w->sortColumn(), 3);
        list->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(w->selectedRow(list), w->mainModel()->rows() - 1);
        QVERIFY(list->verticalScrollBar()->value() > 0);
        QComboBox *filter = w->filterCombo();
        filter->setCurrentIndex(filter->findData(3)); // «Менеджмент»
        QCOMPARE(w->mainModel()->rows(), 150);
        QCOMPARE(w->selectedRow(list), 0);
        QCOMPARE(list->currentIndex().row(), 0);
        QCOMPARE(list->verticalScrollBar()->value(), 0);
        QCOMPARE(w->detailModel()->rows(), 0);
        QCOMPARE(w->sortColumn(), 3);
        QCOMPARE(w->mainModel()->cell(0, 2), QStringLiteral("Яковлев001"));
    }

    // A move refused at its group's edge by Ctrl with an arrow: the reason stays on the line
    // when the keys are let go.
    void refusedMoveByKeysKeepsItsReason_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("master");
        QTest::newRow("benefits") << 11 << "Priv" << "idZachGr";
        QTest::newRow("entrance tests") << 16 << "SpPr" << "idSpec";
    }
    void refusedMoveByKeysKeepsItsReason()
    {
        QFETCH(int, kind);
        QFETCH(QString, table);
        QFETCH(QString, master);
        frmSprav *w = open(kind);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTreeView *list = w->mainList();
        ListModel *m = w->mainModel();
        const auto masterOf = [&](qint64 id) {
            return FieldVal(QStringLiteral("SELECT %1 FROM %2 WHERE ID=?").arg(master, table), master, {id}).value().toLongLong();
        };
        int last = -1; // the last row of a group that another follows
        for (int r = 1; r < m->rows() && last < 0; ++r)
            if (masterOf(m->rowId(r)) != masterOf(m->rowId(r - 1)))
                last = r - 1;
        QVERIFY(last >= 0);
        clickRow(list, m->rowId(last));
        QCOMPARE(QApplication::focusWidget(), list);
        chord(Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(w->selectedRow(list), last);
        QVERIFY2(CurrentStatusText().startsWith(QStringLiteral("Строка не перемещена: она последняя среди строк ")),
                 qPrintable(CurrentStatusText()));
        QCOMPARE(w->StatusLine(), CurrentStatusText());
        // The next arrow is the clerk's move in the list again: the line tells his row.
        QTest::keyClick(list, Qt::Key_Up);
        QVERIFY2(CurrentStatusText().startsWith(QStringLiteral("Строка: %1. ").arg(last)), qPrintable(CurrentStatusText()));
    }

    void restoredWindowKeepsTheKeysInItsList_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("plan figures") << int(KindColm);
        QTest::newRow("applicants") << int(KindAbitList);
    }
    void restoredWindowKeepsTheKeysInItsList()
    {
        QFETCH(int, kind);
        frmMain main;
        main.resize(1366, 768);
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        frmSprav *w = fromMenu(main, kind == KindColm ? "mnuSprMest" : "mnuSpravAb");
        QVERIFY(w);
        QTreeView *list = w->mainList();
        clickRow(list, w->mainModel()->rowId(0));
        QMdiSubWindow *sub = main.mdiArea()->activeSubWindow();
        sub->showMaximized();
        QTRY_COMPARE(QApplication::focusWidget(), list);
        sub->showNormal(); // the restore button of a maximised child
        QTRY_COMPARE(QApplication::focusWidget(), list);
        const QString filter = w->filterCombo()->currentText();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(w->selectedRow(list), 1);
        QCOMPARE(w->filterCombo()->currentText(), filter);
    }
};

QTEST_MAIN(TestListWindow)
#include "tst_listwindow.moc"
