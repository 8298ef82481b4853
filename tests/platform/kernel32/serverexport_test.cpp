// Registration exports called in the runner: how far each call gets (the stages a caller
// words its message by), the library never mapped into this process, the sandbox around it,
// and nothing at all when host programs are off.
#include "platform/kernel32/serverexport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/host/filesystem.h"
#include "platform/kernel32/files.h"
#include "testsupport/machine_fixture.h"
#include "testsupport/regserver.h"
#include "testsupport/scopedenv.h"

namespace {

using namespace win;
using testsupport::TScopedEnv;

constexpr char kDll[] = "C:\\WINNT\\system32\\REGSVR.DLL";

// A failed read is only a non-fatal failure here, and the caller goes on with whatever was read.
// The search of the process map relies on that report: an empty text would hold no library name
// and look like success.
std::string HostFileContent(const std::string& path) {
  std::string content;
  EXPECT_EQ(host::ReadFile(path, content), 0) << path;
  return content;
}

// Both members of the setup outlast the test body: setting_ is built before SetUp runs and
// restored after the body, so a test may lay its own value over it.
class ServerExport : public testsupport::MachineTest {
 protected:
  void SetUp() override { testsupport::InstallRegServerLibrary(kDll); }
  TScopedEnv setting_{"WINSIM_HOST_PROGRAMS", nullptr};
};

TEST_F(ServerExport, EachCallTellsHowFarItGot) {
  // The length is given because the text holds a NUL: without it the string would end after three
  // bytes. The file starts like an executable but has nothing behind that, so it must fail as a
  // bad format and not as a missing file.
  machine_.WriteHostFile("C:\\PE.DLL", std::string("MZ\x90\0", 4));
  const struct {
    const char* library;
    const char* exportName;
    bool failing;
    ServerExportStage stage;
    DWORD loadError;
    // It is 0 for exports that never ran as well as for success, so only the stage tells the two
    // apart.
    std::int32_t result;
  } cases[] = {
      {kDll, "DllRegisterServer", false, ServerExportStage::kSucceeded, 0, 0},
      {kDll, "DllRegisterServer", true, ServerExportStage::kCalled, 0,
       static_cast<std::int32_t>(0x80004005u)},
      {kDll, "NoSuchExport", false, ServerExportStage::kLoaded, 0, 0},
      {"C:\\PE.DLL", "DllRegisterServer", false, ServerExportStage::kNotLoaded,
       ERROR_BAD_EXE_FORMAT, 0},
      {"C:\\NONE.DLL", "DllRegisterServer", false, ServerExportStage::kNotLoaded,
       ERROR_MOD_NOT_FOUND, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.library) + " " + c.exportName + (c.failing ? " failing" : ""));
    testsupport::SetRegServerFailing(kDll, c.failing);
    const ServerExportCall call = CallServerExport(c.library, c.exportName);
    EXPECT_EQ(call.stage, c.stage);
    EXPECT_EQ(call.loadError, c.loadError);
    EXPECT_EQ(call.result, c.result);
  }
  testsupport::SetRegServerFailing(kDll, false);
  // Two rows reached DllRegisterServer, yet the whole trace must be that one line. It has to be
  // read before the next call, after which the trace is expected to be gone.
  EXPECT_EQ(machine_.ReadHostFile(testsupport::RegServerTracePath(kDll)), "DllRegisterServer\n");
  EXPECT_EQ(CallServerExport(kDll, "DllUnregisterServer").stage, ServerExportStage::kSucceeded);
  EXPECT_EQ(GetFileAttributesA(testsupport::RegServerTracePath(kDll)), INVALID_FILE_ATTRIBUTES);
  // The library's code ran elsewhere: it was never mapped into this process.
  EXPECT_EQ(HostFileContent("/proc/self/maps").find(machine_.Host(kDll)), std::string::npos);
}

TEST_F(ServerExport, TheExportRunsInTheSandbox) {
  testsupport::TempFolder outside;
  // The file really exists, so a denied read comes from the sandbox and not from a wrong path.
  ASSERT_EQ(host::WriteFile(outside.Path() + "/secret", "secret"), 0);
  std::ifstream in(ANZHUANG_ESCAPE_DLL, std::ios::binary);
  std::stringstream image;
  image << in.rdbuf();
  machine_.WriteHostFile("C:\\ESCAPE.DLL", image.str());
  // Port 9 (discard) on 127.0.0.1: refused or unreachable inside, so "denied" either way.
  machine_.WriteHostFile("C:\\ESCAPE.DLL.escape",
                         outside.Path() + "/canary\n" + outside.Path() + "/secret\n9\n");
  EXPECT_EQ(CallServerExport("C:\\ESCAPE.DLL", "DllRegisterServer").stage,
            ServerExportStage::kSucceeded);
  EXPECT_EQ(machine_.ReadHostFile("C:\\ESCAPE.DLL.DllRegisterServer"),
            "write=denied read=denied connect=denied\n");
  // The line above is the library's own report; this looks at the host itself for the file it
  // tried to write.
  EXPECT_FALSE(host::Exists(outside.Path() + "/canary"));
}

TEST_F(ServerExport, NothingIsCalledWhenHostProgramsAreOff) {
  // The library is installed and loads in the other tests, so the refusal can only come from this
  // setting.
  TScopedEnv off("WINSIM_HOST_PROGRAMS", "off");
  const ServerExportCall call = CallServerExport(kDll, "DllRegisterServer");
  EXPECT_EQ(call.stage, ServerExportStage::kNotLoaded);
  EXPECT_EQ(call.loadError, ERROR_ACCESS_DENIED);
  EXPECT_EQ(GetFileAttributesA(testsupport::RegServerTracePath(kDll)), INVALID_FILE_ATTRIBUTES);
}

}  // namespace
