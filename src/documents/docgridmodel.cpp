/*
 * Backs the document window's grid: DocGridModel shows a GridData as a flat table, greys marked
 * rows and gives their reason as the tooltip, while DocGridHeader draws captions the caller has
 * already broken into lines and makes sections tall enough for them. setGrid and clearRows reset
 * the whole model, but setMarks only repaints colours and tooltips of the rows already there, so
 * it must follow the setGrid it marks. CaptionWordWidth and WrapCaption measure and break
 * captions, so a caller can size columns first and then hand the wrapped text to setShownCaptions.
 */
#include "documents/docgridmodel.h"

#include <QColor>
#include <QFontMetrics>
#include <QStyleOption>

#include <algorithm>

namespace {

// Maps a column's stored align code: 1 is right, 2 is centred, and any other value (0, negative,
// unknown) is left; the text is always centred vertically.
Qt::Alignment alignOf(int align)
{
    const Qt::Alignment h = align == 1 ? Qt::AlignRight : (align == 2 ? Qt::AlignHCenter : Qt::AlignLeft);
    return h | Qt::AlignVCenter;
}

} // namespace

void DocGridModel::setGrid(GridData grid)
{
    beginResetModel();
    m_grid = std::move(grid);
    endResetModel();
}

void DocGridModel::clearRows()
{
    // The columns are copied out before the reset and set back inside it, so views see a single
    // reset that keeps the same columns.
    QList<GridColumn> cols = m_grid.columns();
    beginResetModel();
    m_grid.setColumns(std::move(cols));
    endResetModel();
}

void DocGridModel::setMarks(const std::vector<bool> &marked, const std::vector<QString> &why)
{
    // Every row is written, marked or not: a row past marked's end is unmarked, and one past why's
    // end gets an empty reason. E.g. 5 rows with marked of size 3 leave rows 3 and 4 unmarked.
    for (int r = 0; r < m_grid.rows(); ++r)
        m_grid.setMarked(r, size_t(r) < marked.size() && marked[size_t(r)], size_t(r) < why.size() ? why[size_t(r)] : QString());
    // An empty grid emits nothing, since there is no valid range. Only the two roles setMarks
    // affects are named, so views repaint without losing selection or scroll position.
    if (m_grid.rows() > 0)
        emit dataChanged(index(0, 0), index(m_grid.rows() - 1, std::max(0, m_grid.columnCount() - 1)),
                         {Qt::ForegroundRole, Qt::ToolTipRole});
}

// Flat table: only the invalid root has rows or columns.
int DocGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_grid.rows(); }

int DocGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_grid.columnCount(); }

QVariant DocGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_grid.cell(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // value() gives a default-constructed column for an index out of range, whose align then
        // goes through alignOf like any other.
        return QVariant::fromValue(alignOf(m_grid.columns().value(index.column()).align));
    case Qt::ForegroundRole:
        // A marked row is grey in every column; an unmarked row returns no colour, so the view's
        // palette applies.
        if (m_grid.marked(index.row()))
            return QColor(128, 128, 128);
        return {};
    case Qt::ToolTipRole:
        if (m_grid.marked(index.row())) {
            // A marked row with an empty reason shows no tooltip at all, rather than an empty one.
            if (const QString why = m_grid.markReason(index.row()); !why.isEmpty())
                return why;
        }
        return {};
    default:
        return {};
    }
}

QVariant DocGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal sections in range are answered, which makes the direct indexing below valid.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_grid.columnCount())
        return {};
    if (role == Qt::DisplayRole)
        return m_grid.columns()[section].caption;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(alignOf(m_grid.columns()[section].align));
    return {};
}

DocGridHeader::DocGridHeader(QWidget *parent)
    : QHeaderView(Qt::Horizontal, parent)
{
}

void DocGridHeader::setShownCaptions(const QStringList &captions)
{
    // An equal list does nothing, so callers can pass the captions again on every resize without
    // forcing a relayout.
    if (captions == m_shown)
        return;
    m_shown = captions;
    if (count() > 0)
        headerDataChanged(Qt::Horizontal, 0, count() - 1);
    // The view takes the header's new height.
    updateGeometry();
    // The owning view lays out its viewport again under the header's new height.
    emit geometriesChanged();
}

QString DocGridHeader::shownCaption(int column) const
{
    if (column >= 0 && column < m_shown.size())
        return m_shown[column];
    // Columns past the shown list fall back to the model's own header text, or to empty text when
    // there is no model.
    return model() ? model()->headerData(column, Qt::Horizontal).toString() : QString();
}

void DocGridHeader::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const
{
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    // Columns without a shown caption keep the model's text and the style's usual elision.
    if (logicalIndex >= m_shown.size())
        return;
    option->text = m_shown[logicalIndex];
    // Lines that fit are not to be cut short.
    if (auto *v2 = qstyleoption_cast<QStyleOptionHeaderV2 *>(option))
        v2->textElideMode = Qt::ElideNone;
}

QSize DocGridHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (logicalIndex < m_shown.size()) {
        // Each newline adds one line spacing to the base height. E.g. a caption wrapped into three
        // lines has two '\n' and grows by 2 × lineSpacing.
        const int lines = int(m_shown[logicalIndex].count(u'\n'));
        size.setHeight(size.height() + lines * fontMetrics().lineSpacing());
    }
    return size;
}

namespace {

// The caption's words; a sign such as "№" stays with the word it names.
QStringList captionWords(const QString &caption)
{
    QStringList words;
    bool glue = false;
    for (const QString &word : caption.split(u' ', Qt::SkipEmptyParts)) {
        // After a word equal to the sign, the next word is appended to it with a space, so "X № 5"
        // gives "X" and "№ 5". A sign at the end stays a word on its own, and runs of spaces are
        // skipped.
        if (glue)
            words.last() += u' ' + word;
        else
            words << word;
        glue = word == u"№";
    }
    return words;
}

} // namespace

int CaptionWordWidth(const QFontMetrics &fm, const QString &caption)
{
    // Zero for a caption with no words.
    int widest = 0;
    for (const QString &word : captionWords(caption))
        widest = std::max(widest, fm.horizontalAdvance(word));
    return widest;
}

QString WrapCaption(const QFontMetrics &fm, const QString &caption, int width)
{
    // A caption that fits is returned as given, spaces included, without being split.
    if (fm.horizontalAdvance(caption) <= width)
        return caption;
    QStringList lines;
    QString line;
    for (const QString &word : captionWords(caption)) {
        const QString longer = line.isEmpty() ? word : line + u' ' + word;
        // The first word of a line is always taken, even when it alone is wider than width, so one
        // long word makes its own over-wide line instead of an empty one.
        if (line.isEmpty() || fm.horizontalAdvance(longer) <= width) {
            line = longer;
        } else {
            lines << line;
            line = word;
        }
    }
    if (!line.isEmpty())
        lines << line;
    // Lines are joined with '\n', which DocGridHeader counts to set the header height.
    return lines.join(u'\n');
}
