#include "platform/winsim/machine_open.h"

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/winsim/machine_create.h"

namespace win {

namespace {

void MakeDirs(const std::string& path) {
  for (size_t pos = 1; pos <= path.size(); ++pos) {
    if (pos != path.size() && path[pos] != '/') continue;
    ::mkdir(path.substr(0, pos).c_str(), 0777);
  }
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  ::remove(path);
  return 0;
}

void RemoveTree(const std::string& path) {
  ::nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

}  // namespace

std::string DefaultMachineDir() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) throw std::runtime_error("neither XDG_DATA_HOME nor HOME is set");
    base = std::string(home) + "/.local/share";
  }
  return base + "/anzhuang/machine";
}

std::unique_ptr<Machine> OpenProcessMachine() {
  const char* named = std::getenv("WINSIM_MACHINE");
  if (named && *named) return Machine::Open(named);
  std::string dir = DefaultMachineDir();
  struct stat st;
  if (::stat((dir + "/machine.json").c_str(), &st) == 0) return Machine::Open(dir);
  // Made beside its place and renamed into it, so that nobody sees half a machine.
  std::string parent = dir.substr(0, dir.rfind('/'));
  MakeDirs(parent);
  std::string tmp = parent + "/machine.new." + std::to_string(::getpid());
  RemoveTree(tmp);
  MachineOptions options;
  options.profile = kDefaultProfile;
  CreateMachine(tmp, options);
  if (std::rename(tmp.c_str(), dir.c_str()) != 0) RemoveTree(tmp);  // another process won
  return Machine::Open(dir);
}

}  // namespace win
