#include "shell/lvhelpers.h"

#include "shell/columnalign.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// The application's style for the cells of a list, but for one thing: a cell whose text
// takes the whole cell anyway (whole rows selected, no check box, no icon) is laid out
// without measuring its text, three times over for each cell painted. The drawing is the
// style's own.
class CellStyle final : public QProxyStyle
{
public:
    explicit CellStyle(QStyle *base)
        : QProxyStyle(base)
    {}

    QRect subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const override
    {
        if (element == SE_ItemViewItemText || element == SE_ItemViewItemCheckIndicator || element == SE_ItemViewItemDecoration) {
            const auto *cell = qstyleoption_cast<const QStyleOptionViewItem *>(option);
            if (cell && cell->showDecorationSelected
                && !(cell->features & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration))) {
                // No check box and no icon are drawn; the text has the whole cell.
                return element == SE_ItemViewItemText ? cell->rect : QRect();
            }
        }
        return QProxyStyle::subElementRect(element, option, widget);
    }
};

// One for the application's style (nullptr when that is not one of Qt's own plain styles,
// which draw from the option alone: another instance of a style could draw otherwise).
const QStyle *cellStyle(const QWidget *widget)
{
    static QStyle *app = nullptr;
    static QPointer<CellStyle> made;
    QStyle *current = QApplication::style();
    if (!widget || widget->style() != current)
        return nullptr;
    if (current != app) {
        app = current;
        delete made;
        const QString name = current->name();
        const bool plain = name.compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0
                           || name.compare(QLatin1String("windows"), Qt::CaseInsensitive) == 0;
        QStyle *base = plain ? QStyleFactory::create(name) : nullptr;
        made = base ? new CellStyle(base) : nullptr;
        if (made)
            made->setParent(qApp);
    }
    return made;
}

// The view's flag: its selection is drawn greyed.
constexpr char GreyedSelection[] = "greyedSelection";
// The view's flag: it frames its current row itself, so no cell draws a focus frame.
constexpr char OwnRowFrame[] = "ownRowFrame";
// The width of the frame's line, in pixels.
constexpr int RowFrameLine = 1;

// Cells without an alignment of their own take their column's, so the windows need not
// set it on every cell.
class ColumnAlignDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        if (greyed(option))
            greySelection(&opt.palette);
        if (option.widget && option.widget->property(OwnRowFrame).toBool())
            opt.state &= ~QStyle::State_HasFocus;
        const QStyle *cells = cellStyle(option.widget);
        if (!cells) {
            QStyledItemDelegate::paint(painter, opt, index);
            return;
        }
        // As QStyledItemDelegate::paint, through the cells' style.
        initStyleOption(&opt, index);
        cells->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The current row's frame is drawn on the row's edges: a row only as high as its text
        // would have the dots of Ё and the breve of Й (which stands a pixel higher still)
        // under the frame's top line. A pixel clear of the line on either side.
        if (option.widget && option.widget->property(OwnRowFrame).toBool())
            size.rheight() += 2 * (RowFrameLine + 1);
        return size;
    }

    static bool greyed(const QStyleOptionViewItem &option)
    {
        return (option.state & QStyle::State_Selected) && option.widget && option.widget->property(GreyedSelection).toBool();
    }

    // The selection in the colours of a selection that is not where the keys go.
    static void greySelection(QPalette *p)
    {
        const QColor back = p->color(QPalette::Active, QPalette::Midlight);
        const QColor text = p->color(QPalette::Active, QPalette::Text);
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            p->setColor(group, QPalette::Highlight, back);
            p->setColor(group, QPalette::HighlightedText, text);
        }
    }

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(Qt::TextAlignmentRole).isValid() || !index.model())
            return;
        const QVariant a = index.model()->headerData(index.column(), Qt::Horizontal, Qt::TextAlignmentRole);
        if (a.isValid())
            option->displayAlignment = Qt::Alignment(a.toInt());
    }
};

