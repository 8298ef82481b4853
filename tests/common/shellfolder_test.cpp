/*
 * Pins down the path ShellFolderPath gives for a CSIDL number on machines set up as nt4, win95 and
 * nt351. Every test builds its TempMachine first, since the registry and shell calls that follow
 * depend on it. Unknown or absent folders must come back as an empty string, and the two tests
 * that look up existing folders end by asking that the shell allocator has no blocks left in use.
 */
#include "common/shellfolder.h"

#include <gtest/gtest.h>

#include "platform/advapi32/registry.h"
#include "platform/base/codepage.h"
#include "platform/shell32/shellfolders.h"
#include "testsupport/machine_fixture.h"

namespace {

using namespace win;

// Expected paths are written in UTF-8 but compared byte for byte with an ANSI result, so they are
// converted first.
std::string Ansi(const char* utf8) {
  return Utf8ToAnsi(utf8);
}

TEST(ShellFolderPath, FoldersOfNt4) {
  testsupport::TempMachine machine("nt4");
  struct Case {
    int csidl;
    const char* path;  // UTF-8
  };
  const Case cases[] = {
      {CSIDL_DESKTOPDIRECTORY, "C:\\WINNT\\Profiles\\Administrator\\桌面"},
      {CSIDL_STARTMENU, "C:\\WINNT\\Profiles\\Administrator\\「开始」菜单"},
      {CSIDL_PROGRAMS, "C:\\WINNT\\Profiles\\Administrator\\「开始」菜单\\程序"},
      {CSIDL_STARTUP, "C:\\WINNT\\Profiles\\Administrator\\「开始」菜单\\程序\\启动"},
      {CSIDL_SENDTO, "C:\\WINNT\\Profiles\\Administrator\\SendTo"},
      {CSIDL_FONTS, "C:\\WINNT\\Fonts"},
      {CSIDL_COMMON_DESKTOPDIRECTORY, "C:\\WINNT\\Profiles\\All Users\\桌面"},
      {CSIDL_COMMON_STARTMENU, "C:\\WINNT\\Profiles\\All Users\\「开始」菜单"},
      {CSIDL_COMMON_PROGRAMS, "C:\\WINNT\\Profiles\\All Users\\「开始」菜单\\程序"},
      {CSIDL_COMMON_STARTUP, "C:\\WINNT\\Profiles\\All Users\\「开始」菜单\\程序\\启动"},
  };
  // One machine serves the whole table, so a block leaked by any row shows in the count after the
  // loop.
  for (const Case& c : cases)
    EXPECT_EQ(ShellFolderPath(c.csidl), Ansi(c.path)) << c.csidl;
  EXPECT_EQ(ShellFolderPath(0x7F), "");        // a folder the shell does not know
  EXPECT_EQ(ShellAllocatorBlocksInUse(), 0u);  // every item list was freed
}

TEST(ShellFolderPath, Windows95HasNoCommonFolders) {
  testsupport::TempMachine machine("win95");
  EXPECT_EQ(ShellFolderPath(CSIDL_PROGRAMS), Ansi("C:\\WINDOWS\\「开始」菜单\\程序"));
  EXPECT_EQ(ShellFolderPath(CSIDL_FONTS), "C:\\WINDOWS\\FONTS");
  // Absence gives the same empty path as an unknown number; the streamed csidl tells which of the
  // four failed.
  for (int csidl : {CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_COMMON_STARTMENU, CSIDL_COMMON_PROGRAMS,
                    CSIDL_COMMON_STARTUP})
    EXPECT_EQ(ShellFolderPath(csidl), "") << csidl;
  EXPECT_EQ(ShellAllocatorBlocksInUse(), 0u);
}

TEST(ShellFolderPath, EmptyWithoutTheNewShellEvenWhenTheRegistryHasFolders) {
  testsupport::TempMachine machine("nt351");
  HKEY key = 0;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER,
                            "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                            0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // REG_SZ data is stored with its NUL: the path has 10 characters, so 11 bytes are passed below.
  std::string path = "C:\\Desktop";
  RegSetValueExA(key, "Desktop", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                 static_cast<DWORD>(path.size() + 1));
  RegCloseKey(key);
  // The value written above is there to be found, so an empty answer shows that the registry is
  // not used as a fallback.
  EXPECT_EQ(ShellFolderPath(CSIDL_DESKTOPDIRECTORY), "");
  EXPECT_EQ(ShellFolderPath(CSIDL_FONTS), "");
}

}  // namespace
