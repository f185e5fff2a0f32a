/*
 * Drives the applicant query window: twenty attribute rows, each holding a condition, and a count
 * of the applicants that meet them all, recomputed after every change. FindShow opens the window
 * only once. Edits go through CondEdit or the clear commands to setCondition, which keeps m_conds
 * and the shown text together; Ref then recounts and enables the search only when something
 * matches. Poisk_Click brings forward an open result window for the same select, found by its Tag
 * as an index into Modes().QuerySqls, or else registers the query and opens a new window. Key
 * handling on the list maps Enter, Delete, Ctrl+Delete and F9 to the same commands as the toolbar.
 */
#include "exchange/findshow.h"

#include "base/globals.h"
#include "base/sprkinds.h"
#include "base/textvalues.h"
#include "db/dbaccess.h"
#include "exchange/frmseldialstud.h"
#include "lists/frmsprav.h"
#include "lists/listdefs.h"
#include "platform/messages.h"
#include "shell/listsource.h"
#include "shell/mainwindow.h"
#include "shell/mdihost.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QTreeWidget>

namespace {

const QString Caption = QStringLiteral("Выборка абитуриентов");
const QString ResultCaption = QStringLiteral("Абитуриенты: Результат выборки");

// A function-local static, so one prompt serves every query window; while it is empty, the modal
// dialog is shown.
frmSelectStud::ConditionPrompt &prompt()
{
    static frmSelectStud::ConditionPrompt p;
    return p;
}

// chosen gets the dialog's condition even when it was cancelled; confirmation is read afterwards
// from the shared Hand().DlgOk, not from exec's result, and CondEdit ignores chosen unless it is
// true.
bool showConditionDialog(QWidget *owner, int row, const QueryCond &current, QueryCond &chosen)
{
    if (prompt())
        return prompt()(row, current, chosen);
    frmSelDialStud dialog(row, current, owner);
    dialog.exec();
    chosen = dialog.cond();
    return Hand().DlgOk;
}

// Every open window, in the main window's area or on its own.
QList<QWidget *> openWindows()
{
    // A subwindow is listed by its inner widget, since that widget is the frmSprav the caller
    // casts. Top-level widgets are added unless already listed.
    QList<QWidget *> out;
    if (QMdiArea *area = MdiHost())
        for (QMdiSubWindow *sub : area->subWindowList())
            if (sub->widget())
                out << sub->widget();
    for (QWidget *top : QApplication::topLevelWidgets())
        if (!out.contains(top))
            out << top;
    return out;
}

// A window inside the MDI area is shown and activated through its subwindow; one found nowhere
// there is raised as a top-level window.
void bringForward(QWidget *w)
{
    if (QMdiArea *area = MdiHost())
        for (QMdiSubWindow *sub : area->subWindowList())
            if (sub->widget() == w) {
                sub->show();
                area->setActiveSubWindow(sub);
                w->setFocus();
                return;
            }
    w->show();
    w->raise();
    w->activateWindow();
}

} // namespace

void FindShow()
{
    // One row is enough to show the table is not empty; LIMIT 1 avoids reading more.
    if (RowCount(QStringLiteral("SELECT ID FROM Abit LIMIT 1")) < 1) {
        MsgWarning(QStringLiteral("Список абитуриентов пуст. Сначала заполните список абитуриентов и введите данные, "
                                  "после чего можно будет использовать поиск."));
        return;
    }
    // When an open query window takes the activation, no second one is created.
    if (ActivateWindowsCaptioned(Caption))
        return;
    ShowChild(new frmSelectStud);
}

// A window matches when its title is the result caption and its Tag, read as a number n, names
// entry n (counted from 1) of Modes().QuerySqls and that entry equals s. A Tag that is not a
// number, or is out of range, never matches.
frmSprav *FindResultWindow(const BoundSql &s)
{
    const QList<BoundSql> &sqls = Modes().QuerySqls;
    for (QWidget *w : openWindows()) {
        auto *result = qobject_cast<frmSprav *>(w);
        if (!result || result->windowTitle() != ResultCaption)
            continue;
        bool ok = false;
        const int n = result->property("Tag").toString().toInt(&ok);
        if (ok && n >= 1 && n <= sqls.size() && sqls.at(n - 1) == s)
            return result;
    }
    return nullptr;
}

void frmSelectStud::setConditionPrompt(ConditionPrompt p) { prompt() = std::move(p); }

