/*
 * Fills combo boxes and list boxes from the list sources, either at once or when the user first
 * touches them. FillListLater clears a combo and parents a ListLater to it as an event filter. The
 * first real touch calls fill, which either reads the whole list through FillList and deletes the
 * ListLater, or, for a long list, swaps in a PagedItems model. In that second case the ListLater
 * stays on as the search, reloading the items near the typed text and fetching further pages on
 * scroll. The ListLater's object name, "ListLater" or "ListSearch", is its state, and the free
 * functions find it by that name among the combo's direct children.
 */
#include "shell/filllist.h"

#include "shell/comboauto.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStandardItemModel>

// ListFillItems decides whether the combo is cleared and what goes in; signals are blocked so that
// clearing and the index set to -1 reach no slot.
void FillList(QComboBox *combo, int kind, bool retainItems, qint64 filterValue)
{
    if (!combo)
        return;
    const ListFill fill = ListFillItems(kind, retainItems, filterValue);
    const QSignalBlocker quiet(combo);
    if (fill.clear)
        combo->clear();

    // Long lists (all applicants) go in with one insertion instead of one per row.
    if (auto *model = qobject_cast<QStandardItemModel *>(combo->model())) {
        QList<QStandardItem *> rows;
        rows.reserve(qsizetype(fill.items.size()));
        for (const ListItem &item : fill.items) {
            auto *row = new QStandardItem(item.text);
            row->setData(item.data, Qt::UserRole);
            rows << row;
        }
        model->invisibleRootItem()->appendRows(rows);
    } else {
        for (const ListItem &item : fill.items)
            combo->addItem(item.text, item.data);
    }
    combo->setCurrentIndex(-1);
    // An editable combo keeps its edit text apart from the index, so the text is cleared
    // separately.
    if (combo->isEditable())
        combo->clearEditText();
    FitPopupToItems(combo);
}

// Same rules as the combo version, one row at a time.
void FillList(QListWidget *list, int kind, bool retainItems, qint64 filterValue)
{
    if (!list)
        return;
    const ListFill fill = ListFillItems(kind, retainItems, filterValue);
    const QSignalBlocker quiet(list);
    if (fill.clear)
        list->clear();
    for (const ListItem &item : fill.items) {
        auto *row = new QListWidgetItem(item.text);
        row->setData(Qt::UserRole, item.data);
        list->addItem(row);
    }
    list->setCurrentRow(-1);
}

namespace {

// The text of a combo's edit with its cursor and selection, put back as they were when the
// items under it change.
class EditState
{
public:
    // A combo that is not editable has no line edit, and then the object does nothing;
    // selectionStart is -1 when nothing is selected.
    explicit EditState(QComboBox *combo)
        : m_edit(combo->lineEdit())
    {
        if (!m_edit)
            return;
        m_text = m_edit->text();
        m_cursor = m_edit->cursorPosition();
        m_selStart = m_edit->selectionStart();
        m_selLength = int(m_edit->selectedText().size());
    }
    // Restores on scope exit, after the items have changed; a selection, when there was one, wins
    // over the bare cursor position.
    ~EditState()
    {
        if (!m_edit)
            return;
        m_edit->setText(m_text);
        if (m_selStart >= 0)
            m_edit->setSelection(m_selStart, m_selLength);
        else
            m_edit->setCursorPosition(m_cursor);
    }
    EditState(const EditState &) = delete;
    EditState &operator=(const EditState &) = delete;

private:
    QLineEdit *m_edit;
    QString m_text;
    int m_cursor = 0, m_selStart = -1, m_selLength = 0;
};

// The list a combo waits for, and the user's first touch that reads it.
class ListLater final : public QObject
{
public:
    // Parented to the combo, so it is deleted with it; the filter is what notices the first touch.
    ListLater(QComboBox *combo, int kind, qint64 filterValue, std::function<void(int, int)> moved)
        : QObject(combo)
        , m_combo(combo)
        , m_kind(kind)
        , m_filter(filterValue)
        , m_moved(std::move(moved))
    {
        setObjectName(QStringLiteral("ListLater"));
        combo->installEventFilter(this);
    }

