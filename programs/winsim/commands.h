// The winsim subcommands; each takes the arguments after its name and returns the exit code.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

using Args = std::vector<std::string>;

// A misuse of the command line: main prints it with the command's usage and exits 2. Any
// other exception is an operation that failed: exit 1.
class EUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The value after args[i] (i is moved onto it); EUsage when it is missing.
const std::string& OptionValue(const Args& args, std::size_t& i);
// A whole number of bytes, strictly: decimal digits only, at most 2^64 - 1. Throws EUsage
// naming what (such as "--free C:lots") and what is wrong.
unsigned long long ParseByteCount(const std::string& what, const std::string& text);

int RunNewCommand(const Args& args);
int RunSnapshotCommand(const Args& args);
int RunLogCommand(const Args& args);
int RunInsertCommand(const Args& args);
int RunEjectCommand(const Args& args);
int RunHoldCommand(const Args& args);
int RunInfoCommand(const Args& args);
int RunRebootCommand(const Args& args);
int RunUninstallCommand(const Args& args);
int RunProgmanCommand(const Args& args);
int RunProgramsCommand(const Args& args);
int RunRecoverCommand(const Args& args);

// Qt needs a platform: without a display the boxes of a replay live offscreen. True when
// offscreen was chosen here.
bool UseOffscreenWithoutDisplay();
