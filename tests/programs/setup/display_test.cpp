/*
 * Checks when DisplayAvailable reports a display and what message it gives when there is none.
 * Both tests set all three environment variables through TScopedEnv before the call, so the
 * outcome does not depend on the session the tests run in.
 */
#include "programs/setup/display.h"

#include <gtest/gtest.h>

#include <string>

#include "testsupport/scopedenv.h"

namespace {

using testsupport::TScopedEnv;

TEST(Display, AnyOfTheVariablesGivesADisplay) {
  // A null pointer stands for a variable that is not set. An empty value must count the same, as
  // the second case shows.
  struct Case {
    const char* display;
    const char* wayland;
    const char* platform;
    bool expected;
  } cases[] = {
      {nullptr, nullptr, nullptr, false},    {"", "", "", false},
      {":0", nullptr, nullptr, true},        {nullptr, "wayland-0", nullptr, true},
      {nullptr, nullptr, "offscreen", true},
  };
  for (const Case& c : cases) {
    TScopedEnv display("DISPLAY", c.display), wayland("WAYLAND_DISPLAY", c.wayland),
        platform("QT_QPA_PLATFORM", c.platform);
    std::string message;
    EXPECT_EQ(DisplayAvailable(message), c.expected)
        << (c.display ? c.display : "-") << " " << (c.wayland ? c.wayland : "-") << " "
        << (c.platform ? c.platform : "-");
  }
}

TEST(Display, TheMessageSaysHowToRunUnattended) {
  TScopedEnv display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr),
      platform("QT_QPA_PLATFORM", nullptr);
  std::string message;
  ASSERT_FALSE(DisplayAvailable(message));
  EXPECT_NE(message.find("QT_QPA_PLATFORM=offscreen"), std::string::npos);
  EXPECT_NE(message.find("SETUP_SCRIPT"), std::string::npos);
  // The message has to stay on one line.
  EXPECT_EQ(message.find('\n'), std::string::npos);
}

}  // namespace
