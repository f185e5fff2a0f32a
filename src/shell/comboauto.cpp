#include "shell/comboauto.h"

#include "base/globals.h"
#include "db/sqlfunctions.h"
#include "platform/status.h"
#include "shell/textwidth.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QTimer>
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

class ComboSearch final : public QObject
{
public:
    ComboSearch(QComboBox *combo, std::function<void(const QString &)> search)
        : QObject(combo)
        , run(std::move(search))
    {
        setObjectName(QStringLiteral("ComboSearch"));
    }
    std::function<void(const QString &)> run;
};

// The items near the text, for a combo that holds a part of its list.
void searchFor(QComboBox *combo, const QString &text)
{
    if (auto *s = combo->findChild<ComboSearch *>(QStringLiteral("ComboSearch"), Qt::FindDirectChildrenOnly); s && s->run)
        s->run(text);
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
            if (focus->reason() != Qt::PopupFocusReason) {
                CmbMatch(m_combo);
                ComboShowStart(m_combo);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QComboBox> m_combo;
};

} // namespace

void ComboShowStart(QComboBox *combo)
{
    QLineEdit *edit = combo ? combo->lineEdit() : nullptr;
    if (!edit)
        return;
    const int n = int(edit->text().size());
    if (n > 0 && edit->selectedText().size() == n)
        edit->setSelection(n, -n);
    else
        edit->setCursorPosition(0);
}

void CmbAutoComplete(QComboBox *combo)
{
    QLineEdit *edit = editOf(combo);
    if (!edit)
        return;
    const QString text = edit->text();
    if (text.isEmpty())
        return;
    searchFor(combo, text);
    const qsizetype n = text.size();
    const QString typed = RuSortKeyStart(text);
    for (int i = 0; i < combo->count(); ++i) {
        const QString item = combo->itemText(i);
        if (!RuSortKeyStart(item).startsWith(typed))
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
    // The item of this very text, or else the first that the list's order takes for it
    // (letter case aside, ё as е): "федоров артем" chooses "Фёдоров Артём".
    int found = -1;
    for (int i = 0; i < combo->count() && found < 0; ++i)
        if (combo->itemText(i) == text)
            found = i;
    const QString key = found < 0 && !text.isEmpty() ? RuSortKeyStart(text) : QString();
    for (int i = 0; i < combo->count() && found < 0 && !key.isEmpty(); ++i)
        if (RuSortKeyStart(combo->itemText(i)) == key)
            found = i;
    // What the line said of this combo's text no longer holds once the text is put right.
    const char *const told = "notFoundTold";
    const QString note = combo->property(told).toString();
    if (!note.isEmpty() && (found >= 0 || text.trimmed().isEmpty())) {
        combo->setProperty(told, QVariant());
        if (CurrentStatusText() == note)
            SetStatusText(QString());
    }
    if (found >= 0) {
        const QString item = combo->itemText(found);
        if (combo->currentIndex() != found)
            combo->setCurrentIndex(found);
        if (edit->text() != item)
            edit->setText(item);
        return;
    }
    if (mode == 8)
        return;
    combo->setCurrentIndex(-1);
    // A text that is no item stays where the clerk typed it, and he is told why nothing is
    // chosen: a card refuses to save it, a filter shows no rows.
    if (text.trimmed().isEmpty()) {
        combo->clearEditText();
        return;
    }
    if (edit->text() != text)
        edit->setText(text);
    const QString notFound = ComboNotFoundText(combo, text);
    combo->setProperty(told, notFound);
    SetStatusText(notFound);
}

QString ComboNotFoundText(const QComboBox *combo, const QString &text)
{
    const QString list = ComboCaption(combo);
    return QStringLiteral("Значение «") + text.trimmed() + QStringLiteral("» не найдено в списке")
           + (list.isEmpty() ? QString() : QStringLiteral(" «") + list + QStringLiteral("»")) + QLatin1Char('.');
}

QString ComboCaption(const QComboBox *combo)
{
    if (!combo)
        return {};
    QString caption;
    if (const QWidget *top = combo->window())
        for (const QLabel *label : top->findChildren<QLabel *>())
            if (label->buddy() == combo) {
                caption = label->text();
                break;
            }
    if (caption.isEmpty())
        caption = combo->toolTip();
    caption.remove(QLatin1Char('&'));
    caption = caption.simplified();
    while (caption.endsWith(QLatin1Char(':')) || caption.endsWith(QLatin1Char('*')))
        caption = caption.chopped(1).trimmed();
    return caption;
}

namespace {

// The edit's own completion gives way to CmbAutoComplete.
void typeAhead(QComboBox *combo)
{
    combo->setCompleter(nullptr);
    QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [combo](const QString &) { CmbAutoComplete(combo); });
    // Not while a person types into it: the cursor stays where the typing goes on.
    QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo] {
        if (!combo->hasFocus())
            ComboShowStart(combo);
    });
    QObject::connect(combo, &QComboBox::activated, combo, [combo] { ComboShowStart(combo); });
}

