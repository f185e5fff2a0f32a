/*
 * The modal window for one document, an exam sheet or an enrolment order: it builds header
 * controls from HeaderDef, shows the rows in a DocGridModel, and sends toolbar, menu and key
 * commands to row and enrolment actions. Form_Load reads the ID, copy mode and kind from Hand(),
 * and commands write the row and parent IDs back there before opening the record editor. Most
 * commands call SaveFirst first, because rows belong only to a stored document. For an order,
 * RefList reads the list, showMarks draws it and greys rows over the plan, either at once or later
 * in placeWhenShown, and judgeStale then says whether the list is out of date; each reload takes a
 * new ticket in m_placing that makes older pending work drop out.
 */
#include "documents/frmpfsch.h"

#include "db/database.h"
#include "db/dbaccess.h"
#include "db/enrolloss.h"
#include "declension/padeg.h"
#include "documents/docgridmodel.h"
#include "documents/docheader.h"
#include "documents/docnumber.h"
#include "documents/docseams.h"
#include "enrolment/enrolstands.h"
#include "enrolment/keptplacement.h"
#include "enrolment/personlines.h"
#include "enrolment/stalelists.h"
#include "enrolment/takeoff.h"
#include "lists/listdefs.h"
#include "lists/listseams.h"
#include "lists/rowdelete.h"
#include "platform/messages.h"
#include "platform/progress.h"
#include "platform/status.h"
#include "shell/comboauto.h"
#include "shell/datebox.h"
#include "shell/helpaids.h"
#include "shell/filllist.h"
#include "base/globals.h"
#include "base/textvalues.h"
#include "shell/toolicons.h"
#include "shell/listsource.h"
#include "shell/settings.h"
#include "base/sprkinds.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSet>
#include <QShortcut>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>
#include <QScopedValueRollback>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The header's date and time boxes, typed as in the record editor.
using DocDateBox = TypedDateBox<QDateTimeEdit>;

// One toolbar entry. The key names the action in m_buttons and is what Toolbar1_ButtonClick
// compares; separators get keys too, so Form_Load can hide them like buttons.
struct ToolKey
{
    const char *key;
    const char *tip; // nullptr: a separator
};

// Toolbar order. Every key that MenuKeys uses must appear here, because Form_Load looks up each
// menu item's button by key.
const ToolKey ToolKeys[] = {
    {"keyAdd", "Новая строка (Insert)"},
    {"keyEdit", "Изменить (открыть) (Enter)"},
    {"keyCopy", "Копировать строку (F9)"},
    {"keyDel", "Удалить строку (Delete)"},
    {"keyAllDay", "Удалить все строки"},
    {"keySep", nullptr},
    {"keyPrint", "Печать"},
    {"keySP", nullptr},
    {"keyUp", "Вверх"},
    {"keyDown", "Вниз"},
    {"keySP1", nullptr},
    {"keyFormZach", "Формирование списка рекомендуемых к зачислению"},
    {"keyVerify", "Проверка"},
    {"keySaveZach", "Зачисление"},
};

// The menu "Действия": every command of the toolbar, which takes no focus, with its key.
// The row commands' keys are the grid's own and only shown here; each key is shown in the
// words of the manual, arrows as arrows.
struct MenuKey
{
    const char *key; // the button it presses; nullptr: a separator
    const char *caption;
    // An empty combination has key Qt::Key_unknown, so buildMenu sets no shortcut for it.
    QKeyCombination shortcut;
    // Text shown after a tab in the caption; nullptr shows none.
    const char *shown;
};

// The row keys get no shortcut here: gridKey handles them only while the grid has focus, so Insert
// and Delete keep their usual meaning in header fields and the note.
const MenuKey MenuKeys[] = {
    {"keyAdd", "&Новая строка", {}, "Insert"},
    {"keyEdit", "&Изменить (открыть)", {}, "Enter"},
    {"keyCopy", "&Копировать строку", {}, "F9"},
    {"keyDel", "&Удалить строку", {}, "Delete"},
    {"keyAllDay", "Удалить вс&е строки", {}, nullptr},
    {nullptr, nullptr, {}, nullptr},
    {"keyPrint", "&Печать", Qt::CTRL | Qt::Key_P, "Ctrl+P"},
    {nullptr, nullptr, {}, nullptr},
    {"keyUp", "Переместить строку &вверх", Qt::CTRL | Qt::Key_Up, "Ctrl+↑"},
    {"keyDown", "Переместить строку вни&з", Qt::CTRL | Qt::Key_Down, "Ctrl+↓"},
    {nullptr, nullptr, {}, nullptr},
    {"keyFormZach", "&Формирование списка рекомендуемых к зачислению", QKeyCombination(Qt::Key_F6), "F6"},
    {"keyVerify", "П&роверка", QKeyCombination(Qt::Key_F7), "F7"},
    {"keySaveZach", "Зачи&сление", QKeyCombination(Qt::Key_F8), "F8"},
};

const QString TagProperty = QStringLiteral("tag");
const QString SaveQuestion = QStringLiteral("Для продолжения необходимо сохранить документ. Сохранить?");

QString quoted(const QString &s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

QString chooseText(const QString &caption)
{
    return QStringLiteral("Необходимо обязательно выбрать строку в списке ") + quoted(caption) + QLatin1Char('.');
}

// The engine's reason, ending with a full stop.
QString errorText(const DbError &e) { return DbReason(Db(), e) + QLatin1Char('.'); }

// Rows a failed deletion left, said plainly: a full disk or a file taken away is no unexpected
// error, and the one transaction deleted none of them.
QString rowsNotDeleted(int rows, const DbError &e)
{
    // The wording differs for one row and several, with the count of rows asked for, e.g. 3 rows
    // gives the plural sentence with 3.
    const QString none = rows == 1 ? QStringLiteral("Строка не удалена") : QStringLiteral("Ни одна из %1 строк не удалена").arg(rows);
    // For a file fault the "not deleted" sentence leads; any other error leads with the
    // unexpected-error text and ends with that sentence.
    if (DbFailureIsFileFault(e))
        return none + QStringLiteral(": ") + errorText(e);
    return QStringLiteral("Произошла непредвиденная ошибка: ") + errorText(e) + QLatin1Char(' ') + none + QLatin1Char('.');
}

// A file's fault is warned of; anything else is said plainly.
void tellRowsNotDeleted(int rows, const DbError &e)
{
    // File faults come as a warning; other errors as a plain message.
    if (DbFailureIsFileFault(e))
        MsgWarning(rowsNotDeleted(rows, e));
    else
        MsgPlain(rowsNotDeleted(rows, e));
}

} // namespace

frmPFSch::frmPFSch(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPFSch"));
    setModal(true);
    setSizeGripEnabled(true);
    // The controls must exist before Form_Load fills them.
    buildWindow();
    Form_Load();
}

frmPFSch::~frmPFSch()
{
    // A window closed before its places were known, or on a grey row, does not leave the
    // status line on them.
    if (CurrentStatusText() == PlacingText)
        SetStatusText(m_statusBefore.isEmpty() ? QStringLiteral("Готово.") : m_statusBefore);
    else
        SetStatusText(statusUnderReason());
}

// ---- the window's parts ----

void frmPFSch::buildWindow()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 2, 4, 6);
    outer->setSpacing(4);
    // The menu bar sits on the outer layout, above the toolbar.
    buildMenu(outer);

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setIconSize(QSize(16, 16));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Separators are stored under their keys as well, so Form_Load can show or hide separators and
    // buttons the same way.
    for (const ToolKey &k : ToolKeys) {
        const QString key = QString::fromLatin1(k.key);
        QAction *a = nullptr;
        if (!k.tip) {
            a = m_toolbar->addSeparator();
        } else {
            a = new QAction(ToolIcon(key), QString::fromUtf8(k.tip), this);
            a->setToolTip(QString::fromUtf8(k.tip));
            m_toolbar->addAction(a);
            // The key is captured by value; a click runs the same dispatch as the menu item.
            connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
        }
        a->setObjectName(key);
        m_buttons.insert(key, a);
    }
    // Toolbar buttons take no focus, so clicking one leaves the focus in the grid, which RowMove
    // requires.
    for (QWidget *b : m_toolbar->findChildren<QWidget *>())
        b->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(m_toolbar);

    m_frame1 = new QGroupBox(QStringLiteral("Данные по документу:"), this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    auto *inner = new QVBoxLayout(m_frame1);
    inner->setContentsMargins(6, 6, 6, 6);
    inner->setSpacing(6);

    m_frame3 = new QWidget(m_frame1);
    m_frame3->setObjectName(QStringLiteral("Frame3"));
    inner->addWidget(m_frame3);

    m_frame5 = new QWidget(m_frame1);
    m_frame5->setObjectName(QStringLiteral("Frame5"));
    auto *sides = new QHBoxLayout(m_frame5);
    sides->setContentsMargins(0, 0, 0, 0);
    // Builds one labelled list with its button. Column 0 is hidden and left empty; RefList puts
    // the text in column 1.
    auto makeSide = [&](const QString &caption, QPushButton **button, QTreeWidget **list, const QString &listName) {
        auto *box = new QVBoxLayout;
        auto *head = new QHBoxLayout;
        head->addWidget(new QLabel(caption, m_frame5));
        head->addStretch();
        *button = new QPushButton(QStringLiteral("Изменить"), m_frame5);
        (*button)->setAutoDefault(false);
        head->addWidget(*button);
        box->addLayout(head);
        *list = new QTreeWidget(m_frame5);
        (*list)->setObjectName(listName);
        (*list)->setColumnCount(2);
        (*list)->setHeaderHidden(true);
        (*list)->setRootIsDecorated(false);
        (*list)->setColumnHidden(0, true);
        (*list)->setFixedHeight(64);
        box->addWidget(*list);
        sides->addLayout(box, 1);
    };
    makeSide(QStringLiteral("Экзаменаторы:"), &m_cmdEx, &m_lvEx, QStringLiteral("lvEx"));
    makeSide(QStringLiteral("Направления подготовки:"), &m_cmdNapr, &m_listNapr, QStringLiteral("ListNapr"));
    m_cmdEx->setObjectName(QStringLiteral("cmdEx"));
    m_cmdNapr->setObjectName(QStringLiteral("CmdNapr"));
    connect(m_cmdEx, &QPushButton::clicked, this, &frmPFSch::cmdEx_Click);
    connect(m_cmdNapr, &QPushButton::clicked, this, &frmPFSch::CmdNapr_Click);
    inner->addWidget(m_frame5);

    m_model = new DocGridModel(this);
    m_grid = new QTreeView(m_frame1);
    m_grid->setObjectName(QStringLiteral("Спр"));
    // The custom header takes the view's place, so layoutColumns can give it wrapped captions.
    m_header = new DocGridHeader(m_grid);
    m_grid->setHeader(m_header);
    m_grid->setModel(m_model);
    m_grid->setRootIsDecorated(false);
    m_grid->setItemsExpandable(false);
    m_grid->setUniformRowHeights(true);
    m_grid->setAllColumnsShowFocus(true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // No editing in place: rows change only through the record editor that RowOpen opens.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Sorting stays off: the row order is the list's own, which RowMove changes.
    m_grid->setSortingEnabled(false);
    m_grid->header()->setStretchLastSection(false);
    m_grid->header()->setSectionsMovable(false);
    // Key presses on the grid and resizes of its viewport both come to eventFilter.
    m_grid->installEventFilter(this);
    m_grid->viewport()->installEventFilter(this);
    connect(m_grid, &QTreeView::doubleClicked, this, [this] { gridDoubleClick(); });
    // moved = true: a row reached by the keyboard or the mouse may put its reason on the status
    // line.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { showRowReason(true); });
    inner->addWidget(m_grid, 1);

    // A list out of date says so where the list is seen, with why.
    m_staleNote = new QLabel(m_frame1);
    m_staleNote->setObjectName(QStringLiteral("StaleNote"));
    m_staleNote->setWordWrap(true);
    m_staleNote->setStyleSheet(QStringLiteral("color: #a00000;"));
    m_staleNote->hide();
    // Inserted just above the grid.
    inner->insertWidget(inner->indexOf(m_grid), m_staleNote);

    // The current row's reason, read by the keyboard where the window is, not only on the main
    // window's status line that the window may cover.
    auto *under = new QHBoxLayout;
    m_rowWhy = new QLabel(m_frame1);
    m_rowWhy->setObjectName(QStringLiteral("RowWhy"));
    m_rowWhy->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // An explicit minimum width lets the layout shrink the label below its text, so a long reason
    // does not widen the window.
    m_rowWhy->setMinimumWidth(1);
    under->addWidget(m_rowWhy, 1);
    m_summa = new QLabel(m_frame1);
    m_summa->setObjectName(QStringLiteral("Summa"));
    QFont bold = m_summa->font();
    bold.setBold(true);
    m_summa->setFont(bold);
    m_summa->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    under->addWidget(m_summa);
    inner->addLayout(under);

    auto *frame4 = new QHBoxLayout;
    frame4->addWidget(new QLabel(QStringLiteral("Примечание:"), m_frame1));
    m_note = new QLineEdit(m_frame1);
    m_note->setObjectName(QStringLiteral("Text4"));
    m_note->installEventFilter(this);
    frame4->addWidget(m_note, 1);
    inner->addLayout(frame4);
    outer->addWidget(m_frame1, 1);

    auto *frame2 = new QHBoxLayout;
    frame2->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OKButton"));
    m_ok->setDefault(true);
    m_cancel = new QPushButton(QStringLiteral("Отмена"), this);
    m_cancel->setObjectName(QStringLiteral("bCancel"));
    m_cancel->setAutoDefault(false);
    m_print = new QPushButton(QStringLiteral("Печать"), this);
    m_print->setObjectName(QStringLiteral("bPrint"));
    m_print->setAutoDefault(false);
    m_help = new QPushButton(QStringLiteral("Помощь"), this);
    m_help->setObjectName(QStringLiteral("bHelp"));
    // A button reached by Tab is pressed by Enter, never the default "OK" in its stead.
    for (QPushButton *b : {m_cancel, m_help, m_cmdEx, m_cmdNapr})
        b->setAutoDefault(true);
    for (QPushButton *b : {m_ok, m_cancel, m_print, m_help}) {
        b->setMinimumWidth(TwipsToPixels(1215));
        frame2->addWidget(b);
    }
    outer->addLayout(frame2);
    connect(m_ok, &QPushButton::clicked, this, &frmPFSch::OKButton_Click);
    connect(m_cancel, &QPushButton::clicked, this, &frmPFSch::bCancel_Click);
    connect(m_print, &QPushButton::clicked, this, &frmPFSch::bPrint_Click);
    connect(m_help, &QPushButton::clicked, this, &frmPFSch::bHelp_Click);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, &frmPFSch::bHelp_Click);
    connect(m_note, &QLineEdit::textChanged, this, [this] {
        // Typing in the note marks a change unless the window is loading or the text equals the
        // loaded note held in its tag.
        if (!m_loading && m_note->text() != tagOf(m_note))
            SetChanged();
    });

    // Wider than first designed, so that an order's test columns fit on today's screens.
    resize(TwipsToPixels(10830) * 4 / 3, TwipsToPixels(8355) * 5 / 4);
}

