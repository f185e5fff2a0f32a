/*
 * Adapts a built journal to the list model. load turns the journal's flattened column set into
 * list columns, then fills the rows either from compact text buffers or by moving the row lists
 * out. The kept set then answers sort kinds, cell tool tips and wrapped header captions.
 */
#include "reports/journals/journalmodel.h"

JournalListModel::JournalListModel(QObject *parent)
    : ListModel(parent)
{}

void JournalListModel::load(JournalData &data)
{
    m_set = data.set;
    QList<ListColumn> columns;
    for (const LvEntry &e : m_set.flattened())
        columns << ListColumn{e.caption, e.field, e.divisor, e.minWidth, e.align, e.sort, ListCellFormat::Plain};
    setColumns(columns);
    // Compact data goes to fillTexts as it is; otherwise each row takes the id at the same
    // position and its cells are moved out, and the emptied rows are cleared afterwards.
    if (data.compact) {
        fillTexts(data.ids, data.text, data.start, data.length, data.cellsPerRow);
        return;
    }
    size_t next = 0;
    fillRows([&data, &next](qint64 &id, QStringList &cells) {
        if (next >= data.rows.size())
            return false;
        id = data.ids[next];
        cells = std::move(data.rows[next]);
        ++next;
        return true;
    });
    data.rows.clear();
}

SortKind JournalListModel::sortKindOf(int headerColumn) const
{
    const LvEntry *e = m_set.column(headerColumn);
    return e ? e->sort : SortKind::Text;
}

QVariant JournalListModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::ToolTipRole)
        return ListModel::data(index, role);
    if (!index.isValid())
        return {};
    // Only the columns the tip names are read, so a tip costs a handful of cells.
    const int headerColumn = index.column() + 1;
    QStringList texts;
    // Header columns 1 to at least 5 are passed; for view column 7 (header column 8), eight texts
    // go in, with cells only at header columns 2 to 5 and 8.
    const int needed = qMax(5, headerColumn);
    for (int c = 1; c <= needed; ++c)
        texts << (c == 1 || (c > 5 && c != headerColumn) ? QString() : cell(index.row(), c - 1));
    const QString tip = LvCellToolTip(m_set, texts, headerColumn);
    return tip.isEmpty() ? QVariant() : QVariant(tip);
}

QVariant JournalListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return ListModel::headerData(section, orientation, role);
    const QString caption = ListModel::headerData(section, orientation, Qt::DisplayRole).toString();
    if (role == Qt::ToolTipRole)
        return caption.isEmpty() ? QVariant() : QVariant(caption);
    constexpr int LineLength = 14;
    QString wrapped;
    int lineLength = 0;
    for (const QString &word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // Words join while a line stays within 14 characters: "Дата подачи заявления" becomes
        // "Дата подачи" and "заявления" on two lines, and a longer single word keeps a line to
        // itself.
        if (lineLength > 0 && lineLength + 1 + word.size() > LineLength) {
            wrapped += QLatin1Char('\n');
            lineLength = 0;
        } else if (lineLength > 0) {
            wrapped += QLatin1Char(' ');
            ++lineLength;
        }
        wrapped += word;
        lineLength += int(word.size());
    }
    return wrapped;
}
