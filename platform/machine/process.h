// What one process sees of its machine: its own copy of the environment, the current
// directory and the current directory of each drive, the error mode, its command line and
// its program file.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/wintypes.h"

namespace win {

struct ProcessState {
  std::vector<std::pair<std::string, std::string>> environment;  // names keep their case
  std::string currentDir = "C:\\";        // full path, no trailing backslash except at a root
  std::map<char, std::string> driveDirs;  // the current directory of other drives
  UINT errorMode = 0;
  std::string commandLine;
  std::string moduleFileName;
  bool shutdownPrivilegeEnabled = false;  // in the process token (AdjustTokenPrivileges)
};

}  // namespace win
