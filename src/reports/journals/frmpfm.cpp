/*
 * Shows one of two journals in a window: a strip with two filter combos and a detail check box
 * sits above a single-selection list fed by a JournalListModel. The first show runs Form_Load,
 * which fills the filters and ends in Form_Activate. Activation, whether it comes from the MDI
 * area or from the window's own activation change, re-reads the journal through Ref at most once
 * per burst of activations. Ref turns the combos into a JournalFilter, hands the built data to the
 * model and sizes the columns. Header clicks sort, and Enter or a double click prints the shown
 * journal through JournalPrint. The registration journal's form of study is saved on deactivation
 * and restored on load.
 */
#include "reports/journals/frmpfm.h"

#include "base/globals.h"
#include "db/dbaccess.h"
#include "lists/listdefs.h"
#include "platform/messages.h"
#include "platform/progress.h"
#include "platform/status.h"
#include "reports/common/xlhelpers.h"
#include "reports/journals/journalmodel.h"
#include "reports/journals/journalprint.h"
#include "shell/filllist.h"
#include "shell/mainwindow.h"
#include "shell/mdihost.h"
#include "shell/settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTreeView>

namespace {

const QString UserSection = QStringLiteral("User");
// The settings section and key under which the registration journal's form-of-study id is kept
// between sessions; it is written on deactivation and read on load.
const QString FoKey = QStringLiteral("ListIndexPFM");
constexpr int StripTwips = 360;

bool plainKey(const QKeyEvent *e, int key)
{
    // Only Shift, Control and Alt count as modifiers, so a keypad Enter, which carries the keypad
    // modifier, still passes as a plain key.
    return e->key() == key && (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
}

bool enterKey(const QKeyEvent *e) { return plainKey(e, Qt::Key_Return) || plainKey(e, Qt::Key_Enter); }

} // namespace

frmPFM::frmPFM(QWidget *parent)
    : QWidget(parent)
    , m_kind(Modes().JurnKind == DocumentJournal ? DocumentJournal : RegistrationJournal)
{
    setObjectName(QStringLiteral("frmPFM"));
    setWindowTitle(JournalCaption(m_kind));

    m_strip = new QWidget(this);
    m_strip->setObjectName(QStringLiteral("Toolbar1"));
    m_cm0 = new QComboBox(m_strip);
    m_cm0->setObjectName(QStringLiteral("Cm1_0"));
    m_cm2 = new QComboBox(m_strip);
    m_cm2->setObjectName(QStringLiteral("Cm1_2"));
    m_check1 = new QCheckBox(QStringLiteral("Подробно"), m_strip);
    m_check1->setObjectName(QStringLiteral("Check1"));
    m_check1->setToolTip(QStringLiteral("Отображать полную информацию о студентах."));
    m_cm0->setGeometry(2, 2, TwipsToPixels(1785) + 40, TwipsToPixels(StripTwips) - 2);
    m_cm2->setGeometry(m_cm0->geometry().right() + 4, 2, TwipsToPixels(1665), TwipsToPixels(StripTwips) - 2);
    m_check1->setGeometry(m_cm2->geometry().right() + 12, 2, TwipsToPixels(1335), TwipsToPixels(StripTwips) - 2);

    m_model = new JournalListModel(this);
    m_list = new QTreeView(this);
    m_list->setObjectName(QStringLiteral("Лист"));
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->header()->setSectionsClickable(true);
    m_list->header()->setSectionsMovable(false);
    m_list->header()->setStretchLastSection(false);
    m_list->header()->setSortIndicatorShown(false);
    m_list->header()->setDefaultAlignment(Qt::AlignCenter);
    m_list->header()->setTextElideMode(Qt::ElideRight);

    connect(m_cm0, &QComboBox::activated, this, &frmPFM::filterChosen);
    connect(m_cm2, &QComboBox::activated, this, &frmPFM::filterChosen);
    connect(m_check1, &QCheckBox::clicked, this, &frmPFM::checkClicked);
    // Header sections are 0-based while JurnSort and the model take 1-based header columns, so
    // section 0 arrives as 1 and is ignored.
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int section) { JurnSort(section + 1); });
    connect(m_list, &QTreeView::doubleClicked, this, [this] { JurnPrint(); });
    // The status line names the row the clerk is on, as the lists' does.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { RefreshChildStatus(this); });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { RefreshChildStatus(this); });
    m_list->installEventFilter(this);
    // The window given the focus (opened, brought forward) passes it to its list.
    setFocusProxy(m_list);
    m_cm0->installEventFilter(this);
    m_cm2->installEventFilter(this);

    resize(800, 500);
    if (QMdiArea *area = MdiHost())
        connect(area, &QMdiArea::subWindowActivated, this, &frmPFM::onSubWindowActivated);
}

