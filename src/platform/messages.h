#pragma once

#include <QString>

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
