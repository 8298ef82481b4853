#include "fuzz/fuzzmachine.h"

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>

#include <cstdlib>
#include <fstream>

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

}  // namespace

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