void frmPFM::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_loaded)
        Form_Load();
}

void frmPFM::Form_Load()
{
    m_loaded = true;
    Modes().PfmKind = m_kind;
    const bool documents = m_kind == DocumentJournal;
    if (documents) {
        // The check box shows the detailed view when JurnBrief is 0, and the guard is lowered
        // around the change so that a click handled meanwhile leaves JurnBrief alone.
        m_briefGuard = false;
        m_check1->setChecked(Modes().JurnBrief == 0);
        m_briefGuard = true;
    }
    m_filtersReady = false;
    // Each load resets the sort column to header column 2, but m_sortDesc keeps whatever value it
    // had.
    m_sortCol = 2;
    Hand().SelMode = false;
    const int tipSpr = Hand().TipSpr;
    Hand().TipSpr = 0;
    FillList(m_cm2, ListRegYears);
    m_cm2->setCurrentIndex(0);
    m_cm2->setToolTip(QStringLiteral("Год поступления"));
    if (documents) {
        FillList(m_cm0, ListZachFilter);
        m_cm0->setCurrentIndex(0);
        m_cm0->setToolTip(QStringLiteral("Зачислен/Не зачислен"));
    } else {
        FillList(m_cm0, ListFOPlain);
        m_cm0->setToolTip(QStringLiteral("Форма обучения"));
        // The saved id is tried only when it is positive; an id no longer in the list makes
        // findData return -1, and the next check then falls back to the first entry.
        const qint64 saved = SettingToInt(GetSetting(UserSection, FoKey, QStringLiteral("0")), 0);
        if (saved > 0)
            m_cm0->setCurrentIndex(m_cm0->findData(saved));
        if (m_cm0->currentIndex() < 0 && m_cm0->count() > 0)
            m_cm0->setCurrentIndex(0);
    }
    Hand().TipSpr = tipSpr;
    m_filtersReady = true;
    layoutList();
    Form_Activate();
}

void frmPFM::Form_Activate()
{
    if (!m_loaded)
        return;
    // The kind is read back from the window title, so it follows whichever journal's caption the
    // window carries now.
    m_kind = windowTitle() == JournalCaption(DocumentJournal) ? DocumentJournal : RegistrationJournal;
    Modes().PfmKind = m_kind;
    m_check1->setVisible(m_kind == DocumentJournal);
    // Opening a window activates it more than once in a row: one refresh serves them all,
    // however long it took (the second second is counted from its end).
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Worked case: an activation at 0 ms refreshes, and if Ref ends at 300 it stamps 300; one at
    // 800 falls within the second and only restamps 800; one at 1900 refreshes again. A clock that
    // went backwards also refreshes.
    if (m_lastActivation < 0 || now - m_lastActivation >= 1000 || now < m_lastActivation) {
        Ref();
        m_lastActivation = QDateTime::currentMSecsSinceEpoch();
    } else {
        m_lastActivation = now;
    }
    m_list->setFocus();
}

void frmPFM::Form_Deactivate()
{
    // Only the registration journal's form of study is remembered; with no entry chosen, nothing
    // is written.
    if (m_kind == RegistrationJournal && m_cm0->currentIndex() >= 0)
        SaveSetting(UserSection, FoKey, QString::number(m_cm0->currentData().toLongLong()));
}

