/*
 * Keeps one MainCommands pointer, stored and returned unchanged.
 */
#include "shell/maincommands.h"

namespace {
MainCommands *g_commands = nullptr;
}

MainCommands *TheMainCommands() { return g_commands; }
void SetMainCommands(MainCommands *commands) { g_commands = commands; }
