#include "lists/frmsprav.h"

#include "db/dbaccess.h"
#include "db/dbwrites.h"
#include "declension/padegsave.h"
#include "lists/abitcopy.h"
#include "lists/listcommands.h"
#include "lists/listhandover.h"
#include "lists/listmodel.h"
#include "lists/listseams.h"
#include "lists/listselection.h"
#include "lists/listview.h"
#include "lists/rowdelete.h"
#include "lists/rowmove.h"
#include "platform/messages.h"
#include "platform/status.h"
#include "shell/comboauto.h"
#include "shell/filllist.h"
#include "shell/lvhelpers.h"
#include "base/globals.h"
#include "shell/toolicons.h"
#include "shell/mainwindow.h"
#include "shell/mdihost.h"
#include "shell/settings.h"
#include "base/sprkinds.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>
#include <utility>

namespace {

const QString UserSection = QStringLiteral("User");

// The tabs by option-button index, and their places on the toolbar from the left.
const char *const TabCaptions[5] = {"Документы", "Специальности", "Испытания", "Ин.языки", "Свидетельства"};
constexpr int TabOrder[5] = {0, 1, 3, 4, 2};
constexpr int TabWidths[5] = {1335, 1575, 1215, 1095, 1575}; // twips, by index

// What a column's caption needs, the sort mark included: no column is narrower.
int captionWidth(const QTreeView *list, const QString &caption)
{
    const QHeaderView *header = list->header();
    const QStyle *style = header->style();
    const int margin = style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    const int mark = style->pixelMetric(QStyle::PM_HeaderMarkSize, nullptr, header);
    return header->fontMetrics().horizontalAdvance(caption) + 4 * margin + mark;
}

// A column's width in a list of the given width: its share, never less than its minimum,
// its caption or a whole date.
int columnWidth(const QTreeView *list, const ListColumn &c, int listWidth)
{
    int w = c.divisor > 0 ? int(listWidth / c.divisor) : 0;
    w = std::max({w, TwipsToPixels(c.minWidth), captionWidth(list, c.caption)});
    if (c.sort == SortKind::Date)
        w = std::max(w, list->fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 12);
    return w;
}

// A row as a question names it: the cells of the columns that tell it apart, or its first
// visible cell.
QString RowName(const ListDef &def, const ListModel *model, int row)
{
    QString name;
    for (int f = 0; f < def.nameFields.size(); ++f) {
        for (int i = 1; i < def.columns.size(); ++i) {
            if (def.columns.at(i).field != def.nameFields.at(f))
                continue;
            const QString cell = model->cell(row, i).simplified();
            if (!cell.isEmpty())
                name += (name.isEmpty() ? QString() : def.nameLeads.value(f, QStringLiteral(", "))) + cell;
            break;
        }
    }
    return name.isEmpty() ? model->cell(row, 1) : name;
}

// The list windows alive: a command that changes applicants' enrolment has their rows read
// again in each at once.
std::vector<frmSprav *> &liveWindows()
{
    static std::vector<frmSprav *> windows;
    return windows;
}

int currentSeconds(const std::function<QTime()> &clock)
{
    const QTime t = clock ? clock() : QTime::currentTime();
    return t.isValid() ? t.msecsSinceStartOfDay() / 1000 : 0;
}

} // namespace

frmSprav::frmSprav(QWidget *parent)
    : QWidget(parent)
    , m_kind(Hand().TipSpr)
    , m_def(ListDefOf(m_kind))
{
    setObjectName(QStringLiteral("frmSprav"));
    setWindowTitle(SprCaption(m_kind));

    m_model = new ListModel(this);
    m_model2 = new ListModel(this);
    buildToolbar();
    buildWindowCommands();
    m_list = MakeListView(this, QStringLiteral("Спр"), m_model);
    m_list2 = MakeListView(this, QStringLiteral("Спр2"), m_model2);
    m_list2->hide();
    // The window given the focus (opened, brought forward, maximised, shown again after a
    // modal window, or a click on a toolbar button that takes none) passes it to the list
    // the clerk is working in, where the keys act.
    setFocusPolicy(Qt::ClickFocus);
    chooseList(m_list);

    for (QTreeView *list : {m_list, m_list2}) {
        static_cast<ListTree *>(list)->setSearchColumns([this, list](int column) { return typedSearchColumns(list, column); });
        static_cast<ListTree *>(list)->setKeyTaken([this, list] { keyTakenIn(list); });
        list->installEventFilter(this);
        list->viewport()->installEventFilter(this);
        connect(list->header(), &QHeaderView::sectionClicked, this,
                [this, list](int section) { ColumnClick(list, section + 1); });
        // A column dragged narrower stops where its caption would be cut.
        connect(list->header(), &QHeaderView::sectionResized, this, [list](int section, int, int size) {
            const int need = captionWidth(list, list->model()->headerData(section, Qt::Horizontal).toString());
            if (section > 0 && size < need && !list->isColumnHidden(section))
                list->header()->resizeSection(section, need);
        });
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint &pos) {
            // The right button chose the row as the left one does: the status line says so.
            list == m_list ? listClick() : detailClick();
            if (!ContextMenuOffered(m_kind))
                return;
            if (QMenu *menu = ActionsMenu())
                menu->exec(list->viewport()->mapToGlobal(pos));
        });
    }
    // Another applicant chosen, by mouse, keys or a call, shows his details. A click moves the
    // current row before it selects it, so both signals are heard; the second finds the
    // details already shown.
    const auto followSelection = [this] {
        if (!m_quiet && m_kind == KindAbitList && m_loaded && selectedId(m_list) != m_detailFor)
            AbitDetailRef();
    };
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, followSelection);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, followSelection);
    // A detail row is chosen once the clerk (or a command for him) moves to one or clicks it;
    // the first row the details open on is not.
    connect(m_list2->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { m_detailChosen = true; });
    connect(m_list2, &QAbstractItemView::pressed, this, [this] { m_detailChosen = true; });
    // The row the clerk chooses is the list's own: refreshes keep it, and it wins over a
    // record handed to this list earlier and not yet taken.
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_quiet)
            return;
        m_chosenId = selectedId(m_list);
        m_chosenIsDefault = false;
        if (RecordInHand(m_kind) != 0)
            DropRecordInHand();
    });

    resize(800, 500);

    if (QMdiArea *area = MdiHost())
        connect(area, &QMdiArea::subWindowActivated, this, &frmSprav::onSubWindowActivated);
    static const bool watching = (DbWatchMarks([](const QSet<qint64> &ids, const DbChangeStamp &before) {
                                      for (frmSprav *w : std::vector<frmSprav *>(liveWindows()))
                                          w->rereadApplicants(ids, before);
                                  }),
                                  true);
    Q_UNUSED(watching);
    liveWindows().push_back(this);
}

frmSprav::~frmSprav()
{
    std::erase(liveWindows(), this);
    // Once the window has gone, the menu stays only if another list window is active.
    if (QMdiArea *area = MdiHost())
        QTimer::singleShot(0, area, [] { SetActionsMenuVisible(qobject_cast<frmSprav *>(ActiveChild()) != nullptr); });
}

QSize frmSprav::sizeHint() const
{
    // Before the load the filters and tabs are hidden and count for nothing: the applicants
    // window needs the width of a 1024-pixel screen for them, a master filter its box.
    const int toolbar = m_toolbar ? m_toolbar->sizeHint().width() : 0;
    const int filters = m_loaded ? 0 : m_kind == KindAbitList ? 1000 : SprFilterKind(m_kind) != 0 ? 300 : 0;
    int width = std::clamp(toolbar + filters + 16, 760, 1100);
    // A list of many columns (the plan figures) opens wide enough to show them all, as far as
    // the main window's area (or the screen) allows: the columns that tell its rows apart
    // stand at its right. The applicants' twenty columns are meant to scroll.
    if (m_kind != KindAbitList && m_list) {
        const QMdiArea *area = MdiHost();
        const int screenWidth = area ? area->viewport()->width() : screen() ? screen()->availableGeometry().width() : 1366;
        const int around = TwipsToPixels(100) + 2 * m_list->frameWidth() + m_list->verticalScrollBar()->sizeHint().width() + 16;
        int need = width;
        while (need < screenWidth) {
            int columns = 0;
            for (int i = 1; i < m_def.columns.size(); ++i)
                columns += columnWidth(m_list, m_def.columns.at(i), need - around);
            if (columns + around <= need)
                break;
            need = std::min(need + 20, screenWidth);
        }
        width = std::max(width, need);
    }
    return {width, m_kind == KindAbitList ? 640 : 560};
}

