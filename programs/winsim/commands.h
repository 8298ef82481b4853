// The winsim subcommands. Each Add...Command registers its subcommand with its options on
// the winsim app; when the command line names it, its callback sets `run` to the command,
// which returns the exit code.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "programs/cli/commandline.h"

using Args = std::vector<std::string>;
using TRunCommand = std::function<int()>;

// A misuse of the command line found by a command: main prints it with the command's usage
// and exits 2. Any other exception is an operation that failed: exit 1.
class EUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A whole number of bytes, strictly: decimal digits only, at most 2^64 - 1. Throws EUsage
// naming what (such as "--free C:lots") and what is wrong.
unsigned long long ParseByteCount(const std::string& what, const std::string& text);

// Sets run to f when the subcommand is chosen.
void RunsAs(CLI::App& command, TRunCommand& run, TRunCommand f);

void AddNewCommand(CLI::App& winsim, TRunCommand& run);
void AddInspectCommands(CLI::App& winsim, TRunCommand& run);  // info, snapshot, log
void AddDriveCommands(CLI::App& winsim, TRunCommand& run);    // insert, eject
void AddRebootCommand(CLI::App& winsim, TRunCommand& run);
void AddProgmanCommand(CLI::App& winsim, TRunCommand& run);
void AddProgramsCommand(CLI::App& winsim, TRunCommand& run);
void AddUninstallCommand(CLI::App& winsim, TRunCommand& run);
void AddHoldCommand(CLI::App& winsim, TRunCommand& run);
void AddVerifyCommand(CLI::App& winsim, TRunCommand& run);
void AddRecoverCommand(CLI::App& winsim, TRunCommand& run);
