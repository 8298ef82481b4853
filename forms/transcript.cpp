/*
 * Appends one JSON object per line to a file that the whole process shares. Each Record function
 * builds its event and passes it to Write, which drops it when no transcript is open, so callers
 * need not check first. Captions and message texts are converted from code page 936 on the way.
 */
#include "automation/transcript.h"

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/base/codepage.h"

namespace forms {

namespace {

// A null pointer means that the transcript is closed.
std::unique_ptr<std::ofstream>& File() {
  static std::unique_ptr<std::ofstream> file;
  return file;
}

// ordered_json keeps the keys in the order they were added. Indent -1 puts the event on one line,
// with line breaks in texts escaped, and the replace handler substitutes invalid UTF-8 where dump
// would otherwise throw.
void Write(const nlohmann::ordered_json& event) {
  auto& file = File();
  if (!file) return;
  // Each line is flushed at once, so the transcript is complete even if the program dies.
  *file << event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
  file->flush();
}

std::string Utf8(const std::string& ansi) {
  return win::AnsiToUtf8(ansi);
}

}  // namespace

void OpenTranscript(const std::string& path) {
  // The old file is closed first, so a failed open leaves no transcript open.
  File().reset();
  if (path.empty()) return;
  auto file = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
  if (!*file) throw std::runtime_error("Cannot create the transcript file " + path);
  File() = std::move(file);
}

bool TranscriptOpen() {
  return File() != nullptr;
}

void RecordMessageBox(const TMessageBoxRecord& r) {
  nlohmann::ordered_json e;
  e["event"] = "messagebox";
  if (!r.Kind.empty()) e["kind"] = r.Kind;
  e["icon"] = r.Icon;
  e["caption"] = Utf8(r.Caption);
  e["text"] = Utf8(r.Text);
  e["buttons"] = r.Buttons;
  e["answer"] = r.Answer;
  e["by"] = r.By;
  Write(e);
}

void RecordFormEvent(const std::string& formClass, const std::string& caption, bool visible) {
  nlohmann::ordered_json e;
  e["event"] = "form";
  e["form"] = formClass;
  e["caption"] = Utf8(caption);
  e["visible"] = visible;
  Write(e);
}

void RecordPage(const std::string& page) {
  nlohmann::ordered_json e;
  e["event"] = "page";
  e["page"] = page;
  Write(e);
}

void RecordScriptError(int line, const std::string& command, const std::string& message) {
  nlohmann::ordered_json e;
  e["event"] = "error";
  e["line"] = line;
  // Written unconverted, as is the message, so both must already be UTF-8.
  e["command"] = command;
  e["message"] = message;
  Write(e);
}

void RecordExit(int code) {
  nlohmann::ordered_json e;
  e["event"] = "exit";
  e["code"] = code;
  Write(e);
}

}  // namespace forms
