// Writes a built package into an output folder: the flat or the DISKn layout, or the single
// file; all files appear together or not at all.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "programs/mksetup/description.h"
#include "programs/mksetup/package.h"

namespace mksetup {

// One file of the output: bytes, or a symbolic link when LinkTarget is set.
struct TOutputItem {
  std::string RelPath;  // below the output folder, "/"-separated
  std::string Bytes;
  std::string LinkTarget;
};

// SETUP.0 and SETUP.1 ... in the output folder, or (DiskFolders) SETUP.0 and SETUP.1 in
// DISK1, SETUP.n in DISKn. The first folder is the one setup starts from.
std::vector<TOutputItem> PlanOutput(const TBuiltPackage& built, TLayout layout);

// The folder (relative, "" for the output folder itself) where SETUP.0 lies in a layout.
std::string StartFolder(TLayout layout);

// The place of SETUP.n (0: the setup data file) below the output folder in a layout.
std::string SetupFilePath(TLayout layout, int n);

// A file of the output being written at its temporary name, through a buffer.
class TOutputFile : public TByteSink {
 public:
  TOutputFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  ~TOutputFile() override;
  TOutputFile(const TOutputFile&) = delete;
  TOutputFile& operator=(const TOutputFile&) = delete;

  void Write(const char* bytes, std::size_t count) override;
  // Overwrites bytes written before, at offset.
  void WriteAt(std::uint64_t offset, const char* bytes, std::size_t count);
  std::uint64_t Size() const { return size_; }
  // Writes what is buffered and closes the file; raises Exception on a write error.
  void Close();

 private:
  void Flush();
  void WriteAll(const char* bytes, std::size_t count, std::int64_t offset);

  std::string path_;
  int fd_;
  std::string buffer_;
  std::uint64_t size_ = 0;
};

// The files of one build: each is written at a temporary name beside its place; Commit
// renames them all into place. Until then the old output is untouched, and the destructor
// of an uncommitted build removes the temporary files.
class TOutputFolder {
 public:
  // Makes the folder (and its parents) when missing.
  explicit TOutputFolder(std::string outDir);
  ~TOutputFolder();
  TOutputFolder(const TOutputFolder&) = delete;
  TOutputFolder& operator=(const TOutputFolder&) = delete;

  const std::string& Dir() const { return outDir_; }
  // A new file for relPath ("/"-separated), its folders made; it lives as long as this object.
  TOutputFile& Create(const std::string& relPath);
  // A symbolic link for relPath to target.
  void Link(const std::string& relPath, const std::string& target);
  // Closes the files and renames everything into place, then removes what earlier builds
  // left (see WriteOutput). Raises Exception with the reason.
  void Commit();

 private:
  std::string Temporary(const std::string& relPath);

  std::string outDir_;
  std::string suffix_;
  std::vector<std::unique_ptr<TOutputFile>> files_;
  std::vector<std::string> temporaries_;
  std::vector<std::string> finals_;
  bool committed_ = false;
};

// Writes every item: first to a temporary name beside its place, then renames them all into
// place; on a failure the temporary files are removed and nothing of the old output is
// touched. Afterwards, SETUP.n files of earlier builds that the plan does not hold are
// removed from the folders written and, in the disk layout, from DISKn folders beyond the
// last disk (which are removed when that leaves them empty). Raises Exception with the
// reason.
void WriteOutput(const std::string& outDir, const std::vector<TOutputItem>& items);

// Builds the package and writes it in the layout: the one call a test fixture needs.
TBuiltPackage WritePackage(const std::string& outDir, const TPackage& package,
                           const TBuildOptions& options, TLayout layout = TLayout::Flat);

// The setup program beside this program (build/bin/setup); raises Exception when missing.
std::string FindSetupProgram();

}  // namespace mksetup
