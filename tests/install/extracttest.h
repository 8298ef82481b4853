// The file step tests' fixture: a package built with the project's writer, its slice files
// put into the machine's C:\Src, the start-up state holding its entries, and helpers to look
// at what the step left behind.
#pragma once

#include <string>
#include <vector>

#include "install/extractfiles.h"
#include "install/slices.h"
#include "platform/kernel32/find.h"
#include "programs/mksetup/package.h"
#include "slicetest.h"
#include "support/instfunc.h"

namespace install_test {

class ExtractTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    resources::RegisterBitmapResources();  // the disk dialog's picture
  }
  // A file entry installing contents to dest (a local time of 2024-05-01 12:00:00).
  static TFileItem FileEntry(const std::string& dest) {
    TFileItem item;
    item.DestName = dest;
    item.FileTime = kEntryTime;
    item.CopyMode = exAskIfNewer;
    return item;
  }
  void AddFile(const TFileItem& item, const std::string& contents) {
    package_.AddFile(item, contents);
  }

  // Writes the package's slices (at most sliceSize bytes each) into C:\Src and fills the
  // start-up state with its entries.
  void Build(std::uint32_t sliceSize = 0) {
    mksetup::TBuildOptions options;
    options.SliceSize = sliceSize;
    built_ = mksetup::BuildPackage(package_, options);
    for (std::size_t i = 0; i < built_.Slices.size(); ++i)
      PutFile(*machine_, "C:\\Src\\SETUP." + std::to_string(i + 1), built_.Slices[i]);
    SetupState().SourceDir = "C:\\Src";
    UseFileEntries(built_.Data);
  }

  // The package as one file, C:\Src\SETUP.BIN: the setup data, then the streams after
  // FileDataOffset; the start-up state as in single-file mode.
  void BuildSingleFile() {
    const mksetup::TSingleFile single =
        mksetup::BuildSingleFile(package_, "MZ prefix", mksetup::TBlockMode::Deflated);
    PutFile(*machine_, "C:\\Src\\SETUP.BIN", single.Bytes);
    TSetupState& state = SetupState();
    state.SourceDir = "C:\\Src";
    state.SingleFileMode = true;
    state.SetupFileName = "C:\\Src\\SETUP.BIN";
    state.SetupDataOffset = static_cast<std::int32_t>(single.SetupDataOffset);
    state.FileDataOffset = static_cast<std::int32_t>(single.FileDataOffset);
    UseFileEntries(single.Data);
  }

  // The start-up state's file entries and their data places: those of the built package.
  static void UseFileEntries(const mksetup::TSetupContents& data) {
    TSetupState& state = SetupState();
    state.FileEntries.clear();
    state.FileDataEntries.clear();
    for (std::size_t i = 0; i < data.Files.size(); ++i) {
      state.FileEntries.push_back(std::make_unique<TFileItem>(data.Files[i]));
      state.FileDataEntries.push_back(std::make_unique<TFileDataItem>(data.FileData[i]));
    }
  }

  // Runs the file step in a shown progress window.
  void Extract() {
    Form().Show();
    ExtractAllFiles();
  }

  std::string Read(const std::string& path) const { return machine_->ReadHostFile(path); }

  // The files named qz-*.tmp below the folder (the temporary names of the step).
  static std::vector<std::string> TempFiles(const std::string& dir) {
    std::vector<std::string> found;
    win::WIN32_FIND_DATAA data;
    const win::HANDLE find = win::FindFirstFileA(dir + "\\*", &data);
    if (find == win::INVALID_HANDLE_VALUE) return found;
    do {
      const std::string name = data.cFileName;
      if (name == "." || name == "..") continue;
      if (data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY) {
        for (const std::string& inner : TempFiles(dir + "\\" + name))
          found.push_back(inner);
      } else if (name.rfind("qz-", 0) == 0) {
        found.push_back(dir + "\\" + name);
      }
    } while (win::FindNextFileA(find, &data));
    win::FindClose(find);
    return found;
  }

  std::int64_t TotalCompressed() const {
    std::int64_t total = 0;
    for (const TFileItem& f : built_.Data.Files)
      total += f.CompressedSize;
    return total;
  }

  static constexpr win::FILETIME kEntryTime{0x17BA6000u, 0x01DA9BBFu};

  mksetup::TPackage package_;
  mksetup::TBuiltPackage built_;
};

}  // namespace install_test
