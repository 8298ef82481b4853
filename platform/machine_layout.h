// The folders, version facts and environment each Windows version has (the machine
// profiles), as Windows paths in UTF-8.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/machine_create.h"

namespace win {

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
