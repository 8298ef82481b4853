// The end of start-up: the directories behind the constants and the temporary directory.
#include "setup/discovery.h"

#include "common/exception.h"
#include "common/msgbox.h"
#include "common/pathstr.h"
#include "common/platformfunc.h"
#include "common/regfunc.h"
#include "common/shellfolder.h"
#include "common/syspaths.h"
#include "platform/base/charwalk.h"
#include "platform/base/fileconst.h"
#include "platform/kernel32/files.h"
#include "setup/messages.h"
#include "support/instfunc.h"

namespace {

// Desktop, Start menu, programs, startup, Send To, fonts: the user and the common CSIDL.
const int kShellFolderCsidls[6][2] = {{16, 25}, {11, 22}, {2, 23}, {7, 24}, {9, 9}, {20, 20}};

// Whether a new file can be created in the directory (made, closed and deleted again).
bool CanWriteIn(const std::string& dir) {
  try {
    const std::string name = MakeUniqueFileName(dir, ".tmp");
    win::HANDLE file = win::CreateFileA(name, win::GENERIC_WRITE, 0, nullptr, win::CREATE_NEW,
                                        win::FILE_ATTRIBUTE_NORMAL, 0);
    if (file == win::INVALID_HANDLE_VALUE) return false;
    const bool closed = win::CloseHandle(file) != 0;
    const bool deleted = win::DeleteFileA(name) != 0;
    return closed && deleted;
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace

std::string PathDrivePart(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    const std::size_t server = win::FindChar936(path, '\\', 2);
    if (server == std::string::npos || server == 2) return "";
    const std::size_t share = win::FindChar936(path, '\\', server + 1);
    if (share == server + 1) return "";
    return path.substr(0, share);
  }
  return "";
}

void DiscoverDirectories(TSetupState& state) {
  // 16. The total size, in 32 bits with wrapping as the gauge expects.
  std::uint32_t total = 0;
  for (const auto& file : state.FileEntries)
    total += static_cast<std::uint32_t>(file->UncompressedSize);
  state.TotalSize = static_cast<std::int32_t>(total);

  // 17, 18. A system directory outside the Windows directory must be writable.
  state.WinDir = WindowsDirPath();
  state.SystemDir = SystemDirPath();
  if (state.SystemDir.compare(0, state.WinDir.size(), state.WinDir) != 0 &&
      !CanWriteIn(state.SystemDir))
    state.SystemDir = state.WinDir;

  // 19. The system drive.
  state.SysDrive = RunningOnNT() ? ReadEnvVar("SystemDrive") : std::string();
  if (state.SysDrive.empty()) state.SysDrive = PathDrivePart(state.WinDir);
  if (state.SysDrive.empty()) state.SysDrive = "C:";

  // 20, 21. Program Files and Common Files.
  state.ProgramFilesPath = ProgramFilesDirPath();
  if (state.ProgramFilesPath.empty()) state.ProgramFilesPath = state.SysDrive + "\\Program Files";
  state.CommonFilesPath = CommonFilesDirPath();
  if (state.CommonFilesPath.empty())
    state.CommonFilesPath = AppendPathSep(state.ProgramFilesPath) + "Common Files";

  // 22, 23. The shell folders; the common ones only with administrative rights.
  for (int i = 0; i < 6; ++i) {
    state.UserShellFolders[i].clear();
    state.CommonShellFolders[i].clear();
  }
  if (HasNewShell()) {
    for (int i = 0; i < 6; ++i) {
      const std::string user = ShellFolderPath(kShellFolderCsidls[i][0]);
      std::string common = user;
      if (state.AdminRights) {
        common = ShellFolderPath(kShellFolderCsidls[i][1]);
        if (common.empty()) common = user;
      }
      state.UserShellFolders[i] = StripPathSepExceptRoot(user);
      state.CommonShellFolders[i] = StripPathSepExceptRoot(common);
    }
  }
  state.FontsDir = state.UserShellFolders[5];
  if (state.FontsDir.empty()) state.FontsDir = state.SystemDir;

  // 24. The private temporary directory, last of all.
  state.TempDir.clear();
  const std::string tempDir = MakeUniqueFileName(TempDirPath(), ".tmp");
  if (!win::CreateDirectoryA(tempDir, nullptr))
    throw Exception(FormatMessageText(StartupMessage(msgCannotCreateTempDir), {tempDir}));
  state.TempDir = tempDir;
}
