#pragma once

#include <QString>

#include <functional>
#include <optional>

class QTextStream;

// Reads one secret after a prompt; nullopt when the input has ended.
using SecretReader = std::function<std::optional<QString>(const QString &prompt)>;

// The command-line way to set the start-up password: asks for it twice and stores its
// hash; an empty answer removes the password. Returns the process exit code.
int SetPasswordCommand(const SecretReader &read, QTextStream &out);

// Reads a line from the terminal without echoing it (plain reading when the input is not
// a terminal).
std::optional<QString> ReadSecretFromTerminal(const QString &prompt);
