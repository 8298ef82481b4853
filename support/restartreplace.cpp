// Replacing or deleting a file at the next start of Windows, and taking such a replacement
// back: MoveFileExA and its registry value on Windows NT, the [rename] section of WININIT.INI
// on the Windows 95 family.
#include <algorithm>
#include <functional>
#include <vector>

#include "common/exception.h"
#include "common/fileattr.h"
#include "common/pathstr.h"
#include "common/platformfunc.h"
#include "common/regkey.h"
#include "common/syspaths.h"
#include "platform/advapi32/registry.h"
#include "platform/base/fileconst.h"
#include "platform/base/lasterror.h"
#include "platform/kernel32/errortext.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/moveex.h"
#include "platform/kernel32/profile.h"
#include "support/instfunc.h"
#include "support/messages.h"

namespace {

// Codes for which the system has no text still give a readable message, such as "I/O error 1234".
[[noreturn]] void RaiseFileError(win::DWORD code) {
  std::string text = win::SystemErrorText(code);
  if (text.empty()) text = "I/O error " + std::to_string(code);
  throw EInOutError(code, text);
}

// A file handle closed on every path.
class TFile {
 public:
  TFile(const std::string& name, win::DWORD access, win::DWORD share, win::DWORD disposition) {
    handle_ =
        win::CreateFileA(name, access, share, nullptr, disposition, win::FILE_ATTRIBUTE_NORMAL, 0);
    if (handle_ == win::INVALID_HANDLE_VALUE) RaiseFileError(win::GetLastError());
  }
  ~TFile() {
    if (handle_ != win::INVALID_HANDLE_VALUE) win::CloseHandle(handle_);
  }
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;

  std::string ReadAll() {
    std::string data;
    char buffer[4096];
    for (;;) {
      win::DWORD got = 0;
      if (!win::ReadFile(handle_, buffer, sizeof(buffer), &got, nullptr))
        RaiseFileError(win::GetLastError());
      // A successful read of 0 bytes marks the end of the file.
      if (got == 0) return data;
      data.append(buffer, got);
    }
  }
  void Write(const std::string& data) {
    win::DWORD written = 0;
    if (!win::WriteFile(handle_, data.data(), static_cast<win::DWORD>(data.size()), &written,
                        nullptr))
      RaiseFileError(win::GetLastError());
    // WriteFile can succeed and still write fewer bytes than asked; that is reported as a full
    // disk.
    if (written != data.size()) RaiseFileError(win::ERROR_DISK_FULL);
  }
  // Closing explicitly lets a failure be raised, which the destructor ignores. The member is
  // cleared first, so the destructor does not close the handle a second time when this raises.
  void Close() {
    const win::HANDLE handle = handle_;
    handle_ = win::INVALID_HANDLE_VALUE;
    if (!win::CloseHandle(handle)) RaiseFileError(win::GetLastError());
  }

