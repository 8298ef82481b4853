// The start-time operations of the emulated machine.
#include "platform/winsim/restart_reboot.h"

#include <sstream>

#include "platform/advapi32/registry.h"
#include "platform/base/fileconst.h"
#include "platform/base/lasterror.h"
#include "platform/gdi32/fonts.h"
#include "platform/host/filesystem.h"
#include "platform/kernel32/errortext.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/moveex.h"
#include "platform/kernel32/paths.h"
#include "platform/machine/machine.h"
#include "platform/user32/exitwindows.h"

namespace win {

namespace {

std::string Result(BOOL ok) {
  if (ok) return "";
  // Read before anything else, because later calls could change the last error. Callers pass the
  // failed call directly as the argument for the same reason.
  const DWORD error = GetLastError();
  std::string text = SystemErrorText(error);
  // The line end of the system text is cut off so that a log entry stays on one line.
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  return std::string(" ") + kRestartStepFailed + " " + std::to_string(error) +
         (text.empty() ? "" : ": " + text) + ")";
}

// Deletes a file or an empty folder.
BOOL DeletePath(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path);
  // The invalid value has all bits set and would pass for a folder, so it is ruled out first. A
  // missing path then goes to DeleteFileA, whose error is the one logged.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return RemoveDirectoryA(path);
  return DeleteFileA(path);
}

std::string Rename(const std::string& source, const std::string& destination, bool replace) {
  // The move below is given no replace flag, so an existing destination is deleted first. If that
  // fails, the move is still tried and its result is logged.
  if (replace && GetFileAttributesA(destination) != INVALID_FILE_ATTRIBUTES)
    DeleteFileA(destination);
  return "rename " + source + " -> " + destination + Result(MoveFileNow(source, destination, 0));
}

// Works on a list fetched before the registry value is deleted. A failed step is logged and the
// rest go on; since the value is removed afterwards, no step is tried again at the next start.
void RunPendingRenames(std::vector<std::string>& log) {
  const auto ops = PendingFileRenames();
  for (const PendingRename& op : ops) {
    // An empty destination means the source is to be deleted.
    if (op.destination.empty())
      log.push_back("delete " + op.source + Result(DeletePath(op.source)));
    else
      log.push_back(Rename(op.source, op.destination, op.replaceExisting));
  }
  RegistrySystemAccess system;
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kSessionManagerKey, 0, KEY_SET_VALUE, &key) ==
      ERROR_SUCCESS) {
    RegDeleteValueA(key, kPendingRenamesValue);
    RegCloseKey(key);
  }
}

std::string Trim(const std::string& text) {
  std::size_t b = 0, e = text.size();
  // The cast matters: with a signed char, bytes from 0x80 up are negative and double-byte names
  // would be trimmed away. Blank text gives an empty string.
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ')
    ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ')
    --e;
  return text.substr(b, e - b);
}

void RunWininit(std::vector<std::string>& log) {
  const std::string ini = CurrentMachine().WindowsDir() + "\\WININIT.INI";
  const std::string hostPath = ResolvePath(ini);
  std::string text;
  // Having no WININIT.INI is the normal case and leaves no log entry.
  if (hostPath.empty() || host::ReadFile(hostPath, text) != 0) return;
  std::istringstream in(text);
  bool inRename = false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = Trim(line);
    // A section header switches the rename mode on or off, whatever its letter case; lines outside
    // [rename] are skipped.
    if (!trimmed.empty() && trimmed[0] == '[') {
      std::string lower = trimmed;
      for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      inRename = lower == "[rename]";
      continue;
    }
    const std::size_t eq = line.find('=');
    if (!inRename || eq == std::string::npos) continue;
    // The destination stands on the left: C:\A.DLL=C:\A.TMP renames A.TMP to A.DLL, and NUL on the
    // left deletes the source.
    const std::string destination = Trim(line.substr(0, eq));
    const std::string source = Trim(line.substr(eq + 1));
    if (destination == "NUL" || destination == "nul")
      log.push_back("delete " + source + Result(DeletePath(source)));
    else
      log.push_back(Rename(source, destination, true));
  }
  const std::string bak = CurrentMachine().WindowsDir() + "\\WININIT.BAK";
  // Moving the file away keeps its entries from being carried out again at the next start; an
  // older backup is replaced.
  log.push_back("rename " + ini + " -> " + bak +
                Result(MoveFileNow(ini, bak, MOVEFILE_REPLACE_EXISTING)));
}

}  // namespace

// Returns one line for each step, failed ones included, so the caller can show what happened. The
// registry's renames run before those of WININIT.INI, and so a later entry works on the files the
// earlier ones left.
std::vector<std::string> CarryOutRestart() {
  std::vector<std::string> log;
  RunPendingRenames(log);
  RunWininit(log);
  if (RestartRequested()) {
    // Without this the next start would find the same request again.
    host::RemoveFile(RestartRequestPath());
    log.push_back("restart request cleared");
  }
  // Fonts added with AddFontResourceA last for the session only.
  if (const int fonts = UnloadAllFonts())
    log.push_back("fonts unloaded (" + std::to_string(fonts) + (fonts == 1 ? " file)" : " files)"));
  return log;
}

}  // namespace win
