// What a program's main calls to be driven by a script: automation::Start reads the
// environment, opens the transcript and starts the driver, both listening to the form
// library's hooks from then on.
#pragma once

namespace automation {

// Opens SETUP_TRANSCRIPT and starts SETUP_SCRIPT (with SETUP_SCRIPT_TIMEOUT) when they are
// set; call once the application object exists. Returns whether a script runs. Throws
// EScriptError or std::runtime_error for a script or transcript that cannot be read or
// created (a misuse before start-up).
bool Start();

}  // namespace automation
