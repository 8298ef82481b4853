// Making a new machine directory: the profile of a Windows version (machine.json), the
// drives with the folders that version lays out, WIN.INI, the registry values Windows keeps
// for those folders, and state/.
#pragma once

#include <memory>
#include <string>

#include "platform/machine/machine.h"
#include "platform/winsim/machine_layout.h"

namespace win {

// Parses "X:TYPE:HOSTDIR[:LABEL]" (TYPE removable, fixed, cdrom, network, ramdisk; for a
// network drive HOSTDIR is the share's UNC name \\SERVER\SHARE). A relative host folder is
// taken from the current directory. Throws std::runtime_error with a readable message.
Drive ParseDriveOption(const std::string& driveOption);

// Creates the machine in dir (created when missing). A missing or empty dir gets a machine
// made beside it and renamed into place when complete, so that a failure leaves nothing
// behind; a folder with content of its own gets it in place. Throws std::runtime_error when
// dir already holds a machine, the profile is unknown or anything cannot be written.
std::unique_ptr<Machine> CreateMachine(const std::string& dir, const MachineOptions& options);

}  // namespace win
