#include "platform/kernel32/paths.h"

#include <algorithm>
#include <cctype>

#include "platform/base/codepage.h"
#include "platform/base/lasterror.h"
#include "platform/host/filesystem.h"
#include "platform/kernel32/apibuffer.h"
#include "platform/kernel32/folderchanges.h"
#include "platform/kernel32/foldernames.h"
#include "platform/kernel32/names.h"
#include "platform/kernel32/resolvedfolders.h"
#include "platform/machine/machine.h"
#include "platform/machine/process.h"

namespace win {

namespace {

bool Fail(DWORD code) {
  SetLastError(code);
  return false;
}

// The names between backslashes of s from position from (a character's start).
std::vector<std::string> SplitBackslash(const std::string& s, size_t from = 0) {
  std::vector<std::string> out;
  size_t start = from;
  while (start <= s.size()) {
    size_t end = NextSeparator(s, start);
    if (end == std::string::npos) end = s.size();
    if (end > start) out.push_back(s.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

// The root and the components of a full path such as the current directory.
FullPath SplitFull(const std::string& full) {
  FullPath fp;
  if (full.size() >= 2 && full[1] == ':') {
    fp.root = full.substr(0, 2);
    fp.parts = SplitBackslash(full.substr(2));
  } else {
    std::vector<std::string> all = SplitBackslash(full);
    if (all.size() >= 2) fp.root = "\\\\" + all[0] + "\\" + all[1];
    fp.parts.assign(all.begin() + std::min<size_t>(2, all.size()), all.end());
  }
  return fp;
}

std::string RealPath(const std::string& path) {
  std::string real;
  return host::RealPath(path, real) == 0 ? real : std::string();
}

bool Inside(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path == root || path.compare(0, root.size() + 1, root + "/") == 0;
}

// Finds a name in a host folder: the exact host name first, else without regard to case,
// else as an 8.3 alias; status tells about the entry found (a link itself, not followed).
// folder is hostDir's current status when known (null: looked up when needed).
// The resolution has read the change notices (CatchFolderChanges) before, and name is a valid
// component (IsValidComponent: its host form comes back as the same name).
bool FindEntry(const std::string& hostDir, const host::FileStatus* folder, const std::string& name,
               std::string& hostName, host::FileStatus& status) {
  std::string utf8 = AnsiToUtf8(name);
  // A folder whose listing is kept answers first: the listing follows every change, so a name
  // it lacks is not there (no look at the host at all: most names looked up while installing
  // are new ones), and one it has costs one look for its status. Not for a name that might be
  // a short alias.
  if (folder && name.find('~') == std::string::npos) {
    std::string kept;
    const KeptName answer = FindNameInKeptListing(hostDir, *folder, name, utf8, kept, true);
    if (answer == KeptName::kMissing) return false;
    if (answer == KeptName::kFound && host::LinkStatus(hostDir + "/" + kept, status) == 0) {
      hostName = kept;
      return true;
    }
  }
  if (host::LinkStatus(hostDir + "/" + utf8, status) == 0) {
    hostName = utf8;
    return true;
  }
  bool found = FindNameInFolder(hostDir, name, hostName, folder, true);
  if (!found && name.find('~') != std::string::npos) {
    std::vector<FolderEntry> entries;
    if (!ListFolder(hostDir, entries, false)) return false;
    for (const auto& e : entries) {
      if (!e.alias.empty() && NamesEqual(e.alias, name)) {
        hostName = e.hostName;
        found = true;
        break;
      }
    }
  }
  return found && host::LinkStatus(hostDir + "/" + hostName, status) == 0;
}

std::string CurrentDirOfDrive(ProcessState& ps, char letter) {
  if (std::toupper(static_cast<unsigned char>(ps.currentDir[0])) == letter &&
      ps.currentDir[1] == ':')
    return ps.currentDir;
  auto it = ps.driveDirs.find(letter);
  return it != ps.driveDirs.end() ? it->second : std::string(1, letter) + ":\\";
}

std::string LexicalHost(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string out;
  for (const auto& p : parts)
    out += "/" + p;
  return out.empty() ? "/" : out;
}

}  // namespace

std::string FullPath::Text() const {
  std::string text = root;
  if (parts.empty()) return IsUnc() ? text : text + "\\";
  for (const auto& p : parts)
    text += "\\" + p;
  return text;
}

std::size_t FullPath::TextSize() const {
  if (parts.empty()) return root.size() + (IsUnc() ? 0 : 1);
  std::size_t size = root.size();
  for (const auto& p : parts)
    size += 1 + p.size();
  return size;
}

bool ParseFullPath(const std::string& path, FullPath& out) {
  std::string p = path;
  std::replace(p.begin(), p.end(), '/', '\\');
  if (p.compare(0, 4, "\\\\?\\") == 0) p = p.substr(4);
  if (p.empty()) return Fail(ERROR_PATH_NOT_FOUND);
  if (p.compare(0, 4, "\\\\.\\") == 0) return Fail(ERROR_INVALID_NAME);
  ProcessState& ps = CurrentMachine().Process();
  FullPath base;
  size_t rest = 0;  // where the names after the root begin in p
  if (p.compare(0, 2, "\\\\") == 0) {
    std::vector<std::string> all = SplitBackslash(p, 2);
    if (all.size() < 2 || p.find("\\\\", 2) == 2) return Fail(ERROR_BAD_PATHNAME);
    base.root = "\\\\" + all[0] + "\\" + all[1];
    rest = std::min(2 + all[0].size() + 1 + all[1].size(), p.size());
  } else if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) {
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(p[0])));
    if (p.size() < 3 || p[2] != '\\') base = SplitFull(CurrentDirOfDrive(ps, letter));
    base.root = p.substr(0, 2);  // the letter keeps the case it was given in
    rest = 2;
  } else {
    base = SplitFull(ps.currentDir);
    if (p[0] == '\\') base.parts.clear();
  }
  out.root = std::move(base.root);
  out.parts = std::move(base.parts);
  std::vector<std::string> parts = SplitBackslash(p, rest);
  out.parts.reserve(out.parts.size() + parts.size());
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string part = std::move(parts[i]);
    if (part == ".") continue;
    if (part == "..") {
      if (!out.parts.empty()) out.parts.pop_back();  // ".." at the root stays at the root
      continue;
    }
    if (i + 1 == parts.size() && !EndsWithSeparator(p)) {
      // The last name loses all its trailing dots and blanks ("b. " is "b").
      while (!part.empty() && (part.back() == '.' || part.back() == ' '))
        part.pop_back();
    } else if (part.size() >= 2 && part.back() == '.' && part[part.size() - 2] != '.') {
      // A name inside the path loses one final dot ("a." is "a"); "..." and "a " are names.
      part.pop_back();
    }
    if (!part.empty()) out.parts.push_back(part);
  }
  out.trailingSeparator = EndsWithSeparator(p) && !out.parts.empty();
  return true;
}

