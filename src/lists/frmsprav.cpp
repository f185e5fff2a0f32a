#include "lists/frmsprav.h"

#include "shell/globals.h"
#include "shell/mainwindow.h"
#include "shell/mdihost.h"
#include "shell/sprkinds.h"

#include <QContextMenuEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

frmSprav::frmSprav(QWidget *parent)
    : QWidget(parent)
    , m_kind(Hand().TipSpr)
{
    setObjectName(QStringLiteral("frmSprav"));
    setWindowTitle(SprCaption(m_kind));
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("Спр"));
    m_list->setRootIsDecorated(false);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (m_kind == KindPadegList)
            return;
        if (QMenu *menu = ActionsMenu())
            menu->exec(m_list->viewport()->mapToGlobal(pos));
    });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    resize(640, 400);

    // The actions menu belongs to whichever list window is active.
    if (QMdiArea *area = MdiHost()) {
        connect(area, &QMdiArea::subWindowActivated, this, [](QMdiSubWindow *sub) {
            if (sub)
                SetActionsMenuVisible(qobject_cast<frmSprav *>(sub->widget()) != nullptr);
        });
    }
}

frmSprav::~frmSprav()
{
    // Once the window has gone, the menu stays only if another list window is active.
    if (QMdiArea *area = MdiHost())
        QTimer::singleShot(0, area, [] { SetActionsMenuVisible(qobject_cast<frmSprav *>(ActiveChild()) != nullptr); });
}

void frmSprav::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!sql2.isEmpty())
        setWindowTitle(QStringLiteral("Абитуриенты: Результат выборки"));
}

void frmSprav::Ref() {}

void frmSprav::bPrint_Click() {}

void frmSprav::Toolbar1_ButtonClick(const QString &) {}
