// The display check of the setup program.
#include "programs/setup/display.h"

#include "platform/host/environment.h"

// One non-empty variable is enough; one set to an empty string does not count. message is written
// only when the result is false.
bool DisplayAvailable(std::string& message) {
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
    if (!host::Variable(name).empty()) return true;
  message =
      "setup: no display (DISPLAY is not set); run it on a desktop, or unattended with "
      "--unattended, or with QT_QPA_PLATFORM=offscreen SETUP_SCRIPT=FILE (see setup --help)";
  return false;
}
