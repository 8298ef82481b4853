// winsim: creates and inspects emulated Windows machines. Exit codes, for every command:
// 0 everything asked for was done, 1 an operation failed, 2 the command line was misused.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "programs/cli/commandline.h"
#include "programs/winsim/commands.h"
#include "programs/winsim/reg_command.h"

namespace {

// winsim reg keeps the arguments of Windows' reg: its operations take the rest of the line
// as it stands (`reg query DIR KEY /v NAME`), and `reg DIR query ...` is read as well.
void AddRegCommand(CLI::App& winsim, TRunCommand& run) {
  CLI::App* reg = cli::AddCommand(winsim, "reg", "registry commands (winsim reg --help)");
  reg->prefix_command()->footer(RegUsage());
  for (const char* op : {"query", "add", "delete", "export"}) {
    CLI::App* command = cli::AddCommand(*reg, op, std::string(op) + " registry keys and values");
    command->prefix_command()->ignore_case()->footer(RegUsage());
    // The operation's callback runs before reg's, which then must not run the line again.
    command->callback([&run, command, op] {
      Args args{op};
      for (const std::string& a : command->remaining())
        args.push_back(a);
      run = [args] { return RunRegCommand(args); };
    });
  }
  reg->callback([&run, reg] {
    if (!reg->get_subcommands().empty()) return;
    run = [reg] { return RunRegCommand(reg->remaining()); };
  });
}

bool IsCommand(CLI::App& winsim, const std::string& name) {
  try {
    winsim.get_subcommand(name);
    return true;
  } catch (const CLI::OptionNotFound&) {
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  auto winsim = cli::MakeApp("winsim", "Creates, inspects and changes emulated Windows machines.");
  winsim->footer("A machine is a directory; see docs/machine.md.");
  winsim->require_subcommand(0, 1);
  TRunCommand run;
  AddNewCommand(*winsim, run);
  AddInspectCommands(*winsim, run);
  AddDriveCommands(*winsim, run);
  AddRebootCommand(*winsim, run);
  AddProgmanCommand(*winsim, run);
  AddProgramsCommand(*winsim, run);
  AddRecoverCommand(*winsim, run);
  AddUninstallCommand(*winsim, run);
  AddHoldCommand(*winsim, run);
  AddVerifyCommand(*winsim, run);
  AddRegCommand(*winsim, run);
  RunsAs(*cli::AddCommand(*winsim, "help", "print this help"), run, [&winsim] {
    std::cout << winsim->help();
    return 0;
  });

  const Args args(argv + 1, argv + argc);
  if (!args.empty() && !args[0].empty() && args[0][0] != '-' && !IsCommand(*winsim, args[0])) {
    std::cerr << "winsim: unknown command \"" << args[0] << "\"\n\n" << cli::Help(*winsim);
    return cli::kExitMisused;
  }
  if (auto code = cli::Parse(*winsim, args)) return *code;
  if (!run) {
    std::cerr << winsim->help();
    return cli::kExitMisused;
  }
  const CLI::App& command = cli::ChosenCommand(*winsim);
  try {
    return run();
  } catch (const EUsage& e) {
    return cli::ReportMisuse(command, e.what());
  } catch (const std::exception& e) {
    std::cerr << cli::CommandPath(command) << ": " << e.what() << "\n";
    return 1;
  }
}