// ---- building the window ----

void frmSprav::buildToolbar()
{
    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toolbar->setIconSize(QSize(16, 16));

    for (const ToolbarItem &item : ListToolbar()) {
        const QString key = item.key;
        switch (item.type) {
        case ToolItemType::Button: {
            auto *a = new QAction(ToolIcon(key), ToolbarToolTip(key, m_kind), this);
            a->setObjectName(key);
            a->setToolTip(ToolbarToolTip(key, m_kind));
            m_toolbar->addAction(a);
            connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
            m_buttons.insert(key, a);
            m_slots.insert(key, a);
            break;
        }
        case ToolItemType::Separator: {
            QAction *a = m_toolbar->addSeparator();
            a->setObjectName(key);
            m_buttons.insert(key, a);
            m_slots.insert(key, a);
            break;
        }
        case ToolItemType::DropDown: {
            auto *a = new QAction(ToolIcon(key), ToolbarToolTip(key, m_kind), this);
            a->setObjectName(key);
            a->setToolTip(ToolbarToolTip(key, m_kind));
            connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
            m_printButton = new QToolButton(m_toolbar);
            m_printButton->setDefaultAction(a);
            m_printButton->setPopupMode(QToolButton::MenuButtonPopup);
            m_printButton->setFocusPolicy(Qt::NoFocus);
            auto *menu = new QMenu(m_printButton);
            for (const PrintMenuItem &p : PrintMenuItems()) {
                QAction *pa = menu->addAction(p.caption);
                pa->setObjectName(p.key);
                const QString pkey = p.key;
                connect(pa, &QAction::triggered, this, [this, pkey] { Toolbar1_ButtonMenuClick(pkey); });
                m_printItems.insert(p.key, pa);
            }
            m_printButton->setMenu(menu);
            QAction *slot = m_toolbar->addWidget(m_printButton);
            slot->setObjectName(key + QStringLiteral("Slot"));
            m_buttons.insert(key, a);
            m_slots.insert(key, slot);
            break;
        }
        case ToolItemType::Placeholder: {
            auto *holder = new QWidget(m_toolbar);
            holder->setObjectName(key);
            buildFilters(holder);
            QAction *slot = m_toolbar->addWidget(holder);
            m_buttons.insert(key, slot);
            m_slots.insert(key, slot);
            m_filterSlot = slot;
            m_filterHolder = holder;
            break;
        }
        }
    }
    // The toolbar's buttons leave the focus where it was: the commands act on that list.
    for (QToolButton *b : m_toolbar->findChildren<QToolButton *>())
        b->setFocusPolicy(Qt::NoFocus);
    const QList<QAction *> actions = m_toolbar->actions();
    m_afterFilters = actions.value(actions.indexOf(m_filterSlot) + 1);
    m_toolbar->installEventFilter(this);
}

void frmSprav::buildFilters(QWidget *holder)
{
    auto *row = new QHBoxLayout(holder);
    row->setContentsMargins(2, 0, 2, 0);
    row->setSpacing(2);

    m_filterFrame = new QWidget(holder);
    m_filterFrame->setObjectName(QStringLiteral("Рамка4"));
    auto *frameLayout = new QHBoxLayout(m_filterFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_filter = new QComboBox(m_filterFrame);
    m_filter->setObjectName(QStringLiteral("Cm1(0)"));
    frameLayout->addWidget(m_filter);
    // In a narrow window the filters give way first, the tabs never: the pop-ups show the
    // items whole however narrow the box.
    const int filterWidth = TwipsToPixels(m_def.filterWidth);
    m_filterFrame->setMinimumWidth(std::min(filterWidth, 100));
    m_filterFrame->setMaximumWidth(filterWidth);
    m_filter->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_filter->setMinimumContentsLength(40);
    row->addWidget(m_filterFrame);

    m_sex = new QComboBox(holder);
    m_sex->setObjectName(QStringLiteral("Cm1(3)"));
    m_sex->setToolTip(QStringLiteral("Пол абитуриента"));
    m_sex->setMinimumWidth(std::min(TwipsToPixels(1545), 72));
    m_sex->setMaximumWidth(TwipsToPixels(1545));
    m_sex->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_sex->setMinimumContentsLength(12);
    row->addWidget(m_sex);

    // The sex filter is a choice of three: there is nothing to type into it.
    InstallComboAutoComplete(m_filter);
    for (QComboBox *combo : {m_filter, m_sex}) {
        combo->setMaxVisibleItems(20);
        combo->installEventFilter(this);
        combo->setVisible(false);
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo](int index) {
            if (!m_quiet && index >= 0)
                filterClick(combo);
            else if (!m_quiet && index < 0 && combo == m_filter && m_loaded)
                filterMatchesNothing();
        });
    }

    for (int place = 0; place < 5; ++place) {
        const int i = TabOrder[place];
        auto *rb = new QRadioButton(QString::fromUtf8(TabCaptions[i]), holder);
        rb->setObjectName(QStringLiteral("rb(%1)").arg(i));
        rb->setMinimumWidth(std::max(TwipsToPixels(TabWidths[i]) - 10, rb->sizeHint().width()));
        rb->setFocusPolicy(Qt::NoFocus);
        rb->setVisible(false);
        m_tabs[i] = rb;
        row->addWidget(rb);
        connect(rb, &QRadioButton::toggled, this, [this, i](bool checked) {
            if (checked && !m_quiet && m_loaded)
                rb_Click(i);
        });
    }
    m_tabs[0]->setChecked(true);
}

QRadioButton *frmSprav::tab(int index) const { return index >= 0 && index < 5 ? m_tabs[index] : nullptr; }

bool frmSprav::buttonShown(const QString &key) const
{
    const QAction *slot = m_slots.value(key);
    return slot && slot->isVisible();
}

bool frmSprav::buttonEnabled(const QString &key) const
{
    const QAction *a = m_buttons.value(key);
    return a && a->isEnabled();
}

void frmSprav::setButtonEnabled(const QString &key, bool enabled)
{
    if (QAction *a = m_buttons.value(key))
        a->setEnabled(enabled);
    // "Действия" offers what the button offers; the priorities' keys wait for no click.
    if (m_kind == KindAbitList && (key == QStringLiteral("keyUp") || key == QStringLiteral("keyDown")))
        return;
    for (QAction *a : std::as_const(m_windowCommands))
        if (a->objectName() == QStringLiteral("mnu") + key)
            a->setEnabled(enabled);
}

void frmSprav::setButtonVisible(const QString &key, bool visible)
{
    if (QAction *slot = m_slots.value(key))
        slot->setVisible(visible);
    // The filters under the toolbar follow their place's visibility themselves.
    if (m_filtersBelow && m_slots.value(key) == m_filterSlot)
        layoutLists();
}

int frmSprav::detailKind() const { return DetailTabKind(m_tab); }

ListModel *frmSprav::modelOf(QTreeView *list) const { return list == m_list2 ? m_model2 : m_model; }

int frmSprav::rowKindOf(QTreeView *list) const
{
    return RecordRowKind(m_kind, list == m_list2 ? detailKind() : 0);
}

// ---- load, activation, layout ----

void frmSprav::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_loaded)
        Form_Load();
    layoutLists();
}

