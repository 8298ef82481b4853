// The host-programs setting: the environment overrides the profile, the default is the
// sandbox, and only the three words are taken.
#include "platform/machine/hostprograms.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "testsupport/scopedenv.h"

namespace {

using win::HostPrograms;

TEST(HostProgramsSetting, TheEnvironmentOverridesTheProfile) {
  const struct {
    const char* environment;  // WINSIM_HOST_PROGRAMS, null when unset
    const char* profile;      // "hostPrograms", null when absent
    HostPrograms setting;
  } cases[] = {
      {nullptr, nullptr, HostPrograms::kSandbox},
      {nullptr, "off", HostPrograms::kOff},
      {nullptr, "trusted", HostPrograms::kTrusted},
      {"off", "trusted", HostPrograms::kOff},
      {"sandbox", "trusted", HostPrograms::kSandbox},
      {"trusted", nullptr, HostPrograms::kTrusted},
      {"", "off", HostPrograms::kOff},  // set but empty counts as unset
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.environment ? c.environment : "(unset)") + " / " +
                 (c.profile ? c.profile : "(none)"));
    testsupport::TScopedEnv setting("WINSIM_HOST_PROGRAMS", c.environment);
    nlohmann::json profile = nlohmann::json::object();
    if (c.profile) profile["hostPrograms"] = c.profile;
    EXPECT_EQ(win::HostProgramsOf(profile), c.setting);
  }
}

TEST(HostProgramsSetting, OnlyTheThreeWordsAreTaken) {
  for (const char* word : {"Sandbox", "yes", "trusted "})
    EXPECT_FALSE(win::ParseHostPrograms(word)) << word;
  testsupport::TScopedEnv setting("WINSIM_HOST_PROGRAMS", "on");
  EXPECT_THROW(win::HostProgramsOf(nlohmann::json::object()), std::runtime_error);
}

}  // namespace