bool ListFolder(const std::string& hostDir, std::vector<FolderEntry>& out, bool withKinds) {
  out.clear();
  std::vector<std::string> hostNames;
  if (host::ListFolder(hostDir, hostNames) != 0) return false;
  for (const std::string& hostName : hostNames) {
    FolderEntry e;
    e.hostName = hostName;
    e.name = Utf8ToAnsi(hostName);
    if (withKinds) e.isDir = host::IsFolder(hostDir + "/" + hostName);
    out.push_back(e);
  }
  std::sort(out.begin(), out.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return NameLess(a.name, b.name); });
  std::vector<std::string> names;
  for (const auto& e : out)
    names.push_back(e.name);
  std::vector<std::string> shorts = AssignShortNames(names);
  for (size_t i = 0; i < out.size(); ++i)
    if (shorts[i] != out[i].name) out[i].alias = shorts[i];
  return true;
}

namespace {

// The host folder of a full path's drive or share; false with the last error set.
bool FindRoot(const FullPath& full, std::string& root, Drive*& drive) {
  Machine& m = CurrentMachine();
  if (!full.IsUnc()) {
    drive = m.FindDrive(full.root[0]);
    if (!drive) return Fail(ERROR_PATH_NOT_FOUND);
    if (drive->host.empty()) return Fail(ERROR_NOT_READY);
    root = drive->host;
    return true;
  }
  for (const auto& s : m.Shares())
    if (NamesEqual(s.unc, full.root)) root = s.host;
  for (auto& d : m.Drives()) {
    if (root.empty() && d.type == DRIVE_REMOTE && NamesEqual(d.unc, full.root)) {
      root = d.host;
      drive = &d;
    }
  }
  if (root.empty()) return Fail(ERROR_BAD_NETPATH);
  return true;
}

}  // namespace

