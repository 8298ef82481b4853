/*
 * Writes what happens in a run to a file, one JSON object per line. While it is open, a
 * TTranscript hears the form library and the platform's warnings; the Record functions add what
 * the driver and the program report themselves. Both ways end in TTranscript::Write, and without
 * an open transcript the Record functions do nothing.
 */
#include "automation/transcript.h"

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "forms/core/form.h"
#include "forms/core/hooks.h"
#include "platform/base/codepage.h"
#include "platform/machine/warning.h"

namespace automation {

namespace {

std::string Utf8(const std::string& ansi) {
  return win::AnsiToUtf8(ansi);
}

// The open transcript file; it hears the form library while it is open.
class TTranscript : public forms::TFormsListener {
 public:
  explicit TTranscript(const std::string& path) : file_(path, std::ios::binary | std::ios::trunc) {
    // Thrown before anything is registered, since the destructor does not run for an object whose
    // constructor failed.
    if (!file_) throw std::runtime_error("Cannot create the transcript file " + path);
    forms::AddListener(this);
    // The platform's warnings (a package's programs running trusted, a sandbox that cannot be
    // made) are part of the run's record too.
    win::SetWarningListener([this](const std::string& text) {
      // The ordered kind keeps the keys as they were added, so "event" comes first in the line.
      nlohmann::ordered_json e;
      e["event"] = "warning";
      e["text"] = text;
      Write(e);
    });
  }
  // Both listeners go before file_ is closed, so no event can reach a closed file.
  ~TTranscript() override {
    win::SetWarningListener(nullptr);
    forms::RemoveListener(this);
  }
  TTranscript(const TTranscript&) = delete;
  TTranscript& operator=(const TTranscript&) = delete;

  // An indent of -1 keeps the object on one line, and line breaks inside texts are escaped. Bytes
  // that are not valid UTF-8 are replaced, where the default would throw.
  void Write(const nlohmann::ordered_json& event) {
    // Each line is flushed at once, so the transcript is complete even if the program dies.
    file_ << event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    file_.flush();
  }

  void MessageBoxAnswered(const forms::TMessageBoxRecord& r) override {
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

  void FormVisibilityChanged(forms::TForm& form, bool visible) override {
    nlohmann::ordered_json e;
    e["event"] = "form";
    e["form"] = form.ClassName();
    e["caption"] = Utf8(form.Caption());
    e["visible"] = visible;
    Write(e);
  }

  void ProgramEvent(const std::string& event,
                    const std::vector<forms::TEventField>& fields) override {
    nlohmann::ordered_json e;
    e["event"] = event;
    // A field named "event" would overwrite the event's own name. Only the texts are converted;
    // the names go in as they are.
    for (const forms::TEventField& f : fields)
      e[f.Name] = Utf8(f.Text);
    Write(e);
  }

 private:
  std::ofstream file_;
};

std::unique_ptr<TTranscript>& Current() {
  static std::unique_ptr<TTranscript> transcript;
  return transcript;
}

void Write(const nlohmann::ordered_json& event) {
  if (Current()) Current()->Write(event);
}

}  // namespace

void OpenTranscript(const std::string& path) {
  // The old transcript is closed first, so the same path can be opened again and two never listen
  // at once. If the new file cannot be created, none is open.
  Current().reset();
  if (path.empty()) return;
  Current() = std::make_unique<TTranscript>(path);
}

bool TranscriptOpen() {
  return Current() != nullptr;
}

void RecordScriptError(int line, const std::string& command, const std::string& message) {
  nlohmann::ordered_json e;
  e["event"] = "error";
  e["line"] = line;
  e["command"] = command;
  e["message"] = message;
  Write(e);
}

void RecordExit(int code, const std::string& reason) {
  nlohmann::ordered_json e;
  e["event"] = "exit";
  e["code"] = code;
  // Leaves the key out rather than writing an empty reason.
  if (!reason.empty()) e["reason"] = reason;
  Write(e);
}

void RecordEvent(const nlohmann::ordered_json& event) {
  Write(event);
}

}  // namespace automation
