#include "platform/status.h"

namespace {
std::function<void(const QString &)> g_handler;
QString g_text;
} // namespace

void SetStatusText(const QString &text)
{
    g_text = text;
    if (g_handler)
        g_handler(text);
}

QString CurrentStatusText() { return g_text; }

void SetStatusHandler(std::function<void(const QString &)> handler) { g_handler = std::move(handler); }

namespace {
std::function<void(bool)> g_busy;
} // namespace

BusyScope::BusyScope()
{
    if (g_busy)
        g_busy(true);
}

BusyScope::~BusyScope()
{
    if (g_busy)
        g_busy(false);
}

void SetBusyHandler(std::function<void(bool)> handler) { g_busy = std::move(handler); }
