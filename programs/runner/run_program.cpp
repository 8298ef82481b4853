#include <fcntl.h>

#include <cerrno>

#include "platform/host/process.h"
#include "platform/host/runner.h"
#include "programs/runner/jobs.h"

extern char** environ;

int RunProgram(const std::string& file, bool copy, const std::vector<std::string>& argv) {
  std::vector<std::string> envp;
  for (char** e = environ; *e; ++e)
    envp.push_back(*e);
  // The status pipe closes with a successful exec: no message after kReady means it ran.
  ::fcntl(host::kRunnerStatusFd, F_SETFD, FD_CLOEXEC);
  if (copy)
    host::ExecuteCopy(file, argv, envp);
  else
    host::Execute(file, argv, envp);
  host::WriteRunnerMessage(host::kRunnerStatusFd, host::RunnerReport::kExecFailed,
                           static_cast<std::uint32_t>(errno));
  return 127;
}
