#include "programs/setup/display.h"

#include <cstdlib>

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

}  // namespace

bool HasDisplay() {
  return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM");
}

std::string NoDisplayMessage() {
  return "setup: no display (DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are not set); to run "
         "unattended, set QT_QPA_PLATFORM=offscreen and SETUP_SCRIPT=FILE (see "
         "docs/automation.md)";
}