    void fill()
    {
        // The filter is removed first so that events raised by filling cannot enter fill again.
        m_combo->removeEventFilter(this);
        if (ListIsLong(m_kind)) {
            // A long list is never read whole: the items near the text, read again as the
            // clerk types and further on as he scrolls down.
            setObjectName(QStringLiteral("ListSearch"));
            const QLineEdit *edit = m_combo->lineEdit();
            // Text, index and data are taken before the model is replaced; EditState puts the edit
            // back once the new model is in.
            const QString text = edit ? edit->text() : m_combo->currentText();
            const int before = m_combo->currentIndex();
            const QVariant chosen = m_combo->currentData();
            {
                const EditState kept(m_combo);
                const QSignalBlocker quiet(m_combo);
                m_combo->setModel(new PagedItems(m_combo, this));
            }
            // Each text typed reloads the items near it, keeping the current choice where it is
            // among them.
            SetComboSearch(m_combo, [this](const QString &typed) {
                showNear(typed, m_combo->currentIndex(), m_combo->currentData());
            });
            showNear(text, before, chosen);
            // No deleteLater here: the object stays as the search, renamed "ListSearch", so
            // waiting() no longer finds it.
            return;
        }
        const int before = m_combo->currentIndex();
        const QVariant chosen = m_combo->currentData();
        int after = -1;
        {
            const EditState kept(m_combo);
            FillList(m_combo, m_kind, false, m_filter);
            // The chosen item is found again by its data: for example data 42 at index 0 before
            // the fill (an item FindListItem put in) may be at 17 after it, giving moved(0, 17).
            after = before >= 0 ? m_combo->findData(chosen) : -1;
            const QSignalBlocker quiet(m_combo);
            m_combo->setCurrentIndex(after);
        }
        if (m_moved && after != before)
            m_moved(before, after);
        // The name is cleared at once, so waiting() stops finding the object before it is deleted,
        // and neither a second touch nor FillListNow fills again.
        deleteLater();
        setObjectName(QString());
    }

    // The event is never consumed: the list is filled before the combo handles the click or key,
    // so the popup opens with items in it.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        bool touch = false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            touch = true;
            break;
        case QEvent::KeyPress: {
            // Moving on (Tab, Enter, Escape) or a lone modifier leaves the list unread.
            switch (static_cast<QKeyEvent *>(event)->key()) {
            case Qt::Key_Tab:
            case Qt::Key_Backtab:
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Escape:
            case Qt::Key_Shift:
            case Qt::Key_Control:
            case Qt::Key_Alt:
            case Qt::Key_Meta:
                break;
            default:
                touch = true;
            }
            break;
        }
        default:
            break;
        }
        if (touch)
            fill();
        return QObject::eventFilter(watched, event);
    }

    int kind() const { return m_kind; }
    qint64 filter() const { return m_filter; }

