#include "shell/comboauto.h"

#include "base/globals.h"
#include "shell/textwidth.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {

QLineEdit *editOf(QComboBox *combo)
{
    if (!combo || !Modes().AutoComplete || !combo->isEditable())
        return nullptr;
    return combo->lineEdit();
}

// Watches the combo for Backspace and for the focus leaving it. The combo takes the
// keys and the focus on behalf of its edit (it is the edit's focus proxy).
class ComboWatcher final : public QObject
{
public:
    explicit ComboWatcher(QComboBox *combo)
        : QObject(combo)
        , m_combo(combo)
    {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!m_combo)
            return false;
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            const auto mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
            if (key->key() == Qt::Key_Backspace && mods == Qt::NoModifier)
                CmbBackspace(m_combo);
        } else if (event->type() == QEvent::FocusOut) {
            // The popup list takes the focus while it is open; that is not leaving.
            auto *focus = static_cast<QFocusEvent *>(event);
            if (focus->reason() != Qt::PopupFocusReason)
                CmbMatch(m_combo);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QComboBox> m_combo;
};

} // namespace

void CmbAutoComplete(QComboBox *combo)
{
    QLineEdit *edit = editOf(combo);
    if (!edit)
        return;
    const QString text = edit->text();
    if (text.isEmpty())
        return;
    const qsizetype n = text.size();
    const QString typed = text.toUpper();
    for (int i = 0; i < combo->count(); ++i) {
        const QString item = combo->itemText(i);
        if (item.left(n).toUpper() != typed)
            continue;
        combo->setCurrentIndex(i);
        if (edit->text() != item)
            edit->setText(item); // the same item chosen again keeps the typed text otherwise
        edit->setSelection(int(item.size()), int(n - item.size()));
        return;
    }
}

void CmbBackspace(QComboBox *combo)
{
    QLineEdit *edit = editOf(combo);
    if (!edit)
        return;
    const QString text = edit->text();
    const qsizetype n = edit->selectedText().size();
    if (n == text.size())
        return;
    const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int from = start > 0 ? start - 1 : 0;
    const int length = int(qMin<qsizetype>(n + 1, text.size() - from));
    edit->setSelection(from + length, -length);
}

void CmbMatch(QComboBox *combo, int mode)
{
    QLineEdit *edit = editOf(combo);
    if (!edit)
        return;
    const QString text = edit->text();
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i) == text) {
            if (combo->currentIndex() != i)
                combo->setCurrentIndex(i);
            else if (edit->text() != text)
                edit->setText(text);
            return;
        }
    }
    if (mode != 8) {
        combo->setCurrentIndex(-1);
        combo->clearEditText();
    }
}

void InstallComboAutoComplete(QComboBox *combo)
{
    if (!combo)
        return;
    combo->setEditable(true);
    combo->setCompleter(nullptr);
    combo->setInsertPolicy(QComboBox::NoInsert);
    QLineEdit *edit = combo->lineEdit();
    combo->installEventFilter(new ComboWatcher(combo));
    QObject::connect(edit, &QLineEdit::textEdited, combo, [combo](const QString &) { CmbAutoComplete(combo); });
}

void FitPopupToItems(QComboBox *combo)
{
    if (!combo)
        return;
    QAbstractItemView *view = combo->view();
    const QFontMetrics metrics(view->font());
    // A list of all applicants is measured by its first rows: enough to size the list.
    const int count = std::min(combo->count(), 5000);
    int widest = 0;
    const QFont font = view->font();
    for (int i = 0; i < count; ++i)
        widest = std::max(widest, TextWidth(font, combo->itemText(i)));
    const QStyle *style = view->style();
    const int extra = style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view)
        + 2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, view) + 2 * metrics.averageCharWidth() + 8;
    const QScreen *screen = combo->screen();
    const int limit = screen ? screen->availableGeometry().width() : 1920;
    view->setMinimumWidth(std::min(widest + extra, limit));
}
