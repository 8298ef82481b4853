// Reading the options of the winsim subcommands.
#include <cerrno>
#include <cstdlib>

#include "programs/winsim/commands.h"

const std::string& OptionValue(const Args& args, std::size_t& i) {
  if (i + 1 >= args.size()) throw EUsage(args[i] + " needs a value");
  return args[++i];
}

unsigned long long ParseByteCount(const std::string& what, const std::string& text) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos)
    throw EUsage(what + ": \"" + text + "\" is not a whole number of bytes");
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
  if (errno == ERANGE)
    throw EUsage(what + ": " + text + " is too large (at most 18446744073709551615 bytes)");
  return value;
}
