/*
 * Gives a test a simulated Windows machine in a temporary host directory and removes it
 * afterwards. The constructor makes the machine current and keeps the previous one, which the
 * destructor puts back. File helpers turn Windows paths into host paths through the current
 * machine, so they follow whichever one is current at the call. Profile changes go through
 * machine.json, after which the machine is opened again.
 */
#include "testsupport/machine_fixture.h"

#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "common/platformfunc.h"
#include "platform/kernel32/paths.h"

namespace testsupport {

namespace {

std::string MakeTempDir(const char* prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
  // mkdtemp replaces the six X in place, so pattern holds the real name afterwards.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
  return pattern;
}

win::MachineOptions ProfileOptions(const std::string& profile) {
  win::MachineOptions options;
  options.profile = profile;
  return options;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  ::remove(path);
  // Any other value would stop the walk and leave the rest of the tree.
  return 0;
}

}  // namespace

// FTW_DEPTH visits the contents before their directory, which can be removed only when empty.
// FTW_PHYS does not follow symbolic links, so a link is removed and its target stays.
void RemoveHostTree(const std::string& path) {
  ::nftw(path.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

TempMachine::TempMachine(const win::MachineOptions& options)
    : dir_(MakeTempDir("anzhuang-machine-")) {
  previous_ = win::ExchangeCurrentMachine(win::CreateMachine(dir_, options));
  // The flag belongs to the current machine, so it is worked out after the switch.
  InitNewShellFlag();
}

TempMachine::TempMachine(const std::string& profile, bool admin)
    : TempMachine(ProfileOptions(profile)) {
  // The machine is first created with the default rights and then changed through its profile.
  if (!admin) SetProfileValue("admin", false);
}

TempMachine::~TempMachine() {
  // The machine is switched back before its directory is deleted, so the current machine does not
  // lose its files.
  win::ExchangeCurrentMachine(std::move(previous_));
  RemoveHostTree(dir_);
}

std::string TempMachine::Host(const std::string& winPath) const {
  std::string host = win::ResolvePath(winPath);
  // Does not stop the test: the caller goes on with an empty path.
  EXPECT_FALSE(host.empty()) << "cannot resolve " << winPath;
  return host;
}

void TempMachine::WriteHostFile(const std::string& winPath, const std::string& content) const {
  std::ofstream out(Host(winPath), std::ios::binary | std::ios::trunc);
  out << content;
  EXPECT_TRUE(out.good()) << "cannot write " << winPath;
}

std::string TempMachine::ReadHostFile(const std::string& winPath) const {
  std::ifstream in(Host(winPath), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void TempMachine::SetProfileValue(const std::string& key, const nlohmann::json& value) {
  EditProfile([&](nlohmann::json& profile) { profile[key] = value; });
}

// Reads the whole profile, lets the caller change it and writes it back. The streams are
// temporaries that close at the end of their statements, so the new text is on disk when
// Machine::Open reads it. previous_ is not touched, and the destructor still restores the right
// machine.
void TempMachine::EditProfile(const std::function<void(nlohmann::json&)>& edit) {
  const std::string path = dir_ + "/machine.json";
  nlohmann::json profile;
  std::ifstream(path) >> profile;
  edit(profile);
  std::ofstream(path, std::ios::trunc) << profile.dump(2) << "\n";
  win::SetCurrentMachine(win::Machine::Open(dir_));
  InitNewShellFlag();
}

TempFolder::TempFolder() : path_(MakeTempDir("anzhuang-folder-")) {}

TempFolder::~TempFolder() {
  RemoveHostTree(path_);
}

}  // namespace testsupport
