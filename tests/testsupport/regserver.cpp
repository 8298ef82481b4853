// Putting the self-registering test library into a machine.
#include "testsupport/regserver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "platform/kernel32/paths.h"

namespace testsupport {

std::string RegServerLibraryHostPath() {
  // The path is fixed when the tests are built.
  return ANZHUANG_REGSERVER_DLL;
}

void InstallRegServerLibrary(const std::string& winPath) {
  const std::string host = win::ResolvePath(winPath);
  // A failed ASSERT leaves only this function, so the calling test goes on.
  ASSERT_FALSE(host.empty()) << "cannot resolve " << winPath;
  std::ifstream in(RegServerLibraryHostPath(), std::ios::binary);
  ASSERT_TRUE(in) << "the test library is missing: " << RegServerLibraryHostPath();
  std::ofstream out(host, std::ios::binary | std::ios::trunc);
  out << in.rdbuf();
  // Closing first flushes the buffer, so the check below also catches late write errors.
  out.close();
  ASSERT_TRUE(out) << "cannot write " << winPath;
}

std::string RegServerTracePath(const std::string& dllWinPath) {
  return dllWinPath + ".registered";
}

void SetRegServerFailing(const std::string& dllWinPath, bool failing) {
  const std::string host = win::ResolvePath(dllWinPath + ".fail");
  ASSERT_FALSE(host.empty()) << "cannot resolve " << dllWinPath;
  if (failing) {
    // An empty file is enough, since the library only checks that it exists.
    std::ofstream out(host, std::ios::binary);
    ASSERT_TRUE(out) << "cannot write the fail marker of " << dllWinPath;
  } else {
    // The result is ignored, so clearing a marker that is not there is harmless.
    std::remove(host.c_str());
  }
}

}  // namespace testsupport
