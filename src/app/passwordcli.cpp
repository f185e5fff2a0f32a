/*
 * Sets the password from the command line. SetPasswordCommand asks through the reader it is given,
 * compares the two trimmed answers and stores the first with StorePassword. ReadSecretFromTerminal
 * is the terminal reader: it turns echo off for one line. While echo is off, a file-scope copy of
 * the terminal settings and a handler on four ending signals put the terminal back if the run is
 * cut short.
 */
#include "app/passwordcli.h"

#include "shell/password.h"

#include <QTextStream>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace {

// The signal handler reads this, so it is filled before the handler is installed.
termios g_savedTerminal{};

// Ctrl+C (or another ending signal) while the echo is off must not leave the terminal
// without it: put it back, then end as the signal would have.
void restoreTerminalAndEnd(int signal)
{
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_savedTerminal);
    // With the default action restored, the re-raised signal ends the process instead of calling
    // this handler again.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

} // namespace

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
    // Answers that differ only in surrounding spaces count as equal, yet the untrimmed first
    // answer is what gets stored.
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
    // Echo is turned off only for a real terminal whose settings could be read; piped input is
    // read plainly.
    const bool quietened = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    struct sigaction previous[std::size(EndingSignals)] = {};
    if (quietened) {
        g_savedTerminal = saved;
        struct sigaction restore = {};
        restore.sa_handler = restoreTerminalAndEnd;
        sigemptyset(&restore.sa_mask);
        for (size_t i = 0; i < std::size(EndingSignals); ++i)
            sigaction(EndingSignals[i], &restore, &previous[i]);
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // ECHONL still echoes the newline, so the cursor moves on after Enter even with ECHO off.
        quiet.c_lflag |= ECHONL;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    const bool got = bool(std::getline(std::cin, line));
    if (quietened) {
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        for (size_t i = 0; i < std::size(EndingSignals); ++i)
            sigaction(EndingSignals[i], &previous[i], nullptr);
    } else {
        std::fputc('\n', stderr);
    }
    if (!got)
        return std::nullopt;
    return QString::fromLocal8Bit(line.data(), qsizetype(line.size()));
}
