// Fuzz target for the automation script parser (SETUP_SCRIPT). Refusal is fine when it names
// a line of the script; a parsed command must carry a line number within the text and keep
// its line as written (its source ends that line, blanks before it and a final CR aside). A
// crash, another exception or a sanitizer report is a finding.
// Seeds: the scripts of tests/e2e and the examples of docs/automation.md.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "automation/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  // Where each line starts, and one past the end for the last.
  std::vector<std::size_t> starts = {0};
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') starts.push_back(i + 1);
  const std::size_t lines = starts.size();
  starts.push_back(text.size() + 1);
  try {
    for (const automation::TScriptCommand& command : automation::ParseScript(text)) {
      if (command.Line < 1 || static_cast<std::size_t>(command.Line) > lines) std::abort();
      const std::size_t begin = starts[command.Line - 1];
      std::size_t end = starts[command.Line] - 1;  // its LF, or the end of the text
      if (end > begin && text[end - 1] == '\r') --end;
      const std::string& source = command.Source;
      if (command.Name.empty() || source.size() > end - begin ||
          text.compare(end - source.size(), source.size(), source) != 0)
        std::abort();
    }
  } catch (const automation::EScriptError& e) {
    if (e.Line < 1 || static_cast<std::size_t>(e.Line) > lines) std::abort();
  }
  return 0;
}
