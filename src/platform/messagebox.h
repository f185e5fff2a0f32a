#pragma once

#include "platform/messages.h"

// The message seam shown as QMessageBox with the application title.
// A box stands in front of the active window or, while none is active (the window manager
// has not yet given the window back after a box closed), of the window active last. One with
// no window of work to stand in front of (at start-up) stands in the middle of the screen.
class QMessageBoxSink final : public MessageSink
{
public:
    QMessageBoxSink();
    ~QMessageBoxSink() override;
    MsgAnswer show(MsgIcon icon, const QString &text, MsgButtons buttons,
                   MsgAnswer defaultButton) override;

private:
    class Tracker;
    Tracker *m_tracker;
};
