/*
 * Gathers from the emulated machine what a link records about its target, and writes the finished
 * link bytes to a file. The target's facts, its path items and its find data come from one
 * exact-name search. The lookup functions save the caller's last error and put it back, whereas
 * the write reports its failure through it.
 */
#include "platform/shell32/shelllink_machine.h"

#include <utility>

#include "platform/base/charwalk.h"
#include "platform/base/fileconst.h"
#include "platform/base/lasterror.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/find.h"
#include "platform/kernel32/paths.h"
#include "platform/kernel32/volumes.h"

namespace win {

namespace {

// "C:\" is the shortest text that passes; "C:a" fails for want of a backslash at index 2.
bool IsDrivePath(const std::string& p) {
  return p.size() >= 3 && p[1] == ':' && p[2] == '\\';
}
bool IsUncPath(const std::string& p) {
  return p.size() > 2 && p[0] == '\\' && p[1] == '\\';
}

// Looks one name up without wildcards; false when it does not exist.
bool FindExact(const std::string& path, WIN32_FIND_DATAA& data) {
  // FindFirstFileA would take these characters as a pattern and could report some other file as
  // the target.
  if (path.find_first_of("*?") != std::string::npos) return false;
  const HANDLE find = FindFirstFileA(path, &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  FindClose(find);
  return true;
}

LinkPathItem ItemFromFind(const WIN32_FIND_DATAA& data) {
  LinkPathItem item;
  item.longName = data.cFileName;
  item.shortName = data.cAlternateFileName;
  item.isDirectory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  item.attributes = data.dwFileAttributes;
  // Keeps the low 32 bits: a file of 5368709120 bytes is recorded as 1073741824.
  item.fileSize = data.nFileSizeLow;
  item.creationTime = data.ftCreationTime;
  item.accessTime = data.ftLastAccessTime;
  item.writeTime = data.ftLastWriteTime;
  return item;
}

// Closes a file handle when it goes out of scope.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  // A copy would close the same handle a second time.
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE Get() const { return handle_; }
  BOOL Close() {
    if (handle_ == INVALID_HANDLE_VALUE) return TRUE;
    // The member is emptied before the close, so a second Close or the destructor does nothing,
    // even when CloseHandle failed.
    return CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE));
  }

 private:
  HANDLE handle_;
};

}  // namespace

void ReadLinkTargetFacts(ShellLinkData& link) {
  const std::string& target = link.targetPath;
  if (!IsDrivePath(target) && !IsUncPath(target)) return;
  // Nothing here may change the caller's last error.
  const DWORD savedError = GetLastError();
  WIN32_FIND_DATAA data;
  if (FindExact(target, data)) {
    link.targetExists = true;
    link.targetAttributes = data.dwFileAttributes;
    link.targetSize = data.nFileSizeLow;
    link.targetCreation = data.ftCreationTime;
    link.targetAccess = data.ftLastAccessTime;
    link.targetWrite = data.ftLastWriteTime;
  }
  // A UNC target gets no volume facts or path items here.
  if (IsDrivePath(target)) {
    const std::string root = target.substr(0, 3);
    link.driveType = GetDriveTypeA(root.c_str());
    char label[MAX_PATH + 1] = {};
    DWORD serial = 0;
    if (GetVolumeInformationA(root.c_str(), label, sizeof label, &serial, nullptr, nullptr, nullptr,
                              0)) {
      link.volumeSerial = serial;
      link.volumeLabel = label;
    }
    // One item per component below the root; a missing one is described by its name, a
    // folder when more components follow it.
    link.pathItems.clear();
    std::string prefix = root;
    std::size_t start = 3;
    while (start < target.size()) {
      std::size_t stop = FindChar936(target, '\\', start);
      if (stop == std::string::npos) stop = target.size();
      const std::string name = target.substr(start, stop - start);
      start = stop + 1;
      if (name.empty()) continue;
      // The root already ends with a backslash, later prefixes do not. The test goes by characters
      // because 0x5C can be the second byte of a code page 936 character.
      if (!EndsWithChar936(prefix, '\\')) prefix += '\\';
      prefix += name;
      if (FindExact(prefix, data)) {
        link.pathItems.push_back(ItemFromFind(data));
      } else {
        LinkPathItem item;
        item.longName = name;
        // For a missing "C:\new\x.txt", "new" stops at 6, before the size 12, and becomes a
        // folder; "x.txt" stops at 12 and becomes a file.
        item.isDirectory = stop < target.size();
        item.attributes = item.isDirectory ? FILE_ATTRIBUTE_DIRECTORY : 0;
        link.pathItems.push_back(item);
      }
    }
  }
  SetLastError(savedError);
}

void FindLinkTarget(const std::string& path, WIN32_FIND_DATAA& data) {
  const DWORD savedError = GetLastError();
  if (path.empty() || !FindExact(path, data)) {
    data = WIN32_FIND_DATAA{};
    const std::size_t slash = FindLastCharOf936(path, "\\/:");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // copy adds no NUL; the zeroed buffer and the byte held back supply it, and a longer name is
    // cut.
    name.copy(data.cFileName, sizeof data.cFileName - 1);
  }
  SetLastError(savedError);
}

std::string ShortLinkTarget(const std::string& path) {
  const DWORD savedError = GetLastError();
  char buffer[MAX_PATH];
  const DWORD length = GetShortPathNameA(path, buffer, sizeof buffer);
  SetLastError(savedError);
  // A length of the buffer size or more is the size needed, not a result, so it counts as no short
  // path.
  return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
}

BOOL WriteLinkFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  FileHandle file(
      CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_ARCHIVE, 0));
  if (file.Get() == INVALID_HANDLE_VALUE) return FALSE;
  DWORD written = 0;
  // A short write or a failing close also counts as failure, since the bytes may not all be in the
  // file.
  if (!WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size() || !file.Close()) {
    // The error is taken before the clean-up calls, which may change it. The file is closed before
    // it is deleted because it was opened without sharing.
    const DWORD error = GetLastError() ? GetLastError() : ERROR_WRITE_FAULT;
    file.Close();
    DeleteFileA(path);
    SetLastError(error);
    return FALSE;
  }
  return TRUE;
}

}  // namespace win