 private:
  win::HANDLE handle_;
};

// The lines of a text file: ended by CR LF or LF (a CR before the LF is dropped); a last
// line without a line end counts too.
std::vector<std::string> SplitLines(const std::string& data) {
  std::vector<std::string> lines;
  std::size_t pos = 0;
  // "a\r\nb" gives "a" and "b"; "a\n" gives only "a", and empty data gives no lines.
  while (pos < data.size()) {
    std::size_t end = data.find('\n', pos);
    std::string line = data.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return lines;
}

// Strips blanks and control characters at both ends. The unsigned cast matters where char is
// signed: bytes of Chinese text from 0x80 up would otherwise be negative and be stripped too.
std::string Trim(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
    ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
    --end;
  return text.substr(begin, end - begin);
}

// The new contents: the entry ends the existing rename section, or a new rename section is
// appended at the end.
std::string InsertRenameEntry(const std::vector<std::string>& lines, const std::string& entry) {
  std::string out;
  bool inRename = false, sawRename = false;
  std::size_t i = 0;
  std::string heldBack;
  bool held = false;
  // Copies lines up to the first header after the rename section and holds that header back, so
  // the new entry lands at the end of the section. With lines [rename], A=B, [x], C=D and entry
  // E=F, the result is [rename], A=B, E=F, [x], C=D.
  for (; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const bool header = !Trim(line).empty() && Trim(line)[0] == '[';
    if (header && inRename) {
      heldBack = line;
      held = true;
      ++i;
      break;
    }
    if (header && SameText(line, "[rename]")) inRename = sawRename = true;
    out += line + "\r\n";
  }
  // No rename section was met, so the loop has copied all lines and the new section follows them.
  if (!sawRename) out += "[rename]\r\n";
  out += entry + "\r\n";
  if (held) out += heldBack + "\r\n";
  for (; i < lines.size(); ++i)
    out += lines[i] + "\r\n";
  return out;
}

// The WININIT.INI entry of a replacement: DEST=TEMP (NUL=TEMP for a deletion) in short names.
std::string WininitEntry(const std::string& tempFile, const std::string& destFile) {
  // Scheduling and cancelling both build the entry here, so that cancelling finds the same text
  // again. The short name can only be looked up while the file exists.
  return (destFile.empty() ? std::string("NUL") : ShortPathOf(destFile)) + "=" +
         ShortPathOf(tempFile);
}

// Writes WININIT.INI anew from its lines through a scratch file in the Windows folder.
void RewriteWininit(const std::string& windowsDir, const std::string& iniName,
                    const std::function<std::string(const std::vector<std::string>&)>& edit) {
  const std::string scratch = MakeUniqueFileName(windowsDir, ".tmp");
  // A call with all arguments null flushes Windows' cached copy of the INI file, so that the
  // direct read below sees earlier profile writes.
  win::WritePrivateProfileStringA(nullptr, nullptr, nullptr, iniName.c_str());
  bool scratchMade = false;
  try {
    TFile in(iniName, win::GENERIC_READ, win::FILE_SHARE_READ, win::OPEN_EXISTING);
    TFile out(scratch, win::GENERIC_WRITE, 0, win::CREATE_NEW);
    // Set only after CREATE_NEW has succeeded, so the handler does not delete a file that this
    // call did not create.
    scratchMade = true;
    out.Write(edit(SplitLines(in.ReadAll())));
    // Both files are closed before the move, which open handles would block; closing the output
    // first also brings out a late write error while the old file is still in place.
    out.Close();
    in.Close();
    // One replacing move instead of delete-then-rename: the old file stays until the new
    // one takes its place, so no failure can leave the machine without either.
    if (!win::MoveFileNow(scratch, iniName, win::MOVEFILE_REPLACE_EXISTING))
      RaiseFileError(win::GetLastError());
  } catch (...) {
    // The TFile objects were destroyed on leaving the try block, so the scratch file is no longer
    // open here.
    if (scratchMade) win::DeleteFileA(scratch);
    throw;
  }
}

void ScheduleInWininit(const std::string& tempFile, const std::string& destFile) {
  const std::string windowsDir = WindowsDirPath();
  const std::string iniName = AppendPathSep(windowsDir) + "WININIT.INI";
  const std::string entry = WininitEntry(tempFile, destFile);
  // Without an old file there is nothing to preserve, so the section header and its entry are
  // written directly, with no scratch file.
  if (!IsExistingPath(iniName)) {
    TFile out(iniName, win::GENERIC_WRITE, 0, win::CREATE_ALWAYS);
    out.Write(InsertRenameEntry({}, entry));
    out.Close();
    return;
  }
  RewriteWininit(windowsDir, iniName, [&](const std::vector<std::string>& lines) {
    return InsertRenameEntry(lines, entry);
  });
}

bool CancelInWininit(const std::string& tempFile, const std::string& destFile) {
  const std::string windowsDir = WindowsDirPath();
  const std::string iniName = AppendPathSep(windowsDir) + "WININIT.INI";
  if (!IsExistingPath(iniName)) return true;
  const std::string entry = WininitEntry(tempFile, destFile);
  bool found = false, left = false;
  // The edit runs inside RewriteWininit and reports back through found and left, which are read
  // after the new file is in place.
  RewriteWininit(windowsDir, iniName, [&](const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
      // Only the first match is dropped; an identical second entry stays and sets left.
      if (!found && SameText(Trim(line), entry)) {
        found = true;
        continue;
      }
      // Any line other than a blank one or the section header is content that keeps the file
      // alive.
      if (!Trim(line).empty() && !SameText(Trim(line), "[rename]")) left = true;
      out += line + "\r\n";
    }
    return out;
  });
  // Without a match the file is kept even if it holds nothing but the header, since this call took
  // nothing out.
  if (found && !left) win::DeleteFileA(iniName);
  return true;
}

bool CancelInRegistry(const std::string& tempFile) {
  TRegKey opened;
  if (opened.Open(win::HKEY_LOCAL_MACHINE, win::kSessionManagerKey,
                  win::KEY_QUERY_VALUE | win::KEY_SET_VALUE) != win::ERROR_SUCCESS)
    return true;  // nothing was recorded
  const win::HKEY key = opened.Get();
  win::DWORD type = 0, size = 0;
  // The first query passes no buffer and only learns type and size. A missing value or one of
  // another type counts as nothing recorded.
  if (win::RegQueryValueExA(key, win::kPendingRenamesValue, nullptr, &type, nullptr, &size) !=
          win::ERROR_SUCCESS ||
      type != win::REG_MULTI_SZ)
    return true;
  std::string data(size, '\0');
  if (win::RegQueryValueExA(key, win::kPendingRenamesValue, nullptr, &type,
                            reinterpret_cast<win::BYTE*>(data.data()), &size) != win::ERROR_SUCCESS)
    return false;
  // The second query stores the byte count it really returned, so the buffer is cut to that.
  data.resize(size);
  // Pairs of source and target, each string ended by a NUL, the list by one more.
  std::vector<std::string> strings;
  for (std::size_t pos = 0; pos < data.size();) {
    // A last string without a NUL gives npos, which is clamped to the end of the data; pos then
    // passes the end and the loop stops.
    const std::size_t end = std::min(data.find('\0', pos), data.size());
    strings.push_back(data.substr(pos, end - pos));
    pos = end + 1;
  }
  // The NUL that ends the list appears as an extra empty string and makes the count odd.
  // "A\0B\0\0" splits into A, B and an empty string, which is dropped. For a deletion, "A\0\0\0"
  // gives A and two empty strings; one goes, and the other stays as the empty target of A, because
  // the count is then even.
  while (!strings.empty() && strings.back().empty() && strings.size() % 2 == 1)
    strings.pop_back();
  std::string kept;
  bool found = false;
  for (std::size_t i = 0; i < strings.size(); i += 2) {
    std::string source = strings[i];
    if (source.rfind("\\??\\", 0) == 0) source.erase(0, 4);
    if (!found && SameText(source, tempFile)) {
      found = true;
      // The loop steps by pairs, so skipping here drops the source together with its target.
      continue;
    }
    // The NUL is added as a character; the literal "\0" would add nothing, as it reads as an empty
    // string.
    kept += strings[i] + '\0' + (i + 1 < strings.size() ? strings[i + 1] : std::string()) + '\0';
  }
  if (!found) return true;
  // Ours was the only pair, so the value is deleted instead of being left as an empty list.
  if (kept.empty())
    return win::RegDeleteValueA(key, win::kPendingRenamesValue) == win::ERROR_SUCCESS;
  // Restores the NUL that ends the list; the size written below includes it.
  kept += '\0';
  return win::RegSetValueExA(key, win::kPendingRenamesValue, 0, win::REG_MULTI_SZ,
                             reinterpret_cast<const win::BYTE*>(kept.data()),
                             static_cast<win::DWORD>(kept.size())) == win::ERROR_SUCCESS;
}

}  // namespace

void ScheduleReplaceAtRestart(const std::string& tempFile, const std::string& destFile) {
  // The Windows 95 family does not support delayed moves in MoveFileExA, so WININIT.INI does the
  // work there.
  if (!RunningOnNT()) {
    ScheduleInWininit(tempFile, destFile);
    return;
  }
  // A null target tells MoveFileExA to delete the source at the next start.
  if (!win::MoveFileExA(tempFile, destFile.empty() ? nullptr : destFile.c_str(),
                        win::MOVEFILE_DELAY_UNTIL_REBOOT | win::MOVEFILE_REPLACE_EXISTING))
    throw Exception(FormatInstallMessage(msgFunctionFailedCode, "MoveFileEx", win::GetLastError()));
}

bool CancelReplaceAtRestart(const std::string& tempFile, const std::string& destFile) {
  try {
    // In the registry the source alone identifies the pair, so destFile is needed only for the
    // WININIT.INI entry.
    return RunningOnNT() ? CancelInRegistry(tempFile) : CancelInWininit(tempFile, destFile);
  } catch (...) {
    return false;
  }
}
