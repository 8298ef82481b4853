// The global start-up state: what start-up reads and determines and what the rest of the
// program reads (the setup data, the command-line values, the running Windows, the
// directories behind the constants, the user's choices and what is left for the end).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "setup/setupdata.h"

struct TSetupState : TSetupData {
  // Command line and setup data location.
  bool SingleFileMode = false;
  std::string SetupFileName;
  std::int32_t SetupDataOffset = 0;
  std::int32_t FileDataOffset = 0;  // 0: the file data lies in data slice files
  std::string CmdLineDir;
  std::string CmdLineGroup;
  std::string SourceDir;  // {src}: no trailing backslash unless a root

  // The running Windows.
  bool IsNTPlatform = false;
  std::uint16_t WindowsVersion = 0;  // major * 256 + minor
  bool AdminRights = false;

  // Determined by the directory discovery at the end of start-up.
  std::int32_t TotalSize = 0;
  bool IconsWanted = false;
  std::string WinDir;            // {win}
  std::string SystemDir;         // {sys}
  std::string SysDrive;          // {sd}
  std::string ProgramFilesPath;  // {pf}
  std::string CommonFilesPath;   // {cf}
  std::string TempDir;           // {tmp}
  // Desktop, Start menu, programs, startup, Send To, fonts (index 0 to 5).
  std::string UserShellFolders[6];
  std::string CommonShellFolders[6];
  std::string FontsDir;

  // The installation and its end.
  bool NeedRestart = false;
  bool RestartChosen = false;
  std::string ReadmeFile;
  std::vector<std::string> DeleteAtEndFiles;
  std::vector<std::string> RemoveAtEndDirs;

  // The user's choices, copied from the wizard.
  std::string InstallDir;  // {app}
  std::string GroupName;   // {groupname}
  bool NoIconsChosen = false;

  // The installation completed and the user left the finished page (exit code 0).
  bool InstallationCompleted = false;

  TRunningWindows RunningWindows() const { return {IsNTPlatform, WindowsVersion}; }
};

// The one state of the program, initialised at program start.
TSetupState& SetupState();