void frmSprav::Form_Load()
{
    if (m_loaded)
        return;
    m_loaded = true;

    Hand().SelMode = false;
    Hand().EditExisting = false;
    m_noSort = m_def.noSort;
    offerSorting();
    const bool applicants = m_kind == KindAbitList;
    for (int i = 0; i < 5; ++i)
        m_tabs[i]->setVisible(applicants && (i != 2 || !Modes().NoExams));

    m_sortCol = m_def.isValid() ? m_def.sortCol : 2;
    m_sortCol2 = 1;
    setWindowTitle(!sql2.isEmpty() ? QStringLiteral("Абитуриенты: Результат выборки") : SprCaption(m_kind));

    if (applicants) {
        // The enrolment marks agree with the orders before anything is shown.
        AbitZachSync();
        m_columns2 = DetailDefOf(KindSdDoc).columns;
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    }
    m_model->setColumns(m_def.columns);
    m_list->setColumnHidden(0, true);
    if (applicants) {
        m_model2->setColumns(m_columns2);
        m_list2->setColumnHidden(0, true);
        m_list2->show();
    }

    for (const ToolbarItem &item : ListToolbar()) {
        setButtonVisible(item.key, ToolbarItemShown(item.key, m_kind));
        setButtonEnabled(item.key, ToolbarItemEnabledAtLoad(item.key, m_kind));
    }
    layoutLists();
    focusList(m_list);
    Form_Activate();
}

void frmSprav::applyExamMode()
{
    if (m_kind != KindAbitList)
        return;
    const bool noExams = Modes().NoExams;
    m_tabs[2]->setVisible(!noExams);
    for (QAction *a : std::as_const(m_windowCommands))
        if (a->objectName() == QStringLiteral("mnu") + m_tabs[2]->objectName())
            a->setVisible(!noExams);
    for (const QString &key : {QStringLiteral("keyExList"), QStringLiteral("keyIndVed")})
        if (QAction *a = m_printItems.value(key))
            a->setVisible(PrintMenuItemShown(key, noExams));
}

void frmSprav::Form_Activate()
{
    if (!m_loaded) {
        Form_Load(); // ends with this activation
        return;
    }
    applyExamMode();
    SetActionsMenuVisible(true);
    const int now = currentSeconds(m_clock);
    // Two activations within one second refresh the list once; a list whose file has not
    // changed since it read it, and to which nothing is handed, is still what it shows.
    if (now != m_lastAct) {
        const bool first = m_firstAct;
        if (m_firstAct) {
            m_firstAct = false;
            prepareFilters();
        }
        if (first || RecordInHand(m_kind) != 0 || !m_readStamp.matches(DbChanges())) {
            notePressedRow();
            Ref();
        }
        else if (m_kind == KindAbitList && m_detailFor > 0)
            Hand().ParentId = m_detailFor; // the applicant whose details are shown is in hand again
    }
    m_lastAct = now;
    offerWindowCommands(m_activeChild || isWindow());
    // Back in the window, the clerk goes on in the list he last worked in, however soon he
    // comes back: the focus the window restores by itself may be another list's.
    focusList(m_clerkList);
}

void frmSprav::Form_Deactivate()
{
    SetActionsMenuVisible(false);
    offerWindowCommands(false);
}

void frmSprav::prepareFilters()
{
    const int listKind = SprFilterKind(m_kind);
    m_quiet = true;
    if (listKind > 0) {
        // The filters list "<ВСЕ>" first: no record command is filling lists now.
        Hand().SelMode = false;
        const int tipSpr = Hand().TipSpr;
        Hand().TipSpr = m_kind;
        FillList(m_filter, listKind);
        const QString key = QStringLiteral("DG") + QString::number(m_kind);
        int index = SettingToInt(GetSetting(UserSection, key, QStringLiteral("0")), 0);
        if (index < 0 || index >= m_filter->count())
            index = 0;
        m_filter->setCurrentIndex(index);
        SaveSetting(UserSection, key, QString::number(index));
        m_filter->setToolTip(SprEdCaption(listKind));
        m_filter->setVisible(true);
        m_sex->setVisible(false);
        if (m_kind == KindAbitList) {
            FillList(m_sex, ListSex);
            int sex = SettingToInt(GetSetting(UserSection, sexSettingKey(), QStringLiteral("0")), 0);
            if (sex < 0 || sex >= m_sex->count())
                sex = 0;
            m_sex->setCurrentIndex(sex);
            m_sex->setToolTip(QStringLiteral("Пол абитуриента"));
            m_sex->setVisible(true);
        }
        Hand().TipSpr = tipSpr;
    } else {
        m_filter->setVisible(false);
        m_sex->setVisible(false);
    }
    m_quiet = false;
}

void frmSprav::onSubWindowActivated(QMdiSubWindow *sub)
{
    // A modal window or another program taking the focus is not a switch between children.
    if (!sub)
        return;
    if (sub->widget() == this) {
        if (!m_activeChild) {
            m_activeChild = true;
            if (m_loaded)
                Form_Activate();
        }
    } else if (m_activeChild) {
        m_activeChild = false;
        // A command's outcome was told: back in the window, the line tells the row again.
        if (!m_noteOfFilter)
            setStatusNote(QString());
        offerWindowCommands(false);
        if (!qobject_cast<frmSprav *>(sub->widget()))
            Form_Deactivate();
    }
}

void frmSprav::buildWindowCommands()
{
    for (const WindowMenuItem &item : WindowMenuItems(m_kind)) {
        if (m_windowCommands.isEmpty()) {
            auto *line = new QAction(this);
            line->setSeparator(true);
            m_windowCommands.append(line);
        }
        auto *a = new QAction(item.caption, this);
        a->setObjectName(QStringLiteral("mnu") + item.key);
        a->setShortcut(QKeySequence(item.shortcut, QKeySequence::PortableText));
        // The key works wherever the focus is in this window, and only there: another list
        // window of the same kind has its own.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        const QString key = item.key;
        connect(a, &QAction::triggered, this, [this, key] { windowCommand(key); });
        addAction(a);
        m_windowCommands.append(a);
    }
}

void frmSprav::offerWindowCommands(bool on)
{
    QMenu *menu = ActionsMenu();
    if (!menu)
        return;
    for (QAction *a : std::as_const(m_windowCommands)) {
        if (on)
            menu->addAction(a);
        else
            menu->removeAction(a);
    }
}

void frmSprav::windowCommand(const QString &key)
{
    for (int i = 0; i < 5; ++i) {
        if (key != m_tabs[i]->objectName())
            continue;
        if (m_tabs[i]->isVisibleTo(this)) {
            // The keys stay in the list they were pressed in, now showing the tab chosen.
            QTreeView *back = activeSpr();
            rb_Click(i);
            focusList(back);
        }
        return;
    }
    // The priorities move by keys from the lower list on the applications tab, which enables
    // their buttons as a click there does.
    const bool priorityMove = key == QStringLiteral("keyUp") || key == QStringLiteral("keyDown");
    if (priorityMove && m_kind == KindAbitList && focusWidget() == m_list2 && DetailClickEnablesMoves(m_kind, detailKind()))
        detailClick();
    if (key == QStringLiteral("PrintV"))
        showPrintMenu();
    else if (buttonShown(key) && buttonEnabled(key))
        Toolbar1_ButtonClick(key);
}

void frmSprav::showPrintMenu()
{
    QMenu *menu = m_printButton ? m_printButton->menu() : nullptr;
    if (!menu || !buttonShown(QStringLiteral("PrintV")))
        return;
    // The button's own list of documents, under it, its first item ready for the keys.
    menu->popup(m_printButton->mapToGlobal(QPoint(0, m_printButton->height())));
    for (QAction *a : menu->actions()) {
        if (a->isVisible()) {
            menu->setActiveAction(a);
            break;
        }
    }
}

