// Deleting the files of a directory or a pattern, recursively, and the directory itself.
#include "common/pathstr.h"
#include "platform/base/charwalk.h"
#include "platform/base/fileconst.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/find.h"
#include "support/instfunc.h"

namespace {

// A search handle closed on every path.
class TFindHandle {
 public:
  explicit TFindHandle(win::HANDLE handle) : handle_(handle) {}
  ~TFindHandle() {
    if (Valid()) win::FindClose(handle_);
  }
  TFindHandle(const TFindHandle&) = delete;
  TFindHandle& operator=(const TFindHandle&) = delete;
  bool Valid() const { return handle_ != win::INVALID_HANDLE_VALUE; }
  win::HANDLE Get() const { return handle_; }

 private:
  win::HANDLE handle_;
};

}  // namespace

// Contents go before the directory, because RemoveDirectoryA fails on one that is not empty. A
// file that could not be deleted therefore shows up only indirectly, through the failed removal of
// its directory.
bool DeleteDirTree(const std::string& path, bool isDir, bool deleteFiles, bool deleteSubdirs,
                   TDirRemover remover, void* argument) {
  bool result = true;
  if (deleteFiles) {
    std::string base, pattern;
    if (isDir) {
      // In code page 936 the second byte of a character can equal the backslash, so a plain look
      // at the last byte would not do.
      base = win::EndsWithChar936(path, '\\') ? path : path + "\\";
      pattern = base + "*";
    } else {
      // The search returns bare names, so the folder part of the pattern is needed to form full
      // paths.
      base = ExtractFilePath(path);
      pattern = path;
    }
    win::WIN32_FIND_DATAA data;
    TFindHandle find(win::FindFirstFileA(pattern, &data));
    if (find.Valid()) {
      do {
        const std::string name = data.cFileName;
        // DeleteFileA refuses read-only files, so the attribute is cleared first.
        if (data.dwFileAttributes & win::FILE_ATTRIBUTE_READONLY)
          win::SetFileAttributesA(base + name,
                                  data.dwFileAttributes & ~win::FILE_ATTRIBUTE_READONLY);
        if (!(data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY)) {
          win::DeleteFileA(base + name);
        } else if (deleteSubdirs && name != "." && name != "..") {
          // Matched subdirectories are removed whole, also in pattern mode. Following ".." would
          // climb into the parent directory.
          if (!DeleteDirTree(base + name, true, true, true, remover, argument)) result = false;
        }
      } while (win::FindNextFileA(find.Get(), &data));
    }
  }
  // The search handle went out of scope with the block above; left open, it could keep the
  // directory from being removed.
  if (isDir) {
    const bool removed = remover ? remover(path, argument) : win::RemoveDirectoryA(path) != 0;
    if (!removed) result = false;
  }
  return result;
}