void frmPFM::onSubWindowActivated(QMdiSubWindow *sub)
{
    // A null sub-window is ignored, so the window keeps its active state until another sub-window
    // is activated.
    if (!sub)
        return;
    if (sub->widget() == this) {
        if (!m_activeChild) {
            m_activeChild = true;
            Form_Activate();
        }
    } else if (m_activeChild) {
        m_activeChild = false;
        Form_Deactivate();
    }
}

void frmPFM::changeEvent(QEvent *event)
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

void frmPFM::filterChosen()
{
    if (m_filtersReady)
        Ref();
}

void frmPFM::checkClicked()
{
    // A click flips JurnBrief between 0 and 1 and re-reads the journal; with the guard down, it
    // only raises the guard again.
    if (m_briefGuard) {
        Modes().JurnBrief = Modes().JurnBrief ? 0 : 1;
        Ref();
    }
    m_briefGuard = true;
}

void frmPFM::Ref()
{
    const bool documents = m_kind == DocumentJournal;
    // Either combo without a current entry stops the refresh with a status message and leaves the
    // list as it was.
    if (m_cm0->currentIndex() < 0) {
        SetStatusText(documents ? QStringLiteral("Не выбрано условие Зачислен/не зачислен.")
                                : QStringLiteral("Не выбрана форма обучения."));
        return;
    }
    if (m_cm2->currentIndex() < 0) {
        SetStatusText(QStringLiteral("Не выбран год обучения."));
        return;
    }
    SetStatusText(QStringLiteral("Идет заполнение журнала..."));
    JournalFilter filter;
    filter.kind = m_kind;
    filter.year = m_cm2->currentIndex() > 0 ? m_cm2->currentData().toInt() : 0;
    if (documents) {
        const qint64 zach = m_cm0->currentData().toLongLong();
        // The enrolment choice becomes 0 for the first entry, 1 for an entry with nonzero data and
        // 2 for one with zero data; for example, a later entry whose data is 0 gives 2.
        filter.enrolled = m_cm0->currentIndex() == 0 ? 0 : zach != 0 ? 1 : 2;
        filter.detailed = m_check1->isChecked();
        filter.compact = true;
    } else {
        filter.foId = m_cm0->currentData().toLongLong();
    }
    const DbReadWatch reads;
    JournalData data;
    {
        // A large campaign's journal takes seconds: the window is seen to work meanwhile.
        const WorkProgress progress(QStringLiteral("Идет заполнение журнала..."));
        data = BuildJournal(filter);
        m_list->setUpdatesEnabled(false);
        m_model->load(data);
        m_list->header()->setSortIndicatorShown(false);
        applyWidths();
        m_list->setUpdatesEnabled(true);
    }
    // What the journal now holds, not a bare "Готово.": the clerk sees the filter took effect.
    RefreshChildStatus(this);
    // An empty journal is not to pass for an empty campaign.
    if (!data.ok || reads.failed())
        MsgWarning(reads.failed() ? DbLastReadFaultText() : QStringLiteral("Не удалось прочитать данные журнала."));
}

QString frmPFM::StatusLine() const
{
    // A row is named only when it is highlighted.
    const QModelIndex current = m_list->currentIndex();
    // The row number given to RowsStatusText is 1-based, and 0 when the current row is not
    // selected.
    const bool shown = current.isValid() && m_list->selectionModel()->isRowSelected(current.row());
    return RowsStatusText(shown ? current.row() + 1 : 0, m_model->rowCount());
}

void frmPFM::layoutList()
{
    const int strip = TwipsToPixels(StripTwips);
    m_strip->setGeometry(0, 0, width(), strip);
    const int margin = TwipsToPixels(50);
    // The list is inset by 50 twips on every side below the strip, and its width and height are
    // clamped at 0 for a very small window.
    m_list->setGeometry(margin, strip + margin, qMax(0, width() - 2 * margin), qMax(0, height() - strip - 2 * margin));
}

