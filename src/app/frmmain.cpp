/*
 * Builds the program's main window: a multiple-document area for child windows, a menu bar and
 * toolbar whose actions are indexed by object name in m_items and m_buttons, and a status bar with
 * message, file, date and time panels. The constructor wires these parts up and registers the
 * window, the area and the status, busy and manual handlers as global hooks, which the destructor
 * withdraws. MDIForm_Load must run before showPlaced, which uses the window state that the load
 * kept. Commands set a shared kind and call a show function, forward to the active ChildWindow, or
 * run report and database-file work that answers on the status line and in message boxes. Closing
 * asks every other window first and only then saves placement and bar settings.
 */
#include "app/frmmain.h"

#include "app/applogo.h"
#include "app/frmabout.h"
#include "app/openers.h"
#include "base/appinfo.h"
#include "base/globals.h"
#include "db/database.h"
#include "db/dbaccess.h"
#include "db/dbcreate.h"
#include "declension/padegsave.h"
#include "editor/layout/frmsd1.h"
#include "exchange/findshow.h"
#include "exchange/frmprzayvab.h"
#include "platform/messages.h"
#include "platform/progress.h"
#include "platform/status.h"
#include "reports/figures/reportcommands.h"
#include "shell/appfolders.h"
#include "shell/childwindow.h"
#include "shell/dbfilecommands.h"
#include "shell/filedialogs.h"
#include "shell/helpaids.h"
#include "shell/mainwindow.h"
#include "shell/manualstate.h"
#include "shell/mdihost.h"
#include "shell/settings.h"
#include "shell/toolicons.h"
#include "shell/updatercopy.h"
#include "shell/workmodes.h"

#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QChildEvent>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QToolBar>

namespace {

// This is the settings group where the toolbar and status-bar marks are read at load and written
// at unload, under the keys Tool0 and StBar.
const QString SectionSettings = QStringLiteral("Settings");

// The title of the choice of a copy to restore: the archive's daily copies and a removable
// disk's both count.
const QString RestoreDialogTitle = QStringLiteral("Восстановление базы данных из копии");

// A long message on the status line (why a row stays where it is, a refusal) wraps onto the
// lines it needs, rather than being cut at the window's edge; a short one keeps one line.
class StatusLineFit final : public QObject
{
public:
    // The helper is parented to the label, so it dies with the label. The Ignored horizontal
    // policy keeps a long text from widening the status bar: the layout sets the width and fit()
    // sets the height.
    explicit StatusLineFit(QLabel *line)
        : QObject(line)
        , m_line(line)
    {
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        line->installEventFilter(this);
    }
    // The text is measured on one line against the label's inner width less both margins. If it
    // fits, wrapping is off and the minimum height is dropped; otherwise wrapping is on and the
    // height comes from heightForWidth. Example: a 300-pixel label with a 450-pixel message wraps
    // and gets the height of its wrapped lines.
    void fit()
    {
        const int width = m_line->contentsRect().width();
        // Before layout the label's width can be zero, and measuring then would wrap every
        // message, so fitting waits for the first real resize.
        if (width <= 0)
            return;
        const bool fits = m_line->fontMetrics().horizontalAdvance(m_line->text()) <= width - 2 * m_line->margin();
        m_line->setWordWrap(!fits);
        const int need = fits ? 0 : m_line->heightForWidth(m_line->width());
        m_line->setMinimumHeight(need);
        // The bar measures its widgets only as they are added: it is told, with its margins.
        if (QWidget *bar = m_line->parentWidget())
            bar->setMinimumHeight(fits ? 0 : need + 6);
    }
    // The line is refitted on each resize, so a message set while the window was narrow unwraps
    // once the window widens. The event is always passed on.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_line && event->type() == QEvent::Resize)
            fit();
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel *m_line;
};

// When the area grows shorter (a long message wraps the status line onto more lines), the
// windows in it are brought back wholly into view, as they were placed.
class ChildrenKeptInView final : public QObject
{
public:
    // The viewport is watched, not the area, because the viewport's rectangle is the room the
    // sub-windows occupy. The helper is parented to the area and lives as long as it.
    explicit ChildrenKeptInView(QMdiArea *area)
        : QObject(area)
        , m_area(area)
    {
        area->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only visible, normal windows that stick out of the room are moved. Minimised and
        // maximised windows, and those already inside, are left as they are.
        if (watched == m_area->viewport() && event->type() == QEvent::Resize) {
            const QRect room = m_area->viewport()->rect();
            for (QMdiSubWindow *sub : m_area->subWindowList()) {
                if (!sub->isVisible() || sub->isMinimized() || sub->isMaximized() || room.contains(sub->geometry()))
                    continue;
                QRect placed = sub->geometry();
                // The size is cut to the room first, which keeps each clamp's upper bound at or
                // above its lower bound, as std::clamp requires. Example: in a room 800 wide, a
                // window at left 700 and 300 wide keeps its width and moves to left 500, so its
                // right edge meets the room's.
                placed.setSize(placed.size().boundedTo(room.size()));
                placed.moveLeft(std::clamp(placed.left(), room.left(), room.right() + 1 - placed.width()));
                placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() + 1 - placed.height()));
                sub->setGeometry(placed);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QMdiArea *m_area;
};

// Calls on a child are made blind: whatever the child raises stays with it.
template <typename F>
void callChild(F call)
{
    // Any exception from the child is swallowed here, so a menu or toolbar command never unwinds
    // into Qt's event dispatch; nothing reports the failure.
    try {
        call();
    } catch (...) {
    }
}

// The shown, not minimised windows, each given an equal share of the area: one above the
// other (Qt::Vertical), each as wide as the area, or side by side, each as high.
void tileShown(QMdiArea *area, Qt::Orientation stacking)
{
    // Windows are collected in the area's own order; hidden and minimised windows keep their place
    // and size.
    QList<QMdiSubWindow *> shown;
    for (QMdiSubWindow *s : area->subWindowList())
        if (s->isVisible() && !s->isMinimized())
            shown << s;
    if (shown.isEmpty())
        return;
    const QRect r = area->viewport()->rect();
    // Integer division shares out the room, and the remainder stays unused at the far edge.
    // Example: 1000 pixels and three windows give 333 each, at 0, 333 and 666, with one pixel left
    // over.
    const int w = r.width() / int(shown.size());
    const int h = r.height() / int(shown.size());
    for (int i = 0; i < shown.size(); ++i) {
        // A maximised window is brought back to normal before its new geometry is set.
        shown[i]->showNormal();
        if (stacking == Qt::Vertical)
            shown[i]->setGeometry(0, i * h, r.width(), h);
        else
            shown[i]->setGeometry(i * w, 0, w, r.height());
    }
}

// The shown, not minimised windows one below and right of the other, each keeping its own
// size as far as the area allows; a window that would leave the area starts again at the top.
void cascadeShown(QMdiArea *area)
{
    const QRect r = area->viewport()->rect();
    int place = 0;
    // Stacking order lists the bottom window first. Each window is raised as it is placed, so the
    // windows keep their stacking and the last one placed ends on top.
    for (QMdiSubWindow *s : area->subWindowList(QMdiArea::StackingOrder)) {
        if (!s->isVisible() || s->isMinimized())
            continue;
        s->showNormal();
        // The step follows the title-bar height plus four, so each title stays visible below the
        // next window; the step is never under 20 pixels.
        const int step = std::max(20, s->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, s) + 4);
        QPoint at(place * step, place * step);
        // Once either offset passes half the room, the cascade starts again at the corner.
        // Example: with a step of 24 in an 800 by 600 room, the thirteenth window lands at 288.
        // The fourteenth would land at 312, which passes 300, so it goes back to 0.
        if (at.x() > r.width() / 2 || at.y() > r.height() / 2) {
            place = 0;
            at = QPoint(0, 0);
        }
        // The size is cut to what remains from the offset to the room's far edges, so no window
        // runs out of the area.
        const QSize size = s->size().boundedTo(QSize(r.width() - at.x(), r.height() - at.y()));
        s->setGeometry(QRect(at, size));
        s->raise();
        ++place;
    }
}

// A toolbar button of the active child, pressed from the main window's menu.
// Ctrl+F4 is the main menu's «Закрыть окно»: each child window's own system menu offers the
// same key, and with two of them open Qt would run none.
class CloseKeyOfChildren final : public QObject
{
public:
    using QObject::QObject;

protected:
    // QMdiArea makes each sub-window a child of its viewport. When that child is polished and
    // already has a system menu, any Ctrl+F4 entry on the menu loses its key, leaving the main
    // menu's item as the key's only owner.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ChildPolished)
            if (auto *sub = qobject_cast<QMdiSubWindow *>(static_cast<QChildEvent *>(event)->child()))
                if (QMenu *menu = sub->systemMenu())
                    for (QAction *a : menu->actions())
                        if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_F4))
                            a->setShortcut({});
        return QObject::eventFilter(watched, event);
    }
};

