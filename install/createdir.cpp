// Creating a directory path with undo records, parents before children.
#include "install/createdir.h"

#include "common/exception.h"
#include "common/fileattr.h"
#include "common/pathstr.h"
#include "common/syspaths.h"
#include "install/enginemessages.h"
#include "install/installform.h"
#include "platform/base/charwalk.h"
#include "platform/kernel32/files.h"
#include "platform/shell32/notify.h"
#include "setup/state.h"
#include "support/instfunc.h"
#include "undo/undokind.h"

namespace {

// Makes a directory path by recursion: each level makes its missing parent first, then itself, and
// then notes how it is to be removed. Undo records therefore lie parents first, and the journal
// names a directory before it exists.
void NotifyShellOfNewDir(const std::string& dir) {
  win::SHChangeNotify(win::SHCNE_MKDIR, win::SHCNF_PATHA, dir.c_str(), nullptr);
  const std::string parent = StripPathSepExceptRoot(ExtractFilePath(dir));
  win::SHChangeNotify(win::SHCNE_UPDATEDIR, win::SHCNF_PATHA | win::SHCNF_FLUSH, parent.c_str(),
                      nullptr);
}

}  // namespace

void CreateDirPath(const std::string& path, unsigned flags) {
  std::string p = StripPathSep(path);
  // Drive roots are never created or recorded.
  if (p.empty() || win::EndsWithChar936(p, ':') || win::EndsWithChar936(p, '\\')) return;
  if (IsExistingDir(p)) {
    if ((flags & cdRecordExisting) == 0) return;
  } else {
    // "C:\A\B" goes on with "C:\A\", whose trailing separator is stripped there, then with "C:\",
    // where the recursion ends.
    CreateDirPath(ExtractFilePath(p), flags & ~cdRecordExisting);
    // A full path keeps the journal, the record and the shell notice on the same directory even if
    // the current directory changes later.
    p = FullPathOf(p);
    // Named in the journal first: a kill right after the creation leaves nothing unknown.
    if (InstallForm && (flags & cdNoUndo) == 0)
      InstallForm->Journal.Intent(ukRemovePath, {p}, pfIsDir);
    if (!win::CreateDirectoryA(p, nullptr))
      throw Exception(FormatEngineMessage(msgCreateDirError, p));
    if (flags & cdNotifyShell) NotifyShellOfNewDir(p);
  }
  // This wins over cdNoUndo: with both flags the directory is still queued for removal, only the
  // journal intent is left out.
  if (flags & cdRemoveAtEnd) {
    SetupState().RemoveAtEndDirs.push_back(p);
  } else if ((flags & cdNoUndo) == 0) {
    CurrentInstallForm().UndoLog.AddChange(ukRemovePath, {p},
                                           pfIsDir | ((flags & cdNotifyShell) ? pfNotifyShell : 0));
  }
}
