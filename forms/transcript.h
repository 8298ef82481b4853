// The transcript (SETUP_TRANSCRIPT): one JSON object per line for every message box, every
// form shown or hidden, every wizard page, script errors and the exit code. Texts are
// written as UTF-8.
#pragma once

#include <string>

namespace forms {

// Opens the transcript file (truncating it); an empty path closes it. Throws
// std::runtime_error when the file cannot be created.
void OpenTranscript(const std::string& path);
bool TranscriptOpen();

struct TMessageBoxRecord {
  std::string Kind;  // "mkStop" when the box came through ShowMessageBox, else empty
  std::string Icon;
  std::string Caption;  // code page 936
  std::string Text;     // code page 936
  std::string Buttons;
  std::string Answer;
  std::string By;  // "script", "default" or "user"
};

void RecordMessageBox(const TMessageBoxRecord& record);
// A form shown (visible) or hidden; the caption in code page 936.
void RecordFormEvent(const std::string& formClass, const std::string& caption, bool visible);
// A wizard page made current ("pgSelectFolder").
void RecordPage(const std::string& page);
// A script command that failed; the texts in UTF-8.
void RecordScriptError(int line, const std::string& command, const std::string& message);
void RecordExit(int code);
// A remark of the program about its run (UTF-8), such as a step it cannot carry out.
void RecordNote(const std::string& text);

}  // namespace forms
