#include "shell/filllist.h"

#include "shell/comboauto.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStandardItemModel>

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
    if (combo->isEditable())
        combo->clearEditText();
    FitPopupToItems(combo);
}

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

// The list a combo waits for, and the user's first touch that reads it.
class ListLater final : public QObject
{
public:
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
        m_combo->removeEventFilter(this);
        QLineEdit *edit = m_combo->lineEdit();
        const QString text = edit ? edit->text() : QString();
        const int cursor = edit ? edit->cursorPosition() : 0;
        const int selStart = edit ? edit->selectionStart() : -1;
        const int selLength = edit ? int(edit->selectedText().size()) : 0;
        const int before = m_combo->currentIndex();
        const QVariant chosen = m_combo->currentData();

        FillList(m_combo, m_kind, false, m_filter);
        const int after = before >= 0 ? m_combo->findData(chosen) : -1;
        {
            const QSignalBlocker quiet(m_combo);
            m_combo->setCurrentIndex(after);
        }
        if (edit) {
            edit->setText(text);
            if (selStart >= 0)
                edit->setSelection(selStart, selLength);
            else
                edit->setCursorPosition(cursor);
        }
        if (m_moved && after != before)
            m_moved(before, after);
        deleteLater();
        setObjectName(QString());
    }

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
    QComboBox *m_combo;
    int m_kind;
    qint64 m_filter;
    std::function<void(int, int)> m_moved;
};

ListLater *waiting(const QComboBox *combo)
{
    return combo ? combo->findChild<ListLater *>(QStringLiteral("ListLater"), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

void FillListLater(QComboBox *combo, int kind, qint64 filterValue, std::function<void(int, int)> moved)
{
    if (!combo)
        return;
    if (ListLater *old = waiting(combo)) {
        combo->removeEventFilter(old);
        old->setObjectName(QString());
        old->deleteLater();
    }
    {
        const QSignalBlocker quiet(combo);
        combo->clear();
        combo->setCurrentIndex(-1);
        if (combo->isEditable())
            combo->clearEditText();
    }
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
