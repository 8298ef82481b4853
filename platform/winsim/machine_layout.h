// The machine profiles: the folders, version facts and environment each Windows version has,
// as Windows paths in UTF-8, and the options a new machine is made with.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/machine/drives.h"

namespace win {

struct MachineOptions {
  std::string profile = "nt4";  // win95, win98, nt351, nt4, win2000
  bool admin = true;
  std::string user;           // default: Administrator (User without admin rights)
  bool english = false;       // English shell folder names instead of Chinese ones
  std::vector<Drive> drives;  // added to (or replacing) the profile's A: and C:
  std::vector<Share> shares;
};

// The names of the profiles, default first... in the order of the Windows versions.
const std::vector<std::string>& ProfileNames();
constexpr const char* kDefaultProfile = "nt4";

// The shell folders in the order desktop, Start menu, programs, startup, Send To, fonts;
// empty texts where the version has none.
struct ShellFolderSet {
  std::string desktop, startMenu, programs, startup, sendTo, fonts;
};

struct MachineLayout {
  std::string profile;
  bool nt = true;
  unsigned major = 4, minor = 0, build = 0;
  std::string csd;
  long long released = 0;  // time stamp of the files the version ships (Unix seconds)
  std::string user;
  std::string windows, system, temp;
  std::string programFiles, commonFiles;  // empty where the version has no such values
  bool newShell = true;
  std::string userProfile;  // NT 4.0 and later
  ShellFolderSet userFolders, commonFolders;
  std::vector<std::string> folders;  // every folder to create, parents first
  std::vector<std::pair<std::string, std::string>> environment;
};

// Throws std::runtime_error for an unknown profile.
MachineLayout MakeLayout(const MachineOptions& options);

}  // namespace win