void frmSprav::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A window of its own (not a child of the main window) activates as a top-level window.
    if (event->type() == QEvent::ActivationChange && isWindow() && m_loaded) {
        if (isActiveWindow())
            Form_Activate();
        else
            Form_Deactivate();
    }
}

void frmSprav::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutLists();
}

// In a narrow window (the windows tiled side by side) the filters and tabs would go into the
// toolbar's overflow, out of sight: they take the room under the buttons, in as many lines
// as the width needs, and go back to the toolbar when the window is wide enough again.
int frmSprav::placeToolbars()
{
    const int th = m_toolbar->sizeHint().height();
    m_toolbar->setGeometry(0, 0, width(), th);
    QWidget *holder = m_filterHolder;
    if (!m_filterSlot || !holder)
        return th;
    if (m_toolbar->isVisible()) {
        if (!m_filtersBelow && m_filterSlot->isVisible() && holder->isHidden()) {
            m_toolbar->removeAction(m_filterSlot); // gives the holder up, without a parent
            holder->setParent(this);
            holder->layout()->setEnabled(false);
            m_filtersBelow = true;
        } else if (m_filtersBelow && m_toolbar->sizeHint().width() + holder->layout()->sizeHint().width() + 8 <= width()) {
            holder->layout()->setEnabled(true);
            m_toolbar->insertAction(m_afterFilters, m_filterSlot);
            m_filtersBelow = false;
        }
    }
    const int top = m_toolbar->sizeHint().height();
    m_toolbar->setGeometry(0, 0, width(), top);
    if (!m_filtersBelow)
        return top;
    holder->setVisible(m_filterSlot->isVisible());
    if (!m_filterSlot->isVisible())
        return top;
    // Each box and tab at its own width, a new line where the next does not fit.
    const auto *row = holder->layout();
    const int room = width() - 4;
    int x = 2, y = 0, line = 0;
    for (int i = 0; i < row->count(); ++i) {
        QWidget *w = row->itemAt(i)->widget();
        if (!w || w->isHidden())
            continue;
        QSize size = w->sizeHint().expandedTo(w->minimumSize());
        size.setWidth(std::min({size.width(), w->maximumWidth(), room}));
        if (x > 2 && x + size.width() > room) {
            x = 2;
            y += line + 2;
            line = 0;
        }
        w->setGeometry(x, y, size.width(), size.height());
        x += size.width() + 2;
        line = std::max(line, size.height());
    }
    holder->setGeometry(0, top, width(), y + line);
    holder->raise();
    return top + y + line + 2;
}

void frmSprav::layoutLists()
{
    // A row in view stays in view however the window's size changes (restored, cascaded).
    const auto shown = [](QTreeView *list) {
        const QModelIndex current = list ? list->currentIndex() : QModelIndex();
        return current.isValid() && list->viewport()->rect().intersects(list->visualRect(current));
    };
    const bool shown1 = shown(m_list), shown2 = shown(m_list2);
    const int th = placeToolbars();
    const int margin = TwipsToPixels(50);
    int free = height() - th - TwipsToPixels(100);
    if (m_def.sprPct != 100)
        free -= margin;
    const int w = qMax(0, width() - TwipsToPixels(100));
    const int h1 = qMax(0, m_def.sprPct * free / 100);
    m_list->setGeometry(margin, th + margin, w, h1);
    setColumnWidths(m_list, m_def.columns);
    if (m_kind == KindAbitList) {
        const int top2 = th + margin + h1 + margin;
        m_list2->setGeometry(margin, top2, w, qMax(0, height() - top2));
        setColumnWidths(m_list2, m_columns2);
    }
    if (shown1)
        m_list->scrollTo(m_list->currentIndex());
    if (shown2)
        m_list2->scrollTo(m_list2->currentIndex());
}

void frmSprav::setColumnWidths(QTreeView *list, const QList<ListColumn> &columns)
{
    const int width = list->width();
    for (int i = 1; i < columns.size(); ++i)
        list->setColumnWidth(i, columnWidth(list, columns.at(i), width));
    if (!list->isColumnHidden(0))
        list->setColumnHidden(0, true);
}

// ---- refresh, selection, status ----

FilterChoice frmSprav::choiceOf(QComboBox *combo) const
{
    int index = combo->currentIndex();
    // A text typed over so that it is no item leaves nothing chosen.
    if (index >= 0 && combo->isEditable() && combo->currentText() != combo->itemText(index))
        index = -1;
    return {index, index >= 0 ? combo->itemData(index).toLongLong() : 0};
}

FilterChoice frmSprav::sexChoice() const
{
    // The sex filter is read by its item's text: its item data differs between the lists.
    FilterChoice sex = choiceOf(m_sex);
    sex.id = sex.index > 0 && m_sex->itemText(sex.index) == QStringLiteral("Женский") ? 1 : 0;
    return sex;
}

void frmSprav::Ref() { refill(TakeRecordInHand(m_kind)); }

// The list read again; the record handed over selected, else the row the clerk chose, or after
// a deletion the row that took the deleted rows' place (standAt, from 1).
void frmSprav::refill(qint64 handed, int standAt)
{
    if (!sql2.isEmpty()) {
        m_filter->setEnabled(false);
        m_sex->setEnabled(false);
    }
    const RowSource source = ListRowSource(m_kind, sql2, choiceOf(m_filter), sexChoice());
    const QString idField = SprIdField(m_kind).isEmpty() ? QStringLiteral("ID") : SprIdField(m_kind);
    m_quiet = true;
    m_readStamp = DbChanges();
    // A first read of a large campaign takes a while: the window is shown, saying so, meanwhile.
    const bool reading = m_model->rows() == 0 && isVisible();
    if (reading)
        showReading(true);
    const bool read = m_model->fill(source, idField);
    if (reading)
        showReading(false);
    m_shownOrder = {};
    if (!m_noSort)
        sortList(m_list);
    // The row after the deleted ones is the clerk's choice at once: the details are read for
    // him alone, not first for the list's top row.
    const int after = standAt > 0 ? RowAfterDelete(standAt, m_model->rows()) - 1 : -1;
    const int row = after >= 0 ? after : standAt > 0 ? -1 : m_model->rowOfId(handed != 0 ? handed : m_chosenId);
    if (row >= 0) {
        selectOnly(m_list, row);
        m_chosenId = m_model->rowId(row);
        m_chosenIsDefault = m_chosenIsDefault && handed == 0 && standAt == 0;
    } else if (m_model->rows() > 0) {
        // A list opened, or filtered so that the row chosen is not among its rows, stands at
        // its top with the first row current, as a journal does: the first Enter opens it,
        // the first End goes to the last row, and the keys start in the list, not in an empty
        // lower list. The row the clerk chose, hidden by a filter, is his again once shown.
        selectOnly(m_list, 0);
        if (m_chosenId == 0 || m_chosenIsDefault) {
            m_chosenId = m_model->rowId(0);
            m_chosenIsDefault = true;
        }
    }
    m_quiet = false;
    if (m_kind == KindAbitList) {
        if (selectedRow(m_list) >= 0)
            AbitDetailRef();
        else
            m_model2->clear();
    }
    RefreshChildStatus(this);
    // An empty list is not to pass for an empty table.
    if (!read && m_model->failureIsNew())
        MsgWarning(DbReadFailureText(m_model->lastError()));
    if (m_activeChild)
        refreshShownLists();
}

bool frmSprav::dropDeletedApplicants(const QList<int> &rows, int standAt, const DbChangeStamp &before)
{
    // Deleting an applicant changes no other applicant's row: the rest of a list that was the
    // file stands as it was, in its order. A query's rows may count anything.
    if (m_kind != KindAbitList || !sql2.isEmpty() || rows.isEmpty() || !m_readStamp.matches(before)
        || !m_model->dropRows(rows))
        return false;
    TakeRecordInHand(m_kind);
    m_readStamp = DbChanges();
    const bool quiet = std::exchange(m_quiet, true);
    const int row = RowAfterDelete(standAt, m_model->rows()) - 1;
    if (row >= 0) {
        selectOnly(m_list, row);
        m_chosenId = m_model->rowId(row);
        m_chosenIsDefault = false;
    }
    m_quiet = quiet;
    if (row >= 0)
        AbitDetailRef();
    else
        m_model2->clear();
    RefreshChildStatus(this);
    if (m_activeChild)
        refreshShownLists();
    return true;
}

