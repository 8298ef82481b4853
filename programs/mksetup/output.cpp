// Writes a built package into an output folder, all files or none.
#include "programs/mksetup/output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <set>

#include "common/exception.h"

namespace mksetup {

namespace {

// Builds up output files under temporary names beside their places and renames them once they are
// complete. TOutputFolder keeps temporary and final names in two lists that match by index, and
// owns the TOutputFile objects that buffer the bytes. Callers add files with Create or Link and
// finish with Commit; a folder object destroyed without a successful Commit removes its
// temporaries instead. After the renames, RemoveStaleFiles clears numbered files of earlier
// builds, going by name patterns and the list of final paths.
std::string SystemError(const std::string& what, const std::string& path) {
  return "cannot " + what + " \"" + path + "\": " + std::strerror(errno);
}

// Recurses up to the nearest folder that exists, then makes the missing ones on the way back down.
// An empty path counts as present, which is what DirOf yields for a file directly under "/".
void MakeDirs(const std::string& path) {
  if (path.empty()) return;
  struct stat st;
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISDIR(st.st_mode)) throw Exception("\"" + path + "\" is not a folder");
    return;
  }
  size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) MakeDirs(path.substr(0, slash));
  // EEXIST is no failure: another process may have made the folder since the stat, and for "a/b/"
  // the recursion has already made "a/b".
  if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
    throw Exception(SystemError("create the folder", path));
}

