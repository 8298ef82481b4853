// A package's host programs as the setting runs them: in the sandbox they change the machine's
// drives and reach nothing else (no file outside, no network, not the machine's own
// databases), with the host's tools on the PATH of every profile; off refuses them as Windows
// refuses a program by policy; trusted runs them unconfined with one warning; a sandbox that
// cannot be made refuses them with an error that names the setting.
#include "platform/kernel32/hostrun.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/base/lasterror.h"
#include "platform/host/environment.h"
#include "platform/host/filesystem.h"
#include "platform/kernel32/errortext.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/process_api.h"
#include "platform/machine/warning.h"
#include "testsupport/machine_fixture.h"
#include "testsupport/scopedenv.h"

namespace {

using namespace win;
using testsupport::TempFolder;
using testsupport::TempMachine;
using testsupport::TScopedEnv;

// Tries to write its first argument, read its second and connect to 127.0.0.1 at the port of
// its third; writes what each gave, and the host's dirname of a path, into result.txt of its
// working folder.
constexpr char kProbe[] =
    "#!/bin/bash\n"
    "try() { if \"$@\" >/dev/null 2>&1; then echo ok; else echo denied; fi; }\n"
    "w=$(try sh -c 'echo escaped > \"$1\"' - \"$1\")\n"
    "r=$(try cat \"$2\")\n"
    "c=$(try bash -c 'exec 3<>/dev/tcp/127.0.0.1/'\"$3\")\n"
    "echo \"write=$w read=$r connect=$c dirname=$(dirname /a/b)\" > result.txt\n";

// A TCP listener on 127.0.0.1 at a free port, for as long as the object lives.
class Listener {
 public:
  Listener() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    EXPECT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), size), 0);
    EXPECT_EQ(::listen(socket_, 8), 0);
    EXPECT_EQ(::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size), 0);
    port_ = ntohs(address.sin_port);
  }
  ~Listener() { ::close(socket_); }
  int Port() const { return port_; }

 private:
  int socket_;
  int port_ = 0;
};

// The warnings given while the object lives.
class Warnings {
 public:
  Warnings() {
    SetWarningListener([this](const std::string& text) { texts.push_back(text); });
  }
  ~Warnings() { SetWarningListener(nullptr); }
  std::vector<std::string> texts;
};

// Runs C:\probe.exe in C:\ against the canary, the file to read and the listener; the error
// when it cannot start, else 0 once it has ended.
DWORD RunProbe(TempMachine& machine, const std::string& canary, const std::string& secret,
               const Listener& listener) {
  machine.WriteHostFile("C:\\probe.exe", kProbe);
  const std::string line =
      "C:\\probe.exe " + canary + " " + secret + " " + std::to_string(listener.Port());
  STARTUPINFOA startup;
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info;
  if (!CreateProcessA(nullptr, line.c_str(), nullptr, nullptr, FALSE, 0, nullptr, "C:\\", &startup,
                      &info))
    return GetLastError();
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 20000), WAIT_OBJECT_0);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return 0;
}