struct Column
{
    QString caption;
    Qt::Alignment alignment;
};

QList<Column> flatten(const QList<LvColumnGroup> &groups)
{
    QList<Column> out;
    for (const LvColumnGroup &g : groups) {
        for (qsizetype j = 0; j < g.captions.size(); ++j) {
            if (j >= g.alignments.size() || g.alignments[j] < 0 || g.alignments[j] > 2)
                continue;
            out.append({g.captions[j], ColumnAlignment(g.alignments[j])});
        }
    }
    return out;
}


// Columns are made 10 twips wide; the caller gives them their real widths.
constexpr int InitialWidth = 1;

Qt::SortOrder orderOf(bool descending) { return descending ? Qt::DescendingOrder : Qt::AscendingOrder; }

} // namespace

void LvCellDelegate(QAbstractItemView *view)
{
    if (view && !dynamic_cast<ColumnAlignDelegate *>(view->itemDelegate()))
        view->setItemDelegate(new ColumnAlignDelegate(view));
}

void LvGreySelection(QTreeView *view, bool grey)
{
    if (!view || LvSelectionGreyed(view) == grey)
        return;
    LvCellDelegate(view);
    view->setProperty(GreyedSelection, grey);
    // Only the selected rows in view look otherwise: a whole repaint of both lists is what
    // the clerk would wait for each time the focus moves between them.
    const QItemSelectionModel *selection = view->selectionModel();
    if (!selection || !view->model())
        return;
    QWidget *port = view->viewport();
    const QRect shown = port->rect();
    QRegion dirty;
    for (const QItemSelectionRange &range : selection->selection()) {
        int column = range.left();
        while (column <= range.right() && view->isColumnHidden(column))
            ++column;
        if (column > range.right())
            continue;
        const QRect first = view->visualRect(range.model()->index(range.top(), column, range.parent()));
        const QRect last = view->visualRect(range.model()->index(range.bottom(), column, range.parent()));
        if (first.isNull() || last.isNull()) { // rows not laid out: the whole list, to be sure
            port->update();
            return;
        }
        dirty += QRect(0, first.top(), shown.width(), last.bottom() - first.top() + 1).intersected(shown);
    }
    if (!dirty.isEmpty())
        port->update(dirty);
}

bool LvSelectionGreyed(const QTreeView *view) { return view && view->property(GreyedSelection).toBool(); }

void LvOwnRowFrame(QTreeView *view)
{
    if (!view)
        return;
    LvCellDelegate(view);
    view->setAllColumnsShowFocus(false);
    view->setProperty(OwnRowFrame, true);
}

void LvDrawRowFrame(QPainter *painter, const QTreeView *view, const QRect &row)
{
    // The style's frame is smoothed and shaded across the whole row, which costs a list's
    // repaint more than its cells: a plain line of the selection's colour shows the same.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(view->palette().color(QPalette::Highlight).darker(140));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(row.adjusted(0, 0, -1, -1));
    painter->restore();
}

void LvColumns(QTreeWidget *list, const QList<LvColumnGroup> &columns)
{
    if (!list)
        return;
    list->hide();
    list->setSortingEnabled(false);
    list->clear();
    const QList<Column> cols = flatten(columns);
    list->setColumnCount(int(cols.size()));
    QTreeWidgetItem *header = list->headerItem();
    for (int i = 0; i < cols.size(); ++i) {
        header->setText(i, cols[i].caption);
        header->setTextAlignment(i, cols[i].alignment);
        list->setColumnWidth(i, InitialWidth);
    }
    list->header()->setSortIndicatorShown(false);
    LvCellDelegate(list);
}

void LvColumns(QTreeWidget *list, const QStringList &captions, const QList<int> &alignments)
{
    QList<LvColumnGroup> groups;
    for (qsizetype i = 0; i < captions.size(); ++i)
        groups.append({{captions[i]}, i < alignments.size() ? QList<int>{alignments[i]} : QList<int>{}});
    LvColumns(list, groups);
}

