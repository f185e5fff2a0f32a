#include "lists/typedsearch.h"

#include "lists/frmsprav.h"
#include "lists/listmodel.h"

#include <QAbstractItemView>
#include <QApplication>

void TypedSearch::run(QAbstractItemView *view, const QString &search)
{
    QAbstractItemModel *m = view->model();
    const int rows = m ? m->rowCount() : 0;
    if (rows == 0)
        return;
    const bool fresh = search.isEmpty() || !m_typedAt.isValid() || m_typedAt.elapsed() > QApplication::keyboardInputInterval();
    m_typedAt.start();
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
            return;
        }
    }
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