bool IsKeptFolder(const std::string& path) {
  const DWORD error = GetLastError();  // a question that leaves no trace
  FullPath full;
  std::string root, host;
  Drive* drive = nullptr;
  bool kept = false;
  if (ParseFullPath(path, full) && !full.parts.empty() && full.TextSize() < MAX_PATH &&
      FindRoot(full, root, drive)) {
    CatchFolderChanges();
    host::FileStatus status;
    kept = FindResolvedFolder(root, full.parts, full.parts.size(), host, status, true);
  }
  SetLastError(error);
  return kept;
}

bool ResolvePathEx(const std::string& path, ResolvedPath& out) {
  out = ResolvedPath();
  if (!ParseFullPath(path, out.full)) return false;
  if (out.full.TextSize() >= MAX_PATH) return Fail(ERROR_FILENAME_EXCED_RANGE);
  std::string root;
  if (!FindRoot(out.full, root, out.drive)) return false;
  const std::vector<std::string>& parts = out.full.parts;
  // The folder that holds the last name, when it was resolved before and is kept true.
  const std::size_t folders = parts.empty() ? 0 : parts.size() - 1;
  std::string current;
  // current's status, as looked at in this resolution or kept true since; unknown after a link.
  host::FileStatus currentStatus;
  bool statusKnown = true;
  std::size_t first = 0;
  // The host's change notices are read once for the whole resolution: what the kept folders
  // and listings say below is as of this moment.
  CatchFolderChanges();
  if (folders > 0 && FindResolvedFolder(root, parts, folders, current, currentStatus, true)) {
    first = folders;
  } else {
    if (host::Status(root, currentStatus) != 0 || !currentStatus.IsFolder())
      return Fail(out.full.IsUnc() ? ERROR_BAD_NETPATH : ERROR_NOT_READY);
    current = root;
  }
  std::string rootReal;  // found when a link is met
  // The host folders of the names, kept for the next path in the same folder unless a link
  // or a short name (which can change as the folder does) was met on the way.
  std::vector<std::string> chain{root};
  bool keep = first == 0 && folders > 0;
  out.host = root;
  out.exists = out.isDir = out.isRoot = parts.empty();
  for (size_t i = first; i < parts.size(); ++i) {
    if (keep && i == folders) KeepResolvedFolder(root, parts, folders, chain, currentStatus, true);
    const std::string& name = out.full.parts[i];
    bool last = i + 1 == out.full.parts.size();
    if (!IsValidComponent(name)) return Fail(ERROR_INVALID_NAME);
    if (name.size() > 255) return Fail(ERROR_FILENAME_EXCED_RANGE);
    std::string hostName;
    host::FileStatus status;
    out.hostParent = current;
    if (!FindEntry(current, statusKnown ? &currentStatus : nullptr, name, hostName, status)) {
      if (!last) return Fail(ERROR_PATH_NOT_FOUND);
      out.host = current + "/" + AnsiToUtf8(name);
      out.name = name;
      return true;
    }
    std::string next = current + "/" + hostName;
    bool isDir = status.IsFolder();
    if (status.IsLink() || name.find('~') != std::string::npos) keep = false;
    if (status.IsLink()) {
      if (rootReal.empty()) rootReal = RealPath(root);
      std::string real = RealPath(next);
      if (real.empty() || !Inside(real, rootReal)) return Fail(ERROR_ACCESS_DENIED);
      isDir = host::IsFolder(next);
    }
    if (!last && !isDir) return Fail(ERROR_PATH_NOT_FOUND);
    current = next;
    currentStatus = status;
    statusKnown = !status.IsLink();
    if (!last) chain.push_back(next);
    if (last) {
      out.host = next;
      out.name = Utf8ToAnsi(hostName);
      out.exists = true;
      out.isDir = isDir;
      if (out.full.trailingSeparator && !isDir) return Fail(ERROR_INVALID_NAME);
    }
  }
  return true;
}

std::string ResolvePath(const std::string& winPath) {
  ResolvedPath r;
  if (!ResolvePathEx(winPath, r)) return std::string();
  return r.host;
}

std::string MapHostPath(const std::string& hostPath) {
  return WindowsPathOfHost(hostPath, true);
}