void frmSprav::refreshShownLists()
{
    // The other list windows in sight show the file as it is now: a click into one of them
    // hits the row the clerk sees.
    static bool running = false;
    QMdiArea *area = MdiHost();
    if (running || !area)
        return;
    running = true;
    for (QMdiSubWindow *sub : area->subWindowList()) {
        auto *other = qobject_cast<frmSprav *>(sub->widget());
        if (other && other != this && other->m_loaded && !other->m_firstAct && sub->isVisible() && !sub->isMinimized()
            && !other->m_readStamp.matches(DbChanges()))
            other->Ref();
    }
    running = false;
}

void frmSprav::sortList(QTreeView *list)
{
    const bool detail = list == m_list2;
    const int col = detail ? m_sortCol2 : m_sortCol;
    const bool desc = detail ? m_sortDesc2 : m_sortDesc;
    const QList<ListColumn> &columns = detail ? m_columns2 : m_def.columns;
    QHeaderView *header = list->header();
    if (col < 2) {
        header->setSortIndicatorShown(false);
        return;
    }
    const SortKind kind = col - 1 < columns.size() ? columns.at(col - 1).sort : SortKind::Text;
    modelOf(list)->sortByColumn(col, desc, kind);
    if (!detail)
        m_shownOrder = {col, desc};
    header->setSortIndicator(col - 1, desc ? Qt::DescendingOrder : Qt::AscendingOrder);
    header->setSortIndicatorShown(col - 1 < columns.size());
    // The current row has moved with its row: the clerk still sees whom the commands act on.
    if (list->currentIndex().isValid())
        list->scrollTo(list->currentIndex());
}

void frmSprav::offerSorting()
{
    // Where the headers do not sort, they do not look as if they would.
    const QString why = !m_noSort ? QString()
                        : m_kind == KindAbitList
                            ? QStringLiteral("Пока открыта вкладка \"Специальности\", списки не сортируются: "
                                             "заявления показаны в порядке приоритета.")
                            : QStringLiteral("Список не сортируется: строки показаны в заданном порядке.");
    for (QTreeView *list : {m_list, m_list2}) {
        QHeaderView *header = list->header();
        header->setSectionsClickable(!m_noSort);
        header->setHighlightSections(false);
        header->setToolTip(why);
        if (m_noSort)
            header->setSortIndicatorShown(false);
    }
}

void frmSprav::focusList(QTreeView *list)
{
    chooseList(list);
    list->setFocus();
    showFocusedList(list);
}

void frmSprav::showFocusedList(QTreeView *focused)
{
    if (m_kind != KindAbitList)
        return;
    // The list Enter moved to must be plain to see: the other list's selection is greyed.
    for (QTreeView *list : {m_list, m_list2})
        LvGreySelection(list, list != focused);
}

void frmSprav::ColumnClick(QTreeView *list, int column)
{
    const bool detail = list == m_list2;
    int &col = detail ? m_sortCol2 : m_sortCol;
    bool &desc = detail ? m_sortDesc2 : m_sortDesc;
    if (column <= 1)
        return;
    if (column == col)
        desc = !desc;
    col = column;
    if (!m_noSort)
        sortList(list);
    else
        list->header()->setSortIndicatorShown(false);
    // The selected row's new place is told at once.
    setStatusNote(QString());
    if (modelOf(list)->rows() > 0)
        StatusRef(list);
}

void frmSprav::AbitDetailRef()
{
    if (m_kind != KindAbitList)
        return;
    m_model2->clear();
    m_detailFor = selectedId(m_list);
    if (m_model->rows() == 0)
        return;
    const qint64 applicant = DetailApplicant(m_detailFor);
    if (applicant == 0)
        return;
    Hand().ParentId = applicant;
    const int tabKind = detailKind();
    m_noSort = DetailTabButtons(tabKind).noSort;
    offerSorting();
    const bool read = m_model2->fill(DetailRowSource(tabKind, applicant));
    if (!m_noSort)
        sortList(m_list2);
    if (!read && m_model2->failureIsNew())
        MsgWarning(DbReadFailureText(m_model2->lastError()));
    if (m_model2->rows() > 0)
        selectOnly(m_list2, 0);
    m_detailChosen = false;
}

void frmSprav::rb_Click(int index)
{
    if (m_kind != KindAbitList || index < 0 || index > 4)
        return;
    m_tab = index;
    if (!m_tabs[index]->isChecked()) {
        m_quiet = true;
        m_tabs[index]->setChecked(true);
        m_quiet = false;
    }
    setButtonEnabled(QStringLiteral("keyUp"), false);
    setButtonEnabled(QStringLiteral("keyDown"), false);
    const int tabKind = detailKind();
    const DetailTabState state = DetailTabButtons(tabKind);
    setButtonEnabled(QStringLiteral("keyCopyTo"), state.copyToEnabled);
    m_noSort = state.noSort;
    offerSorting();
    m_columns2 = DetailDefOf(tabKind).columns;
    m_model2->setColumns(m_columns2);
    m_list2->setColumnHidden(0, true);
    focusList(m_list);
    layoutLists();
    if (selectedRow(m_list) >= 0)
        AbitDetailRef();
    focusList(m_list);
}

// ---- events of the lists and the filters ----

