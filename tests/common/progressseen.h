#pragma once

#include "platform/messages.h"
#include "platform/progress.h"

#include <QStringList>

// The progress a command showed (the labels begun, the steps told) and the messages it gave
// while one stood open: no question or report may stand behind a progress. Passes the
// messages on to the sink installed before it.
class ProgressSeen final : public ProgressSink, public MessageSink
{
public:
    ProgressSeen()
        : m_next(CurrentMessageSink())
    {
        SetProgressSink(this);
        SetMessageSink(this);
    }
    ~ProgressSeen() override
    {
        SetMessageSink(m_next);
        SetProgressSink(nullptr);
    }
    void begin(const QString &label, int) override
    {
        begun << label;
        ++open;
    }
    void relabel(const QString &) override {}
    void advance(int) override { ++told; }
    void end() override { --open; }
    MsgAnswer show(MsgIcon icon, const QString &text, MsgButtons buttons, MsgAnswer defaultButton) override
    {
        if (open > 0)
            overMessages << text;
        return m_next->show(icon, text, buttons, defaultButton);
    }

    QStringList begun, overMessages;
    int open = 0, told = 0;

private:
    MessageSink *m_next;
};