private:
    // A page before the text and one from it, the item chosen kept chosen when it is among
    // them; the text typed and its cursor stay as they are.
    void showNear(const QString &text, int before, const QVariant &chosen)
    {
        // A page backwards from the text, then a page forwards from it; the list's end is flagged
        // when the forward page comes back short.
        std::vector<ListItem> items = ListItemsNear(m_kind, text, true, Page);
        const std::vector<ListItem> from = ListItemsNear(m_kind, text, false, Page);
        items.insert(items.end(), from.begin(), from.end());
        // For example, 100 forward rows leave more to fetch, while 37 set m_end.
        m_end = int(from.size()) < Page;
        if (!items.empty()) {
            // The last item's text and ID are where the next page starts.
            m_lastText = items.back().text;
            m_lastId = items.back().data;
        }
        {
            const EditState kept(m_combo);
            const QSignalBlocker quiet(m_combo);
            auto *model = static_cast<QStandardItemModel *>(m_combo->model());
            model->clear();
            append(items);
            // The earlier choice is looked for again only when something was chosen before.
            m_combo->setCurrentIndex(before >= 0 ? m_combo->findData(chosen) : -1);
        }
        const int after = m_combo->currentIndex();
        FitPopupToItems(m_combo);
        if (m_moved && after != before)
            m_moved(before, after);
    }

    // The next page, as the list is scrolled to its end.
    void more()
    {
        if (m_end)
            return;
        // The next page is read forwards from the last item's text and ID.
        const std::vector<ListItem> next = ListItemsNear(m_kind, m_lastText, false, Page, m_lastId);
        m_end = int(next.size()) < Page;
        if (!next.empty()) {
            m_lastText = next.back().text;
            m_lastId = next.back().data;
        }
        // Appending leaves the current index alone; signals stay quiet while rows go in.
        const QSignalBlocker quiet(m_combo);
        append(next);
    }

    void append(const std::vector<ListItem> &items)
    {
        QList<QStandardItem *> rows;
        rows.reserve(qsizetype(items.size()));
        for (const ListItem &item : items) {
            auto *row = new QStandardItem(item.text);
            row->setData(item.data, Qt::UserRole);
            rows << row;
        }
        static_cast<QStandardItemModel *>(m_combo->model())->invisibleRootItem()->appendRows(rows);
    }

    // The items of a list that fetches its next page when its view is scrolled to the end.
    class PagedItems final : public QStandardItemModel
    {
    public:
        PagedItems(QObject *parent, ListLater *list)
            : QStandardItemModel(parent)
            , m_list(list)
        {}
        // Only the top level fetches; once a page comes back short the view stops asking.
        bool canFetchMore(const QModelIndex &parent) const override { return !parent.isValid() && !m_list->m_end; }
        void fetchMore(const QModelIndex &parent) override
        {
            if (!parent.isValid())
                m_list->more();
        }

    private:
        ListLater *m_list;
    };

    static constexpr int Page = 100;
    QString m_lastText;
    qint64 m_lastId = 0;
    bool m_end = false;

    QComboBox *m_combo;
    int m_kind;
    qint64 m_filter;
    std::function<void(int, int)> m_moved;
};

ListLater *waiting(const QComboBox *combo)
{
    // Only a ListLater still waiting carries this name.
    return combo ? combo->findChild<ListLater *>(QStringLiteral("ListLater"), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

void FillListLater(QComboBox *combo, int kind, qint64 filterValue, std::function<void(int, int)> moved)
{
    if (!combo)
        return;
    // The earlier waiting object is unhooked and unnamed at once and deleted later.
    if (ListLater *old = waiting(combo)) {
        combo->removeEventFilter(old);
        old->setObjectName(QString());
        old->deleteLater();
    }
    // A search of the list before is done with.
    if (auto *search = combo->findChild<ListLater *>(QStringLiteral("ListSearch"), Qt::FindDirectChildrenOnly)) {
        SetComboSearch(combo, {});
        // The paged model is replaced by a plain one, so the coming fill goes through FillList's
        // single-insertion path.
        combo->setModel(new QStandardItemModel(combo)); // its pages came from the search
        search->setObjectName(QString());
        search->deleteLater();
    }
    {
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->clearEditText();
    }
    // Owned by the combo; it waits for the first touch.
    new ListLater(combo, kind, filterValue, std::move(moved));
}

bool FillListNow(QComboBox *combo)
{
    ListLater *later = waiting(combo);
    if (!later)
        return false;
    later->fill();
    return true;
}

bool ListWaits(const QComboBox *combo) { return waiting(combo) != nullptr; }

int FindListItem(QComboBox *combo, qint64 id)
{
    // An item already present is returned first; otherwise a waiting combo gets that one item read
    // by its ID, so an empty waiting combo and a found ID 42 give index 0. A later fill through
    // FillList clears it, since retainItems is false there.
    if (!combo)
        return -1;
    const int k = combo->findData(QVariant(id));
    if (k >= 0)
        return k;
    ListLater *later = waiting(combo);
    if (!later)
        return -1;
    const std::optional<ListItem> item = ListItemOfId(later->kind(), id, later->filter());
    if (!item)
        return -1;
    const QSignalBlocker quiet(combo);
    combo->addItem(item->text, item->data);
    return combo->count() - 1;
}