bool frmSprav::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_list || !m_list2) // still being built
        return QWidget::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    // The toolbar lays itself out anew (the filters filled, a button shown): whether the
    // filters still fit is seen once it has.
    if (watched == m_toolbar && type == QEvent::LayoutRequest && !m_placeDue) {
        m_placeDue = true;
        QTimer::singleShot(0, this, [this] {
            m_placeDue = false;
            layoutLists();
        });
    }
    if (watched == m_list || watched == m_list2) {
        auto *list = static_cast<QTreeView *>(watched);
        if (type == QEvent::FocusIn) {
            // Only a click or his Tab is the clerk's choice of a list; a focus that comes with
            // the window (activated, restored, a widget hidden or shown, which Qt passes on as
            // if by Tab) leaves his list his.
            const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
            const bool byTab = why == Qt::TabFocusReason || why == Qt::BacktabFocusReason;
            if (why == Qt::MouseFocusReason || (byTab && m_tabKey))
                chooseList(list);
            else if (byTab)
                returnFocusLater(list);
            m_tabKey = false;
            if (m_kind == KindAbitList) {
                showFocusedList(list);
                RefreshChildStatus(this);
            }
        } else if (type == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            m_tabKey = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            keyPressedIn(list, key);
            if (SprKeyDown(key->key(), key->modifiers(), list == m_list2))
                return true;
        } else if (type == QEvent::KeyRelease) {
            keyReleasedIn(list, static_cast<QKeyEvent *>(event)->key());
        }
    } else if (watched == m_list->viewport() || watched == m_list2->viewport()) {
        QTreeView *list = watched == m_list->viewport() ? m_list : m_list2;
        if (type == QEvent::MouseButtonPress && m_pressed.list) {
            const PressedRow pressed = std::exchange(m_pressed, {});
            if (pressed.list == list && pressed.id != 0 && modelOf(list)->rowOfId(pressed.id) >= 0) {
                chooseList(list);
                selectId(list, pressed.id);
                return true;
            }
        }
        if (type == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // After the list has taken the click, as its own click event comes.
            QTimer::singleShot(0, this, [this, list] { list == m_list ? listClick() : detailClick(); });
        } else if (type == QEvent::MouseButtonDblClick && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            QTimer::singleShot(0, this, [this, list] { listDoubleClick(list); });
            return true;
        }
    } else if (watched == m_filter || watched == m_sex) {
        // The text the filter is left with, before the match on leaving takes it for an item
        // or for none.
        if (type == QEvent::FocusOut && watched == m_filter)
            m_filterLeftWith = m_filter->currentText();
        if (type == QEvent::FocusIn) {
            const Qt::FocusReason why = static_cast<QFocusEvent *>(event)->reason();
            // A filter has the keys when the clerk clicks it, tabs to it or presses Escape in
            // the list; a focus it gets back with the window goes to his list.
            const bool byTab = why == Qt::TabFocusReason || why == Qt::BacktabFocusReason;
            if ((byTab && !m_tabKey) || why == Qt::ActiveWindowFocusReason || why == Qt::OtherFocusReason)
                returnFocusLater(static_cast<QWidget *>(watched));
            m_tabKey = false;
        } else if (type == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            m_tabKey = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
            const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
                focusList(m_list);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmSprav::filterClick(QComboBox *combo)
{
    setStatusNote(QString());
    const QString index = QString::number(combo->currentIndex());
    if (combo == m_filter)
        SaveSetting(UserSection, QStringLiteral("DG") + QString::number(m_kind), index);
    else
        SaveSetting(UserSection, sexSettingKey(), index);
    Ref();
}

void frmSprav::filterMatchesNothing()
{
    // A text typed over that is no item chooses nothing: the list shows so at once, not the
    // rows of the item the typing passed through, and the line keeps saying why it is empty.
    const QString typed = m_filterLeftWith;
    m_filterLeftWith.clear();
    setStatusNote(typed.trimmed().isEmpty() ? QString() : ComboNotFoundText(m_filter, typed), true);
    Ref();
}

void frmSprav::listClick()
{
    if (m_kind == KindAbitList) {
        applyExamMode();
        setButtonEnabled(QStringLiteral("keyUp"), false);
        setButtonEnabled(QStringLiteral("keyDown"), false);
    }
    StatusRef(m_list);
}

void frmSprav::detailClick()
{
    if (DetailClickEnablesMoves(m_kind, detailKind())) {
        for (const QString &key : {QStringLiteral("keyUp"), QStringLiteral("keyDown")}) {
            setButtonVisible(key, true);
            setButtonEnabled(key, true);
        }
    }
    StatusRef(m_list2);
}

void frmSprav::listDoubleClick(QTreeView *list)
{
    if (modelOf(list)->rows() == 0) {
        if (m_kind != KindPadegList)
            SprAdd(list);
        return;
    }
    SprEdit(list);
}

bool frmSprav::SprKeyDown(int key, Qt::KeyboardModifiers modifiers, bool detailList)
{
    QTreeView *list = detailList ? m_list2 : m_list;
    switch (ListKeyCommand(key, modifiers, m_kind, detailList)) {
    case ListCmd::Add:
        SprAdd(list);
        return true;
    case ListCmd::Edit:
        SprEdit(list);
        return true;
    case ListCmd::Copy:
        SprCopy(list);
        return true;
    case ListCmd::Delete:
        SprDel(list);
        return true;
    case ListCmd::FocusDetail:
        focusList(m_list2);
        return true;
    case ListCmd::FocusMain:
        focusList(m_list);
        return true;
    case ListCmd::FocusFilter:
        m_filter->setFocus(Qt::ShortcutFocusReason);
        return true;
    default:
        return false;
    }
}

// ---- commands ----

QTreeView *frmSprav::activeSpr() const
{
    // The list that has the focus; with the focus elsewhere (a filter), the list the clerk
    // last worked in.
    const QWidget *focus = focusWidget();
    const QTreeView *list = focus == m_list || focus == m_list2 ? static_cast<const QTreeView *>(focus) : m_clerkList;
    return m_kind == KindAbitList && list == m_list2 ? m_list2 : m_list;
}

void frmSprav::chooseList(QTreeView *list)
{
    // A click on a toolbar button, which takes no focus, gives it to the window: the window
    // passes it on to this list, which has it already, so the command acts where the clerk
    // works rather than on the list a window would bring back.
    m_clerkList = list;
    setFocusProxy(list);
}

void frmSprav::returnFocusLater(QWidget *taken)
{
    // A window maximised or restored hides and shows its widgets, and Qt passes the focus of
    // a hidden one on as if by Tab: once the window has settled, the clerk's list has it back.
    QTimer::singleShot(0, this, [this, taken = QPointer<QWidget>(taken)] {
        if (taken && taken->hasFocus() && taken != m_clerkList && m_clerkList->isVisible())
            focusList(m_clerkList);
    });
}

void frmSprav::Toolbar1_ButtonClick(const QString &key)
{
    QTreeView *active = activeSpr();
    switch (ToolbarCommand(key, m_kind)) {
    case ListCmd::Add:
        SprAdd(active);
        break;
    case ListCmd::Edit:
        SprEdit(active);
        break;
    case ListCmd::Copy:
        SprCopy(active);
        break;
    case ListCmd::Delete:
        SprDel(active);
        break;
    case ListCmd::Import: {
        Hand().TipSpr = m_kind;
        QPointer<frmSprav> self(this);
        ListSeams().openImport();
        if (self)
            Ref();
        break;
    }
    case ListCmd::MoveUp:
        MoveRow(0);
        break;
    case ListCmd::MoveDown:
        MoveRow(1);
        break;
    case ListCmd::CopyDocsTo:
        CopyDocsTo(active);
        break;
    case ListCmd::PrintForm:
        Modes().JurnKind = 0;
        SetIds();
        Toolbar1_ButtonMenuClick(QStringLiteral("keyZ"));
        break;
    case ListCmd::PrintSummary:
        ListSeams().printSummarySheet();
        break;
    case ListCmd::PrintZachLists:
        ListSeams().printZachLists();
        break;
    default:
        break;
    }
}

void frmSprav::Toolbar1_ButtonMenuClick(const QString &key)
{
    // The question names the applicant whose paper it is, after "абитуриента": in the genitive.
    const int row = selectedRow(m_list);
    if (!PrintMenuConfirm(key, row >= 0 ? applicantName(row, true) : QString()))
        return;
    const PrintCall call = PrintMenuCall(key, Modes().ZayavForm, Modes().RaspForm);
    if (call.member != PrintMember::None)
        ListSeams().printApplicant(this, call);
}

void frmSprav::bPrint_Click()
{
    Modes().JurnKind = 0;
    // The paper is made from the file: a list the file changed under since it was read is
    // read again first, where the clerk stands.
    if (m_loaded && !m_firstAct && !m_readStamp.matches(DbChanges())) {
        QWidget *focused = focusWidget();
        Ref();
        if (focused && focused->isVisible())
            focused->setFocus();
    }
    ListSeams().printList(this);
}

void frmSprav::SprAdd(QTreeView *list)
{
    QPointer<frmSprav> self(this);
    if (m_kind == KindAbitList && list == m_list2) {
        // A new document, application, result, language or certificate of one applicant.
        const qint64 applicant = selectedId(m_list);
        HandOverForAdd(applicant);
        if (applicant == 0) {
            Hand().NewMode = false;
            MsgWarning(m_model->rows() > 0
                           ? QStringLiteral("Сначала выберите абитуриента, для которого необходимо ввести данные.")
                           : QStringLiteral("Список абитуриентов пуст. Сначала заполните список абитуриентов, после "
                                            "чего можно будет вводить данные."));
        } else if (detailKind() == KindExam && RowCount(QStringLiteral("SELECT * FROM Vedom")) < 1) {
            Hand().NewMode = false;
            MsgWarning(QStringLiteral("Список экзаменационных ведомостей пуст. Сначала заполните список "
                                      "экзаменационных ведомостей, после чего можно будет вводить данные."));
        } else {
            SprOpenRec(list);
        }
    } else {
        HandOverForAdd(0);
        SprOpenRec(list);
    }
    // The window may have gone while the editor was open.
    if (self)
        focusList(list);
}

void frmSprav::SprEdit(QTreeView *list)
{
    HandOverForEdit(0);
    if (modelOf(list)->rows() == 0)
        return;
    Hand().CurId = selectedId(list);
    // An order opens only once its plan figures are filled in.
    if (m_kind == KindPrZach && list == m_list && Hand().CurId > 0 && !OrderHasPlanFigures(Hand().CurId)) {
        MsgWarning(PlanMissingText);
        return;
    }
    if (Hand().CurId <= 0)
        return;
    SprOpenRec(list);
}

void frmSprav::SprCopy(QTreeView *list)
{
    const qint64 id = selectedId(list);
    HandOverForCopy(id);
    if (modelOf(list)->rows() == 0 || id <= 0) {
        Hand().CopyMode = false;
        Hand().NewMode = false;
        return;
    }
    SprOpenRec(list);
}

void frmSprav::SprOpenRec(QTreeView *list)
{
    HandOver &h = Hand();
    const FilterChoice filter = choiceOf(m_filter);
    if (filter.index >= 0)
        h.FilterId = filter.id;
    const int rowKind = rowKindOf(list);
    h.TipSpr = rowKind;
    h.CurKind = rowKind; // what the window opened saves is of this kind
    if (rowKind == AbitMainRowKind)
        m_copySrcId = h.CurId;
    ListHand().AbitDiscarded = false;
    setStatusNote(QString());
    const DbChangeStamp before = DbChanges();

    QPointer<frmSprav> self(this);
    if (OpensDocumentWindow(m_kind))
        ListSeams().openDocumentWindow();
    else
        ListSeams().openRecordEditor();
    if (!self)
        return;
    // However the card closed (saved, discarded, cancelled), the keys come back to this
    // list: a window manager may leave no window active once a modal one has gone.
    if (QWidget *top = window(); top->isVisible() && !top->isActiveWindow())
        top->activateWindow();
    focusList(list);

    // What the window reports back is meant for this list alone: taken now or never.
    if (ListHand().AbitDiscarded) {
        ListHand().AbitDiscarded = false;
        DropRecordInHand();
        return;
    }
    if (AbitCopyDue(rowKind, h.CopyMode, h.DlgOk))
        AbitCopyChildren(m_copySrcId, h.CurId);
    if (!h.DlgOk) {
        DropRecordInHand();
        focusList(list);
        RefreshChildStatus(this);
        return;
    }
    afterSave(list, rowKind, before);
}

// Reads the saved applicant's row alone, as the list shows him under its filters; false
// when the filters no longer show him or his row could not be read.
bool frmSprav::putSavedApplicant(qint64 id)
{
    // The order a refresh would show; a list shown in another (sorted before a tab stopped
    // the sorting, or read before a header sorts again) has no place for the row that a
    // refresh would give it, and is read whole.
    const int sortCol = m_noSort || m_sortCol < 2 ? 1 : m_sortCol;
    const bool desc = sortCol >= 2 && m_sortDesc;
    if (m_shownOrder.col != sortCol || m_shownOrder.desc != desc)
        return false;
    const SortKind kind = sortCol - 1 < m_def.columns.size() && sortCol >= 2 ? m_def.columns.at(sortCol - 1).sort : SortKind::Text;
    m_quiet = true;
    const std::optional<int> row = m_model->putRow(ApplicantRowSource(choiceOf(m_filter), sexChoice(), id), QStringLiteral("ID"),
                                                   id, sortCol, desc, kind);
    if (row && *row >= 0) {
        selectOnly(m_list, *row);
        m_chosenId = id;
        m_chosenIsDefault = false;
    }
    m_quiet = false;
    return row && *row >= 0;
}

void frmSprav::rereadApplicants(const QSet<qint64> &ids, const DbChangeStamp &before)
{
    // A list not read yet reads the file when it is; one of other rows shows no mark.
    if (m_kind != KindAbitList || !m_loaded || m_firstAct || m_model->rows() == 0)
        return;
    QList<qint64> held;
    for (qint64 id : ids)
        if (m_model->holdsRow(id))
            held << id;
    if (held.size() < ids.size())
        m_model->forgetHeldColumns(); // a page not read yet reads the file when it is shown
    if (held.isEmpty())
        return;
    // The rows are read again where they stand as a refresh would place them: in the list's
    // own order, a few at a time; a query's list, many rows or another order are read whole.
    constexpr qsizetype FewRows = 64;
    const int sortCol = m_noSort || m_sortCol < 2 ? 1 : m_sortCol;
    const bool desc = sortCol >= 2 && m_sortDesc;
    if (!sql2.isEmpty() || held.size() > FewRows || m_shownOrder.col != sortCol || m_shownOrder.desc != desc) {
        Ref();
        return;
    }
    const SortKind kind = sortCol >= 2 && sortCol - 1 < m_def.columns.size() ? m_def.columns.at(sortCol - 1).sort : SortKind::Text;
    const bool quiet = std::exchange(m_quiet, true);
    bool read = true;
    for (qint64 id : std::as_const(held))
        read = m_model->putRow(ApplicantRowSource(choiceOf(m_filter), sexChoice(), id), QStringLiteral("ID"), id, sortCol, desc, kind)
                   .has_value()
               && read;
    m_quiet = quiet;
    // Every row the command changed is read again: a list of every applicant that was the file
    // before it is the file again (the lower lists show no marks), and an activation need not
    // read it anew. Under a filter by direction the command may have moved others in or out.
    if (read && held.size() == ids.size() && detailsAloneChanged())
        keepReadStamp(before);
    RefreshChildStatus(this);
}

bool frmSprav::detailsAloneChanged() const
{
    // A query's rows, or a filter's by direction, may depend on an applicant's rows.
    return m_kind == KindAbitList && sql2.isEmpty() && choiceOf(m_filter).index == 0 && m_sex->currentIndex() <= 0;
}

void frmSprav::keepReadStamp(const DbChangeStamp &before, bool applicantRead)
{
    // The list was up to date before the command: what the command wrote is all that changed,
    // unless it changed applicants' rows (an enrolment cancelled with a detail row) that the
    // list did not read again; the applicant's own save reads his row again.
    if (const DbChangeStamp now = DbChanges(); m_readStamp.matches(before) && (applicantRead || now.applicants == before.applicants))
        m_readStamp = now;
}

void frmSprav::afterSave(QTreeView *list, int rowKind, const DbChangeStamp &before)
{
    const bool detailRow = IsApplicantDetailKind(rowKind);
    const qint64 handed = TakeRecordInHand(m_kind);
    // A row of one applicant leaves the list of everyone as it was: only his lower list is
    // read again, however large the campaign.
    if (detailRow && detailsAloneChanged() && m_model->rowOfId(handed) >= 0) {
        m_quiet = true;
        selectId(m_list, handed);
        m_quiet = false;
        m_chosenId = handed;
        m_chosenIsDefault = false;
        ListHand().DetailSaved = true;
        AbitDetailRef();
        ListHand().DetailSaved = false;
        selectId(m_list2, Hand().CurId);
        keepReadStamp(before);
        RefreshChildStatus(this);
        return;
    }
    // So does the applicant himself: his row alone is read again and put in its place.
    if (m_kind == KindAbitList && rowKind == AbitMainRowKind && list == m_list && sql2.isEmpty() && handed > 0
        && putSavedApplicant(handed)) {
        ListHand().AbitAdded = true;
        AbitDetailRef();
        ListHand().AbitAdded = false;
        keepReadStamp(before, true);
        RefreshChildStatus(this);
        return;
    }
    if (m_kind == KindAbitList) {
        ListHand().AbitAdded = rowKind == AbitMainRowKind;
        ListHand().DetailSaved = detailRow;
    }
    refill(handed);
    ListHand().AbitAdded = false;
    ListHand().DetailSaved = false;

    const qint64 saved = Hand().CurId;
    // The filter follows the saved row's master row, unless it shows every row.
    if (MasterFilterOf(m_kind).isSet() && m_filter->currentText() != AllItemText && m_filter->count() > 0) {
        const qint64 master = MasterValueOf(m_kind, saved);
        if (master >= 1) {
            const int i = m_filter->findData(QVariant(master));
            if (i >= 0 && i != m_filter->currentIndex())
                m_filter->setCurrentIndex(i);
        }
    }
    // A new applicant whom the filters hide is shown with both filters at "<ВСЕ>".
    if (m_kind == KindAbitList && list == m_list && rowKind == AbitMainRowKind && m_model->rowOfId(saved) < 0) {
        if (m_filter->count() > 0)
            m_filter->setCurrentIndex(0);
        if (m_sex->count() > 0)
            m_sex->setCurrentIndex(0);
    }
    selectId(list, saved);
    if (m_kind == KindAbitList && detailRow) {
        if (m_filter->count() > 0)
            m_filter->setCurrentIndex(0);
        if (m_sex->count() > 0)
            m_sex->setCurrentIndex(0);
        selectId(m_list2, saved);
    }
    // The filters followed the saved row: the line tells the row it stands on now.
    RefreshChildStatus(this);
}

void frmSprav::SprDel(QTreeView *list)
{
    ListModel *model = modelOf(list);
    const QList<int> selectedList = SelectedRowsOf(list);
    const QSet<int> selected(selectedList.begin(), selectedList.end());
    const int detail = list == m_list2 ? detailKind() : 0;
    const ListDef &def = detail != 0 ? DetailDefOf(detail) : m_def;
    const bool applicants = m_kind == KindAbitList && list == m_list;
    // The selected rows alone are passed, in list order (a row of an empty selection stands
    // for the list): a list read by pages is not read whole to delete one row.
    QList<int> passed = selectedList;
    if (passed.isEmpty() && model->rows() > 0)
        passed << 0;
    QList<ShownRow> rows;
    rows.reserve(passed.size());
    for (int r : std::as_const(passed)) {
        const bool chosen = selected.contains(r);
        const QString text = !chosen ? model->cell(r, 1) : applicants ? applicantName(r) : RowName(def, model, r);
        rows.append({model->rowId(r), text, chosen});
    }
    const int main = selectedRow(m_list);
    const QString owner = detail != 0 && def.ownerNamed && main >= 0 ? applicantName(main, true) : QString();
    const DbChangeStamp before = DbChanges();

    setStatusNote(QString());
    QPointer<frmSprav> self(this);
    const DeleteOutcome out = SprDelRows(m_kind, detail, rows, owner);
    if (!self)
        return;
    // The count deleted stays on the status line, whatever the focus coming back writes.
    const QString deletedText = CurrentStatusText();
    if (out.ran)
        setStatusNote(deletedText);
    focusList(list);
    if (out.deleted <= 0)
        return;
    const int first = out.firstSelected > 0 ? passed.at(out.firstSelected - 1) + 1 : 0;
    const QSet<qint64> deleted(out.deletedIds.begin(), out.deletedIds.end());
    QList<int> gone;
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).selected && deleted.contains(rows.at(i).id))
            gone << passed.at(i);
    if (list == m_list) {
        if (!dropDeletedApplicants(gone, first, before)) {
            refill(TakeRecordInHand(m_kind), first);
            if (ResortAfterDelete(m_kind, 0, m_noSort))
                sortList(m_list);
        }
        SetMainStatusText(deletedText);
        return;
    }
    {
        // An applicant's rows of one kind show nothing of each other: in a window that was the
        // file before, the rest of them stand as they were read, in their order.
        if (!m_readStamp.matches(before) || !m_model2->dropRows(gone)) {
            AbitDetailRef();
            if (ResortAfterDelete(m_kind, detail, m_noSort))
                sortList(m_list2);
        }
        if (detailsAloneChanged())
            keepReadStamp(before);
    }
    const int p = RowAfterDelete(first, model->rows());
    if (p > 0)
        selectOnly(list, p - 1);
    SetMainStatusText(deletedText);
}

