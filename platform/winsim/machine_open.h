// How a program finds its machine: the directory named by WINSIM_MACHINE, else the default
// machine under ${XDG_DATA_HOME:-~/.local/share}/anzhuang/machine, created on first use.
#pragma once

#include <memory>
#include <string>

#include "platform/machine/machine.h"

namespace win {

// The folder of the default machine.
std::string DefaultMachineDir();

// Opens the machine of this process as described above. A missing default machine is created
// with the default profile (nt4, administrator); two programs starting at once create it
// once. Throws std::runtime_error with a readable message when WINSIM_MACHINE names no
// machine or the default one cannot be made.
std::unique_ptr<Machine> OpenProcessMachine();

}  // namespace win
