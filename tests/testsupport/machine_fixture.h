// A fresh emulated machine in a temporary folder, current for as long as the object lives
// (the previous current machine comes back afterwards; the new-shell flag follows the machine
// made current), and a GoogleTest fixture holding one.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/machine/machine.h"
#include "platform/winsim/machine_create.h"

namespace testsupport {

class TempMachine {
 public:
  explicit TempMachine(const win::MachineOptions& options = win::MachineOptions());
  // A machine of a profile ("nt4", "win95", ...), laid out with administrative rights (its
  // registry needs them) and opened with or without them.
  explicit TempMachine(const std::string& profile, bool admin = true);
  ~TempMachine();
  TempMachine(const TempMachine&) = delete;
  TempMachine& operator=(const TempMachine&) = delete;

  // The machine directory (a fresh temporary folder, removed at the end).
  const std::string& Dir() const { return dir_; }
  win::Machine& Machine() { return win::CurrentMachine(); }
  // The host path of a Windows path (code page 936) of the machine; fails the test when it
  // cannot be resolved.
  std::string Host(const std::string& winPath) const;
  // Writes or reads a file directly on the host, behind the emulation's back.
  void WriteHostFile(const std::string& winPath, const std::string& content) const;
  std::string ReadHostFile(const std::string& winPath) const;
  // Sets one key of the profile (machine.json) and opens the machine again, so that the
  // change takes effect (for example "progman": false, "admin": false).
  void SetProfileValue(const std::string& key, const nlohmann::json& value);
  // Changes the profile as a whole (drives, folders, ...) and opens the machine again.
  void EditProfile(const std::function<void(nlohmann::json&)>& edit);

 private:
  std::string dir_;
  std::unique_ptr<win::Machine> previous_;
};

// A scratch host folder outside any machine, removed at the end.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Removes a host folder tree (links are removed, never followed).
void RemoveHostTree(const std::string& path);

// A test with a fresh default (nt4, administrator) machine.
class MachineTest : public ::testing::Test {
 protected:
  TempMachine machine_;
};

}  // namespace testsupport
