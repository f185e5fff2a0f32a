#pragma once

#include "lists/listmodel.h"
#include "reports/journals/journals.h"

// The journals window's rows on the list window's compact row model, with the journal's
// column set (captions, alignments, sort kinds) and its cells' tool tips.
class JournalListModel : public ListModel
{
    Q_OBJECT
public:
    explicit JournalListModel(QObject *parent = nullptr);

    // Takes the journal's columns and rows (the rows or the compact texts are moved out of the data).
    void load(JournalData &data);
    const LvColumnSet &columnSet() const { return m_set; }
    // The sort kind of a header column (1-based), text outside the set.
    SortKind sortKindOf(int headerColumn) const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // Long captions are broken at blanks into lines of about a narrow column's width, the
    // whole caption being the header's tool tip.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    LvColumnSet m_set;
};
