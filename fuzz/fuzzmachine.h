// A scratch emulated machine for the fuzz targets whose readers work on the machine's files:
// made once per process in a temporary folder (removed at exit) and made current.
#pragma once

#include <string>
#include <vector>

namespace fuzzing {

// Makes the machine on the first call (profile win95 when win95 is true, else nt4) and
// returns its host folder. Aborts when it cannot be made: a target without its machine
// would measure nothing.
const std::string& FuzzMachineDir(bool win95 = false);

// A host file and its bytes.
struct THostFile {
  std::string path, bytes;
};

// Puts the machine's drives back as they were made, the given files (in folders the machine
// was made with) among them: removes every file and folder added since (an input's renames
// pile up otherwise, and every later lookup lists them), lays out again the folders that
// went and writes the given files afresh. Only the folders that changed since the last reset
// are looked at (inotify tells which; without it, every folder), so a reset after an input
// that moved nothing costs a system call and the writes of the files.
void ResetMachineDrives(const std::vector<THostFile>& files = {});

// Writes bytes to a host file, replacing it; returns false when it cannot.
bool WriteHostBytes(const std::string& path, const std::string& bytes);

}  // namespace fuzzing