// The named button of the child's own toolbar is pressed through its handler. With no active
// ChildWindow, as with the assistant or an empty area, nothing happens.
void pressChildButton(ChildWindow *c, const QString &key)
{
    if (c)
        callChild([c, &key] { c->Toolbar1_ButtonClick(key); });
}

// Right and bottom lie one past the last pixel and are added in 64 bits. Example: QRect(10, 20,
// 100, 50) gives 10, 20, 110, 70, whereas QRect::right() would say 109.
Rect toRect(const QRect &r) { return {r.x(), r.y(), qint64(r.x()) + r.width(), qint64(r.y()) + r.height()}; }

} // namespace

// ---- construction ----

frmMain::frmMain(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(MainCaption());
    setWindowIcon(QIcon(AppLogo(64)));
    setContextMenuPolicy(Qt::PreventContextMenu); // the bars follow the View menu only

    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("mdiArea"));
    // Connected before any child's own handler: what a child's activation writes comes last.
    connect(m_area, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
        // A window without a status line of its own (the assistant), or none left, shows no
        // count of a list closed before it.
        if (sub && dynamic_cast<ChildWindow *>(sub->widget()))
            RefreshChildStatus(sub->widget());
        else if (sub || m_area->subWindowList().isEmpty())
            SetStatusText(QString());
    });
    // A window closed hands the keys back to the one the clerk came from, not to the first opened.
    m_area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    // This helper is parented to the area. It brings normal windows back inside the viewport when
    // the viewport shrinks, as it does under a wrapped status line.
    new ChildrenKeptInView(m_area);
    // The filter goes on the viewport because sub-windows become the viewport's children; the
    // filter object is owned by the area.
    m_area->viewport()->installEventFilter(new CloseKeyOfChildren(m_area));
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_area);

    // The order matters: the handlers installed below look up m_items, which buildMenus fills, and
    // use m_status, which buildStatusBar creates.
    buildMenus();
    buildToolbar();
    buildStatusBar();

    // This window, its Действия menu, the area and the command target are registered for use
    // elsewhere. The destructor clears the command target and the host only while they still point
    // here.
    SetMainWindow(this, m_actionsMenu);
    SetMdiHost(m_area);
    SetMainCommands(this);
    // Status text from anywhere arrives through this handler. It refits the line so a long message
    // wraps; any text sent before m_status exists is dropped.
    SetStatusHandler([this](const QString &text) {
        if (m_status) {
            m_status->setText(text);
            if (auto *fit = m_status->findChild<StatusLineFit *>(QString(), Qt::FindDirectChildrenOnly))
                fit->fit();
            m_status->repaint(); // progress of work that keeps the event loop waiting
        }
    });
    // Busy calls must come in pairs. Each true pushes a wait cursor onto Qt's override stack and
    // each false pops one, so an unmatched true leaves the wait cursor in place.
    SetBusyHandler([](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
    // The line starts with CurrentStatusText(), the text as it stood before this handler was
    // installed.
    m_status->setText(CurrentStatusText());
    // The manual's item is enabled only while the manual is reported available. F1 follows the
    // item, because a disabled action's shortcut does not fire.
    SetManualStateHandler([this](bool available) {
        if (QAction *a = m_items.value(QStringLiteral("mnuHelpManual")))
            a->setEnabled(available);
    });
}

// The global hooks are withdrawn so nothing calls into a destroyed window. The command target and
// the host are cleared only if they still belong to this window, so a newer registration is left
// alone.
frmMain::~frmMain()
{
    if (TheMainCommands() == this)
        SetMainCommands(nullptr);
    if (MdiHost() == m_area)
        SetMdiHost(nullptr);
    SetStatusHandler(nullptr);
    SetBusyHandler(nullptr);
    SetManualStateHandler(nullptr);
}

// With a null parent the menu goes on the menu bar; otherwise it becomes a submenu. Its menu
// action is stored under the name, so MDIForm_Activate can show or hide a whole submenu such as
// mnuSpravIsp by name. A repeated name replaces the earlier entry.
QMenu *frmMain::addMenu(QMenu *parent, const char *name, const QString &caption)
{
    QMenu *menu = parent ? parent->addMenu(caption) : menuBar()->addMenu(caption);
    menu->setObjectName(QString::fromLatin1(name));
    menu->menuAction()->setObjectName(QString::fromLatin1(name));
    m_items.insert(QString::fromLatin1(name), menu->menuAction());
    return menu;
}

// Adds a named action that calls the given member. A shortcut gets application context, so it
// works while focus is inside a child window or another of the program's windows.
QAction *frmMain::addItem(QMenu *menu, const char *name, const QString &caption, void (frmMain::*handler)(),
                          const QKeySequence &shortcut)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    if (!shortcut.isEmpty()) {
        a->setShortcut(shortcut);
        a->setShortcutContext(Qt::ApplicationShortcut);
    }
    // The handler is a pointer to member, so one lambda serves every item.
    connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    m_items.insert(a->objectName(), a);
    return a;
}

