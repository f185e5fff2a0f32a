/*
 * Installs itself as the message sink until destroyed, then puts back the sink it replaced; it
 * answers questions from a queue and records every message.
 */
#include "common/scriptedmessages.h"

#include <QStringList>

ScriptedMessages::ScriptedMessages()
    : m_previous(CurrentMessageSink())
{
    SetMessageSink(this);
}

ScriptedMessages::~ScriptedMessages()
{
    SetMessageSink(m_previous);
}

MsgAnswer ScriptedMessages::show(MsgIcon icon, const QString &text, MsgButtons buttons, MsgAnswer defaultButton)
{
    if (m_whenShown)
        m_whenShown();
    // Only an Ok-only message is not a question: it gets Ok and counts as scripted, while a
    // question with an empty queue gets its default button.
    const bool question = buttons != MsgButtons::Ok;
    const bool scripted = question && !m_script.isEmpty();
    MsgAnswer a = MsgAnswer::Ok;
    if (question)
        a = scripted ? m_script.takeFirst() : defaultButton;
    m_shown << Shown{icon, text, buttons, defaultButton, a, scripted || !question};
    return a;
}

QStringList ScriptedMessages::texts() const
{
    QStringList out;
    for (const auto &s : m_shown)
        out << s.text;
    return out;
}
