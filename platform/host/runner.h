// The runner (winsim-runner, beside the running program's real binary): the small program
// through which a package's host programs start and through which a library's registration
// export is called, in a process of its own and, unless trusted, inside the sandbox. It
// reports to its starter on a status pipe open as file descriptor kRunnerStatusFd, in
// messages of two 32-bit words: what happened and a value.
#pragma once

#include <cstdint>
#include <string>

namespace host {

constexpr const char* kRunnerName = "winsim-runner";
constexpr int kRunnerStatusFd = 3;

enum class RunnerReport : std::uint32_t {
  kPrepareFailed = 1,  // the starter's child could not prepare the start; value: its code
  kLaunchFailed,       // the launcher (the sandbox or the runner) could not be run; value: errno
  kReady,              // the runner runs: the sandbox, where there is one, was made
  kExecFailed,         // the program could not be run; value: errno
  kLoaded,             // the library is loaded
  kLoadFailed,         // the library did not load; value: 1 when a library it needs is missing
  kExportFound,        // the export is there and is being called
  kResult,             // the export returned; value: its result code
};

struct RunnerMessage {
  RunnerReport report{};
  std::uint32_t value = 0;
};

// Writes one message in a single write (so that it arrives whole); false when it cannot.
bool WriteRunnerMessage(int fd, RunnerReport report, std::uint32_t value = 0);

// The runner beside the real binary of this process (links resolved), "" when it is not
// there.
std::string RunnerPath();

}  // namespace host