void frmMain::buildMenus()
{
    // Each item's object name is its key in m_items, and the ampersands in the captions mark the
    // access letters.
    QMenu *file = addMenu(nullptr, "mnuFile", QStringLiteral("&Файл"));
    addItem(file, "mnuFileCr", QStringLiteral("&Создать базу данных..."), &frmMain::mnuFileCr_Click, QKeySequence(Qt::CTRL | Qt::Key_N));
    addItem(file, "mnuFileOpen", QStringLiteral("&Открыть базу данных..."), &frmMain::mnuFileOpen_Click, QKeySequence(Qt::CTRL | Qt::Key_O));
    addItem(file, "mnuFileClose", QStringLiteral("&Закрыть окно"), &frmMain::mnuFileClose_Click, QKeySequence(Qt::CTRL | Qt::Key_F4));
    file->addSeparator();
    addItem(file, "mnuFileSaveAs", QStringLiteral("Сохранить базу данных &как..."), &frmMain::mnuFileSaveAs_Click);
    file->addSeparator();
    addItem(file, "mnuFileSaveTo", QStringLiteral("Скопи&ровать на съемный диск"), &frmMain::mnuFileSaveTo_Click);
    addItem(file, "mnuFileOpenFrom", QStringLiteral("Восс&тановить cо съемного дискa"), &frmMain::mnuFileOpenFrom_Click);
    file->addSeparator();
    addItem(file, "mnuFilePrint", QStringLiteral("&Печать справочника..."), &frmMain::mnuFilePrint_Click, QKeySequence(Qt::CTRL | Qt::Key_P));
    file->addSeparator();
    addItem(file, "mnuFileExit", QStringLiteral("&Выход"), &frmMain::mnuFileExit_Click);

    QMenu *view = addMenu(nullptr, "mnuView", QStringLiteral("&Вид"));
    // Both View items are checkable. Their handlers show or hide the bars from the marks, and
    // MDIForm_Load and MDIForm_Unload read and write the marks as settings.
    addItem(view, "mnuViewToolbar", QStringLiteral("&Панель инструментов"), &frmMain::mnuViewToolbar_Click)->setCheckable(true);
    addItem(view, "mnuViewStatusBar", QStringLiteral("&Статус строка"), &frmMain::mnuViewStatusBar_Click)->setCheckable(true);
    view->addSeparator();
    addItem(view, "mnuViewRefresh", QStringLiteral("&Обновить"), &frmMain::mnuViewRefresh_Click, QKeySequence(Qt::Key_F5));
    // As the window is designed: the status line checked, the toolbar not.
    m_items.value(QStringLiteral("mnuViewStatusBar"))->setChecked(true);

    // The Действия menu starts hidden and is handed to SetMainWindow. Its four items press the
    // active child window's add, edit, copy and delete buttons.
    m_actionsMenu = addMenu(nullptr, "mnuDeySpr", QStringLiteral("&Действия"));
    addItem(m_actionsMenu, "mnuDS1", QStringLiteral("&Новая строка"), &frmMain::mnuDS1_Click);
    addItem(m_actionsMenu, "mnuDS2", QStringLiteral("&Изменить (открыть)"), &frmMain::mnuDS2_Click);
    addItem(m_actionsMenu, "mnuDS3", QStringLiteral("&Копировать строку"), &frmMain::mnuDS3_Click);
    addItem(m_actionsMenu, "mnuDS4", QStringLiteral("&Удалить строку"), &frmMain::mnuDS4_Click);
    m_actionsMenu->menuAction()->setVisible(false);

    // Each item under Справочники opens a list by its kind number through showList, or opens the
    // institution card.
    QMenu *spr = addMenu(nullptr, "mnuSpravohnik", QStringLiteral("Спр&авочники"));
    addItem(spr, "mnuSpravAb", QStringLiteral("&Абитуриенты"), &frmMain::mnuSpravAb_Click);
    addItem(spr, "mnuPadeg", QStringLiteral("&Склонение ФИО абитуриентов"), &frmMain::mnuPadeg_Click);
    spr->addSeparator();
    QMenu *ob = addMenu(spr, "mnuSpravOb", QStringLiteral("&Обучение"));
    addItem(ob, "mnuSprFac", QStringLiteral("&Факультеты"), &frmMain::mnuSprFac_Click);
    addItem(ob, "mnuSprSpec", QStringLiteral("Направления подготовки (&специальности)"), &frmMain::mnuSprSpec_Click);
    addItem(ob, "mnuSprProf", QStringLiteral("П&рофили подготовки"), &frmMain::mnuSprProf_Click);
    addItem(ob, "mnuCourse", QStringLiteral("&Курсы"), &frmMain::mnuCourse_Click);
    ob->addSeparator();
    addItem(ob, "mnuSprMest", QStringLiteral("Контрольные цифр&ы"), &frmMain::mnuSprMest_Click);
    ob->addSeparator();
    addItem(ob, "mnuSprStep", QStringLiteral("Виды квалифика&ций"), &frmMain::mnuSprStep_Click);
    addItem(ob, "mnuSprBZ", QStringLiteral("Уровни &образования"), &frmMain::mnuSprBZ_Click);
    addItem(ob, "mnuSprFO", QStringLiteral("Формы о&бучения"), &frmMain::mnuSprFO_Click);
    addItem(ob, "mnuSprBudget", QStringLiteral("Виды фи&нансирования"), &frmMain::mnuSprBudget_Click);
    QMenu *isp = addMenu(spr, "mnuSpravIsp", QStringLiteral("&Испытания"));
    addItem(isp, "mnuSprStatus", QStringLiteral("Виды &испытаний"), &frmMain::mnuSprStatus_Click);
    addItem(isp, "mnuSprOC", QStringLiteral("Сис&темы оценивания"), &frmMain::mnuSprOC_Click);
    addItem(isp, "mnuSprPredm", QStringLiteral("&Дисциплины"), &frmMain::mnuSprPredm_Click);
    addItem(isp, "mnuSprPrepod", QStringLiteral("&Экзаменаторы"), &frmMain::mnuSprPrepod_Click);
    isp->addSeparator();
    addItem(isp, "mnuSprVst", QStringLiteral("&Вступительные испытания"), &frmMain::mnuSprVst_Click);
    QMenu *docs = addMenu(spr, "mnuSpravDoc", QStringLiteral("&Документы"));
    addItem(docs, "mnuSprDoc", QStringLiteral("Виды до&кументов"), &frmMain::mnuSprDoc_Click);
    addItem(docs, "mnuSprSvid", QStringLiteral("Виды с&видетельств"), &frmMain::mnuSprSvid_Click);
    docs->addSeparator();
    addItem(docs, "mnuSprYaz", QStringLiteral("Иностранные &языки"), &frmMain::mnuSprYaz_Click);
    QMenu *zach = addMenu(spr, "mnuSpravZach", QStringLiteral("&Зачисление"));
    addItem(zach, "mnuSprZachGr", QStringLiteral("Основания &зачисления"), &frmMain::mnuSprZachGr_Click);
    addItem(zach, "mnuSprPriv", QStringLiteral("Виды &льгот/преимуществ"), &frmMain::mnuSprPriv_Click);
    spr->addSeparator();
    addItem(spr, "mnuSpravMe", QStringLiteral("&Учреждение"), &frmMain::mnuSpravMe_Click);

    // Both Документы items open lists; the exam sheets item is shown or hidden by MDIForm_Activate
    // according to the exam mode.
    QMenu *documents = addMenu(nullptr, "mnuDocs", QStringLiteral("До&кументы"));
    addItem(documents, "mnuExVedom", QStringLiteral("&Экзаменационные ведомости"), &frmMain::mnuExVedom_Click);
    addItem(documents, "mnuZachAb", QStringLiteral("&Зачисление"), &frmMain::mnuZachAb_Click);

    // The results, plan and plan-with-exams report items are also shown or hidden by
    // MDIForm_Activate.
    QMenu *rep = addMenu(nullptr, "mnuRep", QStringLiteral("О&тчеты"));
    addItem(rep, "keyColZayv", QStringLiteral("Количество заявлений и конкурс"), &frmMain::keyColZayv_Click);
    addItem(rep, "keyEGE", QStringLiteral("Отчет по свидетельствам ЕГЭ"), &frmMain::keyEGE_Click);
    addItem(rep, "keyRezIsp", QStringLiteral("Результаты вступительных испытаний"), &frmMain::keyRezIsp_Click);
    addItem(rep, "keyItogi", QStringLiteral("Итоги приема"), &frmMain::keyItogi_Click);
    rep->addSeparator();
    addItem(rep, "keyColm2", QStringLiteral("План приема"), &frmMain::keyColm2_Click);
    addItem(rep, "keyColm", QStringLiteral("План приема и вступительные испытания"), &frmMain::keyColm_Click);
    rep->addSeparator();
    addItem(rep, "mnuReg", QStringLiteral("Журнал регистрации"), &frmMain::mnuReg_Click);
    addItem(rep, "mnuUchDoc", QStringLiteral("Журнал учета документов"), &frmMain::mnuUchDoc_Click);
    rep->addSeparator();
    addItem(rep, "mnuReiting", QStringLiteral("Рейтинг по аттестату"), &frmMain::mnuReiting_Click);
    rep->addSeparator();
    addItem(rep, "mnuPP", QStringLiteral("Отчет по половому признаку"), &frmMain::mnuPP_Click);
    addItem(rep, "mnuVP", QStringLiteral("Отчет по возрастному признаку"), &frmMain::mnuVP_Click);

    QMenu *service = addMenu(nullptr, "mnuService", QStringLiteral("С&ервис"));
    addItem(service, "mnuToolsAcc", QStringLiteral("&Сжать базу данных"), &frmMain::mnuToolsAcc_Click);
    addItem(service, "mnuToolsArh", QStringLiteral("&Архивировать базу данных"), &frmMain::mnuToolsArh_Click);
    addItem(service, "mnuToolsMail", QStringLiteral("&Вложить в письмо базу данных"), &frmMain::mnuToolsMail_Click);
    service->addSeparator();
    addItem(service, "mnuParametr", QStringLiteral("&Параметры"), &frmMain::mnuParametr_Click);
    service->addSeparator();
    addItem(service, "mnuToolsOptions", QStringLiteral("&Учреждение"), &frmMain::mnuToolsOptions_Click);
    service->addSeparator();
    addItem(service, "mnuObnova", QStringLiteral("Обновить программу"), &frmMain::mnuObnova_Click);

    // The Window menu keeps its three arrangement items. The list of open windows below them is
    // rebuilt each time the menu is about to show.
    m_windowMenu = addMenu(nullptr, "mnuWindow", QStringLiteral("&Окно"));
    addItem(m_windowMenu, "mnuWindowCascade", QStringLiteral("&Каскад"), &frmMain::mnuWindowCascade_Click);
    addItem(m_windowMenu, "mnuWindowTileHorizontal", QStringLiteral("Расположить &горизонтально"), &frmMain::mnuWindowTileHorizontal_Click);
    addItem(m_windowMenu, "mnuWindowTileVertical", QStringLiteral("Расположить &вертикально"), &frmMain::mnuWindowTileVertical_Click);
    connect(m_windowMenu, &QMenu::aboutToShow, this, &frmMain::rebuildWindowList);

    // F1 opens the manual and Ctrl+F1 the assistant. Both are disabled or hidden later when their
    // files are absent.
    QMenu *help = addMenu(nullptr, "mnuHelp", QStringLiteral("&Справка"));
    addItem(help, "mnuHelpManual", QStringLiteral("&Руководство пользователя"), &frmMain::mnuHelpManual_Click, QKeySequence(Qt::Key_F1));
    addItem(help, "mnuBrowser", QStringLiteral("Ваш &Помощник"), &frmMain::mnuBrowser_Click, QKeySequence(Qt::CTRL | Qt::Key_F1));
    help->addSeparator();
    addItem(help, "mnuHelpAbout", QStringLiteral("&О программе"), &frmMain::mnuHelpAbout_Click);
}

