#pragma once

#include "platform/messages.h"

#include <QList>
#include <QString>

#include <functional>

// Answers the message seam from a script and records every message, so that no test ever
// waits on a dialog. A question with no scripted answer takes its default button and is
// marked unscripted.
class ScriptedMessages final : public MessageSink
{
public:
    struct Shown
    {
        MsgIcon icon;
        QString text;
        MsgButtons buttons;
        MsgAnswer defaultButton;
        MsgAnswer answer;
        bool scripted;
    };

    ScriptedMessages();  // installs itself
    ~ScriptedMessages() override; // restores the default sink

    void answer(MsgAnswer a) { m_script << a; }
    // Runs while each message is up, as a box would take the focus and give it back.
    void whenShown(std::function<void()> act) { m_whenShown = std::move(act); }
    MsgAnswer show(MsgIcon icon, const QString &text, MsgButtons buttons, MsgAnswer defaultButton) override;

    const QList<Shown> &shown() const { return m_shown; }
    QStringList texts() const;
    QString last() const { return m_shown.isEmpty() ? QString() : m_shown.last().text; }
    int count() const { return int(m_shown.size()); }
    int pendingAnswers() const { return int(m_script.size()); }
    void clear() { m_shown.clear(); m_script.clear(); }

private:
    QList<MsgAnswer> m_script;
    std::function<void()> m_whenShown;
    QList<Shown> m_shown;
    MessageSink *m_previous;
};
