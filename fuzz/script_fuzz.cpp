// Fuzz target for the automation script parser (SETUP_SCRIPT). Refusal is fine when it names
// a line of the script; a parsed command must carry a line number within the text and keep
// its line as written. A crash, another exception or a sanitizer report is a finding.
// Seeds: the scripts of tests/e2e and the examples of docs/automation.md.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "automation/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t lines = 1;
  for (char c : text)
    if (c == '\n') ++lines;
  try {
    for (const automation::TScriptCommand& command : automation::ParseScript(text)) {
      if (command.Line < 1 || static_cast<std::size_t>(command.Line) > lines) std::abort();
      if (command.Name.empty() || text.find(command.Source) == std::string::npos) std::abort();
    }
  } catch (const automation::EScriptError& e) {
    if (e.Line < 1 || static_cast<std::size_t>(e.Line) > lines) std::abort();
  }
  return 0;
}
