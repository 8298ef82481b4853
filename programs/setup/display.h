// Whether setup can show its windows at all, checked before anything else happens, so that
// a run without a display creates nothing (no machine) and says what to do.
#pragma once

#include <string>

// A display is there when DISPLAY or WAYLAND_DISPLAY is set, or QT_QPA_PLATFORM names the
// platform to use (offscreen for an unattended run).
bool HasDisplay();

// The one line that says what is missing and how to run unattended (no line end).
std::string NoDisplayMessage();
