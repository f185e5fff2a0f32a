#pragma once

#include "platform/progress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>


// The progress seam shown as a QProgressDialog in front of the active window: it comes up
// once the work has lasted showAfterMs and moves with each step told, the windows behind it
// repainted meanwhile; the clerk's keys wait until the work is done.
class QProgressDialogSink final : public ProgressSink
{
public:
    explicit QProgressDialogSink(int showAfterMs = 400);
    ~QProgressDialogSink() override;
    void begin(const QString &label, int steps) override;
    void relabel(const QString &label) override;
    void advance(int done) override;
    void rescale(int steps) override;
    void end() override;

    QProgressDialog *dialog() const { return m_dialog; }

private:
    int m_showAfterMs;
    QPointer<QProgressDialog> m_dialog;
    QElapsedTimer m_since;
};
