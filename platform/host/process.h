// Host processes: this one, others by id, and the runner started as a child to run a program.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/runner.h"

namespace host {

long ProcessId();
// False only when no process has the id.
bool ProcessExists(long pid);
// The start time of a process (clock ticks since boot), 0 when it does not exist.
std::int64_t ProcessStartTime(long pid);
// The absolute path of the first program file of that name (with a run bit) in the host's
// PATH; "" when there is none.
std::string FindOnPath(const std::string& name);
// The absolute host path of the running program as argv[0] names it, links not resolved: a
// name without "/" is looked up in the host's PATH as the shell did; no argv[0] gives the
// program file itself.
std::string ProgramPath(const char* argv0);

// A child process; its end is collected once. One that is still running when the object goes
// is collected in the background, so that it leaves no zombie.
class Child {
 public:
  explicit Child(long pid) : pid_(pid) {}
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  // Whether it has ended (or is no child of this process any more); with wait, waits for it.
  bool Ended(bool wait);
  // After it ended: whether its end was collected here (not when it was no child of this
  // process any more), whether it exited normally (else a signal ended it), its exit status.
  bool Collected() const { return collected_; }
  bool Exited() const { return exited_; }
  int ExitStatus() const { return exitStatus_; }

 private:
  long pid_;
  bool ended_ = false;
  bool collected_ = false;
  bool exited_ = false;
  int exitStatus_ = 0;
};

// The read end of a started runner's status pipe (host/runner.h); closed with the object.
class StatusPipe {
 public:
  explicit StatusPipe(int fd) : fd_(fd) {}
  ~StatusPipe();
  StatusPipe(const StatusPipe&) = delete;
  StatusPipe& operator=(const StatusPipe&) = delete;

  // The next message; false once every writer has closed the pipe.
  bool Read(RunnerMessage& message);

 private:
  int fd_;
};

struct RunnerStart {
  long pid = 0;
  std::unique_ptr<StatusPipe> status;
};

// Starts a child that runs `prepare` first (a nonzero result is sent as kPrepareFailed and
// ends the child), then keeps only its standard descriptors and the write end of the status
// pipe as kRunnerStatusFd, and is replaced by the program argv[0] (the sandbox, whose command
// is the runner, or the runner itself) with the environment envp; when that cannot run, it
// sends kLaunchFailed. Returns 0, or the host's error when no child could start.
int StartRunner(const std::function<std::uint32_t()>& prepare, std::vector<std::string> argv,
                std::vector<std::string> envp, RunnerStart& started);

// In a started child or the runner: the working folder, and replacing the process by a
// program. Execute returns only when the program cannot run (errno tells why); ExecuteCopy
// runs a copy of the file made in memory, for a program file without a run bit.
int ChangeFolder(const std::string& path);
void Execute(const std::string& file, std::vector<std::string> argv, std::vector<std::string> envp);
void ExecuteCopy(const std::string& file, std::vector<std::string> argv,
                 std::vector<std::string> envp);

}  // namespace host
