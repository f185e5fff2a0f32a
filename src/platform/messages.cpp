/*
 * Routes every message through one global sink: the installed one, or a built-in sink that prints
 * to stderr. HeldMessages installs itself on construction and records each message, returning the
 * default answer. It can put the outer sink back either silently (release, also run on
 * destruction) or after showing the recorded messages through that sink (replay).
 */
#include "platform/messages.h"

#include <cstdio>

namespace {

class StderrSink final : public MessageSink
{
public:
    // Never asks: the answer is always the default button passed in.
    MsgAnswer show(MsgIcon, const QString &text, MsgButtons, MsgAnswer defaultButton) override
    {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return defaultButton;
    }
};

StderrSink g_stderrSink;
MessageSink *g_sink = nullptr;

} // namespace

void SetMessageSink(MessageSink *sink) { g_sink = sink; }

MessageSink *CurrentMessageSink() { return g_sink ? g_sink : &g_stderrSink; }

void MsgWarning(const QString &text)
{
    CurrentMessageSink()->show(MsgIcon::Warning, text, MsgButtons::Ok, MsgAnswer::Ok);
}

void MsgInfo(const QString &text)
{
    CurrentMessageSink()->show(MsgIcon::Information, text, MsgButtons::Ok, MsgAnswer::Ok);
}

void MsgError(const QString &text)
{
    CurrentMessageSink()->show(MsgIcon::Error, text, MsgButtons::Ok, MsgAnswer::Ok);
}

void MsgPlain(const QString &text)
{
    CurrentMessageSink()->show(MsgIcon::None, text, MsgButtons::Ok, MsgAnswer::Ok);
}

MsgAnswer MsgQuestion(const QString &text, MsgButtons buttons, MsgAnswer defaultButton, MsgIcon icon)
{
    return CurrentMessageSink()->show(icon, text, buttons, defaultButton);
}

HeldMessages::HeldMessages()
    : m_outer(CurrentMessageSink())
{
    SetMessageSink(this);
}

HeldMessages::~HeldMessages() { release(); }

MsgAnswer HeldMessages::show(MsgIcon icon, const QString &text, MsgButtons buttons, MsgAnswer defaultButton)
{
    m_held.push_back({icon, text, buttons, defaultButton});
    return defaultButton;
}

void HeldMessages::release()
{
    // Restores the outer sink only while this one is still the current sink, so a sink installed
    // later is not overwritten. Calling it twice does nothing more.
    if (CurrentMessageSink() == this)
        SetMessageSink(m_outer);
}

void HeldMessages::replay()
{
    release();
    // Shown after the outer sink is restored, so each message goes straight to it. Any answers to
    // questions are ignored.
    for (const Held &h : m_held)
        m_outer->show(h.icon, h.text, h.buttons, h.defaultButton);
    m_held.clear();
}