// Makes a lazy combo's line edit on the first touch. A click that brought the focus lands in
// the new edit, where it would have landed had the edit been there.
class TouchWatcher final : public QObject
{
public:
    explicit TouchWatcher(LazyEditCombo *combo)
        : QObject(combo)
        , m_combo(combo)
    {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (!m_combo->isEditable() && static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
                m_clickDue = true;
            m_combo->makeEditable();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const bool due = m_clickDue || !m_combo->isEditable();
            m_clickDue = false;
            m_combo->makeEditable();
            QLineEdit *edit = m_combo->lineEdit();
            auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint at = mouse->position().toPoint();
            if (due && edit && edit->geometry().contains(at)) {
                QMouseEvent moved(mouse->type(), edit->mapFrom(m_combo, at), mouse->scenePosition(), mouse->globalPosition(),
                                  mouse->button(), mouse->buttons(), mouse->modifiers(), mouse->pointingDevice());
                QCoreApplication::sendEvent(edit, &moved);
                return true;
            }
            break;
        }
        case QEvent::Enter:
        case QEvent::HoverEnter:
            // The pointer may come with the press itself (a tap): that press is then due too.
            if (!m_combo->isEditable()) {
                m_clickDue = QGuiApplication::mouseButtons() != Qt::NoButton;
                m_combo->makeEditable();
            }
            break;
        case QEvent::KeyPress:
        case QEvent::Wheel:
        case QEvent::DragEnter:
        case QEvent::InputMethod:
            m_clickDue = false;
            m_combo->makeEditable();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    LazyEditCombo *m_combo;
    bool m_clickDue = false;
};

// Draws a lazy combo's edit-to-be: one hidden edit per window, set as the combo's would be.
QLineEdit *standIn(QWidget *window)
{
    static const QString name = QStringLiteral("LazyEditStandIn");
    auto *edit = window->findChild<QLineEdit *>(name, Qt::FindDirectChildrenOnly);
    if (!edit) {
        edit = new QLineEdit(window);
        edit->setObjectName(name);
        edit->setFrame(false);
        edit->setFocusPolicy(Qt::NoFocus);
        edit->hide();
    }
    return edit;
}

// A click outside an open list closes it; where the platform does not pass that press on
// (X11), the widget clicked gets it here, once the list has gone: a box ticked right after
// typing in a list field is ticked, not lost. A press the platform did pass on is not doubled.
class PopupClickReplay final : public QObject
{
public:
    explicit PopupClickReplay(QComboBox *combo)
        : QObject(combo)
        , m_combo(combo)
    {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress || !m_combo)
            return false;
        auto *w = qobject_cast<QWidget *>(watched);
        if (m_awaiting) { // watching the whole program between the press and its replay
            if (w && w != m_popup && !(m_popup && m_popup->isAncestorOf(w)))
                m_passedOn = true;
            return false;
        }
        QWidget *popup = m_combo->view()->window();
        if (!w || (w != popup && !popup->isAncestorOf(w)))
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (popup->rect().contains(popup->mapFromGlobal(mouse->globalPosition().toPoint())))
            return false;
        m_popup = popup;
        m_passedOn = false;
        m_awaiting = true;
        qApp->installEventFilter(this);
        const QPoint at = mouse->globalPosition().toPoint();
        const Qt::MouseButton button = mouse->button();
        const Qt::KeyboardModifiers mods = mouse->modifiers();
        QTimer::singleShot(0, this, [this, at, button, mods] {
            qApp->removeEventFilter(this);
            m_awaiting = false;
            if (m_passedOn || !m_combo || QApplication::activePopupWidget())
                return;
            QWidget *target = QApplication::widgetAt(at);
            if (!target || target == m_combo || m_combo->isAncestorOf(target) || target->window() != m_combo->window()
                || !target->isEnabled())
                return;
            if (target->focusPolicy() & Qt::ClickFocus)
                target->setFocus(Qt::MouseFocusReason);
            QMouseEvent press(QEvent::MouseButtonPress, target->mapFromGlobal(at), at, button, button, mods);
            QCoreApplication::sendEvent(target, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, target->mapFromGlobal(at), at, button, Qt::NoButton, mods);
            QCoreApplication::sendEvent(target, &release);
        });
        return false;
    }

    // Watches the combo's list window, made by the call (once).
    static void watch(QComboBox *combo)
    {
        static const QString name = QStringLiteral("PopupClickReplay");
        if (!combo || combo->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
            return;
        QWidget *popup = combo->view() ? combo->view()->window() : nullptr;
        if (!popup || popup == combo->window())
            return;
        // The press outside comes to the list window, or to its list that holds the mouse.
        auto *replay = new PopupClickReplay(combo);
        replay->setObjectName(name);
        for (QWidget *w : {popup, static_cast<QWidget *>(combo->view()), combo->view()->viewport()})
            w->installEventFilter(replay);
    }

private:
    QPointer<QComboBox> m_combo;
    QPointer<QWidget> m_popup;
    bool m_awaiting = false;
    bool m_passedOn = false;
};

} // namespace