void LvColumns(QTreeView *view, const QList<LvColumnGroup> &columns)
{
    if (!view)
        return;
    view->hide();
    view->setSortingEnabled(false);
    auto *model = qobject_cast<QStandardItemModel *>(view->model());
    if (!model) {
        model = new QStandardItemModel(view);
        view->setModel(model);
    }
    model->clear();
    const QList<Column> cols = flatten(columns);
    model->setColumnCount(int(cols.size()));
    for (int i = 0; i < cols.size(); ++i) {
        auto *h = new QStandardItem(cols[i].caption);
        h->setTextAlignment(cols[i].alignment);
        model->setHorizontalHeaderItem(i, h);
        view->setColumnWidth(i, InitialWidth);
    }
    view->header()->setSortIndicatorShown(false);
    LvCellDelegate(view);
}

void LvSort(QTreeWidget *list, int column, bool descending, SortKind kind, int totalsItem)
{
    if (!list || column < 2)
        return;
    list->setSortingEnabled(false);
    const int cellColumn = column - 1;
    const bool hasCell = cellColumn < list->columnCount();
    const SortKeyMaker maker(kind, descending);

    // The rows are taken out, keyed and put back in order: detached items change without
    // a signal per row, so a long list sorts in one move. The current row and the
    // selection come back as they were, without telling the window they changed.
    const QSignalBlocker quietList(list);
    const QSignalBlocker quietSelection(list->selectionModel());
    QTreeWidgetItem *current = list->currentItem();
    const int currentColumn = qMax(0, list->currentColumn());
    const QList<QTreeWidgetItem *> selected = list->selectedItems();
    QTreeWidgetItem *root = list->invisibleRootItem();
    QList<QTreeWidgetItem *> rows = root->takeChildren();

    std::vector<QString> keys;
    keys.reserve(size_t(rows.size()));
    for (QTreeWidgetItem *row : rows) {
        if (hasCell) {
            const bool totals = totalsItem > 0 && IsTotalsText(row->text(totalsItem));
            if (const auto key = maker.key(row->text(cellColumn), totals))
                row->setText(0, *key);
        }
        keys.push_back(row->text(0));
    }
    const std::vector<int> order = SortOrder(keys, descending);
    QList<QTreeWidgetItem *> sorted;
    sorted.reserve(rows.size());
    for (int i : order)
        sorted.append(rows[i]);
    root->addChildren(sorted);

    if (current)
        list->setCurrentItem(current, currentColumn, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem *item : selected)
        item->setSelected(true);
    list->viewport()->update();
    list->header()->setSortIndicator(cellColumn, orderOf(descending));
    list->header()->setSortIndicatorShown(true);
}

void LvSort(QTreeView *view, int column, bool descending, SortKind kind, int totalsItem)
{
    if (!view || column < 2 || !view->model())
        return;
    view->setSortingEnabled(false);
    QAbstractItemModel *model = view->model();
    const int cellColumn = column - 1;
    const bool hasCell = cellColumn < model->columnCount();
    const SortKeyMaker maker(kind, descending);
    const bool updates = view->updatesEnabled();
    view->setUpdatesEnabled(false);
    if (hasCell) {
        const int rows = model->rowCount();
        for (int r = 0; r < rows; ++r) {
            const bool totals =
                totalsItem > 0 && IsTotalsText(model->index(r, totalsItem).data(Qt::DisplayRole).toString());
            if (const auto key = maker.key(model->index(r, cellColumn).data(Qt::DisplayRole).toString(), totals))
                model->setData(model->index(r, 0), *key, Qt::DisplayRole);
        }
    }
    model->sort(0, orderOf(descending));
    view->setUpdatesEnabled(updates);
    view->header()->setSortIndicator(cellColumn, orderOf(descending));
    view->header()->setSortIndicatorShown(true);
}
