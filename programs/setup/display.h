// Whether setup can open its windows here, asked before Qt is started (Qt aborts without one).
#pragma once

#include <string>

// True when a window system can be reached: QT_QPA_PLATFORM names a Qt platform (offscreen
// for an unattended run), or DISPLAY or WAYLAND_DISPLAY names a display. Otherwise false with
// `message` set to one line saying what setup needs and how to start an unattended run.
bool DisplayAvailable(std::string& message);