void frmMain::buildToolbar()
{
    m_toolbar = addToolBar(QStringLiteral("tbToolBar"));
    m_toolbar->setObjectName(QStringLiteral("tbToolBar"));
    m_toolbar->setMovable(false);
    m_toolbar->setIconSize(QSize(24, 24));
    // The toolbar's own show and hide entry is hidden. Together with the blocked context menu,
    // this leaves the View menu's mark as the only switch.
    m_toolbar->toggleViewAction()->setVisible(false);

    // A null tip marks a separator. A separator that has a key is still registered, so it can be
    // found by name.
    struct Button
    {
        const char *key;
        const char *tip;
    };
    const QList<Button> buttons = {
        {"SpravStud", "Абитуриенты"},
        {nullptr, nullptr},
        {"keyNew", "Создать базу данных"},
        {"Open", "Открыть базу данных"},
        {"Save", "Сохранить базу данных как"},
        {nullptr, nullptr},
        {"Print", "Печать справочника"},
        {"Search", "Выборка абитуриентов"},
        {nullptr, nullptr},
        {"SpravMe", "Учреждение"},
        {"SpravSpec", "Направления подготовки"},
        {nullptr, nullptr},
        {"SpravDisc", "Дисциплины"},
        {"SpravPrivel", "Виды льгот/преимуществ"},
        {"SpravDoc", "Виды документов"},
        {nullptr, nullptr},
        {"Reg", "Журнал регистрации"},
        {"UchDoc", "Журнал учета документов"},
        {"keySP100", nullptr},
        {"keyKonkurs", "Отчет о количестве поданных заявлений и конкурсе"},
        {"keyOtchIsp", "Отчет о результатах вступительных испытаний"},
        {"keyObn", "Обновить программу"},
        {"keyStart", "Ваш Помощник"},
        {"keyHelp", "Руководство пользователя"},
    };
    for (const Button &b : buttons) {
        if (!b.tip) {
            QAction *sep = m_toolbar->addSeparator();
            if (b.key) {
                sep->setObjectName(QString::fromLatin1(b.key));
                m_buttons.insert(sep->objectName(), sep);
            }
            continue;
        }
        const QString key = QString::fromLatin1(b.key);
        // The icon comes from ToolIcon by key, and the tip also serves as the action's text.
        QAction *a = m_toolbar->addAction(ToolIcon(key), QString());
        a->setObjectName(key);
        a->setToolTip(QString::fromUtf8(b.tip));
        a->setText(QString::fromUtf8(b.tip));
        // Buttons reach their handlers through tbToolBar_ButtonClick by key, not directly.
        connect(a, &QAction::triggered, this, [this, key] { tbToolBar_ButtonClick(key); });
        m_buttons.insert(key, a);
    }
}

// The message panel takes all spare width. The file, date and time panels are permanent and stay
// on the right.
void frmMain::buildStatusBar()
{
    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    bar->setSizeGripEnabled(true);
    m_status = new QLabel(bar);
    m_status->setObjectName(QStringLiteral("Status"));
    // The fitter is owned by the label; the status handler finds it again to refit every new
    // message.
    new StatusLineFit(m_status);
    m_date = new QLabel(bar);
    m_date->setObjectName(QStringLiteral("Date"));
    m_time = new QLabel(bar);
    m_time->setObjectName(QStringLiteral("Time"));
    m_file = new QLabel(bar);
    m_file->setObjectName(QStringLiteral("WorkingFile"));
    bar->addWidget(m_status, 1);
    bar->addPermanentWidget(m_file);
    bar->addPermanentWidget(m_date);
    bar->addPermanentWidget(m_time);
    // The date and time panels keep themselves current, as status-bar panels do.
    const auto tick = [this] {
        // The system locale formats the date and time, while the fixed patterns set their form:
        // day.month.year and 24-hour time.
        m_date->setText(QLocale().toString(QDate::currentDate(), QStringLiteral("dd.MM.yyyy")));
        m_time->setText(QLocale().toString(QTime::currentTime(), QStringLiteral("HH:mm")));
    };
    tick();
    // The timer ticks every second though only minutes are shown, so a new minute appears at most
    // a second late. The timer belongs to the window.
    auto *clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, tick);
    clock->start(1000);
}

// The working file's path is elided in the middle to at most 480 pixels, with the full path in the
// tooltip. With no working file, both the panel and the tip are empty.
void frmMain::showWorkingFile()
{
    const QString path = QDir::toNativeSeparators(WorkingDbPath());
    // A long path keeps its start and its file name; the whole stands in the tip.
    const QString shown = m_file->fontMetrics().elidedText(path, Qt::ElideMiddle, 480);
    m_file->setText(path.isEmpty() ? QString() : QStringLiteral("База данных: ") + shown);
    m_file->setToolTip(path.isEmpty() ? QString() : QStringLiteral("Рабочий файл базы данных: ") + path);
}

// Opening a file checks it and looks through its applicants, a while on a large one: the
// status line says which file is being opened, painted before the work holds the thread, on
// one line: a deep path keeps its start and its file name. The panel of the working file keeps
// the file in use until the new one is open: one refused never stands there.
void frmMain::showOpening(const QString &path)
{
    const QString says = QStringLiteral("Открывается база данных «%1»...");
    const QFontMetrics metrics = m_status->fontMetrics();
    const QString native = QDir::toNativeSeparators(path);
    // Too narrow a line still names the file; the line wraps then.
    const int room = std::max(m_status->contentsRect().width() - 2 * m_status->margin() - metrics.horizontalAdvance(says.arg(QString())),
                              metrics.horizontalAdvance(QStringLiteral("…") + QFileInfo(path).fileName()));
    // The room is the label's inner width less its margins and the pattern's own text, but never
    // less than an ellipsis plus the file name. Example: a 300-pixel label whose pattern takes 250
    // leaves 50 pixels, so a 180-pixel file name raises the room to fit it, and the line wraps.
    SetStatusText(says.arg(metrics.elidedText(native, Qt::ElideMiddle, room)));
    repaint();
}

// Items are looked up by object name; an unknown name gives a null pointer.
QAction *frmMain::menuItem(const QString &name) const { return m_items.value(name); }

