/*
 * Checks the platform flags against simulated machines of five Windows profiles, with and without
 * administrative rights. Each machine lives for one scope, and the functions are asked while it is
 * the current one.
 */
#include "common/platformfunc.h"

#include <gtest/gtest.h>

#include "testsupport/machine_fixture.h"

namespace {

using namespace win;

TEST(PlatformTests, FlagsOfEachProfile) {
  struct Case {
    const char* profile;
    bool nt, newShell;
  };
  // The two flags are independent: nt351 is NT without the new shell, win95 has the new shell
  // without being NT.
  const Case cases[] = {{"win95", false, true},
                        {"win98", false, true},
                        {"nt351", true, false},
                        {"nt4", true, true},
                        {"win2000", true, true}};
  for (const Case& c : cases) {
    testsupport::TempMachine machine(c.profile);
    EXPECT_EQ(RunningOnNT(), c.nt) << c.profile;
    EXPECT_EQ(HasNewShell(), c.newShell) << c.profile;
    EXPECT_TRUE(HasAdminRights()) << c.profile;
  }
}

TEST(PlatformTests, AdminRightsWithoutAdministrator) {
  {
    testsupport::TempMachine machine("nt4", false);
    EXPECT_FALSE(HasAdminRights());
  }
  {
    testsupport::TempMachine machine("win95", false);  // no rights to lack outside NT
    EXPECT_TRUE(HasAdminRights());
  }
}

}  // namespace