QString frmSprav::applicantName(int row, bool genitive) const
{
    // An applicant is named by his name, not by his number alone.
    const auto cellOf = [this, row](const char *field) {
        for (int i = 1; i < m_def.columns.size(); ++i)
            if (m_def.columns.at(i).field == QLatin1String(field))
                return m_model->cell(row, i);
        return QString();
    };
    const QString rod = genitive ? PadegSurnameRod(m_model->rowId(row)) : QString();
    return ApplicantRowName(rod.isEmpty() ? cellOf("Fam") : rod, cellOf("Name"), cellOf("Otch"), cellOf("RegN"));
}

void frmSprav::MoveRow(int direction)
{
    QTreeView *list = m_kind == KindAbitList ? m_list2 : m_list;
    if (focusWidget() != list)
        return;
    setStatusNote(QString());
    const DbChangeStamp before = DbChanges();
    // The neighbour is the neighbour in the stored order, however the list is shown.
    const QList<qint64> stored = storedOrder(list);
    const int position = selectedRow(list) >= 0 ? int(stored.indexOf(selectedId(list))) + 1 : 0;
    const MoveOutcome out = ::MoveRow(m_kind, stored, position, direction == 0 ? MoveDirection::Up : MoveDirection::Down);
    // Why the row stayed stays on the status line, whatever the focus coming back writes.
    if (out.status == MoveOutcome::AtEdge && !MoveTable(m_kind).isEmpty())
        setStatusNote(CurrentStatusText());
    if (out.status != MoveOutcome::Moved && out.status != MoveOutcome::Failed)
        return;
    // The stored order shows: no column sorts the list until a header is clicked.
    if (m_kind == KindAbitList) {
        m_sortCol2 = 1;
        AbitDetailRef();
        if (detailsAloneChanged())
            keepReadStamp(before);
    } else {
        m_sortCol = 1;
        Ref();
    }
    list->header()->setSortIndicatorShown(false);
    selectOnly(list, out.selectPosition - 1);
    // The status line tells the moved row's new place.
    StatusRef(list);
}