QAction *frmMain::toolButton(const QString &key) const { return m_buttons.value(key); }

QString frmMain::statusText() const { return m_status->text(); }

// ---- load, activation, unload ----

ScreenLayout frmMain::screenLayout() const
{
    // Every screen's full and available rectangles are collected, together with the primary
    // screen's index and twip scales, for MainPosCompute and the pixel and twip conversions.
    ScreenLayout s;
    const QList<QScreen *> screens = QGuiApplication::screens();
    for (QScreen *screen : screens)
        s.monitors << MonitorInfo{toRect(screen->geometry()), toRect(screen->availableGeometry())};
    QScreen *primary = QGuiApplication::primaryScreen();
    // indexOf gives -1 when the primary screen is not in the list, and the index then falls back
    // to 0.
    s.primary = std::max(0, int(screens.indexOf(primary)));
    if (primary) {
        const double dpiX = primary->logicalDotsPerInchX();
        const double dpiY = primary->logicalDotsPerInchY();
        if (dpiX > 0 && dpiY > 0) {
            // A twip is a 1440th of an inch, so at 96 logical dpi one pixel is 15 twips. A zero
            // dpi leaves the scales as ScreenLayout sets them.
            s.twipsPerPixelX = 1440.0 / dpiX;
            s.twipsPerPixelY = 1440.0 / dpiY;
        }
    }
    return s;
}

// Must run before showPlaced. It sets the geometry and keeps the stored window state, applies the
// bar marks and does the start-up work, all before the window is shown.
void frmMain::MDIForm_Load()
{
    // 1. Placement.
    const ScreenLayout screens = screenLayout();
    // The stored placement is fitted to the current screens in twips and converted once to pixels.
    // Right and bottom are exclusive, so the width is right minus left.
    const Placement p = MainPosCompute(ReadStoredPlacement(), screens);
    const Rect px = RectToPixels({p.left, p.top, p.left + p.width, p.top + p.height}, screens.twipsPerPixelX,
                                 screens.twipsPerPixelY);
    setGeometry(QRect(int(px.left), int(px.top), int(px.right - px.left), int(px.bottom - px.top)));
    // The state is kept for showPlaced, which chooses between show and showMaximized with it.
    m_loadedState = p.state;

    // 2. The updater file.
    UpdaterCopy();

    // 3. The bars follow their check marks; a value that is no truth value leaves the mark
    // as the window was made with it.
    const auto mark = [this](const char *item, const char *key) {
        // The default passed to GetSetting is a sentinel that tells an absent key from a stored
        // value. An absent key checks the item, so on the first start the toolbar appears even
        // though it was built unchecked. A value that ParseTruth rejects leaves the mark as it was
        // built.
        const QString missing = QStringLiteral("\x01missing");
        const QString stored = GetSetting(SectionSettings, QString::fromLatin1(key), missing);
        QAction *a = m_items.value(QString::fromLatin1(item));
        if (stored == missing)
            a->setChecked(true);
        else if (const auto v = ParseTruth(stored))
            a->setChecked(*v);
    };
    mark("mnuViewToolbar", "Tool0");
    mark("mnuViewStatusBar", "StBar");
    // The bars follow the marks here because setChecked does not emit triggered, so it never
    // reaches the View handlers.
    m_toolbar->setVisible(m_items.value(QStringLiteral("mnuViewToolbar"))->isChecked());
    statusBar()->setVisible(m_items.value(QStringLiteral("mnuViewStatusBar"))->isChecked());

    // 4. Every applicant gets a declined-name row.
    saveMissingDeclensions();

    // 5. The manual's item.
    m_items.value(QStringLiteral("mnuHelpManual"))->setEnabled(!ManualPath().isEmpty());

    // 6. Folders for archive copies and saved documents.
    EnsureProgramFolders();

    // 7-8. The help assistant, or no trace of it when its page is missing.
    if (QFileInfo::exists(AssistantPage())) {
        AssistantShow(false);
    } else {
        // Without the assistant page, both its menu item and its toolbar button are hidden, so
        // neither can open a window with nothing to show.
        m_items.value(QStringLiteral("mnuBrowser"))->setVisible(false);
        m_buttons.value(QStringLiteral("keyStart"))->setVisible(false);
    }

    // 9-10.
    setWindowTitle(MainCaption());
    SetStatusText(QStringLiteral("Готово"));
    // The file panel starts from the file that was opened at start-up.
    showWorkingFile();
}

// The window is shown in the state MDIForm_Load kept. The exam-mode menus are then applied at
// once, without waiting for the first activation event.
void frmMain::showPlaced()
{
    if (m_loadedState == StateMaximized)
        showMaximized();
    else
        show();
    MDIForm_Activate();
}

// The activation modes are read again on every call. The exam-related submenu, documents item and
// report items are then shown or hidden from NoExams, so a mode changed in a dialog takes effect
// once the main window is active again.
void frmMain::MDIForm_Activate()
{
    ReadActivationModes();
    const ExamMenus v = ExamMenuVisibility(Modes().NoExams);
    m_items.value(QStringLiteral("mnuSpravIsp"))->setVisible(v.spravIsp);
    m_items.value(QStringLiteral("mnuExVedom"))->setVisible(v.exVedom);
    m_items.value(QStringLiteral("keyRezIsp"))->setVisible(v.rezIsp);
    m_items.value(QStringLiteral("keyColm"))->setVisible(v.colm);
    m_items.value(QStringLiteral("keyColm2"))->setVisible(v.colm2);
}

bool frmMain::event(QEvent *e)
{
    // Each activation, including the return from a modal dialog, refreshes the exam menus before
    // the event is handled as usual.
    if (e->type() == QEvent::WindowActivate)
        MDIForm_Activate();
    return QMainWindow::event(e);
}

Placement frmMain::currentPlacement() const
{
    const ScreenLayout s = screenLayout();
    // Maximised, the edges saved are the normal ones, so that un-maximising after a restart
    // gives back the user's size; minimised, the edges are not saved at all.
    const QRect g = isMinimized() || isMaximized() ? normalGeometry() : geometry();
    // normalGeometry can be invalid, for example when the window was never shown normal, and then
    // the current geometry is used. The edges are stored in twips.
    const Rect t = RectToTwips(toRect(g.isValid() ? g : geometry()), s.twipsPerPixelX, s.twipsPerPixelY);
    // Minimised takes precedence over maximised in the saved state.
    const int state = isMinimized() ? StateMinimized : isMaximized() ? StateMaximized : StateNormal;
    return {t.left, t.top, t.right - t.left, t.bottom - t.top, state};
}

// The flag makes the unload run only once. It saves the placement and both bar marks as True or
// False, then closes the sub-windows and the other visible top-level windows without checking
// whether they closed.
void frmMain::MDIForm_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    SaveMainPlacement(currentPlacement());
    const auto truth = [](bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); };
    SaveSetting(SectionSettings, QStringLiteral("Tool0"), truth(m_items.value(QStringLiteral("mnuViewToolbar"))->isChecked()));
    SaveSetting(SectionSettings, QStringLiteral("StBar"), truth(m_items.value(QStringLiteral("mnuViewStatusBar"))->isChecked()));
    m_area->closeAllSubWindows();
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible())
            w->close();
    }
}

// Returns true only when every window except this one has closed. The first window that stays
// visible, having refused, stops the walk and leaves the rest open.
bool frmMain::closeOtherWindows()
{
    // The topmost first: a card over the document window goes before it, each asking what
    // it asks at its own closing.
    while (QWidget *modal = QApplication::activeModalWidget()) {
        // When this window itself is the active modal one, nothing above it is left to close.
        if (modal == this)
            break;
        modal->close();
        // A modal window that is still visible refused to close; returning here keeps the loop
        // from meeting it again.
        if (modal->isVisible())
            return false;
    }
    // The sub-windows close next; any still visible afterwards refused, and the program keeps
    // running.
    m_area->closeAllSubWindows();
    for (QMdiSubWindow *sub : m_area->subWindowList())
        if (sub->isVisible())
            return false;
    // Remaining top-level windows outside the area are asked last.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible())
            continue;
        w->close();
        if (w->isVisible())
            return false;
    }
    return true;
}

