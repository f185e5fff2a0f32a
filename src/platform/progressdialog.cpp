#include "platform/progressdialog.h"

#include "base/appinfo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QProgressDialog>

#include <limits>

namespace {

// The keys typed meanwhile go to the box and are lost with it: it says so.
QString withKeysNote(const QString &label)
{
    return label + QStringLiteral("\nКлавиши, нажатые до окончания, не будут приняты.");
}

// Neither Escape nor the title bar's cross ends work that goes on.
class WorkDialog final : public QProgressDialog
{
public:
    using QProgressDialog::QProgressDialog;
    void reject() override {}

protected:
    void closeEvent(QCloseEvent *event) override { event->ignore(); }
};

} // namespace

QProgressDialogSink::QProgressDialogSink(int showAfterMs)
    : m_showAfterMs(showAfterMs)
{
}

QProgressDialogSink::~QProgressDialogSink() { delete m_dialog; }

void QProgressDialogSink::begin(const QString &label, int steps)
{
    delete m_dialog;
    QWidget *parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : QApplication::activeWindow();
    // No cancel button: the work is one transaction, which is not broken off halfway.
    m_dialog = new WorkDialog(withKeysNote(label), QString(), 0, steps, parent);
    m_dialog->setWindowTitle(MainCaption());
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    // Shown by advance() when the work lasts, never by the dialog's own timer.
    m_dialog->setMinimumDuration(std::numeric_limits<int>::max());
    m_dialog->setMinimumWidth(360);
    m_since.start();
}

void QProgressDialogSink::relabel(const QString &label)
{
    if (m_dialog)
        m_dialog->setLabelText(withKeysNote(label));
}

void QProgressDialogSink::advance(int done)
{
    if (!m_dialog)
        return;
    if (!m_dialog->isVisible() && m_since.elapsed() >= m_showAfterMs)
        m_dialog->show();
    if (!m_dialog->isVisible())
        return;
    m_dialog->setValue(done);
    // What waits to be drawn is drawn; the keys and clicks wait for the work's end.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QProgressDialogSink::rescale(int steps)
{
    if (m_dialog) {
        m_dialog->setRange(0, steps);
        m_dialog->setValue(0);
    }
}

void QProgressDialogSink::end()
{
    const bool shown = m_dialog && m_dialog->isVisible();
    QPointer<QWidget> parent = m_dialog ? m_dialog->parentWidget() : nullptr;
    delete m_dialog;
    // The window the work was for is the clerk's again, whatever the window manager picks.
    if (shown && parent && parent->isVisible())
        parent->activateWindow();
}