QList<qint64> frmSprav::storedOrder(QTreeView *list) const
{
    if (list == m_list2)
        return StoredOrder(DetailRowSource(detailKind(), selectedId(m_list)));
    const QString idField = SprIdField(m_kind).isEmpty() ? QStringLiteral("ID") : SprIdField(m_kind);
    return StoredOrder(ListRowSource(m_kind, sql2, choiceOf(m_filter), sexChoice()), idField);
}

void frmSprav::CopyDocsTo(QTreeView *list)
{
    setStatusNote(QString());
    const DbChangeStamp before = DbChanges();
    // The rows stay where the clerk stood: a refusal, or the choice, leaves them so; what the
    // hand-over still holds from an earlier window is no row of his.
    const qint64 kept = selectedId(list);
    Hand().SelMode = true;
    if (choiceOf(m_filter).index < 0) {
        MsgWarning(QStringLiteral("Не выбрана группа. Пожалуйста, выберите группу в списке и повторите операцию."));
    } else {
        if (selectedRow(list) >= 0)
            SetRecordToOpen(rowKindOf(list), selectedId(list));
        // The choice writes for the applicant in hand: only for one shown and selected here.
        const qint64 applicant = selectedId(m_list);
        if (applicant == 0) {
            MsgWarning(m_model->rows() > 0
                           ? QStringLiteral("Сначала выберите абитуриента, для которого необходимо ввести данные.")
                           : QStringLiteral("Список абитуриентов пуст. Сначала заполните список абитуриентов, после "
                                            "чего можно будет вводить данные."));
        } else {
            Hand().ParentId = applicant;
            QPointer<frmSprav> self(this);
            ListSeams().chooseDocKinds();
            if (!self)
                return;
        }
    }
    AbitDetailRef();
    if (detailsAloneChanged())
        keepReadStamp(before);
    if (kept != 0)
        selectId(list, kept);
    RefreshChildStatus(this);
}