void frmMain::closeEvent(QCloseEvent *e)
{
    // A window that stays open (its edits kept by the clerk, or its save refused) keeps the
    // program running; a second request while the first is asking waits for its answer.
    if (m_closing) {
        e->ignore();
        return;
    }
    // The flag covers the asking, which can run nested event loops through the windows' questions.
    // It is cleared before the result is acted on.
    m_closing = true;
    const bool closed = closeOtherWindows();
    m_closing = false;
    if (!closed) {
        e->ignore();
        return;
    }
    // Placement and bar settings are saved only after every other window has closed.
    MDIForm_Unload();
    e->accept();
}

// ---- the child protocol ----

ChildWindow *frmMain::activeChildWindow() const { return dynamic_cast<ChildWindow *>(ActiveChild()); }

// Refresh (F5) is forwarded to the active ChildWindow; with none, or with the assistant active,
// nothing happens.
void frmMain::mnuViewRefresh_Click()
{
    if (ChildWindow *c = activeChildWindow())
        callChild([c] { c->Ref(); });
}

// Printing goes to the active ChildWindow in the same way, with the same empty result when none is
// active.
void frmMain::mnuFilePrint_Click()
{
    if (ChildWindow *c = activeChildWindow())
        callChild([c] { c->bPrint_Click(); });
}

// Each Действия item presses one of the child's toolbar keys: keyAdd, keyEdit, keyCopy or keyDel.
void frmMain::mnuDS1_Click() { pressChildButton(activeChildWindow(), QStringLiteral("keyAdd")); }

void frmMain::mnuDS2_Click() { pressChildButton(activeChildWindow(), QStringLiteral("keyEdit")); }

void frmMain::mnuDS3_Click() { pressChildButton(activeChildWindow(), QStringLiteral("keyCopy")); }

void frmMain::mnuDS4_Click() { pressChildButton(activeChildWindow(), QStringLiteral("keyDel")); }

// activeSubWindow is null while the main window is not active, but currentSubWindow still names
// the last active window, which is closed then. A window that refuses to close stays open.
void frmMain::mnuFileClose_Click()
{
    if (QMdiSubWindow *sub = m_area->activeSubWindow() ? m_area->activeSubWindow() : m_area->currentSubWindow())
        sub->close();
}

// ---- the toolbar ----

void frmMain::tbToolBar_ButtonClick(const QString &key)
{
    // The table is built on the first call and maps each toolbar key to the same handler as its
    // menu item. An unknown key yields a null member pointer and does nothing; the keySP100
    // separator never arrives here.
    static const QHash<QString, void (frmMain::*)()> commands = {
        {QStringLiteral("SpravStud"), &frmMain::mnuSpravStud_Click},
        {QStringLiteral("keyNew"), &frmMain::mnuFileCr_Click},
        {QStringLiteral("Open"), &frmMain::mnuFileOpen_Click},
        {QStringLiteral("Save"), &frmMain::mnuFileSaveAs_Click},
        {QStringLiteral("Print"), &frmMain::mnuFilePrint_Click},
        {QStringLiteral("Search"), &frmMain::mnuFind_Click},
        {QStringLiteral("SpravMe"), &frmMain::mnuSpravMe_Click},
        {QStringLiteral("SpravSpec"), &frmMain::mnuSpravSpec_Click},
        {QStringLiteral("SpravDisc"), &frmMain::mnuSpravPredm_Click},
        {QStringLiteral("SpravPrivel"), &frmMain::mnuSprPriv_Click},
        {QStringLiteral("SpravDoc"), &frmMain::mnuSprDoc_Click},
        {QStringLiteral("Reg"), &frmMain::mnuReg_Click},
        {QStringLiteral("UchDoc"), &frmMain::mnuUchDoc_Click},
        {QStringLiteral("keyKonkurs"), &frmMain::keyColZayv_Click},
        {QStringLiteral("keyOtchIsp"), &frmMain::keyRezIsp_Click},
        {QStringLiteral("keyObn"), &frmMain::mnuObnova_Click},
        {QStringLiteral("keyStart"), &frmMain::mnuBrowser_Click},
        {QStringLiteral("keyHelp"), &frmMain::mnuHelpManual_Click},
    };
    if (const auto handler = commands.value(key))
        (this->*handler)();
}

// ---- command codes ----

void frmMain::SprOpen(int code)
{
    // Opens a window by numeric code, mostly the same number showList uses as the kind: code 2
    // opens list 2 through mnuSprSpec_Click. Code 13 opens the institution card, codes 31 to 40
    // open journals, the search and reports, and a code without a case, such as 15, does nothing.
    switch (code) {
    case 0: mnuSpravAb_Click(); break;
    case 1: mnuSprFac_Click(); break;
    case 2: mnuSprSpec_Click(); break;
    case 3: mnuSprPredm_Click(); break;
    case 4: mnuSprPrepod_Click(); break;
    case 5: mnuSprStatus_Click(); break;
    case 6: mnuSprDoc_Click(); break;
    case 7: mnuSprSvid_Click(); break;
    case 8: mnuSprBZ_Click(); break;
    case 9: mnuSprFO_Click(); break;
    case 10: mnuSprBudget_Click(); break;
    case 11: mnuSprPriv_Click(); break;
    case 12: mnuSprYaz_Click(); break;
    case 13: frmSpravMe_Click(); break;
    case 14: mnuSprZachGr_Click(); break;
    case 16: mnuSprVst_Click(); break;
    case 19: mnuExVedom_Click(); break;
    case 22: mnuSprStep_Click(); break;
    case 26: mnuZachAb_Click(); break;
    case 28: mnuSprMest_Click(); break;
    case 29: mnuSprProf_Click(); break;
    case 30: mnuSprOC_Click(); break;
    case 31: mnuUchDoc_Click(); break;
    case 32: mnuReg_Click(); break;
    case 33: mnuFind_Click(); break;
    case 34: keyColZayv_Click(); break;
    case 35: keyEGE_Click(); break;
    case 36: keyRezIsp_Click(); break;
    case 37: keyItogi_Click(); break;
    case 38: keyColm_Click(); break;
    case 39: keyColm2_Click(); break;
    case 40: mnuReiting_Click(); break;
    default: break;
    }
}

// ---- lists, journals, the institution, the query window ----

void frmMain::showList(int kind)
{
    // SprShow takes no argument, so the kind reaches it through Hand().TipSpr, which must be set
    // first.
    Hand().TipSpr = kind;
    SprShow();
}

void frmMain::showJournal(int kind)
{
    // JournalShow takes no argument either. The kind, 1 for the registration journal and 2 for the
    // document journal, goes through Modes().JurnKind.
    Modes().JurnKind = kind;
    JournalShow();
}

// Alias handlers such as mnuSpravStud_Click call the menu handler, so the toolbar and the menu
// share one kind number.
void frmMain::mnuSpravAb_Click() { showList(0); }
void frmMain::mnuSpravStud_Click() { mnuSpravAb_Click(); }
// The declension list is kind 34, a separate numbering from SprOpen's codes, where 34 runs a
// report.
void frmMain::mnuPadeg_Click() { showList(34); }
void frmMain::mnuSprFac_Click() { showList(1); }
void frmMain::mnuSprSpec_Click() { showList(2); }
void frmMain::mnuSpravSpec_Click() { mnuSprSpec_Click(); }
void frmMain::mnuSprProf_Click() { showList(29); }
// Courses are kind 38, reachable only from this menu; SprOpen's code 38 runs a report instead.
void frmMain::mnuCourse_Click() { showList(38); }
void frmMain::mnuSprMest_Click() { showList(28); }
void frmMain::mnuSprStep_Click() { showList(22); }
void frmMain::mnuSprBZ_Click() { showList(8); }
void frmMain::mnuSprFO_Click() { showList(9); }
void frmMain::mnuSprBudget_Click() { showList(10); }
void frmMain::mnuSprStatus_Click() { showList(5); }
void frmMain::mnuSprOC_Click() { showList(30); }
void frmMain::mnuSprPredm_Click() { showList(3); }
void frmMain::mnuSpravPredm_Click() { mnuSprPredm_Click(); }
void frmMain::mnuSprPrepod_Click() { showList(4); }
void frmMain::mnuSprVst_Click() { showList(16); }
void frmMain::mnuSprDoc_Click() { showList(6); }
void frmMain::mnuSprSvid_Click() { showList(7); }
void frmMain::mnuSprYaz_Click() { showList(12); }
void frmMain::mnuSprZachGr_Click() { showList(14); }
void frmMain::mnuSprPriv_Click() { showList(11); }
void frmMain::mnuExVedom_Click() { showList(19); }
void frmMain::mnuZachAb_Click() { showList(26); }
void frmMain::mnuReg_Click() { showJournal(1); }
void frmMain::mnuUchDoc_Click() { showJournal(2); }
// The search window opens directly, not through a list kind.
void frmMain::mnuFind_Click() { FindShow(); }