TEST(HostPrograms, TheSandboxKeepsAProgramInsideItsMachine) {
  TScopedEnv setting("WINSIM_HOST_PROGRAMS", nullptr);
  TempFolder outside;
  ASSERT_EQ(host::WriteFile(outside.Path() + "/secret", "secret"), 0);
  Listener listener;
  for (const char* profile : {"nt4", "win95", "nt351"}) {
    SCOPED_TRACE(profile);
    TempMachine machine(profile);
    const std::string canary = outside.Path() + "/canary-" + profile;
    ASSERT_EQ(RunProbe(machine, canary, outside.Path() + "/secret", listener), 0u);
    // Its write into the machine is the machine's file.
    EXPECT_NE(GetFileAttributesA("C:\\result.txt"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(machine.ReadHostFile("C:\\result.txt"),
              "write=denied read=denied connect=denied dirname=/a\n");
    EXPECT_FALSE(host::Exists(canary));
  }
}

TEST(HostPrograms, TrustedProgramsReachEverythingAfterOneWarning) {
  TScopedEnv setting("WINSIM_HOST_PROGRAMS", "trusted");
  TempFolder outside;
  ASSERT_EQ(host::WriteFile(outside.Path() + "/secret", "secret"), 0);
  Listener listener;
  TempMachine machine("win95");
  Warnings warnings;
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(RunProbe(machine, outside.Path() + "/canary", outside.Path() + "/secret", listener),
              0u);
    EXPECT_EQ(machine.ReadHostFile("C:\\result.txt"), "write=ok read=ok connect=ok dirname=/a\n");
  }
  EXPECT_TRUE(host::Exists(outside.Path() + "/canary"));
  // Once per process: this test may not be the first trusted start of the process.
  ASSERT_LE(warnings.texts.size(), 1u);
  for (const std::string& text : warnings.texts)
    EXPECT_NE(text.find("WINSIM_HOST_PROGRAMS=trusted"), std::string::npos) << text;
}

TEST(HostPrograms, OffOrASandboxThatCannotBeMadeRunsNothing) {
  const struct {
    const char* setting;
    const char* bwrap;  // WINSIM_BWRAP
    const char* path;   // the host's PATH
    DWORD error;
  } cases[] = {
      {"off", nullptr, nullptr, ERROR_ACCESS_DENIED},
      {nullptr, "/nonexistent/bwrap", nullptr, ERROR_SANDBOX_MISSING},
      {nullptr, nullptr, "/nonexistent", ERROR_SANDBOX_MISSING},  // bwrap not on the PATH
      {"sandbox", "/bin/false", nullptr, ERROR_SANDBOX_FAILED},   // it cannot make one
  };
  TempFolder outside;
  Listener listener;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.setting ? c.setting : "") + " " + (c.bwrap ? c.bwrap : "") +
                 (c.path ? c.path : ""));
    TScopedEnv setting("WINSIM_HOST_PROGRAMS", c.setting);
    TScopedEnv bwrap("WINSIM_BWRAP", c.bwrap);
    const std::string hostPath = host::Variable("PATH");
    TScopedEnv path("PATH", c.path ? c.path : hostPath.c_str());
    TempMachine machine;
    Warnings warnings;
    EXPECT_EQ(RunProbe(machine, outside.Path() + "/canary", "/etc/hostname", listener), c.error);
    EXPECT_EQ(GetFileAttributesA("C:\\result.txt"), INVALID_FILE_ATTRIBUTES);
    if (c.error == ERROR_ACCESS_DENIED) {
      EXPECT_TRUE(warnings.texts.empty());
      continue;
    }
    // The box of the caller and the warning both say how to choose trusted.
    EXPECT_NE(SystemErrorText(c.error).find("WINSIM_HOST_PROGRAMS=trusted"), std::string::npos);
    ASSERT_EQ(warnings.texts.size(), 1u);
    EXPECT_NE(warnings.texts[0].find("WINSIM_HOST_PROGRAMS=trusted"), std::string::npos)
        << warnings.texts[0];
  }
}

TEST(HostPrograms, EachDriveIsReachableAsItIsAndTheMachinesOwnFilesAreNot) {
  TScopedEnv setting("WINSIM_HOST_PROGRAMS", nullptr);
  TempMachine machine;
  TempFolder cd;
  ASSERT_EQ(host::WriteFile(cd.Path() + "/readme", "on the cd"), 0);
  // D: is the machine's own folder (so it holds registry.db and state/), E: a CD-ROM.
  machine.EditProfile([&](nlohmann::json& profile) {
    profile["drives"].push_back({{"letter", "D"}, {"type", "fixed"}, {"host", machine.Dir()}});
    profile["drives"].push_back({{"letter", "E"}, {"type", "cdrom"}, {"host", cd.Path()}});
  });
  std::string registry;
  ASSERT_EQ(host::ReadFile(machine.Dir() + "/registry.db", registry), 0);
  const std::string e = cd.Path();
  machine.WriteHostFile("C:\\look.exe",
                        "#!/bin/sh\n"
                        "{ cat registry.db && echo read || echo refused\n"
                        "  echo x >> registry.db && echo written || echo refused\n"
                        "  ls -A state | wc -l\n"
                        "  cat '" +
                            e +
                            "/readme' && echo\n"
                            "  echo x > '" +
                            e +
                            "/new' && echo written || echo refused\n"
                            "} > drives/c/seen 2>/dev/null\n");
  STARTUPINFOA startup;
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info;
  ASSERT_TRUE(CreateProcessA(nullptr, "C:\\look.exe", nullptr, nullptr, FALSE, 0, nullptr, "D:\\",
                             &startup, &info));
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 20000), WAIT_OBJECT_0);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  EXPECT_EQ(machine.ReadHostFile("C:\\seen"), "refused\nrefused\n0\non the cd\nrefused\n");
  std::string after;
  ASSERT_EQ(host::ReadFile(machine.Dir() + "/registry.db", after), 0);
  EXPECT_EQ(after, registry);
  EXPECT_FALSE(host::Exists(e + "/new"));
}

}  // namespace
