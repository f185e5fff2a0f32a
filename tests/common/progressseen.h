#pragma once

#include "platform/messages.h"
#include "platform/progress.h"

#include <QStringList>

// Counts the messages given while a progress stands open (open: how many stand open now, kept
// by the caller's progress sink): no question or report may stand behind a progress. Passes
// the messages on to the sink installed before it.
class MessagesOverProgress final : public MessageSink
{
public:
    explicit MessagesOverProgress(const int &open)
        : m_open(open)
        , m_next(CurrentMessageSink())
    {
        SetMessageSink(this);
    }
    ~MessagesOverProgress() override { SetMessageSink(m_next); }
    MsgAnswer show(MsgIcon icon, const QString &text, MsgButtons buttons, MsgAnswer defaultButton) override
    {
        ++asked;
        if (m_open > 0)
            over << text;
        return m_next->show(icon, text, buttons, defaultButton);
    }

    int asked = 0;
    QStringList over;

private:
    const int &m_open;
    MessageSink *m_next;
};

// The progress a command showed (the labels begun, the steps told), with the messages it gave
// while one stood open.
class ProgressSeen final : public ProgressSink
{
public:
    ProgressSeen() { SetProgressSink(this); }
    ~ProgressSeen() override { SetProgressSink(nullptr); }
    void begin(const QString &label, int) override
    {
        begun << label;
        ++open;
    }
    void relabel(const QString &) override {}
    void advance(int) override { ++told; }
    void end() override { --open; }

    QStringList begun;
    int open = 0, told = 0;
    MessagesOverProgress messages{open};
};