void frmMain::frmSpravMe_Click()
{
    // The institution card edits one record, the lowest ID in Setting, with CopyMode cleared. The
    // editor runs modally, so this call returns only when the editor is closed.
    Hand().TipSpr = 13;
    SetRecordToOpen(13, FieldVal(QStringLiteral("SELECT ID FROM Setting ORDER BY ID"), QStringLiteral("ID")).toLongLong());
    Hand().CopyMode = false;
    frmSD1 editor(this);
    editor.exec();
}

// The Справочники and Сервис items open the same institution card.
void frmMain::mnuSpravMe_Click() { frmSpravMe_Click(); }
void frmMain::mnuToolsOptions_Click() { frmSpravMe_Click(); }

void frmMain::mnuParametr_Click()
{
    // ParamMode 1 is put in the shared modes before the modal dialog is created.
    Modes().ParamMode = 1;
    frmPrZayvAb dialog(this);
    dialog.exec();
}

// ---- reports ----

void frmMain::keyColZayv_Click() { ReportColZayv(); }
// Each report item calls its report function directly, so the menu and the toolbar reach the same
// one.
void frmMain::keyEGE_Click() { ReportEGE(); }
void frmMain::keyRezIsp_Click() { ReportRezIsp(); }
void frmMain::keyItogi_Click() { ReportItogi(); }
void frmMain::keyColm_Click() { ReportColm(); }
void frmMain::keyColm2_Click() { keyColm_Click(); }
void frmMain::mnuReiting_Click() { ReportReiting(); }
void frmMain::mnuPP_Click() { ReportPol(); }
void frmMain::mnuVP_Click() { ReportVozrast(); }

// ---- help, view, windows ----

void frmMain::mnuHelpManual_Click() { ManualOpen(); }
void frmMain::mnuBrowser_Click() { AssistantShow(true); }

// The About box reads the working file's path when it is built.
void frmMain::mnuHelpAbout_Click()
{
    frmAbout about(this);
    about.exec();
}

void frmMain::mnuViewToolbar_Click()
{
    // The action has already inverted its own mark.
    m_toolbar->setVisible(m_items.value(QStringLiteral("mnuViewToolbar"))->isChecked());
}

void frmMain::mnuViewStatusBar_Click()
{
    // The mark, already flipped when this runs, decides visibility, and MDIForm_Unload saves it.
    statusBar()->setVisible(m_items.value(QStringLiteral("mnuViewStatusBar"))->isChecked());
}

void frmMain::mnuWindowCascade_Click() { cascadeShown(m_area); }

// Horizontal tiling stacks the windows as full-width strips one above the other, so it passes
// Qt::Vertical; vertical tiling sets them side by side.
void frmMain::mnuWindowTileHorizontal_Click() { tileShown(m_area, Qt::Vertical); }

void frmMain::mnuWindowTileVertical_Click() { tileShown(m_area, Qt::Horizontal); }

// Runs each time the Window menu is about to open, so the list matches the windows open at that
// moment.
void frmMain::rebuildWindowList()
{
    for (QAction *a : m_windowListActions) {
        m_windowMenu->removeAction(a);
        // Old entries come out of the menu at once and are deleted when control returns to the
        // event loop.
        a->deleteLater();
    }
    m_windowListActions.clear();
    const QList<QMdiSubWindow *> subs = m_area->subWindowList();
    if (subs.isEmpty())
        return;
    // The separator is kept with the list's actions, so the next rebuild removes it too. With no
    // windows, neither the separator nor a list is added.
    m_windowListActions << m_windowMenu->addSeparator();
    QMdiSubWindow *active = m_area->activeSubWindow() ? m_area->activeSubWindow() : m_area->currentSubWindow();
    for (int i = 0; i < subs.size(); ++i) {
        QMdiSubWindow *sub = subs[i];
        const QString title = ChildCaption(sub);
        // The first nine entries get &1 to &9 as access keys, and later ones show their caption
        // only. Example: the third window appears as &3 followed by its caption.
        QAction *a = m_windowMenu->addAction(i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(title) : title);
        a->setCheckable(true);
        a->setChecked(sub == active);
        // The guarded pointer means that a window closed before its entry is chosen leaves the
        // entry doing nothing.
        connect(a, &QAction::triggered, this, [this, sub = QPointer<QMdiSubWindow>(sub)] {
            if (sub) {
                sub->showNormal();
                m_area->setActiveSubWindow(sub);
            }
        });
        m_windowListActions << a;
    }
}

// Exit goes through closeEvent, so every window is asked, just as when the main window is closed.
void frmMain::mnuFileExit_Click() { close(); }

// ---- the working file ----

void frmMain::closeDataWindows()
{
    // Windows that read the working file go before it changes; the assistant stays.
    for (QMdiSubWindow *sub : m_area->subWindowList()) {
        // Only ChildWindow contents close; a child that refuses stays open.
        if (dynamic_cast<ChildWindow *>(sub->widget()))
            sub->close();
    }
}

// The search for applicants without a row reads the whole campaign: it runs only when the
// applicants or their rows changed since the file's own marker.
void frmMain::saveMissingDeclensions() { PadegBringUpToDate(); }

// This is the common tail after the working file changed: declined names for the new file, then
// the status line and the file panel.
void frmMain::afterDbSwitch()
{
    saveMissingDeclensions();
    SetStatusText(QStringLiteral("Готово."));
    showWorkingFile();
}

QString frmMain::chooseFile(bool save, const QString &caption, const QString &folder, bool confirmOverwrite)
{
    QFileDialog dialog(this, caption, folder, QStringLiteral("База данных (*.db);;Все файлы (*)"));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save)
        dialog.setDefaultSuffix(QStringLiteral("db"));
    if (!confirmOverwrite)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    MakeFileDialogRussian(&dialog);
    // A cancel and an accept with nothing selected both give an empty path, which callers read as
    // not done.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void frmMain::mnuFileCr_Click()
{
    const QString notDone = QStringLiteral("Создание базы данных не выполнено.");
    // The dialog starts in the working file's folder, or in DbPath's folder when there is no
    // working file.
    const QString folder = QFileInfo(WorkingDbPath().isEmpty() ? DbPath() : WorkingDbPath()).absolutePath();
    // An existing file is never overwritten by a new one: it is refused below, not confirmed.
    const QString path = chooseFile(true, QStringLiteral("Создать базу данных"), folder, false);
    if (path.isEmpty()) {
        SetStatusText(notDone);
        return;
    }
    if (QFileInfo::exists(path)) {
        MsgWarning(QStringLiteral("Файл «%1» уже существует. Выберите другое имя файла.").arg(QDir::toNativeSeparators(path)));
        SetStatusText(notDone);
        return;
    }
    // The new file is made before any window closes, so a failure leaves the windows and the
    // working file as they were.
    if (!DbMakeNewRemembered(path)) {
        SetStatusText(notDone);
        return;
    }
    closeDataWindows();
    showOpening(path);
    // On refusal, showWorkingFile puts the panel back to the file still in use.
    if (!DbSwitchTo(path)) {
        SetStatusText(notDone);
        showWorkingFile();
        return;
    }
    afterDbSwitch();
    MsgInfo(QStringLiteral("Создана и открыта новая база данных «%1».").arg(QDir::toNativeSeparators(path)));
}

