/*
 * Holds one replaceable callback for pumpEvents(), which does nothing while it is empty.
 */
#include "shell/EventPump.h"

#include <utility>

namespace {
std::function<void()>& pump() {
  static std::function<void()> p;
  return p;
}
}  // namespace

void pumpEvents() {
  if (pump()) pump()();
}

void setEventPump(std::function<void()> p) { pump() = std::move(p); }
