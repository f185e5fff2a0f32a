#include "lists/typedsearch.h"

#include "lists/frmsprav.h"
#include "lists/listmodel.h"

#include <QAbstractItemView>
#include <QApplication>

#include <utility>

void TypedSearch::keyPressed(quint64 timestamp, bool typesText)
{
    m_pressedAt = timestamp;
    if (!typesText) {
        m_typed.clear();
        m_lastPressedAt = 0;
    }
}

bool TypedSearch::continues(const QString &search)
{
    const quint64 pressed = std::exchange(m_pressedAt, 0);
    const quint64 before = std::exchange(m_lastPressedAt, pressed);
    if (search.isEmpty() || m_typed.isEmpty())
        return false;
    const auto interval = quint64(QApplication::keyboardInputInterval());
    // The keyboard's own times, where it gave them: the pause the clerk made.
    if (pressed != 0 && before != 0)
        return pressed >= before && pressed - before <= interval;
    // Else the pause since the last search ended: a search that took long counts for nothing.
    return m_searchedAt.isValid() && quint64(m_searchedAt.elapsed()) <= interval;
}

void TypedSearch::run(QAbstractItemView *view, const QString &search)
{
    QAbstractItemModel *m = view->model();
    const int rows = m ? m->rowCount() : 0;
    if (rows == 0)
        return;
    const bool fresh = !continues(search);
    const QModelIndex current = view->currentIndex();
    bool skip = false;
    if (fresh) {
        m_typed = search;
        skip = current.isValid();
    } else {
        m_typed += search;
    }
    if (m_typed.isEmpty())
        return;
    const bool sameKey = m_typed.size() > 1 && m_typed.count(m_typed.back()) == m_typed.size();
    if (sameKey)
        skip = true;
    const QString wanted = sameKey ? m_typed.left(1) : m_typed;
    int from = current.isValid() ? current.row() : 0;
    if (skip)
        from = (from + 1) % rows;
    const int column = current.isValid() ? current.column() : 0;
    const QList<int> columns = this->columns ? this->columns(column) : QList<int>{column};
    for (int c : columns) {
        const QModelIndexList hit =
            m->match(m->index(from, c), Qt::DisplayRole, wanted, 1, Qt::MatchFlags(Qt::MatchStartsWith | Qt::MatchWrap));
        if (!hit.isEmpty() && hit.first().isValid() && (hit.first().flags() & Qt::ItemIsEnabled)) {
            view->setCurrentIndex(hit.first());
            break;
        }
    }
    m_searchedAt.start();
}

QList<int> frmSprav::typedSearchColumns(QTreeView *list, int column) const
{
    // Letters typed look in the column the clerk stands in, and then in the column that
    // names the rows: a surname typed finds the applicant wherever the current cell is (a
    // registration number after a save, a date, a mark of «Да»).
    const ListDef &def = list == m_list2 ? DetailDefOf(detailKind()) : m_def;
    const QString field = !def.searchField.isEmpty() ? def.searchField : def.nameFields.value(0);
    int named = 1;
    for (int i = 1; i < def.columns.size() && !field.isEmpty(); ++i)
        if (def.columns.at(i).field == field) {
            named = i;
            break;
        }
    QList<int> out;
    if (column >= 1 && column < def.columns.size())
        out << column;
    if (!out.contains(named) && named < modelOf(list)->columnCount())
        out << named;
    return out;
}