void frmMain::mnuFileOpen_Click()
{
    const QString notDone = QStringLiteral("Файл базы данных не был открыт.");
    const QString current = WorkingDbPath();
    const QString path = chooseFile(false, QStringLiteral("Открыть базу данных"), QFileInfo(current).absolutePath());
    if (path.isEmpty()) {
        SetStatusText(notDone);
        return;
    }
    // Choosing the file that is already open changes nothing, and its windows stay open.
    if (QFileInfo(path) == QFileInfo(current)) {
        SetStatusText(QStringLiteral("Готово."));
        return;
    }
    closeDataWindows();
    showOpening(path);
    if (!DbSwitchTo(path)) {
        SetStatusText(notDone);
        showWorkingFile();
        return;
    }
    afterDbSwitch();
}

// Copies the working database to a chosen file with DbBackupTo. The failure text ends with a
// space, and the error is appended after it; done holds %1 for the path.
void frmMain::saveCopyAs(const QString &caption, const QString &folder, const QString &failed, const QString &done,
                         const QString &notDone)
{
    const QString path = chooseFile(true, caption, folder);
    if (path.isEmpty()) {
        SetStatusText(notDone);
        return;
    }
    QString error;
    if (!DbBackupTo(path, &error)) {
        MsgWarning(failed + error);
        SetStatusText(notDone);
        return;
    }
    MsgInfo(done.arg(QDir::toNativeSeparators(path)));
    SetStatusText(QStringLiteral("Готово."));
}

// Takes the first mount that RemovableMounts reports. With none, it warns, sets the not-done
// status and returns empty, which callers treat as a signal to stop.
QString frmMain::firstRemovableDisk(const QString &notDone)
{
    const QStringList disks = RemovableMounts();
    if (disks.isEmpty()) {
        MsgWarning(QStringLiteral("Съемный диск не найден. Подключите съемный диск и повторите команду."));
        SetStatusText(notDone);
        return {};
    }
    return disks.constFirst();
}

void frmMain::mnuFileSaveAs_Click()
{
    saveCopyAs(QStringLiteral("Сохранить базу данных как"), QFileInfo(WorkingDbPath()).absolutePath(),
               QStringLiteral("Не удалось сохранить копию базы данных. "),
               QStringLiteral("Копия базы данных сохранена в файле «%1»."),
               QStringLiteral("Сохранение базы данных в другом файле не выполнено."));
}

void frmMain::mnuFileSaveTo_Click()
{
    const QString notDone = QStringLiteral("Копирование базы данных на съемный диск не было выполнено.");
    const QString disk = firstRemovableDisk(notDone);
    if (disk.isEmpty())
        return;
    // The starting path is the working file's name on that disk, so the copy keeps that name
    // unless the clerk changes it.
    saveCopyAs(QStringLiteral("Скопировать на съемный диск"), QDir(disk).filePath(QFileInfo(WorkingDbPath()).fileName()),
               QStringLiteral("Не удалось скопировать базу данных на съемный диск. "),
               QStringLiteral("База данных скопирована в файл «%1»."), notDone);
}

void frmMain::mnuFileOpenFrom_Click()
{
    const QString notDone = QStringLiteral("Восстановление базы данных со съемного диска не было выполнено.");
    // The copy may be on a removable disk or among the daily copies in "Архив": the dialog
    // starts where the copy most likely is; its title says what is chosen, short enough to stand whole.
    const QString path = chooseFile(false, RestoreDialogTitle, RestoreStartFolder(RemovableMounts(), ArchiveDir()));
    if (path.isEmpty()) {
        SetStatusText(notDone);
        return;
    }
    // No is the default answer, so pressing Enter alone does not replace the file.
    if (MsgQuestion(QStringLiteral("Открытая база данных будет заменена выбранной копией. Перед заменой ее архивная "
                                   "копия будет сохранена в папке «Архив». Продолжить?"),
                    MsgButtons::YesNo, MsgAnswer::No)
        != MsgAnswer::Yes) {
        SetStatusText(notDone);
        return;
    }
    // Data windows close only after a Yes, so a refusal leaves them open.
    closeDataWindows();
    // The question's box is gone from the screen before the work holds the thread; the copy
    // read, checked and put in place shows its progress moving.
    repaint();
    // The closed windows and the question box are repainted without taking clicks or keys, which
    // could otherwise start other commands during the restore.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QString error;
    bool restored = false;
    {
        // The progress objects live only in this block, so they end before any message box is
        // shown.
        const WorkProgress progress(QStringLiteral("Идет восстановление базы данных из копии..."));
        const DbStatementsTellProgress told;
        // DbRestoreFrom also takes the archive folder, where the question says the current file is
        // copied before it is replaced.
        restored = DbRestoreFrom(path, ArchiveDir(), &error);
    }
    if (!restored) {
        MsgWarning(QStringLiteral("Не удалось восстановить базу данных. ") + error);
        SetStatusText(notDone);
        showWorkingFile();
        return;
    }
    afterDbSwitch();
    MsgInfo(QStringLiteral("База данных восстановлена из файла «%1».").arg(QDir::toNativeSeparators(path)));
}

// On failure the status line is set before the warning; the error text is appended to the warning.
void frmMain::mnuToolsAcc_Click()
{
    QString error;
    if (!DbCompact(&error)) {
        SetStatusText(QStringLiteral("Сжатие и восстановление базы данных не было выполнено."));
        MsgWarning(QStringLiteral("Не удалось сжать базу данных. ") + error);
        return;
    }
    // Said before the message, which the clerk reads with the status line in view.
    SetStatusText(QStringLiteral("Сжатие базы данных выполнено."));
    MsgInfo(QStringLiteral("Сжатие базы данных выполнено."));
}

// With not_mes true no message box appears, but the status line is still set. The copy's path is
// returned, or an empty string on failure, so a caller can tell the two apart.
QString frmMain::АрхивироватьБазу(bool not_mes)
{
    QString error;
    const QString path = DbArchiveCopy(ArchiveDir(), &error);
    if (path.isEmpty()) {
        if (!not_mes)
            MsgWarning(QStringLiteral("Не удалось создать архивную копию базы данных. ") + error);
        SetStatusText(QStringLiteral("Архивная копия базы данных не была создана."));
        return {};
    }
    if (!not_mes)
        MsgInfo(QStringLiteral("Архивная копия базы данных сохранена в файле «%1».").arg(QDir::toNativeSeparators(path)));
    SetStatusText(QStringLiteral("Готово."));
    return path;
}

void frmMain::mnuToolsArh_Click() { АрхивироватьБазу(false); }

void frmMain::СоздатьПисьмо()
{
    // No mail program is reached from here: the clerk is given a consistent copy to attach.
    QString error;
    // The mail copy is made the same way as an archive copy, into ArchiveDir.
    const QString copy = DbArchiveCopy(ArchiveDir(), &error);
    if (copy.isEmpty()) {
        SetStatusText(QStringLiteral("Письмо не было сформировано."));
        MsgWarning(QStringLiteral("Не удалось подготовить копию базы данных для письма. ") + error);
        return;
    }
    SetStatusText(QStringLiteral("Копия базы данных для письма сохранена."));
    MsgInfo(QStringLiteral("Программа не отправляет письма сама. Копия базы данных для письма сохранена в файле «%1». "
                           "Создайте письмо в своей почтовой программе и вложите в него этот файл.")
                .arg(QDir::toNativeSeparators(copy)));
}

void frmMain::mnuToolsMail_Click() { СоздатьПисьмо(); }

void frmMain::mnuObnova_Click()
{
    // No update service is reached from here.
    SetStatusText(QStringLiteral("Обновление программы не было выполнено."));
}
