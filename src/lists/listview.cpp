/*
 * List views for the list windows. ListTree keeps the current row in step with the selection when
 * focus comes by key, frames the whole current row while focused, and passes typed text to its
 * owned TypedSearch. ListTree and ListHeader ignore window activation when the active and inactive
 * palettes are equal. MakeListView builds one such view over a ListModel.
 */
#include "lists/listview.h"

#include "lists/listmodel.h"
#include "lists/typedsearch.h"
#include "shell/lvhelpers.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QItemSelectionModel>
#include <QPalette>

bool ActivationLooksSame(const QWidget *view, const QEvent *event)
{
    // Equal palettes mean activation changes nothing on screen, so the base scroll area handles
    // the event and the item view's repaint of the viewport is skipped.
    return (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
           && view->palette().isEqual(QPalette::Active, QPalette::Inactive);
}

bool ListHeader::viewportEvent(QEvent *event)
{
    return ActivationLooksSame(this, event) ? QAbstractScrollArea::viewportEvent(event) : QHeaderView::viewportEvent(event);
}

ListTree::ListTree(QWidget *parent)
    : QTreeView(parent)
    , m_search(new TypedSearch)
{}

// The view owns the search object it made in its constructor.
ListTree::~ListTree() { delete m_search; }

void ListTree::setSearchColumns(std::function<QList<int>(int column)> columns) { m_search->columns = std::move(columns); }

void ListTree::focusInEvent(QFocusEvent *event)
{
    // As the view's own: keys coming into a list with no current row start at its first, or
    // at the row it shows chosen: the keys and the highlight never stand on two rows.
    if (!currentIndex().isValid() && selectionModel() && event->reason() != Qt::MouseFocusReason) {
        // Auto-scroll is off while the current row is set, so focus alone never scrolls the list;
        // it is restored afterwards.
        const bool scroll = hasAutoScroll();
        setAutoScroll(false);
        const QModelIndexList chosen = selectionModel()->selectedRows(1);
        // A row selected across its columns comes first; otherwise MoveNext gives the first row.
        const QModelIndex first = !chosen.isEmpty() ? chosen.first() : moveCursor(MoveNext, Qt::NoModifier);
        // NoUpdate moves the current row without touching the selection.
        if (first.isValid() && (first.flags() & Qt::ItemIsEnabled))
            selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        setAutoScroll(scroll);
    }
    // Typed letters then come as plain key events, which the typed search reads.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    // The frame depends on hasFocus, so the border and the current row repaint on every focus
    // change.
    focusMoved();
}

void ListTree::focusOutEvent(QFocusEvent *) { focusMoved(); }

// The frame spans the row: the rows it leaves and enters repaint across, also when only
// the current row moves (Ctrl with an arrow), which Qt repaints a cell of.
void ListTree::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    updateRow(previous);
    updateRow(current);
}

void ListTree::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QTreeView::drawRow(painter, option, index);
    const QModelIndex current = currentIndex();
    // The frame is drawn over the row's rectangle only while the view has focus, and only for the
    // current row under the same parent.
    if (hasFocus() && current.isValid() && current.row() == index.row() && current.parent() == index.parent())
        LvDrawRowFrame(painter, this, option.rect);
}

bool ListTree::viewportEvent(QEvent *event)
{
    return ActivationLooksSame(this, event) ? QAbstractScrollArea::viewportEvent(event) : QTreeView::viewportEvent(event);
}

void ListTree::keyPressEvent(QKeyEvent *event)
{
    // A Shift pressed before a capital is part of the typing.
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
        // A modifier alone leaves the typed search as it was.
        break;
    default: {
        const QString text = event->text();
        // Shift is allowed, so capitals count as typing; Ctrl, Alt or Meta make the key a command.
        const bool typesText = !text.isEmpty() && text.at(0).isPrint()
                               && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        m_search->keyPressed(event->timestamp(), typesText);
    }
    }
    QTreeView::keyPressEvent(event);
    // Called after the view has handled the key, so the callback sees the row the key moved to.
    if (m_keyTaken)
        m_keyTaken();
}

// Replaces Qt's own search by letters with the TypedSearch.
void ListTree::keyboardSearch(const QString &search) { m_search->run(this, search); }

void ListTree::focusMoved()
{
    // The area between rect and contentsRect is the view's frame.
    update(QRegion(rect()) - QRegion(contentsRect()));
    updateRow(currentIndex());
}

void ListTree::updateRow(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QRect cell = visualRect(index);
    if (cell.isNull())
        viewport()->update();
    else
        viewport()->update(QRect(0, cell.top(), viewport()->width(), cell.height()));
}

QTreeView *MakeListView(QWidget *parent, const QString &name, ListModel *model)
{
    auto *v = new ListTree(parent);
    auto *header = new ListHeader(Qt::Horizontal, v);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter); // as the view's own header
    v->setHeader(header);
    v->setObjectName(name);
    v->setModel(model);
    LvCellDelegate(v);
    v->setRootIsDecorated(false);
    v->setItemsExpandable(false);
    v->setUniformRowHeights(true);
    LvOwnRowFrame(v);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::ExtendedSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setContextMenuPolicy(Qt::CustomContextMenu);
    // Qt's own sorting stays off; the headers remain clickable, with no sort indicator.
    v->setSortingEnabled(false);
    v->header()->setSectionsClickable(true);
    v->header()->setSectionsMovable(false);
    v->header()->setStretchLastSection(false);
    v->header()->setSortIndicatorShown(false);
    return v;
}
