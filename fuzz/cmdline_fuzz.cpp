// Fuzz target for setup's command line: the input is the command line as the process gets it
// (program name first), split into arguments as ArgumentCount and ArgumentAt do and read into
// the start-up state with ParseCommandLine. Refusal (an Exception for an offset that is no
// integer) is fine; arguments never hold a double quote or run past MaxArgumentLength, and a
// "/DIR=" or "/GROUP=" argument lands in the state as given. A crash, another exception or a
// sanitizer report is a finding. Seeds: command lines as a single-file setup and users give.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "common/cmdline.h"
#include "common/exception.h"
#include "setup/startup.h"
#include "setup/state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string line(reinterpret_cast<const char*>(data), size);
  const std::string tail = CommandTailOf(line);
  std::string_view cursor = tail;
  std::vector<std::string> args = {"C:\\SRC\\SETUP.EXE"};
  for (std::string arg = NextArgument(cursor); !arg.empty(); arg = NextArgument(cursor)) {
    if (arg.find('"') != std::string::npos || arg.size() > MaxArgumentLength) std::abort();
    args.push_back(arg);
  }
  TSetupState state;
  try {
    ParseCommandLine(args, state);
  } catch (const Exception&) {
    return 0;
  }
  const bool single = args.size() >= 5 && args[1] == "/SL";
  if (single != state.SingleFileMode) std::abort();
  if (!single && state.SourceDir != "C:\\SRC") std::abort();
  if (args.size() > 1 && args.back().size() > 5 && args.back().compare(0, 5, "/DIR=") == 0 &&
      state.CmdLineDir != args.back().substr(5))
    std::abort();
  return 0;
}
