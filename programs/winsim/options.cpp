// What the winsim subcommands share for reading their options.
#include <cerrno>
#include <cstdlib>

#include "programs/winsim/commands.h"

void RunsAs(CLI::App& command, TRunCommand& run, TRunCommand f) {
  // Parsing only stores f in run; the subcommand does its work when run is called. Since run is
  // captured by reference, it must outlive the callback.
  command.callback([&run, f] { run = f; });
}

unsigned long long ParseByteCount(const std::string& what, const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    throw EUsage(what + ": \"" + text + "\" is not a whole number of bytes");
  // strtoull leaves errno alone on success, so an old ERANGE would reject a good number.
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (errno == ERANGE)
    throw EUsage(what + ": " + text + " is too large (at most 18446744073709551615 bytes)");
  return value;
}
