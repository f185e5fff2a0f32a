#include "platform/statusline.h"

#include "platform/status.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace {

// Takes the texts for its window as long as the window lives.
class StatusTakerHolder final : public QObject
{
public:
    StatusTakerHolder(QWidget *window, std::function<void(const QString &)> show)
        : QObject(window)
    {
        QPointer<QWidget> w(window);
        m_id = AddStatusTaker([w, show = std::move(show)](const QString &text) {
            if (!w || !w->isVisible())
                return false;
            const QWidget *top = w->window();
            if (!top->isActiveWindow() && top->windowModality() == Qt::NonModal && !top->isModal())
                return false;
            show(text);
            return true;
        });
    }
    ~StatusTakerHolder() override { RemoveStatusTaker(m_id); }
    StatusTakerHolder(const StatusTakerHolder &) = delete;
    StatusTakerHolder &operator=(const StatusTakerHolder &) = delete;

private:
    int m_id = 0;
};

} // namespace

void TakeStatusLine(QWidget *window, std::function<void(const QString &)> show)
{
    if (window)
        new StatusTakerHolder(window, std::move(show));
}

namespace {

// A wrapped line whose text needs more lines than its place has grows upward, over the room
// no other widget of its window takes, so that no line of it is cut; a shorter text gives the
// room back.
void fitUpward(QLabel *label)
{
    QWidget *parent = label->parentWidget();
    if (!parent || !label->wordWrap())
        return;
    const char *const base = "statusLineBase";
    if (!label->property(base).isValid())
        label->setProperty(base, label->geometry());
    const QRect place = label->property(base).toRect();
    const int need = label->heightForWidth(place.width());
    int top = place.top();
    if (need > place.height()) {
        top = std::max(0, place.bottom() + 1 - need);
        // The widgets that show something above it (a frame's own widgets, not the frame).
        std::function<void(const QWidget *)> keepBelow = [&](const QWidget *holder) {
            for (const QObject *o : holder->children()) {
                const auto *w = qobject_cast<const QWidget *>(o);
                if (!w || w == label || w->isWindow() || !w->isVisible())
                    continue;
                const bool frame = qobject_cast<const QFrame *>(w) && !qobject_cast<const QLabel *>(w)
                                   && !w->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).isEmpty();
                if (frame) {
                    keepBelow(w);
                    continue;
                }
                const QRect g(w->mapTo(parent, QPoint(0, 0)), w->size());
                if (g.top() < place.top() && g.left() <= place.right() && g.right() >= place.left())
                    top = std::max(top, g.bottom() + 1);
            }
        };
        keepBelow(parent);
        top = std::min(top, place.top());
    }
    label->setGeometry(place.left(), top, place.width(), place.bottom() + 1 - top);
    label->raise();
}

} // namespace

void TakeStatusLine(QWidget *window, QLabel *line)
{
    QPointer<QLabel> label(line);
    TakeStatusLine(window, [label](const QString &text) {
        if (!label)
            return;
        label->setText(text);
        label->setToolTip(text);
        fitUpward(label);
    });
}
