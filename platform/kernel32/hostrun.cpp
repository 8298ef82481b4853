// The host-programs setting applied: the sandbox made of the machine's drives and shares, the
// runner inside it, the warnings of the trusted setting and of a sandbox that cannot be made.
#include "platform/kernel32/hostrun.h"

#include <strings.h>

#include <atomic>
#include <cstring>
#include <stdexcept>

#include "platform/base/codepage.h"
#include "platform/host/environment.h"
#include "platform/host/runner.h"
#include "platform/host/sandbox.h"
#include "platform/machine/hostprograms.h"
#include "platform/machine/machine.h"
#include "platform/machine/process.h"
#include "platform/machine/warning.h"

namespace win {

namespace {

// The host's tool folders, the same on every profile and in and out of the sandbox.
constexpr const char* kHostPath =
    "PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/sbin:/usr/sbin:/sbin";

const char* const kChooseTrusted =
    "set WINSIM_HOST_PROGRAMS=trusted (or \"hostPrograms\": \"trusted\" in machine.json) to run "
    "them without a sandbox, with every right of the host user";

// The setting; a value that went bad after the machine was opened lets nothing run.
HostPrograms Setting() {
  try {
    return HostProgramsOf(CurrentMachine().Profile());
  } catch (const std::exception& e) {
    Warn(std::string(e.what()) + "; no host program runs");
    return HostPrograms::kOff;
  }
}

void WarnTrustedOnce() {
  static std::atomic<bool> warned{false};
  if (warned.exchange(true)) return;
  const bool fromEnvironment = !host::Variable("WINSIM_HOST_PROGRAMS").empty();
  Warn(std::string("host programs are trusted (") +
       (fromEnvironment ? "WINSIM_HOST_PROGRAMS=trusted"
                        : "\"hostPrograms\": \"trusted\" in machine.json") +
       "): a package's programs and libraries run without a sandbox, with every right of the "
       "host user");
}

// The machine's folders as the sandbox shows them: the drives and shares at their own host
// paths (CD-ROM drives and write-protected floppies read-only), and the machine's own files
// hidden where a drive's folder holds them.
host::SandboxFolders MachineFolders(const std::string& workFolder) {
  Machine& m = CurrentMachine();
  host::SandboxFolders folders;
  for (const Drive& drive : m.Drives()) {
    if (drive.host.empty()) continue;
    (drive.ReadOnly() ? folders.readOnly : folders.writable).push_back(drive.host);
  }
  for (const Share& share : m.Shares())
    folders.writable.push_back(share.host);
  for (const char* name : {"registry.db", "registry.db-journal", "registry.db-wal",
                           "registry.db-shm", "machine.json", "state"})
    folders.hidden.push_back(m.Root() + "/" + name);
  folders.workFolder = workFolder;
  return folders;
}

// The command that starts the runner: in the sandbox, or the runner itself when trusted.
bool RunnerCommand(HostPrograms setting, const std::vector<std::string>& runnerArgs,
                   const std::string& workFolder, std::vector<std::string>& command, DWORD& error) {
  const std::string runner = host::RunnerPath();
  if (runner.empty()) {
    Warn(std::string("cannot run a package's program: ") + host::kRunnerName +
         " is missing beside this program");
    error = ERROR_RUNNER_MISSING;
    return false;
  }
  command = {runner};
  command.insert(command.end(), runnerArgs.begin(), runnerArgs.end());
  if (setting == HostPrograms::kTrusted) return true;
  const std::string bwrap = host::SandboxProgram();
  if (bwrap.empty()) {
    Warn(std::string("cannot run a package's program in a sandbox: bubblewrap (bwrap) is not ") +
         (!host::Variable("WINSIM_BWRAP").empty() ? "at WINSIM_BWRAP" : "on the PATH") +
         "; install it (Debian: bubblewrap), or " + kChooseTrusted);
    error = ERROR_SANDBOX_MISSING;
    return false;
  }
  host::SandboxFolders folders = MachineFolders(workFolder);
  folders.readOnly.push_back(runner);
  command = host::SandboxCommand(bwrap, folders, command);
  return true;
}

}  // namespace

std::vector<std::string> HostProgramEnvironment(const void* block) {
  std::vector<std::string> envp;
  auto add = [&envp](const std::string& ansi) {
    const std::size_t equals = ansi.find('=');
    if (strncasecmp(ansi.c_str(), "PATH", 4) == 0 && equals == 4) return;
    envp.push_back(AnsiToUtf8(ansi));
  };
  if (block != nullptr) {
    for (const char* p = static_cast<const char*>(block); *p; p += std::strlen(p) + 1)
      add(p);
  } else {
    for (const auto& [name, value] : CurrentMachine().Process().environment)
      add(name + "=" + value);
  }
  envp.push_back(kHostPath);
  return envp;
}

bool StartRunnerFor(const std::function<DWORD()>& prepare,
                    const std::vector<std::string>& runnerArgs,
                    const std::vector<std::string>& envp, const std::string& workFolder,
                    host::RunnerStart& started, DWORD& error) {
  const HostPrograms setting = Setting();
  if (setting == HostPrograms::kOff) {
    error = ERROR_ACCESS_DENIED;
    return false;
  }
  std::vector<std::string> command;
  if (!RunnerCommand(setting, runnerArgs, workFolder, command, error)) return false;
  if (setting == HostPrograms::kTrusted) WarnTrustedOnce();
  if (host::StartRunner([&] { return static_cast<std::uint32_t>(prepare()); }, command, envp,
                        started) != 0) {
    error = ERROR_NOT_ENOUGH_MEMORY;
    return false;
  }
  host::RunnerMessage message;
  const bool reported = started.status->Read(message);
  if (reported && message.report == host::RunnerReport::kReady) return true;
  host::Child child(started.pid);
  child.Ended(true);
  if (reported && message.report == host::RunnerReport::kPrepareFailed) {
    error = message.value;
  } else if (setting == HostPrograms::kTrusted) {
    error = ERROR_RUNNER_MISSING;  // the runner itself did not run
  } else {
    // bwrap has said why on standard error.
    Warn(std::string("cannot run a package's program: the sandbox could not be made (bwrap ") +
         (reported ? "could not be run"
                   : "ended with status " + std::to_string(child.ExitStatus())) +
         "; it needs user namespaces); " + kChooseTrusted);
    error = ERROR_SANDBOX_FAILED;
  }
  started = host::RunnerStart();
  return false;
}

bool MayLoadLibraryHere(DWORD& error) {
  if (Setting() != HostPrograms::kTrusted) {
    error = ERROR_ACCESS_DENIED;
    return false;
  }
  WarnTrustedOnce();
  return true;
}

}  // namespace win
