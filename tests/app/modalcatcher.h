#pragma once

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>

// Closes every modal window as soon as it is up and records it, so that a command that
// opens one can run inside a test.
class ModalCatcher
{
public:
    explicit ModalCatcher(std::function<void(QWidget *)> inspect = {})
        : m_inspect(std::move(inspect))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                m_seen << w->objectName();
                if (m_inspect)
                    m_inspect(w);
                w->close();
            }
        });
        m_timer.start();
    }

    const QStringList &seen() const { return m_seen; }

private:
    QTimer m_timer;
    QStringList m_seen;
    std::function<void(QWidget *)> m_inspect;
};
