#pragma once

#include <functional>

// Long loops (batch import, archive clean-up) call pumpEvents() after each
// file so the window can repaint. The program installs a pump that processes
// pending events; the command-line tool and tests keep the default no-op.
void pumpEvents();
void setEventPump(std::function<void()> pump);
