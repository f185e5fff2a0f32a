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

QString RowsStatusText(int row, int total, int selected)
{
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
    if (g_busy)
        g_busy(true);
}

BusyScope::~BusyScope()
{
    if (g_busy)
        g_busy(false);
}

void SetBusyHandler(std::function<void(bool)> handler) { g_busy = std::move(handler); }
