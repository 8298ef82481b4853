/*
 * Takes a whole folder search at once and hands it out piece by piece. FindFirstFileA splits the
 * path from the pattern, resolves the folder, describes the matches into a FindObject and puts
 * that object behind a handle. FindNextFileA walks the stored results through the handle, and
 * FindClose gives it up. Folder changes after the first call therefore do not show up in a running
 * search.
 */
#include "platform/kernel32/find.h"

#include <cstring>
#include <vector>

#include "platform/base/fileconst.h"
#include "platform/base/lasterror.h"
#include "platform/host/filesystem.h"
#include "platform/kernel32/fileobject.h"
#include "platform/kernel32/filetime.h"
#include "platform/kernel32/names.h"
#include "platform/machine/machine.h"

namespace win {

namespace {

class FindObject : public KernelObject {
 public:
  std::vector<WIN32_FIND_DATAA> found;
  size_t next = 0;
};

// Cuts a name to size - 1 bytes to leave room for the terminator, so the 14-byte alias field holds
// at most 13; size must not be 0.
void CopyName(char* dest, size_t size, const std::string& name) {
  size_t n = std::min(name.size(), size - 1);
  std::memcpy(dest, name.data(), n);
  dest[n] = 0;
}

// Fills the find data of an object of a folder; false when it vanished meanwhile.
bool Describe(const std::string& host, const ResolvedPath& r, const std::string& name,
              const std::string& alias, WIN32_FIND_DATAA& data) {
  host::FileStatus status;
  if (host::Status(host, status) != 0) return false;
  // The caller reuses one data object for all its entries, so the reset keeps an earlier file's
  // size from showing on a folder.
  data = WIN32_FIND_DATAA();
  data.dwFileAttributes = AttributesOf(r);
  data.ftLastWriteTime = UnixToFileTime(status.writeTime);
  data.ftLastAccessTime = UnixToFileTime(status.accessTime);
  auto created = r.isRoot ? std::nullopt : CurrentMachine().Files().Creation(KeyOf(r));
  data.ftCreationTime = created ? TicksToFileTime(*created) : data.ftLastWriteTime;
  if (!status.IsFolder()) {
    data.nFileSizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(status.size) >> 32);
    data.nFileSizeLow = static_cast<DWORD>(status.size & 0xFFFFFFFF);
  }
  CopyName(data.cFileName, sizeof data.cFileName, name);
  CopyName(data.cAlternateFileName, sizeof data.cAlternateFileName, alias);
  return true;
}

}  // namespace

HANDLE FindFirstFileA(const std::string& fileName, WIN32_FIND_DATAA* findFileData) {
  std::string target = fileName;
  for (auto& c : target)
    if (c == '/') c = '\\';
  size_t slash = LastSeparator(target);
  size_t colon = target.size() >= 2 && target[1] == ':' ? 1 : std::string::npos;
  size_t cut = slash != std::string::npos ? slash : colon;
  std::string folder = cut == std::string::npos ? "." : target.substr(0, cut + 1);
  std::string pattern = cut == std::string::npos ? target : target.substr(cut + 1);
  if (pattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  ResolvedPath dir;
  if (!ResolvePathEx(folder, dir)) return INVALID_HANDLE_VALUE;
  if (!dir.exists || !dir.isDir) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto search = std::make_shared<FindObject>();
  WIN32_FIND_DATAA data;
  if (!dir.isRoot) {
    // The folder itself and its parent, as "." and "..".
    ResolvedPath parent;
    ResolvePathEx(dir.full.Text() + "\\..", parent);
    if (MatchPattern(pattern, ".") && Describe(dir.host, dir, ".", "", data))
      search->found.push_back(data);
    if (MatchPattern(pattern, "..") && Describe(parent.host, parent, "..", "", data))
      search->found.push_back(data);
  }
  std::vector<FolderEntry> entries;
  ListFolder(dir.host, entries);
  for (const auto& e : entries) {
    if (!IsValidComponent(e.name)) continue;  // a host name Windows could not hold
    if (!MatchPattern(pattern, e.name) && !(!e.alias.empty() && MatchPattern(pattern, e.alias)))
      continue;
    if (host::IsLink(dir.host + "/" + e.hostName)) {
      ResolvedPath target;  // a link leading out of the drive is not shown
      if (!ResolvePathEx(dir.full.Text() + "\\" + e.name, target)) continue;
    }
    // The entry's path is built from the folder's instead of being resolved again, so a field that
    // differs between the two must be overwritten here.
    ResolvedPath r = dir;
    r.full.parts.push_back(e.name);
    r.hostParent = dir.host;
    r.host = dir.host + "/" + e.hostName;
    r.name = e.name;
    r.isDir = e.isDir;
    r.isRoot = false;
    if (Describe(r.host, r, e.name, e.alias, data)) search->found.push_back(data);
  }
  if (search->found.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *findFileData = search->found[0];
  // Entry 0 has just been handed out, so the next call starts at 1.
  search->next = 1;
  SetLastError(ERROR_SUCCESS);
  return AddHandle(search);
}

BOOL FindNextFileA(HANDLE findFile, WIN32_FIND_DATAA* findFileData) {
  auto search = LookupHandleAs<FindObject>(findFile);
  if (!search) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The index stays put at the end, so further calls keep failing the same way.
  if (search->next >= search->found.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *findFileData = search->found[search->next++];
  return TRUE;
}

BOOL FindClose(HANDLE findFile) {
  // The type check comes first, so a handle of another kind is refused rather than removed.
  if (!LookupHandleAs<FindObject>(findFile) || !RemoveHandle(findFile)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

}  // namespace win
