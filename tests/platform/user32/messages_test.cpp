// Broadcast messages recorded one line each in the event log, and left out of the snapshot.
#include "platform/user32/messages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/base/lasterror.h"
#include "platform/winsim/snapshot.h"
#include "testsupport/machine_fixture.h"

namespace {

class Notify : public testsupport::MachineTest {};

std::string ReadLog(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(Notify, BroadcastsAreRecorded) {
  const std::string before = win::MachineSnapshot();
  // Junk in the last error shows that a successful broadcast sets it to ERROR_SUCCESS instead of
  // leaving it alone.
  win::SetLastError(0xDEAD);
  EXPECT_TRUE(win::SendNotifyMessageA(win::HWND_BROADCAST, win::WM_FONTCHANGE, 0, 0));
  EXPECT_EQ(win::GetLastError(), win::ERROR_SUCCESS);
  const char section[] = "Environment";
  EXPECT_TRUE(win::SendNotifyMessageA(win::HWND_BROADCAST, win::WM_SETTINGCHANGE, 0,
                                      reinterpret_cast<win::LPARAM>(section)));
  // 0x8001 has no name in the log, so its line holds just the number, and an lParam of -1 comes
  // out as sixteen F digits.
  EXPECT_TRUE(win::SendNotifyMessageA(win::HWND_BROADCAST, 0x8001, 2, -1));
  // Only the broadcast reaches anything here.
  EXPECT_FALSE(win::SendNotifyMessageA(0x1234, win::WM_FONTCHANGE, 0, 0));
  EXPECT_EQ(win::GetLastError(), win::ERROR_INVALID_WINDOW_HANDLE);
  // The whole log is compared, so the refused send to window 0x1234 must not have added a line.
  EXPECT_EQ(
      ReadLog(win::MessageLogPath()),
      "HWND_BROADCAST WM_FONTCHANGE (0x001D) wParam=0x0 lParam=0x0\n"
      "HWND_BROADCAST WM_SETTINGCHANGE (0x001A) wParam=0x0 lParam=0x" +
          [&] {
            // The address of section differs from run to run, so this part of the expected line is
            // formatted here, in upper case without a prefix.
            std::ostringstream hex;
            hex << std::uppercase << std::hex << reinterpret_cast<std::uintptr_t>(section);
            return hex.str();
          }() +
          " \"Environment\"\n"
          "HWND_BROADCAST (0x8001) wParam=0x2 lParam=0xFFFFFFFFFFFFFFFF\n");
  EXPECT_EQ(win::MachineSnapshot(), before);  // an event log is no state
}

}  // namespace
