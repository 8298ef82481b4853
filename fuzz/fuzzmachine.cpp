#include "fuzz/fuzzmachine.h"

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/winsim/machine_create.h"

namespace fuzzing {

namespace {

std::string& Dir() {
  static std::string dir;
  return dir;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  ::remove(path);
  return 0;
}

void RemoveMachine() {
  if (!Dir().empty()) ::nftw(Dir().c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// The drives' folders and files as the machine was made, host paths below drives/.
struct TLayout {
  std::set<std::string> folders, files;
};

TLayout& MadeLayout() {
  static TLayout layout;
  return layout;
}

std::string DrivesDir() {
  return Dir() + "/m/drives";
}

void RecordLayout() {
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(DrivesDir(), error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_directory(error))
      MadeLayout().folders.insert(it->path().string());
    else
      MadeLayout().files.insert(it->path().string());
  }
}

}  // namespace

void ResetMachineDrives() {
  FuzzMachineDir();
  const TLayout& made = MadeLayout();
  std::vector<std::filesystem::path> added;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(DrivesDir(), error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const std::string path = it->path().string();
    const bool folder = it->is_directory(error) && !it->is_symlink(error);
    if (folder ? made.folders.count(path) == 0 : made.files.count(path) == 0) {
      added.push_back(it->path());
      if (folder) it.disable_recursion_pending();
    }
  }
  for (const std::filesystem::path& path : added)
    std::filesystem::remove_all(path, error);
  for (const std::string& folder : made.folders)
    std::filesystem::create_directories(folder, error);
}

const std::string& FuzzMachineDir(bool win95) {
  if (Dir().empty()) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/anzhuang-fuzz-XXXXXX";
    if (!::mkdtemp(pattern.data())) std::abort();
    Dir() = pattern;
    std::atexit(RemoveMachine);
    try {
      win::MachineOptions options;
      if (win95) options.profile = "win95";
      win::SetCurrentMachine(win::CreateMachine(Dir() + "/m", options));
    } catch (...) {
      std::abort();
    }
    RecordLayout();
  }
  static const std::string machine = Dir() + "/m";
  return machine;
}

bool WriteHostBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return out.good();
}

}  // namespace fuzzing
