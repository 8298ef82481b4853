// The emulated machine this process works on: a host directory holding machine.json (the
// profile), drives/<letter>/ (the drives' contents), registry.db and state/.
#pragma once

#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/machine/drives.h"

namespace win {

class FileTable;
struct ProcessState;

class Machine {
 public:
  // Opens an existing machine directory; throws std::runtime_error with a readable message
  // when the directory or its machine.json is missing or malformed.
  static std::unique_ptr<Machine> Open(const std::string& hostDir);
  ~Machine();

  const std::string& Root() const { return root_; }
  std::string ProfilePath() const { return root_ + "/machine.json"; }
  std::string RegistryPath() const { return root_ + "/registry.db"; }
  std::string StateDir() const { return root_ + "/state"; }
  const nlohmann::json& Profile() const { return profile_; }
  // Whether the machine's folder cannot be written (a read-only mount, a `chmod a-w` copy):
  // it is read as it stands, and every change is refused.
  bool ReadOnly() const { return readOnly_; }
  // Throws "DIR: the machine is read-only" for commands that must change the machine.
  void RequireWritable() const;

  // Facts of the profile that many calls need (machine.json keys "platform", "version",
  // "admin"): the Windows NT platform or the Windows 95 family, the version as
  // major * 256 + minor, and whether the user has administrative rights.
  bool IsNT() const;
  unsigned WindowsVersion() const;
  bool IsAdmin() const;
  unsigned BuildNumber() const;

  // Further profile facts, texts in code page 936: the Windows and system folders, the user
  // name, the time zone bias in minutes (UTC = local time + bias) and whether Program
  // Manager runs.
  std::string WindowsDir() const;
  std::string SystemDir() const;
  std::string UserName() const;
  int TimeZoneBias() const;
  bool ProgramManagerRuns() const;

  // The drives: those of the profile and those mapped for this run (see MapHostPath).
  std::vector<Drive>& Drives() { return drives_; }
  const std::vector<Drive>& Drives() const { return drives_; }
  // A removable drive shows the medium that is in it now: a `winsim insert` or `eject` by
  // another process while this one runs is seen at the next look at the drive.
  Drive* FindDrive(char letter);
  const std::vector<Share>& Shares() const { return shares_; }
  // Maps a host folder as a CD-ROM drive for this run, at the first free letter from D:.
  // Returns null when every letter is taken.
  Drive* AddRunDrive(const std::string& hostFolder);

  // Writes the profile back after a change of its drives (winsim insert / eject).
  void SaveDrives();

  // The file table (state/files.db): attributes, creation times and open files.
  FileTable& Files();
  std::shared_ptr<FileTable> SharedFiles();
  // The process's view: environment, current directories, command line, error mode.
  ProcessState& Process() { return *process_; }

 private:
  Machine(std::string root, nlohmann::json profile);
  // Takes the removable drives' media from machine.json again when it changed on disk.
  void RefreshMedia();

  std::string root_;
  bool readOnly_ = false;
  nlohmann::json profile_;
  std::vector<Drive> drives_;
  std::vector<Share> shares_;
  std::shared_ptr<FileTable> files_;
  std::unique_ptr<ProcessState> process_;
  std::uint64_t profileInode_ = 0;  // machine.json as last read: identity and write time
  timespec profileTime_{};
};

// The machine of this process. Programs open it once at start (WINSIM_MACHINE, or the
// default machine); tests set their own. CurrentMachine() throws std::logic_error when none
// is set.
Machine& CurrentMachine();
bool HasCurrentMachine();
void SetCurrentMachine(std::unique_ptr<Machine> machine);
// Sets a new current machine and hands back the previous one (null when there was none).
std::unique_ptr<Machine> ExchangeCurrentMachine(std::unique_ptr<Machine> machine);

}  // namespace win
