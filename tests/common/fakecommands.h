/*
 * MainCommands double for tests: each call appends "SprOpen <code>" or the handler's name to
 * calls. A test can then compare calls with an expected list to see which commands a menu or key
 * triggered, and in what order.
 */
#pragma once

#include "shell/maincommands.h"

#include <QString>
#include <QStringList>

// Stands in for the main window: records each command called by name, in order.
class FakeCommands final : public MainCommands
{
public:
    QStringList calls;
    void SprOpen(int code) override { calls << QStringLiteral("SprOpen %1").arg(code); }
    void mnuVP_Click() override { calls << QStringLiteral("mnuVP_Click"); }
    void mnuPP_Click() override { calls << QStringLiteral("mnuPP_Click"); }
    void mnuReiting_Click() override { calls << QStringLiteral("mnuReiting_Click"); }
    void mnuCourse_Click() override { calls << QStringLiteral("mnuCourse_Click"); }
    void mnuFileCr_Click() override { calls << QStringLiteral("mnuFileCr_Click"); }
    void mnuHelpManual_Click() override { calls << QStringLiteral("mnuHelpManual_Click"); }
};
