// TInstallRun: the state of one run of the install sequence that its steps share: the
// uninstall file names and what of the uninstall registration has been made.
#pragma once

#include <string>

struct TInstallRun {
  std::string UninstallerPath;      // full path of the uninstaller program (PickUninstallNames)
  std::string UninstallLogPath;     // full path of the uninstall log file (PickUninstallNames)
  bool LogFileCreated = false;      // the empty uninstall log file was made
  bool UninstallerWritten = false;  // the file step wrote the uninstaller program
  bool ListingWritten = false;      // the uninstall registry key was written
  bool Completed = false;           // the uninstall log is saved: nothing is rolled back now
};
