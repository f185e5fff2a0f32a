#pragma once

#include <QHeaderView>
#include <QTreeView>

#include <functional>

class ListModel;
class QEvent;
class TypedSearch;

// The window becoming active or not changes nothing drawn in a list whose palette has the
// same colours for both: a card opened and closed over the window then repaints no list.
bool ActivationLooksSame(const QWidget *view, const QEvent *event);

class ListHeader final : public QHeaderView
{
public:
    using QHeaderView::QHeaderView;

protected:
    bool viewportEvent(QEvent *event) override;
};

// A list that looks the same with the focus or without it but for its current row's frame:
// the focus moving between the window's lists, or to a card and back, repaints that row and
// the border, not the list whole with its header and scroll bars.
class ListTree final : public QTreeView
{
public:
    explicit ListTree(QWidget *parent = nullptr);
    ~ListTree() override;

    // The columns a typed search looks in, in turn, when it starts in a given column.
    void setSearchColumns(std::function<QList<int>(int column)> columns);
    // Called once the list has acted on a key pressed in it (moved its row, searched).
    void setKeyTaken(std::function<void()> taken) { m_keyTaken = std::move(taken); }

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyboardSearch(const QString &search) override;

private:
    void focusMoved();
    void updateRow(const QModelIndex &index);

    TypedSearch *m_search;
    std::function<void()> m_keyTaken;
};

// The main or the detail list of a list window over its model.
QTreeView *MakeListView(QWidget *parent, const QString &name, ListModel *model);
