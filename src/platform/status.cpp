/*
 * Keeps the last status text and routes each new one. SetStatusText offers it to the registered
 * takers, newest first, and stops at the first that accepts; if none accepts, it goes to the
 * installed handler. SetMainStatusText skips the takers and goes straight to the handler. Each
 * taker is held with an id from a counter that only grows. BusyScope sends true to the busy
 * handler when it is made and false when it is destroyed.
 */
#include "platform/status.h"

#include <QList>

#include <utility>

namespace {
std::function<void(const QString &)> g_handler;
QString g_text;
QList<std::pair<int, std::function<bool(const QString &)>>> g_takers; // the latest last
// The first id handed out is 1, and ids are never reused, so removing an id a second time finds
// nothing.
int g_lastTaker = 0;
} // namespace

void SetStatusText(const QString &text)
{
    // The text is remembered even when a taker shows it, so CurrentStatusText returns the latest
    // text whoever displayed it.
    g_text = text;
    // A copy: a taker may add or remove takers while it shows the text.
    const auto takers = g_takers;
    for (auto t = takers.crbegin(); t != takers.crend(); ++t)
        if (t->second && t->second(text))
            return;
    if (g_handler)
        g_handler(text);
}

void SetMainStatusText(const QString &text)
{
    g_text = text;
    if (g_handler)
        g_handler(text);
}

int AddStatusTaker(std::function<bool(const QString &)> taker)
{
    g_takers.append({++g_lastTaker, std::move(taker)});
    return g_lastTaker;
}

void RemoveStatusTaker(int id)
{
    g_takers.removeIf([id](const auto &t) { return t.first == id; });
}

QString CurrentStatusText() { return g_text; }

QString RowsStatusText(int row, int total, int selected)
{
    // For example, (0, 12) gives the total alone, (3, 12) gives the row and the total, and (3, 12,
    // 2) adds two selected rows.
    if (row <= 0)
        return QStringLiteral("Всего строк: %1.").arg(total);
    QString text = QStringLiteral("Строка: %1. Всего строк: %2. ").arg(row).arg(total);
    if (selected >= 0)
        text += QStringLiteral("Выделено строк: %1.").arg(selected);
    return text;
}

void SetStatusHandler(std::function<void(const QString &)> handler) { g_handler = std::move(handler); }

namespace {
std::function<void(bool)> g_busy;
} // namespace

BusyScope::BusyScope()
{
    // Each scope sends exactly one true and one false, so counting nested scopes is left to the
    // handler.
    if (g_busy)
        g_busy(true);
}

BusyScope::~BusyScope()
{
    if (g_busy)
        g_busy(false);
}

void SetBusyHandler(std::function<void(bool)> handler) { g_busy = std::move(handler); }
