// Fuzz target for the Program Manager's DDE command parser (the text of an XTYP_EXECUTE): the
// input is the command text, split with ParseProgmanCommands. A refusal must leave no
// commands; a text that parses gives at least one command, each named by a word of letters. A crash
// or a sanitizer report is a finding. Seeds: command texts as the DDE client sends them.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/progman/progman_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<win::ProgmanCommand> commands;
  if (!win::ParseProgmanCommands(text, commands)) {
    if (!commands.empty()) std::abort();
    return 0;
  }
  if (commands.empty()) std::abort();
  for (const win::ProgmanCommand& command : commands) {
    if (command.name.empty()) std::abort();
    for (char c : command.name)
      if (!std::isalpha(static_cast<unsigned char>(c))) std::abort();
  }
  return 0;
}
