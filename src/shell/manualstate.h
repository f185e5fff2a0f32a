#pragma once

#include <functional>

// The main window's item "&Руководство пользователя" is enabled exactly while the manual
// exists; every ManualOpen tells the handler what it found.
void SetManualStateHandler(std::function<void(bool available)> handler);