std::string DirOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// True for SETUP.n (any case), n decimal: the names of setup data and slice files.
bool IsSetupFileName(const std::string& name) {
  // Seven characters means at least one digit after the dot: "setup.12" passes, "SETUP." and
  // "SETUP.EXE" do not, so the link to the setup program is never taken for a stale file.
  if (name.size() < 7 || strncasecmp(name.c_str(), "SETUP.", 6) != 0) return false;
  for (size_t i = 6; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

// True for DISKn (any case), n decimal: the folders of the disk layout.
bool IsDiskFolderName(const std::string& name) {
  if (name.size() < 5 || strncasecmp(name.c_str(), "DISK", 4) != 0) return false;
  for (size_t i = 4; i < name.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Reads the whole listing before returning, so callers can delete entries without disturbing an
// open directory walk. A folder that cannot be opened gives an empty list; "." and ".." are
// included and left to the callers' name tests.
std::vector<std::string> FolderEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return names;
  while (dirent* entry = readdir(dir))
    names.push_back(entry->d_name);
  closedir(dir);
  return names;
}

// SETUP.n files of an earlier build that the new one does not have would only confuse a
// reader of the folder; so would the DISKn folders it had beyond the new last disk.
void RemoveStaleFiles(const std::string& outDir, const std::vector<std::string>& finals) {
  // The lookups compare plain strings, so the paths built below must have the same form as those
  // in finals: outDir, "/", relative path.
  std::set<std::string> written(finals.begin(), finals.end());
  std::set<std::string> folders;
  bool diskLayout = false;
  for (const std::string& f : finals) {
    folders.insert(DirOf(f));
    diskLayout = diskLayout || IsDiskFolderName(BaseName(DirOf(f)));
  }
  std::vector<std::string> staleDisks;
  if (diskLayout) {
    for (const std::string& name : FolderEntries(outDir)) {
      std::string path = outDir + "/" + name;
      // With finals in DISK1 and DISK2, a DISK3 found here is added to the folders to clean and
      // remembered for rmdir, while DISK1 and DISK2 are already in the set.
      if (IsDiskFolderName(name) && !folders.count(path)) {
        folders.insert(path);
        staleDisks.push_back(path);
      }
    }
  }
  for (const std::string& folder : folders)
    for (const std::string& name : FolderEntries(folder)) {
      std::string path = folder + "/" + name;
      if (IsSetupFileName(name) && !written.count(path)) std::remove(path.c_str());
    }
  for (const std::string& disk : staleDisks)
    rmdir(disk.c_str());  // only when now empty
}

constexpr std::size_t kOutputBuffer = 256 * 1024;

}  // namespace

std::string StartFolder(TLayout layout) {
  return layout == TLayout::DiskFolders ? "DISK1" : "";
}

// SETUP.0 shares the first folder with SETUP.1: in the disk layout 0 and 1 both give DISK1, and 2
// gives DISK2/SETUP.2.
std::string SetupFilePath(TLayout layout, int n) {
  std::string name = "SETUP." + std::to_string(n);
  if (layout == TLayout::Flat) return name;
  return "DISK" + std::to_string(n == 0 ? 1 : n) + "/" + name;
}

std::vector<TOutputItem> PlanOutput(const TBuiltPackage& built, TLayout layout) {
  std::vector<TOutputItem> items;
  items.push_back({SetupFilePath(layout, 0), built.SetupData, ""});
  for (size_t i = 0; i < built.Slices.size(); ++i)
    items.push_back({SetupFilePath(layout, static_cast<int>(i + 1)), built.Slices[i], ""});
  return items;
}

// Closes without flushing: bytes still in the buffer are dropped, so a file that is to be kept
// needs Close.
TOutputFile::~TOutputFile() {
  if (fd_ >= 0) close(fd_);
}

// Loops because one call may write fewer bytes than asked. A negative offset means append at the
// file position; otherwise pwrite is used, which leaves that position alone, so later appends
// continue where they were.
void TOutputFile::WriteAll(const char* bytes, std::size_t count, std::int64_t offset) {
  while (count > 0) {
    ssize_t n = offset < 0 ? write(fd_, bytes, count) : pwrite(fd_, bytes, count, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw Exception(SystemError("write", path_));
    bytes += n;
    count -= static_cast<std::size_t>(n);
    if (offset >= 0) offset += n;
  }
}

void TOutputFile::Flush() {
  WriteAll(buffer_.data(), buffer_.size(), -1);
  buffer_.clear();
}

void TOutputFile::Write(const char* bytes, std::size_t count) {
  size_ += count;
  // Flushing first keeps the bytes in order: when the piece goes straight to the file below,
  // anything buffered before it is already there. A piece of exactly kOutputBuffer bytes skips the
  // flush only if the buffer is empty.
  if (buffer_.size() + count > kOutputBuffer) Flush();
  if (count >= kOutputBuffer)
    WriteAll(bytes, count, -1);
  else
    buffer_.append(bytes, count);
}

void TOutputFile::WriteAt(std::uint64_t offset, const char* bytes, std::size_t count) {
  // The bytes to overwrite may still be in the buffer; flushed later, they would land after the
  // new ones. The size stays as it was, since this call replaces bytes and adds none.
  Flush();
  WriteAll(bytes, count, static_cast<std::int64_t>(offset));
}

void TOutputFile::Close() {
  if (fd_ < 0) return;
  Flush();
  const int fd = fd_;
  // Cleared before close, so that neither the destructor nor a second Close touches the descriptor
  // again, even when close reports an error. If Flush throws, fd_ is still set and the destructor
  // closes it.
  fd_ = -1;
  if (close(fd) != 0) throw Exception(SystemError("write", path_));
}

// The process ID in the suffix keeps two runs writing to the same folder from sharing temporary
// names, for example SETUP.0.mksetup-4321.tmp.
TOutputFolder::TOutputFolder(std::string outDir)
    : outDir_(std::move(outDir)), suffix_(".mksetup-" + std::to_string(getpid()) + ".tmp") {
  MakeDirs(outDir_);
}

TOutputFolder::~TOutputFolder() {
  if (committed_) return;
  files_.clear();
  for (const std::string& t : temporaries_)
    std::remove(t.c_str());
}

std::string TOutputFolder::Temporary(const std::string& relPath) {
  std::string final = outDir_ + "/" + relPath;
  MakeDirs(DirOf(final));
  std::string temporary = final + suffix_;
  // A leftover of that name would make symlink fail.
  std::remove(temporary.c_str());
  // Both lists grow together, as Commit pairs them by index. The name is noted before the file
  // exists; if creating it then fails, the destructor's remove simply finds nothing.
  temporaries_.push_back(temporary);
  finals_.push_back(final);
  return temporary;
}

TOutputFile& TOutputFolder::Create(const std::string& relPath) {
  std::string path = Temporary(relPath);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) throw Exception(SystemError("create", path));
  files_.push_back(std::make_unique<TOutputFile>(path, fd));
  return *files_.back();
}

void TOutputFolder::Link(const std::string& relPath, const std::string& target) {
  std::string path = Temporary(relPath);
  if (symlink(target.c_str(), path.c_str()) != 0)
    throw Exception(SystemError("create the link", path));
}

void TOutputFolder::Commit() {
  // Closing comes first so that a late write error shows up before any old file is replaced.
  for (const std::unique_ptr<TOutputFile>& file : files_)
    file->Close();
  for (const std::string& final : finals_) {
    // A folder in the way is not replaced.
    struct stat st;
    // lstat looks at the name itself, so a symbolic link to a folder does not count as a folder
    // and can be replaced.
    if (lstat(final.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      throw Exception("\"" + final + "\" is a folder");
  }
  for (size_t i = 0; i < finals_.size(); ++i) {
    if (std::rename(temporaries_[i].c_str(), finals_[i].c_str()) != 0) {
      std::string reason = SystemError("replace", finals_[i]);
      // Drops the names already renamed, which leaves the destructor just the temporaries that
      // still exist.
      temporaries_.erase(temporaries_.begin(), temporaries_.begin() + i);
      throw Exception(reason);
    }
  }
  committed_ = true;
  RemoveStaleFiles(outDir_, finals_);
}

void WriteOutput(const std::string& outDir, const std::vector<TOutputItem>& items) {
  TOutputFolder folder(outDir);
  for (const TOutputItem& item : items) {
    if (!item.LinkTarget.empty())
      folder.Link(item.RelPath, item.LinkTarget);
    else
      folder.Create(item.RelPath).Write(item.Bytes.data(), item.Bytes.size());
  }
  folder.Commit();
}

TBuiltPackage WritePackage(const std::string& outDir, const TPackage& package,
                           const TBuildOptions& options, TLayout layout) {
  TBuiltPackage built = BuildPackage(package, options);
  WriteOutput(outDir, PlanOutput(built, layout));
  return built;
}

std::string FindSetupProgram() {
  char self[PATH_MAX];
  // readlink adds no terminating zero, so one byte of the buffer is kept back for it.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) throw Exception("cannot find this program's own folder");
  self[n] = '\0';
  std::string program = DirOf(self) + "/setup";
  if (access(program.c_str(), X_OK) != 0)
    throw Exception("the setup program is not built: \"" + program + "\" is missing");
  return program;
}

}  // namespace mksetup
