// winsim programs DIR: the installed programs as Add/Remove Programs lists them.
#include <iostream>
#include <memory>
#include <stdexcept>

#include "platform/base/codepage.h"
#include "platform/machine/installjournal.h"
#include "platform/machine/machine.h"
#include "programs/winsim/commands.h"
#include "programs/winsim/program_list.h"

namespace {

int RunPrograms(const std::string& dir) {
  // ListInstalledPrograms and InterruptedInstallPending are given no machine, so the current one
  // must be set before either is called.
  win::SetCurrentMachine(win::Machine::Open(dir));
  for (const TListedProgram& program : ListInstalledPrograms()) {
    std::cout << program.Root << "\\" << win::AnsiToUtf8(program.Key) << "\n"
              << "    DisplayName      " << win::AnsiToUtf8(program.DisplayName) << "\n"
              << "    UninstallString  " << win::AnsiToUtf8(program.UninstallString) << "\n";
  }
  // Filled in by the call below and read only when that returns true.
  win::JournalHeader pending;
  if (win::InterruptedInstallPending(pending))
    std::cout << "interrupted installation pending: " << win::AnsiToUtf8(pending.Product)
              << " (winsim recover " << dir << " rolls it back)\n";
  // A pending installation is reported but does not count as a failure of this command.
  return 0;
}

}  // namespace

void AddProgramsCommand(CLI::App& winsim, TRunCommand& run) {
  // Shared with the lambda because parsing fills the string, and RunPrograms reads it, after this
  // function has returned.
  auto dir = std::make_shared<std::string>();
  CLI::App* c = cli::AddCommand(winsim, "programs", "the installed programs (Add/Remove Programs)");
  c->add_option("DIR", *dir, "the machine directory")->type_name("")->required();
  RunsAs(*c, run, [dir] { return RunPrograms(*dir); });
}
