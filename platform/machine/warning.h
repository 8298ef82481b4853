// Warnings the platform gives the user (UTF-8): one line on standard error, and to a listener
// that a layer above registers (the automation transcript), since the platform knows nothing
// of what records a run.
#pragma once

#include <functional>
#include <string>

namespace win {

using WarningListener = std::function<void(const std::string& text)>;

// Replaces the listener; an empty one removes it.
void SetWarningListener(WarningListener listener);

// Writes "warning: TEXT" on standard error and tells the listener.
void Warn(const std::string& text);

}  // namespace win
