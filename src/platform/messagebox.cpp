#include "platform/messagebox.h"

#include "base/appinfo.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>

namespace {

// A box with no window to stand in front of (at start-up, before the main window, the splash
// being no window of work) stands in the middle of the screen: the window manager would put
// one of no position of its own beside the splash, in a corner, and Qt puts one over the
// splash at its upper third. Placed once its size is known.
class PlacedMessageBox final : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent *e) override
    {
        QMessageBox::showEvent(e);
        if (parentWidget() && parentWidget()->window()->windowType() != Qt::SplashScreen)
            return;
        QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            move(screen->availableGeometry().center() - rect().center());
    }
};

QMessageBox::StandardButton toButton(MsgAnswer a)
{
    switch (a) {
    case MsgAnswer::Ok: return QMessageBox::Ok;
    case MsgAnswer::Cancel: return QMessageBox::Cancel;
    case MsgAnswer::Yes: return QMessageBox::Yes;
    case MsgAnswer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

} // namespace

class QMessageBoxSink::Tracker : public QObject
{
public:
    Tracker()
    {
        if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
            connect(app, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
                if (now && !qobject_cast<QMessageBox *>(now->window()))
                    last = now->window();
            });
        last = QApplication::activeWindow();
    }
    QPointer<QWidget> last;
};

QMessageBoxSink::QMessageBoxSink()
    : m_tracker(new Tracker)
{
}

QMessageBoxSink::~QMessageBoxSink() { delete m_tracker; }

MsgAnswer QMessageBoxSink::show(MsgIcon icon, const QString &text, MsgButtons buttons,
                                MsgAnswer defaultButton)
{
    // On the heap behind a guard: the parent window may close and take the box with it
    // while it is open, which must not end in a double delete.
    QWidget *parent = QApplication::activeWindow();
    if (!parent && m_tracker->last && m_tracker->last->isVisible())
        parent = m_tracker->last;
    QPointer<QMessageBox> guard = new PlacedMessageBox(parent);
    QMessageBox &box = *guard;
    box.setWindowTitle(MainCaption());
    box.setText(text);
    switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case MsgButtons::Ok: set = QMessageBox::Ok; break;
    case MsgButtons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case MsgButtons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case MsgButtons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    }
    box.setStandardButtons(set);
    if (set.testFlag(toButton(defaultButton)))
        box.setDefaultButton(toButton(defaultButton));
    if (set.testFlag(QMessageBox::Cancel))
        box.setEscapeButton(QMessageBox::Cancel);
    else if (buttons == MsgButtons::YesNo)
        box.setEscapeButton(QMessageBox::No);

    const QPointer<QWidget> asked = parent;
    const int result = box.exec();
    delete guard.data();
    // The keys go back to the window that asked: a busy window manager may leave the focus
    // nowhere when the box goes, and the clerk's next keys would be lost.
    if (asked && asked->isVisible() && !QApplication::activeWindow())
        asked->activateWindow();
    switch (result) {
    case QMessageBox::Yes: return MsgAnswer::Yes;
    case QMessageBox::No: return MsgAnswer::No;
    case QMessageBox::Cancel: return MsgAnswer::Cancel;
    case QMessageBox::Ok: return MsgAnswer::Ok;
    default: break;
    }
    // Closed by the window manager: the safe answer.
    return set.testFlag(QMessageBox::Cancel) ? MsgAnswer::Cancel
           : buttons == MsgButtons::YesNo   ? MsgAnswer::No
                                            : MsgAnswer::Ok;
}