void frmPFSch::buildMenu(QLayout *outer)
{
    auto *bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("menuBar"));
    m_actions = bar->addMenu(QStringLiteral("&Действия"));
    m_actions->setObjectName(QStringLiteral("mnuDeySpr"));
    for (const MenuKey &k : MenuKeys) {
        if (!k.key) {
            m_actions->addSeparator();
            continue;
        }
        const QString key = QString::fromLatin1(k.key);
        QString caption = QString::fromUtf8(k.caption);
        // The shown key follows a tab, which menus draw at the right, whether or not the action
        // has a shortcut of its own.
        if (k.shown)
            caption += QLatin1Char('\t') + QString::fromUtf8(k.shown);
        QAction *a = m_actions->addAction(caption);
        a->setObjectName(key);
        // Only entries with a real key get a shortcut.
        if (k.shortcut.key() != Qt::Key_unknown)
            a->setShortcut(QKeySequence(k.shortcut));
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
        // Menu items are stored under the same keys as the toolbar actions, which Form_Load uses
        // to copy each button's visibility to its item.
        m_items.insert(key, a);
    }
    outer->setMenuBar(bar);
}

// From the header the focus goes down the window: the rows first, the buttons last.
void frmPFSch::setTabOrders()
{
    QList<QWidget *> chain;
    // Header controls first, in field order, then the rest of the window from top to bottom.
    for (int i = 0; i < m_controls.size(); ++i)
        chain << m_controls.value(i);
    chain << m_grid << m_cmdEx << m_lvEx << m_cmdNapr << m_listNapr << m_note << m_ok << m_cancel << m_help;
    for (int i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void frmPFSch::buildHeader(const QVariantMap &row)
{
    const QList<HdrField> &def = HeaderDef(m_kind);
    auto *grid = new QGridLayout(m_frame3);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(3);
    // CurId above 0 means the row map holds a stored document, edited or copied, whose values fill
    // the controls and become their tags.
    const bool fromRow = Hand().CurId > 0;
    const int labelWidth = TwipsToPixels(2275);
    QWidget *previous = nullptr;
    for (int i = 0; i < def.size(); ++i) {
        const HdrField &f = def[i];
        // Form_Load keys the row by lower-case column names, so the field name is lowered to find
        // its value.
        const QVariant stored = row.value(f.name.toLower());
        auto *label = new QLabel(f.caption, m_frame3);
        label->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setWordWrap(true);
        label->setFixedWidth(labelWidth);
        m_labels.insert(i, label);
        QWidget *control = nullptr;
        const int width = TwipsToPixels(f.width * 3200);
        switch (f.ctl) {
        case HdrText: {
            auto *e = new QLineEdit(m_frame3);
            e->setObjectName(QStringLiteral("Text1(%1)").arg(i));
            // For a text field, list holds the maximum length.
            e->setMaxLength(f.list);
            if (fromRow) {
                e->setText(stored.toString());
                // The tag keeps the loaded text; textChange and eventFilter compare against it to
                // tell a real change.
                e->setProperty("tag", stored.toString());
            }
            // A new or copied document gets the next free number in place of any loaded one.
            if (f.caption == u"Номер" && (Hand().CurId == 0 || m_copy))
                e->setText(NextDocNum(m_kind));
            e->installEventFilter(this);
            connect(e, &QLineEdit::textChanged, this, [this, i] { textChange(i); });
            control = e;
            break;
        }
        case HdrCombo: {
            auto *c = new QComboBox(m_frame3);
            c->setObjectName(QStringLiteral("Cm1(%1)").arg(i));
            c->setEditable(true);
            InstallComboAutoComplete(c);
            c->setMaxVisibleItems(20);
            // For a stored order, ProfSpecId is set to the stored direction before the lists fill.
            if (m_kind == KindPrZach && fromRow)
                ListGlobals().ProfSpecId = row.value(QStringLiteral("idspec")).toLongLong();
            FillList(c, f.list);
            // Starts with nothing chosen; a stored row's tag is "-1" for that and becomes the
            // index found below.
            c->setCurrentIndex(-1);
            if (fromRow) {
                // cmClick compares the current index with this tag; a new document's combo has no
                // tag, which cmClick reads as index 0.
                c->setProperty("tag", QStringLiteral("-1"));
                const qint64 id = stored.toLongLong();
                if (id > 0) {
                    const int at = c->findData(QVariant(id));
                    if (at >= 0) {
                        c->setCurrentIndex(at);
                        c->setProperty("tag", QString::number(at));
                    }
                }
            }
            // An editable combo with nothing chosen shows empty text, not leftover typing.
            if (c->currentIndex() < 0)
                c->setEditText(QString());
            connect(c, &QComboBox::currentIndexChanged, this, [this, i] { cmClick(i); });
            // textEdited comes only from typing, not from changes made in code, so filling the
            // lists does not call cmTyped.
            connect(c->lineEdit(), &QLineEdit::textEdited, this, [this, i] { cmTyped(i); });
            control = c;
            break;
        }
        default: {
            auto *d = new DocDateBox(m_frame3);
            d->setObjectName(QStringLiteral("DT1(%1)").arg(i));
            d->setCalendarPopup(f.ctl == HdrDate);
            d->setDisplayFormat(f.ctl == HdrDate ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("HH:mm"));
            // 1900-01-01 00:00 is the starting value, and stays when the stored value is not
            // valid.
            d->setDateTime(QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
            if (fromRow) {
                const QDateTime v = DateTimeFromDb(stored);
                if (v.isValid())
                    d->setDateTime(v);
                // The tag is the ISO text of whatever the box holds after loading; dtChange
                // compares against it.
                d->setProperty("tag", d->dateTime().toString(Qt::ISODate));
            } else if (f.ctl == HdrDate) {
                // A new document's date is today; a new sheet's start and end times are 10:00 and
                // 14:00 of today. The order's table has no time fields.
                d->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
            } else if (m_kind == KindVedom) {
                const QDate day = QDate::currentDate();
                d->setDateTime(QDateTime(day, f.name == u"tBegin" ? QTime(10, 0) : QTime(14, 0)));
            }
            connect(d, &QDateTimeEdit::dateTimeChanged, this, [this, i] { dtChange(i); });
            // A typed day or time that does not exist changes no value, yet the save must see it.
            if (auto *inner = d->findChild<QLineEdit *>())
                connect(inner, &QLineEdit::textChanged, this, [this, d] {
                    if (!m_loading && !d->badText().isEmpty())
                        SetChanged();
                });
            control = d;
            break;
        }
        }
        control->setFixedWidth(width);
        // headerFieldOf uses this property to map any widget inside the control, such as a combo's
        // line edit, back to its field.
        control->setProperty("headerField", i);
        control->installEventFilter(this);
        // The inner line edits are watched too, so Enter, Backspace and Delete typed in a combo or
        // date box reach eventFilter.
        for (QLineEdit *inner : control->findChildren<QLineEdit *>())
            inner->installEventFilter(this);
        m_controls.insert(i, control);
        grid->addWidget(label, i, 0);
        grid->addWidget(control, i, 1);
        // Each control follows the previous one for Tab; setTabOrders later sets the whole chain.
        if (previous)
            setTabOrder(previous, control);
        previous = control;
    }
    // Column 2 takes the spare width, keeping labels and controls at their fixed widths on the
    // left.
    grid->setColumnStretch(2, 1);
}

// ---- opening ----

void frmPFSch::Form_Load()
{
    HandOver &h = Hand();
    // Stays set until done() runs or the load fails.
    Modes().VedomDocOpen = true;
    h.EditExisting = false;
    // While m_loading is set, every change handler returns at once, so filling the controls marks
    // nothing changed.
    m_loading = true;
    h.DlgOk = false;
    h.SelMode = true;
    m_copy = h.CopyMode;
    // A copy or a new document counts as changed from the start, so leaving it or running a
    // command asks to save.
    m_changed = h.CopyMode || h.CurId == 0;
    m_edited = false;
    // A nonzero setting turns on m_noExams, which Modes() carries to other windows.
    m_noExams = SettingToInt(GetSetting(QStringLiteral("Setting"), QStringLiteral("Галка2"), QStringLiteral("0"))) != 0;
    Modes().NoExams = m_noExams;
    // Any kind other than an order opens as a sheet.
    m_kind = h.TipSpr == KindPrZach ? KindPrZach : KindVedom;
    // The print button stays hidden; printing goes through the toolbar and the menu.
    m_print->hide();
    m_docId = h.CurId;

    QVariantMap row;
    if (h.CurId > 0) {
        QSqlQuery q(Db());
        q.prepare(QStringLiteral("SELECT * FROM %1 WHERE ID=?").arg(DocTable(m_kind)));
        q.addBindValue(h.CurId);
        // When the stored row cannot be read, the header is never built; m_loaded false and the
        // cleared VedomDocOpen record that.
        if (!q.exec() || !q.next()) {
            MsgWarning(QStringLiteral("Не найдена ") + (h.CopyMode ? QStringLiteral("копируемая") : QStringLiteral("редактируемая"))
                       + QStringLiteral(" запись. Обновите окно (F5), выделите другую строку."));
            m_loaded = false;
            m_loading = false;
            Modes().VedomDocOpen = false;
            return;
        }
        const QSqlRecord rec = q.record();
        // Column names are lowered so that lookups do not depend on the case the engine reports.
        for (int c = 0; c < rec.count(); ++c)
            row.insert(rec.fieldName(c).toLower(), q.value(c));
    }
    m_caption = m_kind == KindVedom ? QStringLiteral("Экзаменационная ведомость") : QStringLiteral("Зачисление");
    if (m_kind == KindVedom)
        ListGlobals().ZachetFlag = 3;
    buildHeader(row);

    // The list's filter chooses the discipline of a new sheet, the direction of a new order.
    if (h.CurId == 0) {
        // FilterId is looked up among the combo's IDs; 0, or an ID not in the list, leaves nothing
        // chosen.
        const int at = fieldOf(m_kind == KindVedom ? QStringLiteral("Дисциплина")
                                                   : QStringLiteral("Направление подготовки (специальность)"));
        if (auto *c = qobject_cast<QComboBox *>(m_controls.value(at))) {
            const int i = c->findData(QVariant(h.FilterId));
            if (h.FilterId > 0 && i >= 0) {
                c->setCurrentIndex(i);
                c->setProperty("tag", QString::number(i));
            }
        }
    }
    if (m_kind == KindPrZach)
        AbitZachSync();
    if (m_copy || m_docId == 0)
        ProfFill();
    if (h.CurId > 0) {
        m_note->setText(row.value(QStringLiteral("prim")).toString());
        // The tag keeps the loaded note for the change checks.
        m_note->setProperty("tag", m_note->text());
    }
    if (m_copy && m_kind == KindVedom)
        copySheetLists();
    // m_title is the number setCaption shows for a stored document.
    m_title = numberBox() ? numberBox()->text() : QString();
    setCaption();
    // May refill the grading systems and reload the rows; does nothing for orders.
    VedomZachet();
    // The grading systems may have been refilled: the loaded choice keeps its new position.
    if (QComboBox *system = combo(QStringLiteral("Система оценивания")); system && h.CurId > 0)
        system->setProperty("tag", QString::number(system->currentIndex()));
    // Change tracking starts here; what follows only sets up what is shown.
    m_loading = false;

    const bool order = m_kind == KindPrZach;
    // Enrolment commands only for orders, copying rows only for sheets; the menu items then take
    // their button's visibility by key.
    m_buttons.value(QStringLiteral("keyFormZach"))->setVisible(order);
    m_buttons.value(QStringLiteral("keyVerify"))->setVisible(order);
    m_buttons.value(QStringLiteral("keySaveZach"))->setVisible(order);
    m_buttons.value(QStringLiteral("keySP1"))->setVisible(order);
    m_buttons.value(QStringLiteral("keyCopy"))->setVisible(!order);
    m_buttons.value(QStringLiteral("keyUp"))->setVisible(order);
    m_buttons.value(QStringLiteral("keyDown"))->setVisible(order);
    for (auto it = m_items.cbegin(); it != m_items.cend(); ++it)
        it.value()->setVisible(m_buttons.value(it.key())->isVisible());
    m_frame5->setVisible(!order);
    m_summa->setVisible(order);
    setTabOrders();
    // The order's plan total shows under the grid from the start.
    if (order)
        ColmTotalShow();
    RefList();
    // An existing document opens with the focus in the grid; a new or copied one opens on the date
    // field.
    if (m_docId != 0 && !m_copy) {
        m_grid->setFocus();
        // The row the grid opens on is the one its commands act on, as it is drawn.
        if (m_model->rowCount() > 0 && selectedRows().isEmpty())
            selectOnly(0);
    } else if (QWidget *w = m_controls.value(fieldOf(QStringLiteral("Дата"))))
        w->setFocus();
}

void frmPFSch::copySheetLists()
{
    // The copied sheet's ID; SaveDoc replaces m_docId with the new sheet's.
    const qint64 source = m_docId;
    struct Offer
    {
        const char *probe;
        const char *question;
        bool (*copy)(qint64, qint64, DbError *);
    };
    // Each list is offered only if the source sheet has at least one row of it.
    const Offer offers[] = {
        {"SELECT ID FROM Exam WHERE idVedom=? LIMIT 1",
         "У копируемого документа уже был заполнен список абитуриентов. Копировать список абитуриентов?", CopySheetResults},
        {"SELECT ID FROM PrV WHERE idVedom=? LIMIT 1",
         "У копируемого документа уже был заполнен список экзаменаторов. Копировать список экзаменаторов?", CopySheetExaminers},
        {"SELECT ID FROM PRNAPR WHERE idVedom=? LIMIT 1",
         "У копируемого документа уже был заполнен список направлений подготовки. Копировать список этот список?",
         CopySheetDirections},
    };
    for (const Offer &o : offers) {
        if (FieldVal(QString::fromLatin1(o.probe), QStringLiteral("ID"), {source}).toLongLong() <= 0)
            continue;
        // The question comes first, but the copy is saved whatever the answer. After the first
        // save m_changed is false, so later SaveDoc calls pass at once and later offers use the
        // same new sheet.
        const bool yes = MsgQuestion(QString::fromUtf8(o.question)) == MsgAnswer::Yes;
        // The copy gets its own row first, so that the rows copied belong to it.
        m_loading = false;
        const bool saved = SaveDoc();
        m_loading = true;
        // No copying when the save failed, the answer was no, or no new row came of it (m_docId
        // still the source or not positive).
        if (!saved || !yes || m_docId == source || m_docId <= 0)
            continue;
        DbError error;
        if (!o.copy(source, m_docId, &error))
            MsgWarning(QStringLiteral("Произошла непредвиденная ошибка: ") + errorText(error));
        // After a copy the window edits the new sheet as its own, and DlgOk tells the caller a
        // document was stored.
        m_copy = false;
        Hand().CopyMode = false;
        Hand().DlgOk = true;
    }
}

void frmPFSch::setCaption()
{
    const bool isNew = m_docId == 0 || m_copy;
    // A new or copied document is called new; a stored one shows "№" and m_title. SetChanged later
    // appends " *".
    setWindowTitle(m_caption + QStringLiteral(": ") + (isNew ? QStringLiteral("Новое") : QStringLiteral("№ ") + m_title));
}

// ---- header fields ----

QLineEdit *frmPFSch::numberBox() const { return qobject_cast<QLineEdit *>(m_controls.value(fieldOf(QStringLiteral("Номер")))); }

QComboBox *frmPFSch::combo(const QString &caption) const { return qobject_cast<QComboBox *>(m_controls.value(fieldOf(caption))); }

QDateTimeEdit *frmPFSch::datePicker(const QString &caption) const
{
    return qobject_cast<QDateTimeEdit *>(m_controls.value(fieldOf(caption)));
}

// -1 for a caption this kind lacks; m_controls.value(-1) then gives nullptr, so numberBox, combo
// and datePicker return nullptr for it.
int frmPFSch::fieldOf(const QString &caption) const { return FieldIndex(m_kind, caption); }

// Empty for a null widget or a widget without a tag.
QString frmPFSch::tagOf(QWidget *w) const { return w ? w->property("tag").toString() : QString(); }

qint64 frmPFSch::comboId(int field) const
{
    const auto *c = qobject_cast<QComboBox *>(m_controls.value(field));
    // 0 when no item is chosen or there is no combo at that field; the plan key reads 0 as none.
    return c && c->currentIndex() >= 0 ? c->currentData().toLongLong() : 0;
}

QVariant frmPFSch::fieldValue(int field) const
{
    const HdrField &f = HeaderDef(m_kind)[field];
    QWidget *w = m_controls.value(field);
    switch (f.ctl) {
    case HdrText: {
        // Trimmed; blank text is stored as Null.
        const QString t = static_cast<QLineEdit *>(w)->text().trimmed();
        return t.isEmpty() ? QVariant() : QVariant(t);
    }
    case HdrCombo: {
        const auto *c = static_cast<QComboBox *>(w);
        // Typed text that matches no item gives Null, not the text.
        return c->currentIndex() >= 0 ? c->currentData() : QVariant();
    }
    case HdrDate:
        return DbDateValue(static_cast<QDateTimeEdit *>(w)->date());
    default: {
        // A time is of the sheet's own day, whatever day the box held.
        const QDateTimeEdit *day = datePicker(QStringLiteral("Дата"));
        const QTime time = static_cast<QDateTimeEdit *>(w)->time();
        // Without a date field the day falls back to 1900-01-01.
        return DbDateTimeValue(QDateTime(day ? day->date() : QDate(1900, 1, 1), time));
    }
    }
}

bool frmPFSch::timesInOrder()
{
    QDateTimeEdit *start = datePicker(QStringLiteral("Время начала"));
    QDateTimeEdit *end = datePicker(QStringLiteral("Время окончания"));
    // Passes when either box is missing, as in an order, or when the end is not before the start;
    // equal times pass.
    if (!start || !end || end->time() >= start->time())
        return true;
    const QString shownFormat = QStringLiteral("HH:mm");
    MsgWarning(QStringLiteral("Значение поля ") + quoted(QStringLiteral("Время окончания")) + QStringLiteral(" (")
               + end->time().toString(shownFormat) + QStringLiteral(") раньше значения поля ")
               + quoted(QStringLiteral("Время начала")) + QStringLiteral(" (") + start->time().toString(shownFormat)
               + QStringLiteral("). Измените введенное значение."));
    // The focus goes to the end time, the field the message asks to change.
    end->setFocus();
    return false;
}

PlanKey frmPFSch::planKey() const
{
    // Fields with nothing chosen give 0; the year comes from the date box, and is 0 without one.
    PlanKey k;
    k.spec = comboId(fieldOf(QStringLiteral("Направление подготовки (специальность)")));
    k.fo = comboId(fieldOf(QStringLiteral("Форма обучения")));
    k.step = comboId(fieldOf(QStringLiteral("Квалификация (степень)")));
    k.prof = comboId(fieldOf(QStringLiteral("Профиль подготовки")));
    if (const QDateTimeEdit *d = datePicker(QStringLiteral("Дата")))
        k.year = d->date().year();
    return k;
}

void frmPFSch::SetChanged()
{
    // " *" is added when the title has no star yet, or when the document had no unsaved change
    // until now.
    if (!windowTitle().contains(u'*') || !m_changed)
        setWindowTitle(windowTitle() + QStringLiteral(" *"));
    m_changed = true;
    m_edited = true;
    m_saveFailed = false; // changed since: the save may pass
}

void frmPFSch::textChange(int field)
{
    if (m_loading)
        return;
    auto *e = qobject_cast<QLineEdit *>(m_controls.value(field));
    // Marked changed only when the text differs from the loaded tag.
    if (e && e->text() != tagOf(e))
        SetChanged();
}

void frmPFSch::cmClick(int field)
{
    if (m_loading)
        return;
    auto *c = qobject_cast<QComboBox *>(m_controls.value(field));
    if (!c)
        return;
    const QString tag = tagOf(c);
    // Compares with the loaded index: a stored combo's tag is its index or -1, and an empty tag
    // counts as 0.
    if (c->currentIndex() != (tag.isEmpty() ? 0 : tag.toInt()))
        SetChanged();
    if (m_kind == KindPrZach) {
        // A new direction refills the profiles; only a chosen item does that, not typed text.
        if (field == fieldOf(QStringLiteral("Направление подготовки (специальность)")) && c->currentIndex() >= 0)
            ProfFill();
        // Fields 2 to 5 of the order table are direction, profile, qualification and form of
        // study, the plan's key, so a change there redraws the grey rows and the total.
        if (field >= 2 && field <= 5) {
            ColmOverMark();
            ColmTotalShow();
        }
    } else if (field == fieldOf(QStringLiteral("Дисциплина"))) {
        VedomZachet();
    }
}

void frmPFSch::cmTyped(int field)
{
    if (m_loading)
        return;
    // Any typing counts as a change, even typing the same text back.
    SetChanged();
    // Typing may leave no item chosen, which changes the plan's key, so the plan is worked out
    // again.
    if (m_kind == KindPrZach && field >= 2 && field <= 5) {
        ColmOverMark();
        ColmTotalShow();
    }
}

void frmPFSch::dtChange(int field)
{
    if (m_loading)
        return;
    auto *d = qobject_cast<QDateTimeEdit *>(m_controls.value(field));
    if (d && d->dateTime().toString(Qt::ISODate) != tagOf(d))
        SetChanged();
    // The order's date gives the plan's year.
    if (m_kind == KindPrZach && field == fieldOf(QStringLiteral("Дата"))) {
        ColmOverMark();
        ColmTotalShow();
    }
}

void frmPFSch::VedomZachet()
{
    if (m_kind != KindVedom)
        return;
    QComboBox *discipline = combo(QStringLiteral("Дисциплина"));
    QComboBox *system = combo(QStringLiteral("Система оценивания"));
    if (!discipline || !system)
        return;
    // The grading system chosen before, by ID, to restore after a refill; -1 when none.
    const qint64 chosen = system->currentIndex() >= 0 ? system->currentData().toLongLong() : -1;
    if (discipline->currentIndex() < 0)
        return;
    // The discipline's zachet value, as a boolean, selects flag 1 for true and 0 for false.
    const bool passFail = FieldVal(QStringLiteral("SELECT zachet FROM Predm WHERE ID=?"), QStringLiteral("zachet"),
                                   {discipline->currentData()})
                              .toBool();
    int &flag = ListGlobals().ZachetFlag;
    // No refill while the flag already matches; the 3 set at loading and in done() always forces
    // one.
    if (flag == (passFail ? 1 : 0))
        return;
    flag = passFail ? 1 : 0;
    FillList(system, ListOC);
    system->setCurrentIndex(-1);
    system->setEditText(QString());
    // ExamSheetGrid takes the flag, so the rows are reloaded once it has changed.
    RefList();
    // The earlier choice comes back only if its ID is in the new list; otherwise nothing stays
    // chosen, which SaveDoc then refuses.
    if (chosen >= 0) {
        const int at = system->findData(QVariant(chosen));
        if (at >= 0)
            system->setCurrentIndex(at);
    }
}

void frmPFSch::ProfFill()
{
    if (m_kind != KindPrZach)
        return;
    QComboBox *direction = combo(QStringLiteral("Направление подготовки (специальность)"));
    QComboBox *profile = combo(QStringLiteral("Профиль подготовки"));
    if (!direction || !profile || direction->currentIndex() < 0)
        return;
    // The chosen direction's ID goes into ProfSpecId before the profiles refill.
    ListGlobals().ProfSpecId = direction->currentData().toLongLong();
    FillList(profile, ListProfile);
    profile->setCurrentIndex(-1);
    profile->setEditText(QString());
    // The first profile is chosen when there is any, so a direction with profiles never starts
    // with none.
    if (profile->count() > 0)
        profile->setCurrentIndex(0);
}

// ---- the plan ----

bool frmPFSch::ColmTotalShow()
{
    // False when the plan has no places for the key, which SaveDoc uses to refuse the order.
    const qint64 n = ColmSum(planKey());
    m_summa->setText(PlanCaption(n));
    return n > 0;
}

void frmPFSch::ColmOverMark()
{
    if (m_kind != KindPrZach)
        return;
    // always = true: the grey rows are worked out even when the stored total was 0.
    showMarks(true);
}

void frmPFSch::showMarks(bool always)
{
    // A new or copied order has no stored list, so order 0 reads no plans and no tests.
    const qint64 order = (m_docId < 1 || m_copy) ? 0 : m_docId;
    const PlanKey key = planKey();
    const QList<KindPlan> plans = order > 0 ? KindPlans(key) : QList<KindPlan>();
    // Enrolment leaves out whoever fails a test: such a row takes no place.
    const std::vector<EntranceTest> tests = order > 0 && !m_noExams
        ? EntranceTests(Db(), key.spec, key.prof, key.step, key.year)
        : std::vector<EntranceTest>();
    // The selection is remembered by row ID, since setGrid resets the model and positions may
    // shift.
    std::vector<qint64> selected;
    for (int r : selectedRows())
        selected.push_back(m_model->grid().rowId(r));
    // The rows come at once; the grey ones wait for the placement of the year when what it
    // reads changed since it was last worked out.
    const quint64 ticket = ++m_placing;
    // Marks are worked out when asked for, or when the plan has places; a reload of an order whose
    // stored total is 0 draws none.
    const bool mark = always || m_planSum > 0;
    std::vector<QString> why;
    // An answer means the marks are known now; nullopt means they must be worked out, which
    // placeWhenShown does later. Without marking, an empty vector counts as known.
    const std::optional<std::vector<bool>> over
        = mark ? KeptOrderOverPlan(*m_orderList, m_noExams, plans, tests, &why) : std::vector<bool>();
    // The grid is drawn now with whatever marks are known; an empty vector greys nothing.
    m_model->setGrid(OrderGridMarked(m_orderList, order, m_noExams, over ? *over : std::vector<bool>(), why));
    // The new grid may have other columns, so they are sized again.
    layoutColumns();
    for (qint64 id : selected)
        if (const int r = m_model->grid().rowOfId(id); r >= 0)
            m_grid->selectionModel()->select(m_model->index(r, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Known marks need no placement pass; only the stale check follows.
    if (over) {
        placingDone();
        return;
    }
    // What the status line said (a command's outcome) comes back once the places are known.
    if (CurrentStatusText() != PlacingText)
        m_statusBefore = statusUnderReason();
    SetStatusText(PlacingText);
    // Reloaded by the check or the enrolment, the places are worked out before their report
    // or question, under the command's progress (inside its transaction when it stands: the
    // list as the question finds it): no message stands over a grid drawn without its grey
    // rows, and the keys typed once it is answered reach the window whole.
    if (m_placeAtOnce) {
        // Runs now, inside the caller's flow. tries 50 skips the wait for exposure, which
        // placeWhenShown does only below 50 tries.
        placeWhenShown(ticket, plans, tests, 50);
        return;
    }
    // Otherwise queued, so the event loop draws the rows before the placement starts.
    QTimer::singleShot(0, this, [this, ticket, plans, tests] { placeWhenShown(ticket, plans, tests, 0); });
}

void frmPFSch::placingDone()
{
    // The saved text comes back only if the line still says placing; text a command wrote since
    // stays.
    if (CurrentStatusText() == PlacingText)
        SetStatusText(m_statusBefore.isEmpty() ? QStringLiteral("Готово.") : m_statusBefore);
    // moved = false: the current row's reason shows only over a plain status line.
    showRowReason(false);
    const quint64 ticket = m_placing;
    // Queued under the current ticket, so a reload before it runs cancels it.
    QTimer::singleShot(0, this, [this, ticket] { judgeStale(ticket, 0); });
}

// Whether the list is out of date is the check's judgement of the year, kept and worked out
// ahead while the program is idle: here it is mostly only brought up to date.
void frmPFSch::judgeStale(quint64 ticket, int tries)
{
    if (ticket != m_placing || m_kind != KindPrZach)
        return;
    const qint64 order = (m_docId < 1 || m_copy) ? 0 : m_docId;
    // An unsaved or copied order has no list to judge: the note is hidden and the flag cleared.
    if (order == 0) {
        m_staleNote->clear();
        m_staleNote->hide();
        m_ownListStale = false;
        return;
    }
    const ZachMode mode = m_noExams ? ZachMode::AverageScore : ZachMode::Exams;
    const std::optional<OrderKey> key = ReadOrderKey(Db(), order);
    const QWidget *modal = QApplication::activeModalWidget();
    // busy: a transaction is open, other work is running, or another modal window is showing.
    const bool busy = DbInTransaction(Db()) || WorkInProgress() || (modal && modal != window() && modal->isVisible());
    // Worked out a slice at a time between the clerk's keys, never behind a progress box:
    // the note comes when the judgement is whole.
    if (busy || (key && !StaleListsAhead(Db(), key->year, mode))) {
        // Up to 100000 retries, 50 ms apart while busy and at once otherwise; after that it stops
        // without a note. An order key that cannot be read lets the judgement go ahead at once.
        if (tries < 100000)
            QTimer::singleShot(busy ? 50 : 0, this, [this, ticket, tries] { judgeStale(ticket, tries + 1); });
        return;
    }
    const StaleLists stale = ReadStaleLists(Db(), order, mode);
    // A reload during the read makes its result obsolete.
    if (ticket != m_placing)
        return;
    // A failed read says the check could not be made; an empty StaleLine hides the note.
    const QString note = stale.ok ? StaleLine(stale, order) : QStringLiteral("Не удалось проверить, не устарел ли список.");
    // True when this order itself is among the lists out of date; FormZach then makes Yes the
    // default of its rebuild question.
    m_ownListStale = std::any_of(stale.lists.begin(), stale.lists.end(), [order](const StaleList &l) { return l.order == order; });
    m_staleNote->setText(note);
    m_staleNote->setVisible(!note.isEmpty());
}

// The status line says why the current row is grey, in the recommended lists' words, and
// says again what it said before once the clerk leaves the grey rows. A command's outcome
// stands: the rows reloaded after it, or its row chosen again, do not cover it, nor do the
// grey rows coming in (moved: the clerk went to the row).
void frmPFSch::showRowReason(bool moved)
{
    const int row = m_grid->currentIndex().row();
    const QString now = CurrentStatusText();
    // Only an order's rows have reasons; for a sheet the label is cleared and nothing more
    // happens.
    const bool rowHere = m_kind == KindPrZach && row >= 0 && row < m_model->rowCount();
    const QString rowWhy = rowHere && m_model->grid().marked(row) ? m_model->grid().markReason(row) : QString();
    // The label gives the row's one-based number, e.g. row index 4 shows 5, then the reason.
    m_rowWhy->setText(rowWhy.isEmpty() ? QString() : QStringLiteral("Строка %1: ").arg(row + 1) + rowWhy);
    // While the placement runs, the status line is left to it.
    if (!rowHere || now == PlacingText)
        return;
    const qint64 id = m_model->grid().rowId(row);
    // plain: the status line says nothing that matters, being empty, the ready text, or the reason
    // this window put there.
    const bool plain = now.isEmpty() || now == QStringLiteral("Готово.") || now == m_rowReason;
    // Reached by a move, a reload or a return to the same row leaves the status alone; otherwise
    // only a plain status is replaced. Either way the row is remembered.
    if (moved ? (m_reloading || id == m_reasonRow) : !plain) {
        m_reasonRow = id;
        return;
    }
    m_reasonRow = id;
    const QString why = m_model->grid().marked(row) ? m_model->grid().markReason(row) : QString();
    if (!why.isEmpty()) {
        // The covered text is saved only when a reason first covers it, not when one reason
        // replaces another, so leaving the grey rows brings back what was there before them.
        if (m_rowReason.isEmpty() || now != m_rowReason)
            m_reasonBefore = now;
        m_rowReason = why;
        SetStatusText(why);
        return;
    }
    // A row without a reason puts back what the reason covered.
    SetStatusText(statusUnderReason());
    m_rowReason.clear();
}

QString frmPFSch::statusUnderReason() const
{
    const QString now = CurrentStatusText();
    // What this window's reason covers when the line shows it; otherwise the line as it stands.
    return !m_rowReason.isEmpty() && now == m_rowReason ? m_reasonBefore : now;
}

// The placement is read on the window's own connection (the file is held by it alone) and
// mostly is reading, so it runs here once the rows are on the screen, the status line saying so.
void frmPFSch::placeWhenShown(quint64 ticket, const QList<KindPlan> &plans, const std::vector<EntranceTest> &tests, int tries)
{
    if (ticket != m_placing)
        return;
    // A window the window manager has not shown yet is waited for a little.
    if (isVisible() && windowHandle() && !windowHandle()->isExposed() && tries < 50) {
        QTimer::singleShot(20, this, [this, ticket, plans, tests, tries] { placeWhenShown(ticket, plans, tests, tries + 1); });
        return;
    }
    // Not inside a command's transaction (a command's reload), nor under a message standing over
    // the window (the enrolment's report after its reload), which its progress would cover:
    // once it is over.
    const QWidget *modal = QApplication::activeModalWidget();
    // Unless asked to run at once, it retries every 50 ms with no limit while a transaction is
    // open or another modal window stands; tries start from 0 each time.
    if (!m_placeAtOnce && (DbInTransaction(Db()) || (modal && modal != window() && modal->isVisible()))) {
        QTimer::singleShot(50, this, [this, ticket, plans, tests] { placeWhenShown(ticket, plans, tests, 0); });
        return;
    }
    if (CurrentStatusText() != PlacingText) {
        m_statusBefore = statusUnderReason();
        SetStatusText(PlacingText);
    }
    // A synchronous repaint puts the rows and the status on screen before the long computation
    // holds up the event loop.
    if (isVisible())
        repaint();
    const BusyScope busy;
    const WorkProgress progress(PlacingText);
    // The list read is held: the progress lets the window repaint, which could read it anew.
    const std::shared_ptr<const OrderList> list = m_orderList;
    std::vector<QString> why;
    const std::vector<bool> over = OrderOverPlan(*list, m_noExams, plans, tests, &why);
    // A newer reload during the computation makes this result obsolete.
    if (ticket != m_placing)
        return;
    QHash<qint64, QString> grey;
    // Results are taken only where both the result and the list have an entry, and are keyed by
    // row ID.
    for (size_t i = 0; i < over.size() && i < list->rows.size(); ++i)
        if (over[i])
            grey.insert(list->rows[i].id, why[i]);
    // The grid's current rows are matched by ID, so a grid row whose ID the list lacks stays
    // unmarked.
    std::vector<bool> byRow(size_t(m_model->rowCount()), false);
    std::vector<QString> whyByRow(size_t(m_model->rowCount()));
    for (int r = 0; r < m_model->rowCount(); ++r)
        if (const auto g = grey.constFind(m_model->grid().rowId(r)); g != grey.constEnd()) {
            byRow[size_t(r)] = true;
            whyByRow[size_t(r)] = *g;
        }
    // Changes colours and tooltips only, keeping selection and scroll position.
    m_model->setMarks(byRow, whyByRow);
    placingDone();
}

// ---- rows ----

void frmPFSch::RefListPlaced()
{
    // m_placeAtOnce is true only for this reload and is restored on return, so showMarks places
    // the grey rows before returning.
    const QScopedValueRollback<bool> atOnce(m_placeAtOnce, true);
    RefList();
}

void frmPFSch::RefList()
{
    // Watches reads from here on; a failed one is reported once the grid is drawn.
    const DbReadWatch reads;
    // currentChanged calls to showRowReason during the reload see m_reloading and leave the status
    // line alone.
    const QScopedValueRollback<bool> reloading(m_reloading, true);
    // The current row by position, used below to select again.
    const int wasCurrent = m_grid->currentIndex().row();
    if (m_kind == KindPrZach) {
        const qint64 order = (m_docId < 1 || m_copy) ? 0 : m_docId;
        // Held in a shared pointer so a placement in progress keeps the list it started with.
        m_orderList = std::make_shared<const OrderList>(ReadOrderList(order));
        // A plan total only for a stored order; 0 means showMarks draws no grey rows on reload.
        m_planSum = order > 0 ? ColmSum(planKey()) : 0;
        m_grid->selectionModel()->clearSelection();
        showMarks(false);
    } else {
        const qint64 sheet = m_docId < 1 ? 0 : m_docId;
        const int flag = ListGlobals().ZachetFlag;
        m_grid->selectionModel()->clearSelection();
        // ExamSheetGrid takes the grading flag VedomZachet set.
        m_model->setGrid(ExamSheetGrid(sheet, flag));
        m_lvEx->clear();
        for (const auto &e : SheetExaminers(sheet))
            m_lvEx->addTopLevelItem(new QTreeWidgetItem({QString(), e.second}));
        m_listNapr->clear();
        for (const auto &d : SheetDirections(sheet))
            m_listNapr->addTopLevelItem(new QTreeWidgetItem({QString(), d.second}));
        layoutColumns();
    }
    // The reloaded grid keeps a row its commands act on, as it is drawn: where the clerk was,
    // else the first; a caller that reselects a row of its own does so after this.
    if (m_model->rowCount() > 0 && selectedRows().isEmpty())
        selectOnly(wasCurrent >= 0 && wasCurrent < m_model->rowCount() ? wasCurrent : 0);
    m_reloading = false;
    showRowReason(false);
    // Rows that could not be read are not to pass for a document without rows.
    if (reads.failed())
        MsgWarning(DbLastReadFaultText());
}

void frmPFSch::layoutColumns()
{
    const int width = m_grid->viewport()->width();
    const QList<GridColumn> &cols = m_model->grid().columns();
    const QFontMetrics fm = m_header->fontMetrics();
    constexpr int margins = 14; // about a caption in its section
    QList<int> widths(cols.size(), 0);
    QList<int> floors(cols.size(), 0);
    int total = 0;
    int slack = 0;
    for (int c = 0; c < cols.size(); ++c) {
        const GridColumn &col = cols[c];
        // A column's share is the viewport width over its divisor, raised to its minimum width,
        // e.g. a 900-pixel grid and divisor 6 give 150. A column with neither stays hidden.
        int w = col.divisor > 0 ? int(width / col.divisor) : 0;
        w = std::max(w, TwipsToPixels(col.minWidth));
        if (w <= 0)
            continue;
        // A shown column holds the longest word of its caption; the caption wraps.
        floors[c] = std::max(TwipsToPixels(col.minWidth), CaptionWordWidth(fm, col.caption) + margins);
        widths[c] = std::max(w, floors[c]);
        total += widths[c];
        // slack sums what the columns could give up above their floors.
        slack += widths[c] - floors[c];
    }
    // Shares that add up to more than the grid's width give way together, none below its
    // floor, so that the whole row shows.
    if (total > width && slack > 0) {
        const double share = std::min(1.0, double(total - width) / slack);
        for (int c = 0; c < cols.size(); ++c)
            widths[c] -= int(std::ceil((widths[c] - floors[c]) * share));
    }
    QStringList shown;
    for (int c = 0; c < cols.size(); ++c) {
        m_grid->setColumnHidden(c, widths[c] <= 0);
        if (widths[c] > 0)
            m_grid->setColumnWidth(c, widths[c]);
        // Captions wrap to the column width less the margins; hidden columns keep their text.
        shown << (widths[c] > 0 ? WrapCaption(fm, cols[c].caption, widths[c] - margins) : cols[c].caption);
    }
    m_header->setShownCaptions(shown);
    for (QTreeWidget *side : {m_lvEx, m_listNapr})
        side->setColumnWidth(1, std::max(side->viewport()->width() / 2, TwipsToPixels(3650)));
}

void frmPFSch::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The columns follow the window's new size.
    layoutColumns();
}

QList<int> frmPFSch::selectedRows() const
{
    QList<int> rows;
    if (const QItemSelectionModel *sm = m_grid->selectionModel())
        for (const QModelIndex &i : sm->selectedRows())
            rows << i.row();
    // Sorted, so first() is the topmost selected row, which RowMove and RowDel use.
    std::sort(rows.begin(), rows.end());
    return rows;
}

void frmPFSch::selectOnly(int row)
{
    // Rows out of range are ignored.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QModelIndex i = m_model->index(row, 1);
    // Selects the whole row and makes it current, which sends currentChanged to showRowReason.
    m_grid->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_grid->scrollTo(i);
}

// ---- saving ----

bool frmPFSch::SaveDoc()
{
    // An unchanged document passes without checks or a write, which SaveFirst and copySheetLists
    // count on.
    if (!m_changed)
        return true;
    const QList<HdrField> &def = HeaderDef(m_kind);
    for (int i = 0; i < def.size(); ++i) {
        const HdrField &f = def[i];
        // Only required and unique fields are checked.
        if (f.check == HdrOptional)
            continue;
        QWidget *w = m_controls.value(i);
        // Text the date or time box could not take stops the save before any other check of the
        // field.
        if (auto *d = dynamic_cast<DocDateBox *>(w); d && !d->badText().isEmpty()) {
            MsgWarning(f.ctl == HdrDate ? NotADateText(d->badText(), f.caption) : NotATimeText(d->badText(), f.caption));
            d->setFocus();
            return false;
        }
        if (f.ctl == HdrCombo) {
            auto *c = static_cast<QComboBox *>(w);
            // A combo needs a chosen item and visible text.
            if (c->currentIndex() < 0 || c->currentText().trimmed().isEmpty()) {
                MsgWarning(chooseText(f.caption));
                c->setFocus();
                return false;
            }
        } else if (f.ctl == HdrText) {
            auto *e = static_cast<QLineEdit *>(w);
            if (e->text().trimmed().isEmpty()) {
                MsgWarning(QStringLiteral("Необходимо обязательно заполнить поле ") + quoted(f.caption) + QLatin1Char('.'));
                e->setFocus();
                return false;
            }
            if (f.check == HdrUnique) {
                // A copy is compared with every document; an edit leaves its own row out.
                const qint64 except = m_copy ? 0 : m_docId;
                auto taken = [&](const QString &n) { return DocNumberTaken(m_kind, n, except); };
                const QString number = e->text().trimmed();
                // A copy's taken number gets "1" appended up to the field's maximum length, held
                // in list; an edit's taken number is refused.
                std::optional<QString> free = m_copy ? CopyDocNum(number, taken, f.list)
                                                     : (taken(number) ? std::nullopt : std::optional<QString>(number));
                if (!free) {
                    MsgWarning(QStringLiteral("Значение ") + quoted(number) + QStringLiteral(" поля ") + quoted(f.caption)
                               + QStringLiteral(" уже имеется в другом документе. Измените введенное значение."));
                    e->setFocus();
                    return false;
                }
                // The box is set to the free number, so it shows what will be stored.
                if (*free != number)
                    e->setText(*free);
            }
        }
    }
    // Only a sheet has the two times to compare.
    if (m_kind == KindVedom && !timesInOrder())
        return false;
    if (m_kind == KindPrZach) {
        // An enrolment stands on its order's key: a new key would enrol them on what they were
        // never placed on. Said first: no other change of the key could be saved either.
        if (!m_copy && m_docId > 0) {
            // The key as the header would now store it, with the date's year.
            const PlanKey k = planKey();
            bool read = false;
            const std::vector<StandingEnrolment> moved
                = EnrolmentsMovedByHeader(Db(), m_docId, OrderKey{m_docId, k.spec, k.fo, k.step, k.prof, k.year}, &read);
            // The save is refused also when the enrolled rows could not be read.
            if (!read || !moved.empty()) {
                MsgWarning(read ? HeaderMovesText(moved)
                                : QStringLiteral("Невозможно сохранить документ зачисления: не удалось прочитать, кто по нему зачислен."));
                return false;
            }
        }
        // Also refreshes the shown total; the plan must have places for the key.
        if (!ColmTotalShow()) {
            MsgWarning(QStringLiteral("Невозможно сохранить документ зачисления, т.к. не введены контрольные цифры!"));
            return false;
        }
        // A copy is compared with all orders; an edit leaves itself out.
        if (OrderDuplicate(planKey(), m_copy ? 0 : m_docId)) {
            MsgWarning(QStringLiteral("Невозможно выполнить сохранение, так как документ зачисления с такими данными по "
                                      "документу уже имеется! Измените введенные данные."));
            return false;
        }
        // Changing an order that already has a list asks first; any answer other than Yes stops
        // the save.
        if (!m_copy && m_docId > 0 && OrderHasList(m_docId)
            && MsgQuestion(QStringLiteral("Вы изменили данные по документу зачисления! В этом случае рекомендуется заново "
                                          "провести процесс зачисления. Продолжить сохранение?"))
                   != MsgAnswer::Yes)
            return false;
    }
    QVariantList values;
    // Values in header order, as WriteHeader binds them.
    for (int i = 0; i < def.size(); ++i)
        values << fieldValue(i);
    const QString prim = m_note->text().trimmed();
    DbError error;
    // A copy writes a new row with id 0; an edit updates its own; a blank note is stored as Null.
    const qint64 id = WriteHeader(m_kind, m_copy ? 0 : m_docId, values, prim.isEmpty() ? QVariant() : QVariant(prim), &error);
    if (id <= 0) {
        // Nothing was stored: the window keeps its changes and the caller does not go on. A
        // refusal of the file or the disk is no matter of the document's data.
        MsgWarning(QStringLiteral("Возникла ошибка при сохранении данных. ")
                   + (DbFailureIsFileFault(error) ? QString() : QStringLiteral("Проверьте, изменились ли данные в документе. "))
                   + QStringLiteral("Ошибка: ") + errorText(error));
        return false;
    }
    // From here on the window edits the stored row; m_saved makes done() report it.
    m_docId = id;
    m_changed = false;
    m_copy = false;
    Hand().CopyMode = false;
    Hand().DlgOk = true;
    m_saved = true;
    // The window goes on with a stored document: its caption names it.
    if (numberBox())
        m_title = numberBox()->text();
    setCaption();
    return true;
}

void frmPFSch::OKButton_Click()
{
    m_saveFailed = false;
    // An unchanged sheet is not saved, so SaveDoc's checks do not run; the grading system, which a
    // refill can leave empty, is checked here instead.
    if (m_kind == KindVedom && !m_changed) {
        QComboBox *system = combo(QStringLiteral("Система оценивания"));
        if (system && (system->currentIndex() < 0 || system->currentText().trimmed().isEmpty())) {
            MsgWarning(chooseText(QStringLiteral("Система оценивания")));
            system->setFocus();
            // Makes closeEvent's question default to No, since the same save would be refused
            // again.
            m_saveFailed = true;
            return;
        }
    }
    if (m_changed && !SaveDoc()) {
        m_saveFailed = true;
        return;
    }
    Hand().DlgOk = true;
    m_changed = false;
    // The caller finds the stored ID in CurId.
    Hand().CurId = m_docId;
    done(QDialog::Accepted);
}

// Cancel and Escape (through reject) both go through close(), so closeEvent's save question
// applies to them.
void frmPFSch::bCancel_Click() { close(); }

void frmPFSch::reject() { bCancel_Click(); }

void frmPFSch::bHelp_Click()
{
    // The manual opens at the page of the document in hand.
    ManualOpenAt(m_kind == KindPrZach ? QStringLiteral("enrol") : QStringLiteral("exams"));
}

void frmPFSch::closeEvent(QCloseEvent *event)
{
    // A new document nobody has touched holds nothing of the clerk's: it goes unasked.
    const bool untouchedNew = m_docId == 0 && !m_copy && !m_edited;
    // Only a changed document asks; an untouched new one closes at once.
    if (m_changed && !untouchedNew) {
        // A save just refused would be refused again: Enter then leaves without it.
        const MsgAnswer a = MsgQuestion(QStringLiteral("Сохранить изменения?"), MsgButtons::YesNoCancel,
                                        m_saveFailed ? MsgAnswer::No : MsgAnswer::Yes, MsgIcon::Warning);
        if (a == MsgAnswer::Yes) {
            // Yes runs OK's save; a failed save keeps the window open.
            OKButton_Click();
            if (m_saveFailed)
                event->ignore();
            else
                event->accept();
            return;
        }
        // Cancel, or the question closed, keeps the window open.
        if (a != MsgAnswer::No) {
            event->ignore();
            return;
        }
        // No drops the changes; clearing m_changed keeps later steps from asking again.
        m_changed = false;
    }
    event->accept();
    // The accepted close still ends in done(Rejected), which runs the shared cleanup.
    done(QDialog::Rejected);
}

void frmPFSch::done(int result)
{
    Modes().VedomDocOpen = false;
    // 3 resets the flag, so the next sheet's first VedomZachet refills its grading systems.
    if (m_kind == KindVedom)
        ListGlobals().ZachetFlag = 3;
    SetRecordInHand(m_kind, m_docId);
    // A document stored by this window is reported, even when a row editor opened later
    // cleared the flag.
    if (m_saved)
        Hand().DlgOk = true;
    QDialog::done(result);
}

bool frmPFSch::SaveFirst()
{
    // Unchanged: true at once. Otherwise it asks, saves, and also requires a stored ID; declining
    // returns false without saving.
    if (!m_changed)
        return true;
    if (MsgQuestion(SaveQuestion, MsgButtons::OkCancel, MsgAnswer::Ok) != MsgAnswer::Ok)
        return false;
    return SaveDoc() && m_docId > 0;
}

// ---- commands ----

void frmPFSch::Toolbar1_ButtonClick(const QString &key)
{
    // Every command saves first, and a refused save runs none; commands that call SaveFirst again
    // then pass, as nothing has changed.
    if (!SaveFirst())
        return;
    if (key == u"keyAdd")
        RowAdd();
    else if (key == u"keyEdit")
        RowEdit();
    else if (key == u"keyCopy")
        RowCopy();
    else if (key == u"keyDel")
        RowDel();
    else if (key == u"keyAllDay")
        DelAllRows();
    else if (key == u"keyPrint")
        bPrint_Click();
    else if (key == u"keyUp")
        RowMove(-1);
    else if (key == u"keyDown")
        RowMove(1);
    else if (key == u"keyFormZach")
        FormZach();
    else if (key == u"keyVerify")
        VerifyZach();
    else if (key == u"keySaveZach")
        SaveZach();
}

bool frmPFSch::eventFilter(QObject *watched, QEvent *event)
{
    // The columns follow the grid's own width.
    if (event->type() == QEvent::Resize && watched == m_grid->viewport())
        layoutColumns();
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        // Every key on the grid goes to gridKey; its result decides whether the grid also gets the
        // key.
        if (watched == m_grid)
            return gridKey(k->key(), k->modifiers() & ~Qt::KeypadModifier);
        const auto mods = k->modifiers() & ~Qt::KeypadModifier;
        // Enter alone or with Ctrl, keypad keys included since KeypadModifier is stripped; it is
        // caught only inside header fields, so the note and the buttons are not affected.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && (mods == Qt::NoModifier || mods == Qt::ControlModifier))
            if (const int field = headerFieldOf(watched); field >= 0) {
                // Ctrl+Enter saves from any field, as in a card.
                if (mods == Qt::ControlModifier)
                    OKButton_Click();
                else
                    focusAfterField(field);
                // Consumed, so the dialog's default button does not also act on it.
                return true;
            }
        // Checked before the key takes effect, on the text as it was; the textChanged handlers see
        // the text after it.
        if ((k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete) && !m_loading) {
            if (watched == m_note) {
                if (m_note->text() != tagOf(m_note))
                    SetChanged();
            } else if (auto *e = qobject_cast<QLineEdit *>(watched)) {
                if (e->text() != tagOf(e))
                    SetChanged();
            }
        }
    } else if (event->type() == QEvent::FocusIn) {
        // Queued so the selection is made after the focus change has placed the cursor.
        if (auto *e = qobject_cast<QLineEdit *>(watched))
            QMetaObject::invokeMethod(e, &QLineEdit::selectAll, Qt::QueuedConnection);
    }
    return QDialog::eventFilter(watched, event);
}

int frmPFSch::headerFieldOf(QObject *o) const
{
    // Walks up the parents as far as the window, so a combo's or date box's inner line edit finds
    // its control's field.
    for (; o && o != this; o = o->parent())
        if (const QVariant f = o->property("headerField"); f.isValid())
            return f.toInt();
    return -1;
}

// Enter in the header goes on to the next field, as in a card; from the last to "OK".
void frmPFSch::focusAfterField(int field)
{
    // The last field has no next control, so OK takes the focus.
    QWidget *next = m_controls.value(field + 1, m_ok);
    next->setFocus(Qt::TabFocusReason);
    // Makes the focus frame show, as it would after Tab.
    setAttribute(Qt::WA_KeyboardFocusChange);
    next->update();
}

bool frmPFSch::gridKey(int key, Qt::KeyboardModifiers mods)
{
    // Ctrl+Enter saves from the rows too, as from any header field.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::ControlModifier) {
        OKButton_Click();
        return true;
    }
    // Any other modified key goes on to the grid.
    if (mods != Qt::NoModifier)
        return false;
    switch (key) {
    case Qt::Key_Insert:
        RowAdd();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter opens the row in hand instead of the view's own Enter handling.
        RowEdit();
        return true;
    case Qt::Key_F9:
        RowCopy();
        return true;
    case Qt::Key_Delete:
        RowDel();
        return true;
    default:
        // Keys not handled here reach the view, for moving through the rows.
        return false;
    }
}

void frmPFSch::gridDoubleClick()
{
    if (!SaveFirst())
        return;
    // A double click on an empty grid adds a row.
    if (m_model->rowCount() > 0)
        RowEdit();
    else
        RowAdd();
}

void frmPFSch::RowAdd()
{
    if (!SaveFirst())
        return;
    // CurId 0 asks the editor for a new row.
    Hand().CurId = 0;
    Hand().CopyMode = false;
    Hand().EditExisting = false;
    RowOpen();
}

int frmPFSch::rowInHand() const
{
    if (m_model->rowCount() == 0)
        return -1;
    const QList<int> rows = selectedRows();
    const QModelIndex current = m_grid->currentIndex();
    // The current row when it is among the selected ones or nothing is selected; otherwise the
    // topmost selected; -1 for an empty grid.
    if (current.isValid() && (rows.isEmpty() || rows.contains(current.row())))
        return current.row();
    return rows.value(0, -1);
}

void frmPFSch::RowEdit()
{
    const int row = rowInHand();
    if (row < 0)
        return;
    Hand().CurId = m_model->grid().rowId(row);
    // A row without a stored ID cannot be opened.
    if (Hand().CurId <= 0)
        return;
    Hand().CopyMode = false;
    Hand().EditExisting = true;
    RowOpen();
    // Copy mode is cleared after the editor as well, so nothing later inherits it.
    Hand().CopyMode = false;
}

void frmPFSch::RowCopy()
{
    const int row = rowInHand();
    if (row < 0)
        return;
    Hand().CurId = m_model->grid().rowId(row);
    if (Hand().CurId <= 0)
        return;
    Hand().CopyMode = true;
    Hand().EditExisting = false;
    RowOpen();
    Hand().CopyMode = false;
}

void frmPFSch::RowOpen()
{
    // Saved first even when reached from a command that already saved; it then passes at once.
    if (!SaveFirst())
        return;
    // Rows belong to a stored document only.
    if (m_docId <= 0)
        return;
    // The editor gets both the document and the parent ID.
    Hand().VedomId = m_docId;
    Hand().ParentId = m_docId;
    if (m_kind == KindPrZach) {
        const PlanKey k = planKey();
        ListFilterGlobals &g = ListGlobals();
        // The order's key goes into ListGlobals for the editor's lists.
        g.OrderSpecId = k.spec;
        g.OrderFOId = k.fo;
        g.OrderStepId = k.step;
        g.OrderProfId = k.prof;
        g.AdmYear = k.year;
        // No application for the key: no row is added or opened.
        if (OrderApplications(k) == 0) {
            MsgWarning(QStringLiteral("На данную профессию ни одно заявление не подано. Формирование списка невозможно."));
            return;
        }
    } else {
        // Sheet rows open as KindExam; TipSpr is put back to the window's kind after the editor.
        Hand().TipSpr = KindExam;
    }
    // The editor may destroy this window; QPointer tells whether it still exists.
    QPointer<frmPFSch> self(this);
    ListSeams().openRecordEditor();
    if (!self)
        return;
    Hand().TipSpr = m_kind;
    RefList();
    // The row the editor left in CurId is selected again by ID after the reload.
    const int row = m_model->grid().rowOfId(Hand().CurId);
    if (row >= 0)
        selectOnly(row);
}

// "Фамилия И. О." of each enrolled row of the order among ids (all rows when ids is empty)
// who has no other enrolled row left: whom a deletion takes the enrolment from.
QString frmPFSch::losingEnrolment(const QList<qint64> &ids) const
{
    if (m_kind != KindPrZach)
        return {};
    QStringList names;
    for (const OrderRow &r : m_orderList->rows) {
        // Enrolled rows only, limited to ids unless ids is empty.
        if (!r.abzach || (!ids.isEmpty() && !ids.contains(r.id)))
            continue;
        const PersonName person{r.fam.trimmed(), r.name, r.otch};
        const QString name = ShortName(&person, r.abitId);
        // Each name is listed once, even if it has several rows.
        if (!names.contains(name))
            names << name;
    }
    if (names.isEmpty())
        return {};
    const QString text = (names.size() == 1 ? QStringLiteral("\nЗачислен(а) по этому приказу и потеряет зачисление: ")
                                            : QStringLiteral("\nЗачислены по этому приказу и потеряют зачисление: "))
        + names.join(QStringLiteral(", "));
    // A full stop is added unless the last name already ends with one.
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

// What a rebuild keeps: the enrolled rows as they are.
QString frmPFSch::enrolledStay() const
{
    // Counts the enrolled rows of the list as last read.
    const auto n = std::count_if(m_orderList->rows.begin(), m_orderList->rows.end(), [](const OrderRow &r) { return r.abzach; });
    if (n == 0)
        return {};
    return QStringLiteral("\nЗачисленные (") + QString::number(n)
        + QStringLiteral(") останутся в списке зачисленными, с их баллами; заново сформируются остальные строки.");
}

void frmPFSch::RowDel()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        MsgWarning(NoRowToDeleteText());
        m_grid->setFocus();
        return;
    }
    QList<qint64> selected;
    // Rows without a stored ID are left out of the deletion.
    for (int r : rows)
        if (m_model->grid().rowId(r) > 0)
            selected << m_model->grid().rowId(r);
    // One row is named by its applicant, so that the clerk sees whose row goes.
    QString whose;
    // Only a single stored row is named; its applicant is read from the kind's table and named in
    // the genitive.
    if (rows.size() == 1 && selected.size() == 1) {
        const QString table = m_kind == KindPrZach ? QStringLiteral("SpZach") : QStringLiteral("Exam");
        const FieldResult idAb = FieldVal(QStringLiteral("SELECT idAb FROM %1 WHERE ID = ?").arg(table), QStringLiteral("idAb"),
                                          {selected.front()});
        whose = idAb.hasValue() ? ApplicantRowNameIn(idAb.toLongLong(), PadegCase::Genitive) : QString();
    }
    QString what = QStringLiteral("Удалить выделенн")
        + (rows.size() > 1       ? QStringLiteral("ые строки?")
           : whose.isEmpty() ? QStringLiteral("ую строку?")
                             : QStringLiteral("ую строку абитуриента ") + whose + QLatin1Char('?'));
    // An enrolment cancelled here sticks: the clerk withdraws the applications with it or
    // keeps the row marked, so that no build and no enrolment takes her again unnamed.
    bool read = true;
    // read becomes false when the enrolled rows could not be read; askDeletion then adds the names
    // that would lose their enrolment.
    const std::vector<TakenOffRow> enrolled
        = m_kind == KindPrZach && !selected.isEmpty() ? EnrolledRows(Db(), selected, &read) : std::vector<TakenOffRow>();
    // Rows whose enrolment cancellation stands; deleting them lifts it, and the question says so.
    const QStringList lifted = m_kind == KindPrZach && !selected.isEmpty() ? TakenOffNames(Db(), selected) : QStringList();
    if (!lifted.isEmpty())
        what += Sentence(QStringLiteral("\nУдаление снимает отмену зачисления по этому приказу у: ") + lifted.join(QStringLiteral(", ")))
            + QStringLiteral(" Следующее формирование списка снова включит ") + (lifted.size() == 1 ? QStringLiteral("строку") : QStringLiteral("их строки"))
            + QStringLiteral(", а зачисление сможет снова зачислить.");
    const MsgAnswer answer = askDeletion(what, enrolled, read, selected);
    if (answer == MsgAnswer::Cancel) {
        m_grid->setFocus();
        return;
    }
    SetStatusText(QStringLiteral("Идет удаление строк..."));
    QList<qint64> ids;
    for (int r : rows)
        if (m_model->grid().rowId(r) > 0)
            ids << m_model->grid().rowId(r);
    // Yes withdraws the enrolled rows' applications; No keeps the rows with their mark.
    const TakeOffWay way = answer == MsgAnswer::Yes ? TakeOffWay::Withdraw : TakeOffWay::Keep;
    for (const TakenOffRow &r : enrolled)
        ids.removeAll(r.row); // taken off by themselves
    // The topmost selected position, to select again after the reload.
    const int first = rows.isEmpty() ? 0 : rows.first();
    DbError error;
    // Deleting a row whose cancellation stands is the clerk's lifting it.
    int deleted = deleteRows(enrolled, way, ids, true, &error);
    // Withdrawn enrolled rows count as deleted; kept ones do not, as they stay with their mark.
    if (deleted >= 0 && way == TakeOffWay::Withdraw)
        deleted += int(enrolled.size());
    m_grid->setFocus();
    if (deleted < 0) {
        // The count includes the enrolled rows, e.g. 2 plain rows and 1 enrolled give 3.
        const int asked = int(ids.size() + enrolled.size());
        SetStatusText(asked == 1 ? QStringLiteral("Строка не удалена.") : QStringLiteral("Строки не удалены."));
        tellRowsNotDeleted(asked, error);
        return;
    }
    RefList();
    // Selects the row now at the first deleted position, or the last row if the list got shorter.
    // E.g. rows 5 and 6 deleted from 7 leave 5 rows, so row 4 is selected.
    const int row = std::min(first, m_model->rowCount() - 1);
    if (row >= 0)
        selectOnly(row);
    SetStatusText(QStringLiteral("Удалено строк: ") + QString::number(deleted)
                  + (way == TakeOffWay::Keep && !enrolled.empty()
                         ? QStringLiteral("; зачисление отменено, строки оставлены с отметкой: ") + QString::number(enrolled.size())
                         : QString()));
}

// The deletion question: "Да" or "Cancel" without enrolled rows among them; with them, what
// follows their cancelling and the three answers. ids: the rows named when they were not read.
MsgAnswer frmPFSch::askDeletion(const QString &what, const std::vector<TakenOffRow> &enrolled, bool read,
                                const QList<qint64> &ids) const
{
    // With enrolled rows: Yes, No or Cancel, with Cancel the default.
    if (!enrolled.empty())
        return MsgQuestion(TakeOffQuestion(what, enrolled, true), MsgButtons::YesNoCancel, MsgAnswer::Cancel, MsgIcon::Warning);
    // Without them a Yes/No question, default No, is asked, and No is returned as Cancel, so the
    // caller sees only Yes or Cancel.
    return MsgQuestion(what + (read ? QString() : losingEnrolment(ids)), MsgButtons::YesNo, MsgAnswer::No, MsgIcon::Warning)
            == MsgAnswer::Yes
        ? MsgAnswer::Yes
        : MsgAnswer::Cancel;
}

// In one transaction: the enrolled rows taken off as answered, the cancellations of the other
// rows lifted when lift is set, and those rows deleted. The rows deleted, -1 on a failure.
int frmPFSch::deleteRows(const std::vector<TakenOffRow> &enrolled, TakeOffWay way, const QList<qint64> &ids, bool lift,
                         DbError *error)
{
    DbTransaction t;
    int deleted = -1;
    // The enrolled rows are taken off first; cancellations are lifted only for an order and only
    // when lift is set; then the rows are deleted.
    if (TakeOff(Db(), enrolled, way, true, error) && (!lift || m_kind != KindPrZach || LiftCancellations(Db(), ids, error))) {
        deleted = DeleteDocRows(m_kind, ids, error);
        // A failed commit takes the transaction's error and counts as a failure.
        if (deleted >= 0 && !t.commit()) {
            *error = t.error();
            deleted = -1;
        }
    }
    // Any failure rolls back everything done here.
    if (deleted < 0)
        t.rollback();
    return deleted;
}

void frmPFSch::DelAllRows()
{
    // An unsaved document has no rows to delete.
    if (m_docId == 0)
        return;
    if (m_kind != KindPrZach) {
        if (MsgQuestion(QStringLiteral("Удалить все строки?"), MsgButtons::YesNo, MsgAnswer::No, MsgIcon::Warning) != MsgAnswer::Yes)
            return;
        DbError error;
        if (!DeleteAllDocRows(m_kind, m_docId, &error)) {
            tellRowsNotDeleted(m_model->rowCount(), error);
            return;
        }
        // The grid is emptied in place, keeping its columns, instead of being read again.
        m_model->clearRows();
        m_grid->setFocus();
        return;
    }
    // The enrolled are asked about as when their rows are deleted one by one, and the
    // cancellations that stand stay: the list goes, not what the office decided of its people.
    QList<qint64> all;
    // The IDs come from the list as last read, not from the grid.
    for (const OrderRow &r : m_orderList->rows)
        all << r.id;
    bool read = true;
    const std::vector<TakenOffRow> enrolled = all.isEmpty() ? std::vector<TakenOffRow>() : EnrolledRows(Db(), all, &read);
    QString what = QStringLiteral("Удалить все строки?");
    if (const QStringList kept = all.isEmpty() ? QStringList() : TakenOffNames(Db(), all); !kept.isEmpty())
        what += Sentence(QStringLiteral("\nЗачисление по этому приказу отменено приемной комиссией у: ") + kept.join(QStringLiteral(", ")))
            + QStringLiteral(" Отмена остается в силе: следующее формирование списка включит ")
            + (kept.size() == 1 ? QStringLiteral("строку") : QStringLiteral("их строки"))
            + QStringLiteral(" с той же отметкой, и зачисление по этому приказу ")
            + (kept.size() == 1 ? QStringLiteral("не возьмет этого абитуриента") : QStringLiteral("их не возьмет"))
            + QStringLiteral(". Снять отмену можно, удалив такую строку.");
    // No IDs given: if the enrolled rows could not be read, every enrolled row of the list is
    // named.
    const MsgAnswer answer = askDeletion(what, enrolled, read, {});
    if (answer == MsgAnswer::Cancel) {
        m_grid->setFocus();
        return;
    }
    const TakeOffWay way = answer == MsgAnswer::Yes ? TakeOffWay::Withdraw : TakeOffWay::Keep;
    for (const TakenOffRow &r : enrolled)
        all.removeAll(r.row); // taken off by themselves
    DbError error;
    // lift is false, so cancellations that stand survive, as the question says.
    const bool ok = deleteRows(enrolled, way, all, false, &error) >= 0;
    m_grid->setFocus();
    if (!ok) {
        tellRowsNotDeleted(m_model->rowCount(), error);
        return;
    }
    RefList();
}

void frmPFSch::RowMove(int step)
{
    // The buttons act on the grid only: with the focus in a header field they do nothing.
    if (m_kind != KindPrZach || focusWidget() != m_grid)
        return;
    const QList<int> rows = selectedRows();
    if (rows.isEmpty()) {
        MsgWarning(QStringLiteral("Не выделена строка. Сначала выделите строку, которую нужно переместить."));
        return;
    }
    // Only the topmost selected row moves; a step past either end does nothing.
    const int i = rows.first(), j = i + step;
    if (j < 0 || j >= m_model->rowCount())
        return;
    // Cleared so that any text on the status line afterwards comes from the move.
    SetStatusText(QString());
    const bool moved = DocumentSeams().zachRowMove(m_docId, m_model->grid().rowId(i), step);
    RefList();
    // The selection goes with the moved row; a move the ranking refuses leaves it where it
    // was, and the clerk is told why here, not in the main window's status line behind.
    selectOnly(moved ? j : i);
    // A refusal is recognised by the start of its text on the status line.
    if (const QString why = CurrentStatusText(); !moved && why.startsWith(QStringLiteral("Строка не перемещена")))
        MsgInfo(why);
}

void frmPFSch::cmdEx_Click()
{
    if (!SaveFirst() || m_kind != KindVedom)
        return;
    // FilterId carries the sheet's ID to the choice dialog.
    Hand().FilterId = m_docId;
    DocumentSeams().chooseMany(KindVedom, m_docId);
    // Reloaded whether or not the choice was confirmed.
    RefList();
}

void frmPFSch::CmdNapr_Click()
{
    if (!SaveFirst() || m_kind != KindVedom)
        return;
    Hand().FilterId = m_docId;
    // Directions are chosen through the KindSpec dialog.
    const bool chosen = DocumentSeams().chooseMany(KindSpec, m_docId);
    RefList();
    // The directions bring the sheet's rows: the keys go on to them, not to "OK".
    if (chosen) {
        if (selectedRows().isEmpty())
            selectOnly(0);
        m_grid->setFocus(Qt::TabFocusReason);
    }
}

void frmPFSch::bPrint_Click()
{
    // An empty grid prints nothing.
    if (m_model->rowCount() == 0) {
        MsgWarning(QStringLiteral("Список абитуриентов не заполнен."));
        return;
    }
    // The same grading-system check as OK, for an unchanged sheet.
    if (m_kind == KindVedom && !m_changed) {
        QComboBox *system = combo(QStringLiteral("Система оценивания"));
        if (system && (system->currentIndex() < 0 || system->currentText().trimmed().isEmpty())) {
            MsgWarning(chooseText(HeaderDef(m_kind)[fieldOf(QStringLiteral("Система оценивания"))].caption));
            system->setFocus();
            return;
        }
    }
    const QString what = m_kind == KindVedom ? QStringLiteral("ведомости") : QStringLiteral("зачисления");
    if (MsgQuestion(QStringLiteral("Печатать документ ") + what + QStringLiteral(" в Excel?")) != MsgAnswer::Yes)
        return;
    DocumentSeams().printDocument(m_kind, m_docId);
}

// ---- enrolment ----

namespace {

// Runs a command that reloads the rows itself before its report; one that stopped early
// without it has them reloaded after it.
void RunReloading(const std::function<void(const std::function<void()> &)> &command, const std::function<void()> &reload)
{
    // Set by the callback; a command that never calls it, having stopped early, gets one reload
    // after it. A command that calls it twice reloads twice.
    bool reloaded = false;
    command([&] {
        reload();
        reloaded = true;
    });
    if (!reloaded)
        reload();
}

} // namespace

void frmPFSch::FormZach()
{
    // Only a stored order can build a list.
    if (m_kind != KindPrZach || m_docId <= 0)
        return;
    // A first build asks OK or Cancel; a rebuild asks Yes or No, with Yes the default when this
    // order's list was judged out of date.
    const bool hasList = OrderHasList(m_docId);
    if (!hasList) {
        if (MsgQuestion(QStringLiteral("Сформировать список рекомендуемых к зачислению абитуриентов?"), MsgButtons::OkCancel,
                        MsgAnswer::Ok)
            != MsgAnswer::Ok)
            return;
    } else if (MsgQuestion(QStringLiteral("Список абитуриентов, рекомендованных к зачислению на данное направление подготовки, "
                                          "уже сформирован. Сформировать список заново?")
                               + enrolledStay(),
                           MsgButtons::YesNo, m_ownListStale ? MsgAnswer::Yes : MsgAnswer::No, MsgIcon::Warning)
               != MsgAnswer::Yes) {
        return;
    }
    // No row, parent or copy mode left from earlier commands reaches the build.
    Hand().CurId = 0;
    Hand().ParentId = 0;
    Hand().CopyMode = false;
    // The build removes the old list itself, once its own checks have passed and in the
    // same transaction as the new rows: a refused build leaves the old list and its marks.
    RunReloading([this](const std::function<void()> &reload) { DocumentSeams().zachListFill(m_docId, reload); },
                 [this] { RefListPlaced(); });
}

void frmPFSch::VerifyZach()
{
    if (m_kind != KindPrZach)
        return;
    const QString tail = m_noExams ? QStringLiteral(" и совпадения контрольных цифр?")
                                   : QStringLiteral(", совпадения контрольных цифр и вступительных испытаний?");
    if (MsgQuestion(QStringLiteral("Провести проверку оригиналов документа об образовании") + tail, MsgButtons::OkCancel,
                    MsgAnswer::Ok)
        != MsgAnswer::Ok) {
        // Declining the check still reloads the rows.
        RefList();
        return;
    }
    // The empty-list warning comes only after the question was answered OK.
    if (m_model->rowCount() == 0) {
        MsgWarning(QStringLiteral("Список абитуриентов пуст. Для проверки заполните список."));
        return;
    }
    RunReloading([this](const std::function<void()> &reload) { DocumentSeams().zachListCheck(m_docId, reload); },
                 [this] { RefListPlaced(); });
}

void frmPFSch::SaveZach()
{
    if (m_kind != KindPrZach)
        return;
    if (MsgQuestion(QStringLiteral("Провести зачисление данного списка абитуриентов?"), MsgButtons::OkCancel, MsgAnswer::Ok)
        != MsgAnswer::Ok)
        return;
    // As with the check, the question comes before the empty-list warning.
    if (m_model->rowCount() == 0) {
        MsgWarning(QStringLiteral("Список абитуриентов пуст. Для зачисления заполните список."));
        return;
    }
    RunReloading([this](const std::function<void()> &reload) { DocumentSeams().zachListEnrol(m_docId, reload); },
                 [this] { RefListPlaced(); });
}
