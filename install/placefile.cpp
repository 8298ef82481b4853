// Moving an existing file aside, renaming the new one into place, and going back on failure.
#include "install/placefile.h"

#include "common/exception.h"
#include "common/pathstr.h"
#include "install/winfile.h"
#include "platform/base/lasterror.h"
#include "platform/kernel32/files.h"
#include "support/instfunc.h"
#include "undo/journal.h"

std::string MoveExistingAside(const std::string& dest, TUndoJournal& journal) {
  const std::string aside = MakeUniqueFileName(ExtractFilePath(dest), ".tmp");
  journal.Aside(aside, dest);
  if (!win::MoveFileA(dest, aside)) RaiseLastSystemError();
  return aside;
}

void PutInPlace(const std::string& temp, const std::string& dest, const std::string& aside) {
  if (!win::MoveFileA(temp, dest)) {
    const win::DWORD error = win::GetLastError();
    if (!aside.empty()) win::MoveFileA(aside, dest);
    RaiseSystemError(error);
  }
  if (aside.empty() || win::DeleteFileA(aside)) return;
  try {
    ScheduleReplaceAtRestart(aside, "");
  } catch (const std::exception&) {
    // The new file is in place; an old copy that stays behind harms nothing.
  }
}
