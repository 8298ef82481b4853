// Fuzz target for the file step over a damaged data slice: a small package (a text that
// deflates, bytes that do not, an empty file) is built once with the project's writer, and
// the input takes the place of its slice file SETUP.1; ExtractAllFiles then installs the
// entries into C:\App of a scratch machine, in a progress window, with a script that answers
// every box with its default button (Abort for a failed file). Refusal (the silent abort, an
// Exception) is fine; an installed file must hold exactly what its entry says. A crash, a
// hang, a temporary file left behind or a sanitizer report is a finding. Seeds: the intact
// slice (ANZHUANG_FUZZ_WRITE_SEED=DIR makes the target write it there and end).
#include <dirent.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "automation/driver.h"
#include "common/exception.h"
#include "forms/app/application.h"
#include "forms/core/form.h"
#include "fuzz/fuzzmachine.h"
#include "install/extractfiles.h"
#include "install/installform.h"
#include "install/slices.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/paths.h"
#include "programs/mksetup/package.h"
#include "setup/state.h"

namespace {

// Where the entries install, in entry order.
const std::vector<std::string> kNames = {"C:\\App\\TEXT.TXT", "C:\\App\\NOISE.BIN",
                                         "C:\\App\\EMPTY.DAT"};

struct TFixture {
  mksetup::TBuiltPackage built;
  std::vector<std::string> contents;
  TInstallForm* form = nullptr;
};

mksetup::TBuiltPackage BuildSample(std::vector<std::string>& contents) {
  mksetup::TPackage package;
  std::string noise;
  for (unsigned i = 0; i < 3000; ++i)
    noise += static_cast<char>((i * 2654435761u) >> 24);
  contents = {std::string(2000, 'a') + "text that deflates\r\n", noise, ""};
  const char* names[] = {"{app}\\TEXT.TXT", "{app}\\NOISE.BIN", "{app}\\EMPTY.DAT"};
  for (std::size_t i = 0; i < contents.size(); ++i) {
    TFileItem item;
    item.DestName = names[i];
    item.CopyMode = exReplaceAlways;
    package.AddFile(item, contents[i]);
  }
  return mksetup::BuildPackage(package, mksetup::TBuildOptions());
}

TFixture& Fixture() {
  static TFixture* fixture = nullptr;
  if (fixture) return *fixture;
  fixture = new TFixture;
  fixture->built = BuildSample(fixture->contents);
  fuzzing::FuzzMachineDir();
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "slice_fuzz";
  static char* argv[] = {name, nullptr};
  new forms::TApplication(argc, argv);
  automation::StartScript("");  // no commands: every box takes its default button
  TSetupState& state = SetupState();
  state.SourceDir = "C:\\Src";
  state.InstallDir = "C:\\App";
  for (std::size_t i = 0; i < fixture->built.Data.Files.size(); ++i) {
    state.FileEntries.push_back(std::make_unique<TFileItem>(fixture->built.Data.Files[i]));
    state.FileDataEntries.push_back(
        std::make_unique<TFileDataItem>(fixture->built.Data.FileData[i]));
  }
  std::error_code error;
  std::filesystem::create_directories(fuzzing::FuzzMachineDir() + "/drives/c/Src", error);
  fixture->form = CreateInstallForm();
  fixture->form->Show();
  return *fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* dir = std::getenv("ANZHUANG_FUZZ_WRITE_SEED")) {
    std::vector<std::string> contents;
    const mksetup::TBuiltPackage built = BuildSample(contents);
    std::exit(fuzzing::WriteHostBytes(std::string(dir) + "/intact.1", built.Slices.at(0)) ? 0 : 1);
  }
  // Made before the first input, with one installation from the intact slice: what Qt and
  // fontconfig allocate for good when the window first paints is not a leak of an input.
  const std::string& intact = Fixture().built.Slices.at(0);
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(intact.data()), intact.size());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TFixture& fixture = Fixture();
  // Host paths resolved once: every input leaves the folders as the first one made them.
  static const std::string slice = win::ResolvePath("C:\\Src\\SETUP.1");
  if (slice.empty() ||
      !fuzzing::WriteHostBytes(slice, std::string(reinterpret_cast<const char*>(data), size)))
    std::abort();
  fixture.form->UndoLog.Clear();
  fixture.form->SetProgress(0);
  try {
    ExtractAllFiles();
  } catch (const Exception&) {
  }
  DataFiles().SourceFile.Close();
  DataFiles().DestFile.Close();
  // An installed file has the size of its entry (the step checks the size and the Adler
  // sum; the sum is too weak to promise the bytes themselves); no temporary file stays.
  static const std::vector<std::string> hosts = [] {
    std::vector<std::string> paths;
    for (const std::string& name : kNames)
      paths.push_back(win::ResolvePath(name));
    return paths;
  }();
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    struct stat status;
    if (hosts[i].empty() || ::lstat(hosts[i].c_str(), &status) != 0) continue;
    if (!S_ISREG(status.st_mode) ||
        static_cast<std::size_t>(status.st_size) != fixture.contents[i].size())
      std::abort();
    win::DeleteFileA(kNames[i]);
  }
  static const std::string app = fuzzing::FuzzMachineDir() + "/drives/c/App";
  if (DIR* dir = ::opendir(app.c_str())) {
    bool temporary = false;
    while (const struct dirent* entry = ::readdir(dir)) {
      const std::size_t length = std::strlen(entry->d_name);
      temporary = temporary || (length > 4 && std::strcmp(entry->d_name + length - 4, ".tmp") == 0);
    }
    ::closedir(dir);
    if (temporary) std::abort();
  }
  return 0;
}
