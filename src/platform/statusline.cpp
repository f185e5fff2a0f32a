#include "platform/statusline.h"

#include "platform/status.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QWidget>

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

void TakeStatusLine(QWidget *window, QLabel *line)
{
    QPointer<QLabel> label(line);
    TakeStatusLine(window, [label](const QString &text) {
        if (!label)
            return;
        label->setText(text);
        label->setToolTip(text);
    });
}
