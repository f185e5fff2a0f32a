#pragma once

#include <QString>

#include <vector>

// Every message box of the system goes through this seam, so that the core library can
// ask and warn without knowing about widgets, and tests can answer ahead of time.

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MsgAnswer { Ok, Cancel, Yes, No };

class MessageSink
{
public:
    virtual ~MessageSink() = default;
    virtual MsgAnswer show(MsgIcon icon, const QString &text, MsgButtons buttons,
                           MsgAnswer defaultButton) = 0;
};

// The sink is not owned; nullptr restores the default one, which writes to stderr and
// takes the default button (used by command-line tools).
void SetMessageSink(MessageSink *sink);
MessageSink *CurrentMessageSink();

void MsgWarning(const QString &text);
void MsgInfo(const QString &text);
void MsgError(const QString &text);
void MsgPlain(const QString &text);
MsgAnswer MsgQuestion(const QString &text, MsgButtons buttons = MsgButtons::YesNo,
                      MsgAnswer defaultButton = MsgAnswer::Yes, MsgIcon icon = MsgIcon::Question);

// Holds what is told (never asked: a question takes its default) while it is installed, until
// it is known whether and how to say it: replay() shows it through the sink it replaced,
// release() drops it.
class HeldMessages final : public MessageSink
{
public:
    HeldMessages();
    ~HeldMessages() override;
    HeldMessages(const HeldMessages &) = delete;
    HeldMessages &operator=(const HeldMessages &) = delete;

    MsgAnswer show(MsgIcon icon, const QString &text, MsgButtons buttons, MsgAnswer defaultButton) override;
    // The sink it replaced is put back; what was held stays unsaid.
    void release();
    // The sink it replaced is put back and shows what was held, in order.
    void replay();

private:
    struct Held
    {
        MsgIcon icon;
        QString text;
        MsgButtons buttons;
        MsgAnswer defaultButton;
    };
    MessageSink *m_outer;
    std::vector<Held> m_held;
};
