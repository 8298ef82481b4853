/*
 * Finds the machine a process works on and creates the default one on first use.
 * OpenProcessMachine prefers the folder named by the environment and opens it without creating
 * anything; otherwise it tests the default folder for machine.json and, if that is missing, builds
 * a machine under a per-process name and renames it into place.
 */
#include "platform/winsim/machine_open.h"

#include <stdexcept>

#include "platform/host/environment.h"
#include "platform/host/filesystem.h"
#include "platform/host/process.h"
#include "platform/winsim/machine_create.h"

namespace win {

std::string DefaultMachineDir() {
  std::string base = host::Variable("XDG_DATA_HOME");
  if (base.empty()) {
    const std::string home = host::Variable("HOME");
    if (home.empty()) throw std::runtime_error("neither XDG_DATA_HOME nor HOME is set");
    base = home + "/.local/share";
  }
  return base + "/anzhuang/machine";
}

std::unique_ptr<Machine> OpenProcessMachine() {
  const std::string named = host::Variable("WINSIM_MACHINE");
  if (!named.empty()) return Machine::Open(named);
  std::string dir = DefaultMachineDir();
  if (host::Exists(dir + "/machine.json")) return Machine::Open(dir);
  // Made beside its place and renamed into it, so that nobody sees half a machine.
  std::string parent = dir.substr(0, dir.rfind('/'));
  // The result can be ignored: CreateMachine makes the same parent again and throws if it cannot.
  host::MakeFolders(parent);
  std::string tmp = parent + "/machine.new." + std::to_string(host::ProcessId());
  host::RemoveTree(tmp);
  MachineOptions options;
  options.profile = kDefaultProfile;
  CreateMachine(tmp, options);
  // Whichever process renames first supplies the machine; the loser deletes its copy and opens the
  // winner's below.
  if (host::Rename(tmp, dir) != 0) host::RemoveTree(tmp);  // another process won
  return Machine::Open(dir);
}

}  // namespace win
