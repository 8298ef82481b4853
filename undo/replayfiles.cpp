// Undoing files and directories: removing paths (patiently), installed files with their
// shared counts, registrations and fonts, help side files, and unregistering libraries.
#include <cstdint>

#include "common/exception.h"
#include "common/fileattr.h"
#include "common/msgbox.h"
#include "common/pathstr.h"
#include "common/syspaths.h"
#include "forms/dialogs/messagebox.h"
#include "platform/base/charwalk.h"
#include "platform/base/fileconst.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/find.h"
#include "platform/kernel32/paths.h"
#include "platform/kernel32/serverexport.h"
#include "platform/shell32/notify.h"
#include "support/instfunc.h"
#include "undo/messages.h"
#include "undo/replay.h"
#include "undo/replaycontext.h"

namespace {

constexpr int kPatientPasses = 20;
constexpr unsigned kPatientStepMs = 250;

// The position of the extension's dot, or npos: the last "." after the last "\" or ":".
std::size_t ExtensionStart(const std::string& name) {
  const std::size_t dot = win::FindLastCharOf936(name, ".\\:");
  return dot != std::string::npos && name[dot] == '.' ? dot : std::string::npos;
}

bool HasHelpExtension(const std::string& name) {
  const std::size_t dot = ExtensionStart(name);
  if (dot == std::string::npos || name.size() - dot != 4) return false;
  std::string ext = name.substr(dot);
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return ext == ".HLP";
}

std::string WithExtension(const std::string& name, const char* extension) {
  return name.substr(0, ExtensionStart(name)) + extension;
}

// Whether the file system still shows the entry as a directory.
bool StillShownAsDir(const std::string& path) {
  win::WIN32_FIND_DATAA data;
  const win::HANDLE find = win::FindFirstFileA(path, &data);
  if (find == win::INVALID_HANDLE_VALUE) return false;
  win::FindClose(find);
  return (data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A removed directory below dir that is still shown as existing.
bool RemovedChildStillShown(const std::string& dir, const TSimpleStringList& removed) {
  const std::string prefix = dir + "\\";
  for (std::size_t i = 0; i < removed.Count(); ++i)
    if (removed[i].compare(0, prefix.size(), prefix) == 0 && StillShownAsDir(removed[i]))
      return true;
  return false;
}

// A drive path (X:\...) or a UNC path (\\SERVER\...). Anything else would be taken from the
// current directory, and an empty one would stand for the root of the current drive.
bool IsFullPath(const std::string& path) {
  const bool drive = path.size() >= 3 && path[1] == ':' && path[2] == '\\';
  const bool unc = path.size() > 2 && path[0] == '\\' && path[1] == '\\';
  return drive || unc;
}

void NoteChangedFolder(TReplayContext& context, const std::string& path) {
  context.NotifyDirs.AddUnique(StripPathSepExceptRoot(ExtractFilePath(path)));
}

// In uninstall mode: whether the user agrees to delete a shared file nobody counts any more.
bool UserAgreesToDeleteShared(const std::string& fileName) {
  return forms::MessageBoxA(nullptr,
                            FormatMessageText(UndoMessage(msgSharedFileQuestion), {fileName}),
                            UndoMessage(msgSharedFileCaption),
                            forms::MB_ICONQUESTION | forms::MB_YESNO) == forms::IDYES;
}

}  // namespace

bool RemoveDirPatiently(const std::string& dir, void* removedDirs) {
  auto& removed = *static_cast<TSimpleStringList*>(removedDirs);
  for (int pass = 0; pass < kPatientPasses && RemovedChildStillShown(dir, removed); ++pass)
    ReplaySleep(kPatientStepMs);
  if (!win::RemoveDirectoryA(dir)) return false;
  removed.AddUnique(dir);
  return true;
}

void UndoRemovePath(TReplayContext& context, const TUndoRecord& record) {
  const std::uint32_t flags = record.Param;
  if (!context.Uninstalling && (flags & pfUninstallOnly)) return;
  const std::string path = record.String(0);
  // Deleting below a path that is not a full one could empty the whole drive: such a record
  // (only a damaged or hand-made log holds one) is not carried out.
  if (!IsFullPath(path)) {
    context.Result = false;
    return;
  }
  // No directory that is being removed may be the current one.
  win::SetCurrentDirectoryA(WindowsDirPath());
  const bool isDir = flags & pfIsDir;
  if (DeleteDirTree(path, isDir, flags & pfDeleteFiles, flags & pfRecurse, RemoveDirPatiently,
                    &context.RemovedDirs) &&
      isDir && (flags & pfNotifyShell)) {
    win::SHChangeNotify(win::SHCNE_RMDIR, win::SHCNF_PATHA, path.c_str(), nullptr);
    NoteChangedFolder(context, path);
  }
}

void DeleteInstalledFile(TReplayContext& context, const std::string& name, bool notify) {
  if (HasHelpExtension(name)) {
    win::DeleteFileA(WithExtension(name, ".GID"));
    win::DeleteFileA(WithExtension(name, ".FTS"));
  }
  if (!IsExistingFile(name)) return;
  if (!win::DeleteFileA(name)) {
    context.Result = false;
    return;
  }
  if (notify) {
    win::SHChangeNotify(win::SHCNE_DELETE, win::SHCNF_PATHA, name.c_str(), nullptr);
    NoteChangedFolder(context, name);
  }
}

void UndoRemoveFile(TReplayContext& context, const TUndoRecord& record) {
  const std::uint32_t flags = record.Param;
  const std::string installed = record.String(0);
  const std::string pending = record.String(1);
  // A file still waiting for its rename at restart never replaced the destination: a
  // rollback removes the temporary file only.
  const std::string name = context.Uninstalling || pending.empty() ? installed : pending;
  const bool notify = flags & ffNotifyShell;
  // Nor does the rename stay recorded for the next start.
  if (name != installed && !CancelReplaceAtRestart(pending, installed)) context.Result = false;

  // In a rollback the destination stays when it was there before, with its new content, and
  // also when the new file only waits for the restart. The temporary file waiting there is
  // never shared: it goes whatever the count says.
  const bool destinationWasThere = (flags & (ffExisted | ffCountedExisting)) || name != installed;
  if (!context.Uninstalling && destinationWasThere) {
    if (name != installed) DeleteInstalledFile(context, name, notify);
    if (flags & ffShared) ReleaseSharedCount(context, installed, flags & ffCountedExisting);
    return;
  }
  if (flags & ffShared) {
    if (!ReleaseSharedFileRef(installed) || !IsExistingFile(name)) return;
    if (context.Uninstalling && !UserAgreesToDeleteShared(installed)) return;
  }
  if ((flags & ffRegServer) && name == installed && !CallDllUnregisterServer(installed))
    context.Result = false;
  if (flags & ffFont) RemoveInstalledFont(context, record.String(2), record.String(3));
  if (context.Uninstalling || !(flags & ffKeepOnRollback))
    DeleteInstalledFile(context, name, notify);
}

void ReleaseSharedCount(TReplayContext& context, const std::string& file, bool countedExisting) {
  const bool released = ReleaseSharedFileRef(file);
  if (countedExisting && !context.Uninstalling && !released) ReleaseSharedFileRef(file);
}

bool CallDllUnregisterServer(const std::string& fileName) {
  // Loaded, the export found and called in a process of its own, with a success code.
  return win::CallServerExport(fileName, "DllUnregisterServer").stage ==
         win::ServerExportStage::kSucceeded;
}
