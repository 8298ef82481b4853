// winsim programs DIR: the installed programs as Add/Remove Programs lists them.
#include <iostream>
#include <stdexcept>

#include "platform/base/codepage.h"
#include "platform/machine/installjournal.h"
#include "platform/machine/machine.h"
#include "programs/winsim/commands.h"
#include "programs/winsim/program_list.h"

int RunProgramsCommand(const Args& args) {
  if (args.size() != 1) throw std::runtime_error("usage: winsim programs DIR");
  win::SetCurrentMachine(win::Machine::Open(args[0]));
  for (const TListedProgram& program : ListInstalledPrograms()) {
    std::cout << program.Root << "\\" << win::AnsiToUtf8(program.Key) << "\n"
              << "    DisplayName      " << win::AnsiToUtf8(program.DisplayName) << "\n"
              << "    UninstallString  " << win::AnsiToUtf8(program.UninstallString) << "\n";
  }
  win::JournalHeader pending;
  if (win::InterruptedInstallPending(pending))
    std::cout << "interrupted installation pending: " << win::AnsiToUtf8(pending.Product)
              << " (winsim recover " << args[0] << " rolls it back)\n";
  return 0;
}
