// Starting the runner (platform/host/runner.h) for a package's host program or library export,
// as the host-programs setting says: in a sandbox whose only writable places are the
// machine's drives (the default), directly with a warning (trusted), or not at all (off,
// ERROR_ACCESS_DENIED as Windows refuses a program by policy).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/wintypes.h"
#include "platform/host/process.h"

namespace win {

// The machine's own error codes for a sandbox that cannot be made (application codes, bit 29
// set, so that they never meet a Windows number); SystemErrorText names the setting.
constexpr DWORD ERROR_SANDBOX_MISSING = 0x20000101;  // no bubblewrap
constexpr DWORD ERROR_SANDBOX_FAILED = 0x20000102;   // bubblewrap could not make it
constexpr DWORD ERROR_RUNNER_MISSING = 0x20000103;   // no winsim-runner beside the program

// The environment a host program gets: the block (NAME=VALUE strings, code page 936) or, when
// null, the machine's environment, in UTF-8, with PATH naming the host's tool folders (the
// machine's PATH names Windows folders, which mean nothing to a host program).
std::vector<std::string> HostProgramEnvironment(const void* block);

// Starts the runner with runnerArgs (its job and the job's arguments) in the host folder
// workFolder with the environment envp; in the child, `prepare` runs first (0, or the error
// that ends the start). True once the runner reports that it runs, with its process and status
// pipe in `started`; false with the error otherwise (the child collected). The first start
// under the trusted setting warns that it is trusted.
bool StartRunnerFor(const std::function<DWORD()>& prepare,
                    const std::vector<std::string>& runnerArgs,
                    const std::vector<std::string>& envp, const std::string& workFolder,
                    host::RunnerStart& started, DWORD& error);

// Whether the setting lets this process load a package's library into itself (only trusted
// does; it warns as StartRunnerFor does). False with ERROR_ACCESS_DENIED otherwise.
bool MayLoadLibraryHere(DWORD& error);

}  // namespace win
