/*
 * Turns SIGTERM and SIGINT into a callback run from the event loop. The handler writes one byte to
 * one end of a socket pair. A QSocketNotifier on the other end drains it and calls the stored
 * callback.
 */
#include "app/signalquit.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_fds[2] = {-1, -1};
std::function<void()> g_onSignal;

void handler(int)
{
    // Only async-signal-safe work here: one byte into the pipe.
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(g_fds[0], &byte, 1);
}

} // namespace

bool InstallQuitSignals(std::function<void()> onSignal)
{
    g_onSignal = std::move(onSignal);
    // A repeat call only replaces the callback; the socket pair and the notifier are made once.
    if (g_fds[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0)
            return false;
        auto *notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
            char buffer[64];
            // Several signals that arrive before the loop wakes are drained together and give one
            // callback.
            while (::read(g_fds[1], buffer, sizeof buffer) > 0) {
            }
            if (g_onSignal)
                g_onSignal();
        });
    }
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(SIGTERM, &action, nullptr) == 0 && ::sigaction(SIGINT, &action, nullptr) == 0;
}