// m_conds(20) starts twenty empty conditions, one per list row, indexed by row minus 1.
frmSelectStud::frmSelectStud(QWidget *parent)
    : QWidget(parent)
    , m_conds(20)
{
    setObjectName(QStringLiteral("frmSelectStud"));
    setWindowTitle(Caption);

    m_toolbar = new QToolBar(this);
    m_toolbar->setObjectName(QStringLiteral("Toolbar1"));
    m_toolbar->setIconSize(QSize(16, 16));
    struct Btn
    {
        const char *key;
        const char *tip;
        QStyle::StandardPixmap icon;
    };
    // Each action's objectName is its key, so button() can find it and Toolbar1_ButtonClick can
    // dispatch on it.
    const Btn buttons[] = {
        {"keyEdit", "Открыть словарь (Enter)", QStyle::SP_FileDialogDetailedView},
        {"keyDel", "Очистить строку (Delete)", QStyle::SP_DialogDiscardButton},
        {"keyAllDay", "Очистить все строки (Ctrl+Delete)", QStyle::SP_DialogResetButton},
        {"keyAnl", "Справочник абитуриентов (F9)", QStyle::SP_FileDialogContentsView},
    };
    for (const Btn &b : buttons) {
        const QString key = QString::fromLatin1(b.key);
        QAction *a = m_toolbar->addAction(style()->standardIcon(b.icon), QString::fromUtf8(b.tip));
        a->setObjectName(key);
        a->setToolTip(QString::fromUtf8(b.tip));
        connect(a, &QAction::triggered, this, [this, key] { Toolbar1_ButtonClick(key); });
    }

    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("List"));
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Реквизит"), QStringLiteral("Значение реквизита (условие)")});
    m_list->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    m_list->header()->setStretchLastSection(false);
    // List row i+1 shows the i-th AttrTable attribute; setCondition, rowText and selectedRow all
    // count rows from 1 in this order.
    for (const QueryAttrDef &a : AttrTable()) {
        auto *item = new QTreeWidgetItem(m_list, {QString::fromUtf8(a.caption), QString()});
        item->setTextAlignment(1, Qt::AlignCenter);
    }
    m_list->setCurrentItem(m_list->topLevelItem(0));
    // The filter lets the window take Enter, Delete and F9 before the tree handles them.
    m_list->installEventFilter(this);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { CondEdit(); });

    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("Результат"));
    m_result->setAlignment(Qt::AlignCenter);
    m_result->setAutoFillBackground(true);
    m_search = new QPushButton(QStringLiteral("Справочник абитуриентов (F9)"), this);
    m_search->setObjectName(QStringLiteral("Поиск"));
    connect(m_search, &QPushButton::clicked, this, &frmSelectStud::Poisk_Click);

    setFocusProxy(m_list);
    resize(TwipsToPixels(9000), TwipsToPixels(6300));
    // Ref at the end sets the count text, the colours and what is enabled before the window is
    // first shown.
    Ref();
}

QAction *frmSelectStud::button(const QString &key) const { return m_toolbar->findChild<QAction *>(key); }

int frmSelectStud::selectedRow() const
{
    const QTreeWidgetItem *item = m_list->currentItem();
    // Gives the row number counted from 1, or 0 when no item is current.
    return item ? m_list->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)) + 1 : 0;
}

QString frmSelectStud::rowText(int row) const { return m_list->topLevelItem(row - 1)->text(1); }

void frmSelectStud::setCondition(int row, const QueryCond &c)
{
    // Rows outside 1 to 20 are ignored. A condition is stored only when its attr names this row;
    // any other, including an empty one, clears the row.
    if (row < 1 || row > 20)
        return;
    // The display text and the condition are set and cleared together.
    m_conds[row - 1] = c.attr == row ? c : QueryCond{};
    m_list->topLevelItem(row - 1)->setText(1, CondText(m_conds[row - 1]));
}

QString frmSelectStud::StatusLine() const { return m_result->text(); }

void frmSelectStud::Ref()
{
    // Every condition is counted together. A count of 0 disables the search and its toolbar button
    // and colours the label yellow with blue text.
    m_count = QueryCountOf(m_conds);
    m_result->setText(QStringLiteral("Запросу соответствует ")
                      + CountText(m_count, QStringLiteral("абитуриент"), QStringLiteral("абитуриента"), QStringLiteral("абитуриентов"))
                      + QLatin1Char('.'));
    QPalette p = palette();
    if (m_count > 0) {
        p.setColor(QPalette::Window, palette().color(QPalette::Button));
        p.setColor(QPalette::WindowText, palette().color(QPalette::ButtonText));
    } else {
        p.setColor(QPalette::Window, QColor(255, 255, 128));
        p.setColor(QPalette::WindowText, QColor(0, 0, 192));
    }
    m_result->setPalette(p);
    m_search->setEnabled(m_count > 0);
    button(QStringLiteral("keyAnl"))->setEnabled(m_count > 0);
    // Passes the new status line on to the shell.
    RefreshChildStatus(this);
}

