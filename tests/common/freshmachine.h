// A new machine of a given profile in a temporary folder, current for the test's lifetime.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/platformfunc.h"
#include "platform/machine/machine.h"
#include "platform/winsim/machine_create.h"

class TFreshMachine {
 public:
  explicit TFreshMachine(const std::string& profile, bool admin = true) {
    char pattern[] = "/tmp/common_test_XXXXXX";
    dir_ = mkdtemp(pattern);
    win::MachineOptions options;
    options.profile = profile;
    // The machine is laid out with administrative rights (its registry needs them), then
    // opened as the user the test asks for.
    win::CreateMachine(dir_ + "/machine", options);
    ReopenAs(admin);
    InitNewShellFlag();
  }
  TFreshMachine(const TFreshMachine&) = delete;
  TFreshMachine& operator=(const TFreshMachine&) = delete;
  ~TFreshMachine() {
    win::SetCurrentMachine(nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  // Opens the machine again with or without administrative rights.
  void ReopenAs(bool admin) {
    std::string profile = dir_ + "/machine/machine.json";
    nlohmann::json json;
    std::ifstream(profile) >> json;
    json["admin"] = admin;
    std::ofstream(profile) << json.dump(2);
    win::SetCurrentMachine(nullptr);
    win::SetCurrentMachine(win::Machine::Open(dir_ + "/machine"));
  }

  // The host folder of drive C:.
  std::string DriveC() const { return dir_ + "/machine/drives/c"; }

 private:
  std::string dir_;
};
