/*
 * Sets or removes the start-up password from the command line. SetPasswordCommand asks twice
 * through a supplied reader and stores the answer only when both answers agree after trimming.
 * ReadSecretFromTerminal is one such reader: it prompts on stderr and reads one line from standard
 * input, with echo off when the input is a terminal.
 */
#include "shell/passwordcli.h"

#include "shell/password.h"

#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

#include <termios.h>
#include <unistd.h>

// Returns 0 on success and 1 whenever the password is left as it was, including when the reader
// gives nothing at end of input.
int SetPasswordCommand(const SecretReader &read, QTextStream &out)
{
    const auto first = read(QStringLiteral("Новый пароль (пустой ответ снимает пароль): "));
    if (!first) {
        out << QStringLiteral("Пароль не изменен.") << Qt::endl;
        return 1;
    }
    const auto second = read(QStringLiteral("Повторите пароль: "));
    if (!second) {
        out << QStringLiteral("Пароль не изменен.") << Qt::endl;
        return 1;
    }
    if (first->trimmed() != second->trimmed()) {
        out << QStringLiteral("Пароли не совпадают. Пароль не изменен.") << Qt::endl;
        return 1;
    }
    if (!StorePassword(*first)) {
        out << QStringLiteral("Не удалось сохранить пароль. Пароль не изменен.") << Qt::endl;
        return 1;
    }
    out << (first->trimmed().isEmpty() ? QStringLiteral("Пароль снят.") : QStringLiteral("Пароль сохранен."))
        << Qt::endl;
    return 0;
}

std::optional<QString> ReadSecretFromTerminal(const QString &prompt)
{
    std::fputs(prompt.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);

    termios saved{};
    // Echo is changed only when stdin is a terminal whose settings could be read.
    const bool quietened = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (quietened) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // ECHONL still echoes the newline so the next output starts on its own line; with no
        // terminal, that newline is written by hand below.
        quiet.c_lflag |= ECHONL;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    const bool got = bool(std::getline(std::cin, line));
    // The saved settings are restored before the result is checked, so an end of input does not
    // leave the terminal silent.
    if (quietened)
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    else
        std::fputc('\n', stderr);
    if (!got)
        return std::nullopt;
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
}