std::string WindowsPathOfHost(const std::string& hostPath, bool mapNewDrive) {
  Machine& m = CurrentMachine();
  std::string path = LexicalHost(hostPath);
  auto through = [&](const Drive& d, const std::string& host) {
    std::string rest = host.size() > d.host.size() ? host.substr(d.host.size() + 1) : "";
    std::replace(rest.begin(), rest.end(), '/', '\\');
    return d.Root() + Utf8ToAnsi(rest);
  };
  std::string real = RealPath(path);
  for (const auto& d : m.Drives()) {
    if (d.host.empty()) continue;
    if (Inside(path, d.host)) return through(d, path);
  }
  for (const auto& d : m.Drives()) {
    if (d.host.empty()) continue;
    std::string rootReal = RealPath(d.host);
    if (!real.empty() && !rootReal.empty() && Inside(real, rootReal)) {
      Drive copy = d;
      copy.host = rootReal;
      return through(copy, real);
    }
  }
  if (!mapNewDrive) return std::string();
  bool isDir = host::IsFolder(path);
  std::string folder = isDir ? path : path.substr(0, std::max<size_t>(1, path.rfind('/')));
  Drive* drive = m.AddRunDrive(folder);
  if (!drive) return std::string();
  return through(*drive, path);
}

DWORD GetFullPathNameA(const std::string& fileName, DWORD bufferLength, char* buffer,
                       char** filePart) {
  FullPath fp;
  if (!ParseFullPath(fileName, fp)) return 0;
  std::string text = fp.Text();
  if (fp.trailingSeparator) text += "\\";
  DWORD n = CopyToBuffer(text, buffer, bufferLength);
  if (filePart && n == text.size()) {
    size_t slash = LastSeparator(text);
    *filePart = fp.trailingSeparator || fp.parts.empty() ? nullptr : buffer + slash + 1;
  }
  return n;
}

DWORD GetShortPathNameA(const std::string& longPath, char* shortPath, DWORD bufferLength) {
  ResolvedPath whole;
  if (!ResolvePathEx(longPath, whole)) return 0;
  if (!whole.exists) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  // The given path keeps its form (relative stays relative); each name becomes its alias.
  std::string p = longPath;
  std::replace(p.begin(), p.end(), '/', '\\');
  size_t pos = 0;
  if (p.compare(0, 2, "\\\\") == 0) {
    size_t a = NextSeparator(p, 2);
    size_t b = a == std::string::npos ? std::string::npos : NextSeparator(p, a + 1);
    pos = b == std::string::npos ? p.size() : b + 1;
  } else if (p.size() >= 2 && p[1] == ':') {
    pos = p.size() >= 3 && p[2] == '\\' ? 3 : 2;
  } else if (!p.empty() && p[0] == '\\') {
    pos = 1;
  }
  std::string result = p.substr(0, pos);
  while (pos < p.size()) {
    size_t end = NextSeparator(p, pos);
    if (end == std::string::npos) end = p.size();
    std::string part = p.substr(pos, end - pos);
    std::string shortPart = part;
    if (!part.empty() && part != "." && part != "..") {
      ResolvedPath r;
      if (!ResolvePathEx(result + part, r)) return 0;
      std::vector<FolderEntry> entries;
      if (r.exists && !r.isRoot && ListFolder(r.hostParent, entries)) {
        std::string hostName = r.host.substr(r.hostParent.size() + 1);
        for (const auto& e : entries)
          if (e.hostName == hostName && !e.alias.empty()) shortPart = e.alias;
      }
    }
    result += shortPart;
    if (end < p.size()) result += "\\";
    pos = end + 1;
  }
  SetLastError(ERROR_SUCCESS);
  return CopyToBuffer(result, shortPath, bufferLength);
}

DWORD GetCurrentDirectoryA(DWORD bufferLength, char* buffer) {
  return CopyToBuffer(CurrentMachine().Process().currentDir, buffer, bufferLength);
}

BOOL SetCurrentDirectoryA(const std::string& pathName) {
  ResolvedPath r;
  if (!ResolvePathEx(pathName, r)) return FALSE;
  if (!r.exists) return Fail(ERROR_FILE_NOT_FOUND);
  if (!r.isDir) return Fail(ERROR_DIRECTORY);
  ProcessState& ps = CurrentMachine().Process();
  if (ps.currentDir.size() >= 2 && ps.currentDir[1] == ':')
    ps.driveDirs[static_cast<char>(std::toupper(static_cast<unsigned char>(ps.currentDir[0])))] =
        ps.currentDir;
  ps.currentDir = r.full.Text();
  if (!r.full.IsUnc())
    ps.driveDirs[static_cast<char>(std::toupper(static_cast<unsigned char>(r.full.root[0])))] =
        ps.currentDir;
  return TRUE;
}

}  // namespace win
