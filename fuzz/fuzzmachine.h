// A scratch emulated machine for the fuzz targets whose readers work on the machine's files:
// made once per process in a temporary folder (removed at exit) and made current.
#pragma once

#include <string>

namespace fuzzing {

// Makes the machine on the first call (profile win95 when win95 is true, else nt4) and
// returns its host folder. Aborts when it cannot be made: a target without its machine
// would measure nothing.
const std::string& FuzzMachineDir(bool win95 = false);

// Puts the machine's drives back as they were made: removes every file and folder added
// since (an input's renames pile up otherwise, and every later lookup lists them) and lays
// out again the folders that went. Cheap next to making a machine.
void ResetMachineDrives();

// Writes bytes to a host file, replacing it; returns false when it cannot.
bool WriteHostBytes(const std::string& path, const std::string& bytes);

}  // namespace fuzzing
