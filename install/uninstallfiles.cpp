// The uninstall file names and the uninstall-time deletion and program records.
#include "install/uninstallfiles.h"

#include <cstdio>

#include "common/exception.h"
#include "common/pathstr.h"
#include "install/installform.h"
#include "platform/base/fileconst.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/find.h"
#include "setup/dirconst.h"
#include "setup/machinefile.h"
#include "setup/state.h"
#include "support/messages.h"
#include "undo/undokind.h"

namespace {

constexpr int kUninstallNumbers = 1000;

// Creates the file new and empty, opened for exclusive writing and closed at once.
void CreateEmptyFile(const std::string& path) {
  // CREATE_NEW fails when the name already exists, so another installation's log is never emptied
  // here.
  const win::HANDLE file = win::CreateFileA(path, win::GENERIC_WRITE, 0, nullptr, win::CREATE_NEW,
                                            win::FILE_ATTRIBUTE_NORMAL, 0);
  if (file == win::INVALID_HANDLE_VALUE) RaiseLastMachineError();
  win::CloseHandle(file);
}

// Each result carries pfUninstallOnly, the flag by which DirsRemovedByRollback in the install
// sequence leaves a record out of its list.
std::uint32_t LaterDeletionParam(std::uint8_t deleteKind) {
  switch (deleteKind) {
    case dlMatchingFiles:
      return pfUninstallOnly | pfDeleteFiles;
    case dlFilesAndFolders:
      return pfUninstallOnly | pfDeleteFiles | pfRecurse;
    case dlEmptyFolder:
      return pfUninstallOnly | pfIsDir;
    default:
      return pfUninstallOnly;  // an unknown kind deletes nothing, now or later
  }
}

}  // namespace

bool AnyFileMatches(const std::string& pattern) {
  win::WIN32_FIND_DATAA data;
  const win::HANDLE find = win::FindFirstFileA(pattern, &data);
  // Any failure of the search counts as no match, also a folder that cannot be listed.
  // PickUninstallNames then tries to create its file there, and that failure raises.
  if (find == win::INVALID_HANDLE_VALUE) return false;
  win::FindClose(find);
  return true;
}

void PickUninstallNames() {
  TInstallRun& run = CurrentInstallForm().Run;
  const std::string dir = AppendPathSep(SetupState().InstallDir);
  for (int i = 0; i < kUninstallNumbers; ++i) {
    char name[16];
    // The precision pads to three digits: 7 gives unins007.
    std::snprintf(name, sizeof name, "unins%.3d", i);
    const std::string base = dir + name;
    run.UninstallerPath = base + ".exe";
    run.UninstallLogPath = base + ".dat";
    // One file with any extension takes the number for both names. With unins000.dat and
    // unins001.exe present, the loop settles on 002.
    if (!AnyFileMatches(base + ".*")) {
      // The intent comes before the file, so the journal already knows the name if the program
      // ends between the two steps.
      CurrentInstallForm().Journal.Intent(ukRemoveFile, {run.UninstallLogPath}, 0);
      CreateEmptyFile(run.UninstallLogPath);
      // Set only once the file exists: the failure handling of the install sequence deletes
      // UninstallLogPath only when this is true, and so never removes a file that this run did not
      // create.
      run.LogFileCreated = true;
      return;
    }
  }
  throw Exception(InstallMessage(msgTooManyFilesInDir));
}

// The install sequence calls this before any directory or file is made, so these records are older
// than those of the installation itself and a newest-first replay reaches them after those.
void LogLaterDeletions() {
  const auto& entries = SetupState().UninstallDeleteEntries;
  TUndoChanges& log = CurrentInstallForm().UndoLog;
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
    log.AddChange(ukRemovePath, {ExpandConstants((*entry)->Name)},
                  LaterDeletionParam((*entry)->DeleteKind));
}

// Has to run after all other records are made and before UndoLog.SaveToFile: being the newest
// records puts the programs first in the replay, and a record added after the save would be
// missing from the uninstaller's log.
void LogLaterPrograms() {
  const auto& entries = SetupState().UninstallRunEntries;
  TUndoChanges& log = CurrentInstallForm().UndoLog;
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry)
    log.AddChange(ukRunProgram,
                  {ExpandConstants((*entry)->FileName), ExpandConstants((*entry)->Parameters),
                   ExpandConstants((*entry)->WorkingDir)},
                  ((*entry)->Flags & rxDontWait) ? rfNoWait : 0);
}