void frmPFM::applyWidths()
{
    // The viewport width is passed in twips at 15 per pixel; a returned width that converts to 0
    // pixels hides its column.
    const QList<int> widths = LvWidthsTwips(m_model->columnSet(), m_list->viewport()->width() * 15);
    const QFontMetrics metrics(m_list->header()->font());
    for (int i = 0; i < widths.size(); ++i) {
        int px = TwipsToPixels(widths.at(i));
        // A visible column is never narrower than the longest line of its heading.
        if (px > 0) {
            for (const QString &line : m_model->headerData(i, Qt::Horizontal).toString().split(QLatin1Char('\n')))
                px = qMax(px, metrics.horizontalAdvance(line) + 12);
        }
        m_list->setColumnHidden(i, px == 0);
        if (px > 0)
            m_list->setColumnWidth(i, px);
    }
}

void frmPFM::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutList();
    applyWidths();
}

void frmPFM::JurnSort(int h)
{
    // Header column 1, the first section, does not sort.
    if (h < 2)
        return;
    // A second click on the same column reverses the order, while a new column keeps the last
    // direction; with m_sortDesc false, a first click on header column 2 after a load sorts it
    // descending.
    if (h == m_sortCol)
        m_sortDesc = !m_sortDesc;
    m_sortCol = h;
    m_model->sortByColumn(h, m_sortDesc, m_model->sortKindOf(h));
    m_list->header()->setSortIndicator(h - 1, m_sortDesc ? Qt::DescendingOrder : Qt::AscendingOrder);
    m_list->header()->setSortIndicatorShown(true);
    RefreshChildStatus(this);
}

void frmPFM::JurnPrint()
{
    if (m_model->rows() > 0) {
        bPrint_Click();
        return;
    }
    MsgWarning(m_kind == DocumentJournal
                   ? QStringLiteral("Журнал учета документов пуст. Сначала заполните раздел \"Документы\" справочника "
                                    "\"Абитуриенты\", после чего можно будет распечатать журнал.")
                   : QStringLiteral("Журнал регистрации пуст. Сначала заполните раздел \"Специальности\" справочника "
                                    "\"Абитуриенты\" на данную форму обучения, после чего можно будет распечатать журнал."));
}

void frmPFM::bPrint_Click()
{
    const PrintoutReads reads;
    JournalPrintInput in;
    in.kind = m_kind;
    in.year = m_cm2->currentIndex() > 0 ? m_cm2->currentData().toInt() : 0;
    if (m_kind == DocumentJournal) {
        // Uses the same enrolment coding as Ref, except that an index of -1 also yields 0.
        in.enrolled = m_cm0->currentIndex() <= 0 ? 0 : m_cm0->currentData().toLongLong() != 0 ? 1 : 2;
        in.detailed = m_check1->isChecked();
        in.shown = m_model;
    } else {
        in.foId = m_cm0->currentIndex() >= 0 ? m_cm0->currentData().toLongLong() : 0;
        in.foText = m_cm0->currentText();
    }
    JournalPrint(in);
}

bool frmPFM::eventFilter(QObject *watched, QEvent *event)
{
    // This branch runs before the key handling and lets the event continue; only a focus-in on a
    // non-empty list without a selection takes it.
    if (watched == m_list && event->type() == QEvent::FocusIn && m_model->rowCount() > 0
        && !m_list->selectionModel()->hasSelection()) {
        // The keys act on a row the clerk can see: the current one, else the first.
        QModelIndex at = m_list->currentIndex();
        if (!at.isValid()) {
            int column = 0;
            // The first row is entered at its first shown column; the search stops at the last
            // column even when every column is hidden.
            while (column < m_model->columnCount() - 1 && m_list->isColumnHidden(column))
                ++column;
            at = m_model->index(0, column);
        }
        m_list->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        RefreshChildStatus(this);
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (watched == m_list) {
        if (enterKey(key)) {
            JurnPrint();
            return true;
        }
        // Escape in the list moves the focus to the first combo, and Enter in either combo brings
        // it back to the list.
        if (plainKey(key, Qt::Key_Escape)) {
            m_cm0->setFocus();
            return true;
        }
    } else if (enterKey(key)) {
        m_list->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
