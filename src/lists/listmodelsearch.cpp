#include "lists/listmodel.h"

#include "db/sqlfunctions.h"
#include "lists/listmodelwork.h"

bool BeginsAsTyped(QStringView text, QStringView typed)
{
    if (typed.size() > text.size())
        return false;
    for (qsizetype i = 0; i < typed.size(); ++i)
        if (RuPrimaryWeight(text[i].unicode()) != RuPrimaryWeight(typed[i].unicode()))
            return false;
    return true;
}

QModelIndexList ListModel::match(const QModelIndex &start, int role, const QVariant &value, int hits, Qt::MatchFlags flags) const
{
    const int column = start.column();
    const Qt::MatchFlags how = flags & ~Qt::MatchFlags(Qt::MatchWrap | Qt::MatchCaseSensitive);
    if (role != Qt::DisplayRole || hits != 1 || how != Qt::MatchStartsWith || !start.isValid() || start.model() != this
        || column < 1 || column >= m_columnCount)
        return QAbstractTableModel::match(start, role, value, hits, flags);
    const QString wanted = value.toString();
    const bool exact = flags.testFlag(Qt::MatchCaseSensitive);
    const auto begins = [&wanted, exact](QStringView text) {
        return exact ? text.startsWith(wanted) : BeginsAsTyped(text, wanted);
    };
    if (!m_paged || (!m_paged->sorted && m_paged->source.idOrderSql.isEmpty())) {
        const int total = rowCount();
        const int from = start.row();
        const int span = flags.testFlag(Qt::MatchWrap) ? total : total - from;
        for (int k = 0; k < span; ++k) {
            const int row = (from + k) % total;
            if (begins(cell(row, column)))
                return {index(row, column)};
        }
        return {};
    }
    auto *self = const_cast<ListModel *>(this);
    // The rows' IDs in the list's order: the sort's, or the source's read from its index once.
    if (!m_paged->sorted && m_paged->sourceIds.empty() && m_paged->total > 0) {
        // The order's own column comes with the order, and is held as a column read alone is.
        ColumnTexts read;
        read.column = column;
        std::vector<qint64> ids;
        std::vector<int> cellOfRow;
        if (!self->readIndexOrder(column, ids, read.text, read.start, read.length, cellOfRow))
            return {};
        if (!cellOfRow.empty() && cellOfRow.size() == ids.size()) {
            read.ids.resize(ids.size());
            for (size_t r = 0; r < ids.size(); ++r)
                read.ids[size_t(cellOfRow[r])] = ids[r];
            auto &held = self->m_paged->columns;
            std::erase_if(held, [column](const ColumnTexts &c) { return c.column == column; });
            if (held.size() >= 3)
                held.erase(held.begin());
            held.push_back(std::move(read));
        }
        self->m_paged->sourceIds = std::move(ids);
    }
    const std::vector<qint64> &order = m_paged->sorted ? m_paged->ids : m_paged->sourceIds;
    if (order.size() != size_t(m_paged->total)) // the file changed since the count
        return QAbstractTableModel::match(start, role, value, hits, flags);
    const ColumnTexts *texts = self->heldColumn(column);
    if (!texts)
        return {};
    const IdPlaces places(texts->ids);
    const int total = m_paged->total;
    const int from = start.row();
    // From the row given on, then from the top when asked to wrap, as the plain search goes.
    const int span = flags.testFlag(Qt::MatchWrap) ? total : total - from;
    for (int k = 0; k < span; ++k) {
        const int row = (from + k) % total;
        const int at = places.find(order[size_t(row)]);
        if (at < 0)
            continue; // a row come since: not among the texts read
        const QStringView text(texts->text.constData() + texts->start[size_t(at)], qsizetype(texts->length[size_t(at)]));
        if (begins(text))
            return {index(row, column)};
    }
    return {};
}