void SetComboSearch(QComboBox *combo, std::function<void(const QString &)> search)
{
    if (!combo)
        return;
    if (auto *s = combo->findChild<ComboSearch *>(QStringLiteral("ComboSearch"), Qt::FindDirectChildrenOnly))
        s->run = std::move(search);
    else
        new ComboSearch(combo, std::move(search));
}

void InstallComboAutoComplete(QComboBox *combo)
{
    if (!combo)
        return;
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->installEventFilter(new ComboWatcher(combo));
    typeAhead(combo);
    PopupClickReplay::watch(combo);
}

LazyEditCombo::LazyEditCombo(QWidget *parent)
    : QComboBox(parent)
{
    setInsertPolicy(QComboBox::NoInsert);
    installEventFilter(new ComboWatcher(this));
}

void LazyEditCombo::editOnTouch(std::function<void(QLineEdit *)> made)
{
    m_made = std::move(made);
    installEventFilter(new TouchWatcher(this));
}

void LazyEditCombo::makeEditable()
{
    if (isEditable())
        return;
    const bool popupMade = std::any_of(children().cbegin(), children().cend(),
                                       [](const QObject *o) { return o->inherits("QComboBoxPrivateContainer"); });
    if (popupMade) {
        setEditable(true); // it turns the popup made already to the editable form
    } else {
        // As setEditable() makes the edit, without the completer the type-ahead drops at once
        // (a stand-in spares it) and without the popup, which takes the editable form when
        // it is made.
        static QCompleter *const none = new QCompleter(qApp);
        auto *edit = new QLineEdit(this);
        edit->setPalette(palette());
        edit->setCompleter(none);
        setLineEdit(edit);
    }
    typeAhead(this);
    if (!hasFocus())
        ComboShowStart(this); // come over by the pointer: the text as it was drawn
    if (m_made)
        m_made(lineEdit());
}

void LazyEditCombo::focusInEvent(QFocusEvent *event)
{
    QComboBox::focusInEvent(event);
    QLineEdit *edit = lineEdit();
    const Qt::FocusReason reason = event->reason();
    if (!edit || reason == Qt::MouseFocusReason)
        return; // the click places the cursor
    if (reason == Qt::PopupFocusReason) {
        ComboShowStart(this);
        return;
    }
    // Back in an active window, a place the clerk made in the text (typed, or chosen part)
    // stays; a text as the program set it is chosen whole.
    const int n = int(edit->text().size());
    if (reason == Qt::ActiveWindowFocusReason && (edit->hasSelectedText() || edit->cursorPosition() != n))
        return;
    edit->setSelection(n, -n);
}

void LazyEditCombo::showPopup()
{
    makeEditable();
    // An editable combo's list scrolls (setEditable() sets it on a popup made before).
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    if (style()->styleHint(QStyle::SH_ComboBox_Popup, &opt, this))
        view()->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (m_policy) {
        setSizeAdjustPolicy(*m_policy);
        m_policy.reset();
    }
    if (m_fitDue) {
        m_fitDue = false;
        FitPopupToItems(this);
    }
    PopupClickReplay::watch(this);
    QComboBox::showPopup();
    // A list read near the text shows the chosen item first, what follows it below.
    if (findChild<ComboSearch *>(QStringLiteral("ComboSearch"), Qt::FindDirectChildrenOnly) && currentIndex() >= 0)
        view()->scrollTo(model()->index(currentIndex(), modelColumn()), QAbstractItemView::PositionAtTop);
}

void LazyEditCombo::paintEvent(QPaintEvent *event)
{
    if (isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    // As QComboBox draws an editable combo, its edit drawn in its place.
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    opt.editable = true;
    opt.state &= ~QStyle::State_Selected;
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    QLineEdit *edit = standIn(window());
    edit->setPalette(palette());
    edit->setFont(font());
    edit->setEnabled(isEnabled());
    edit->resize(field.size());
    edit->setText(currentText());
    edit->setCursorPosition(0); // read from its beginning, as the edit shows it once made
    // Through a picture: the combo's painter may be offset into its window's, which the
    // edit's own painting would not follow.
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(field.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    edit->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    painter.drawPixmap(field.topLeft(), picture);
}

void FitPopupToItems(QComboBox *combo)
{
    if (!combo)
        return;
    if (auto *lazy = dynamic_cast<LazyEditCombo *>(combo); lazy && !lazy->isEditable()) {
        lazy->fitPopupOnShow();
        return;
    }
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