void frmSelectStud::CondEdit()
{
    const int r = selectedRow();
    if (r < 1)
        return;
    // The row is published in ListGlobals before the dialog opens.
    ListGlobals().QueryAttr = r;
    QueryCond chosen;
    // A cancelled dialog leaves the condition and the count as they were.
    if (!showConditionDialog(this, r, m_conds[r - 1], chosen))
        return;
    // Stored under the row the dialog was opened for.
    setCondition(r, chosen);
    Ref();
}

void frmSelectStud::ClearRow(int row)
{
    setCondition(row, {});
    Ref();
}

void frmSelectStud::ClearAll()
{
    for (int r = 1; r <= 20; ++r)
        setCondition(r, {});
    Ref();
}

void frmSelectStud::Toolbar1_ButtonClick(const QString &key)
{
    if (key == QStringLiteral("keyEdit"))
        CondEdit();
    else if (key == QStringLiteral("keyDel"))
        ClearRow(selectedRow());
    else if (key == QStringLiteral("keyAllDay"))
        ClearAll();
    else if (key == QStringLiteral("keyAnl") && m_search->isEnabled())
        Poisk_Click();
}

void frmSelectStud::Poisk_Click()
{
    // The list kind is set before the result window is created.
    Hand().TipSpr = KindAbitList;
    const BoundSql s = ssql2();
    if (frmSprav *open = FindResultWindow(s)) {
        bringForward(open);
        return;
    }
    auto *w = new frmSprav;
    // The count goes up as the select is appended, so the Tag number n names QuerySqls[n-1];
    // FindResultWindow relies on the two staying in step.
    Modes().QueryCount += 1;
    Modes().QuerySqls.append(s);
    w->sql2 = s;
    ShowChild(w);
    w->setProperty("Tag", QString::number(Modes().QueryCount));
}

void frmSelectStud::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void frmSelectStud::layoutControls()
{
    const int W = width();
    const int H = height();
    const int px50 = TwipsToPixels(50);
    // At 9000 by 6300 twips, the list is 8900 wide and 5190 high at 50 from the left and 410 from
    // the top; the label sits 680 and the button 425 above the bottom.
    m_toolbar->setGeometry(0, 0, W, TwipsToPixels(360));
    // A control that would get no room keeps its place.
    const int listW = W - TwipsToPixels(100);
    const int listH = H - TwipsToPixels(1110);
    if (listW > 0 && listH > 0) {
        m_list->setGeometry(px50, TwipsToPixels(410), listW, listH);
        // The captions stay readable however narrow the list; the condition takes the rest.
        const int inner = listW - 2 * m_list->frameWidth() - m_list->verticalScrollBar()->sizeHint().width();
        int captions = 0;
        for (const QueryAttrDef &a : AttrTable())
            captions = std::max(captions, m_list->fontMetrics().horizontalAdvance(QString::fromUtf8(a.caption)));
        // The first column gets about a quarter of the inner width, but never less than the widest
        // caption plus 16 pixels; with 840 pixels inside, that is 200 unless a caption is wider
        // than 184. The second column gets the rest, at least 50.
        const int first = std::max(int(inner / 4.2), captions + 16);
        m_list->setColumnWidth(0, first);
        m_list->setColumnWidth(1, std::max(inner - first, 50));
    }
    if (listW > 0) {
        m_search->setGeometry(px50, H - TwipsToPixels(425), listW, TwipsToPixels(315));
        m_result->setGeometry(px50, H - TwipsToPixels(680), listW, TwipsToPixels(255));
    }
}

void frmSelectStud::keyPressEvent(QKeyEvent *event)
{
    // Only F9 with no modifier searches; while the search is disabled, the key is swallowed.
    if (event->key() == Qt::Key_F9 && event->modifiers() == Qt::NoModifier) {
        if (m_search->isEnabled())
            Poisk_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool frmSelectStud::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only Shift, Ctrl and Alt are kept, so a keypad or other modifier does not change which
        // Delete command runs.
        const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            CondEdit();
            return true;
        // Delete clears the row and Ctrl+Delete clears all rows; any other combination just
        // recounts.
        case Qt::Key_Delete:
            if (mods == Qt::NoModifier)
                ClearRow(selectedRow());
            else if (mods == Qt::ControlModifier)
                ClearAll();
            else
                Ref();
            return true;
        case Qt::Key_F9:
            // Forwarded so that F9 on the list follows the same no-modifier rule as F9 on the
            // window.
            keyPressEvent(key);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmSelectStud::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Focus given to the window always passes on to the list.
    m_list->setFocus();
}
