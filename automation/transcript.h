// The transcript (SETUP_TRANSCRIPT): one JSON object per line for every message box, every
// form shown or hidden, every event the program reports (wizard pages, status texts),
// script errors and the exit code. Texts are written as UTF-8.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace automation {

// Opens the transcript file (truncating it) and starts listening to the form library; an
// empty path closes it. Throws std::runtime_error when the file cannot be created.
void OpenTranscript(const std::string& path);
bool TranscriptOpen();

// A script command that failed; the texts in UTF-8.
void RecordScriptError(int line, const std::string& command, const std::string& message);
// The exit event; reason (completed, cancelled, failed, misuse, restart-required) is left
// out when empty.
void RecordExit(int code, const std::string& reason = "");
// Any other event of the program, written as it is (texts in UTF-8).
void RecordEvent(const nlohmann::ordered_json& event);

}  // namespace automation
