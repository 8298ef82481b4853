// The emulated machine this process works on: a host directory holding machine.json (the
// profile), drives/<letter>/ (the drives' contents), registry.db and state/.
#pragma once

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace win {

class Machine {
 public:
  // Opens an existing machine directory; throws std::runtime_error with a readable message
  // when the directory or its machine.json is missing or malformed.
  static std::unique_ptr<Machine> Open(const std::string& hostDir);

  const std::string& Root() const { return root_; }
  std::string ProfilePath() const { return root_ + "/machine.json"; }
  std::string RegistryPath() const { return root_ + "/registry.db"; }
  std::string StateDir() const { return root_ + "/state"; }
  const nlohmann::json& Profile() const { return profile_; }

  // Facts of the profile that many calls need (machine.json keys "platform", "version",
  // "admin"): the Windows NT platform or the Windows 95 family, the version as
  // major * 256 + minor, and whether the user has administrative rights.
  bool IsNT() const;
  unsigned WindowsVersion() const;
  bool IsAdmin() const;

 private:
  Machine(std::string root, nlohmann::json profile);

  std::string root_;
  nlohmann::json profile_;
};

// The machine of this process. Programs open it once at start (WINSIM_MACHINE, or the
// default machine); tests set their own. CurrentMachine() throws std::logic_error when none
// is set.
Machine& CurrentMachine();
bool HasCurrentMachine();
void SetCurrentMachine(std::unique_ptr<Machine> machine);

}  // namespace win
