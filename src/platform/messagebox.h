#pragma once

#include "platform/messages.h"

// The message seam shown as QMessageBox with the application title.
class QMessageBoxSink final : public MessageSink
{
public:
    MsgAnswer show(MsgIcon icon, const QString &text, MsgButtons buttons,
                   MsgAnswer defaultButton) override;
};
