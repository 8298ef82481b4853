// Host processes: this one, others by id, and children started to run a program.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace host {

long ProcessId();
// False only when no process has the id.
bool ProcessExists(long pid);
// The start time of a process (clock ticks since boot), 0 when it does not exist.
std::int64_t ProcessStartTime(long pid);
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

struct ChildStart {
  long pid = 0;
  bool failed = false;        // the child ended before it ran the program
  std::uint32_t failure = 0;  // the code it failed with
};

// Starts a child process that runs `run`: it prepares and replaces the process by a program
// (Execute); if it returns, the child ends and its result is handed back as the failure (the
// child has then been collected). Returns 0, or the host's error when no child could start.
int StartChild(const std::function<std::uint32_t()>& run, ChildStart& started);

// In a child: the working folder, and replacing the process by a program. Execute returns
// only when the program cannot run; ExecuteCopy runs a copy of the file made in memory, for a
// program file without a run bit.
int ChangeFolder(const std::string& path);
void Execute(const std::string& file, std::vector<std::string> argv, std::vector<std::string> envp);
void ExecuteCopy(const std::string& file, std::vector<std::string> argv,
                 std::vector<std::string> envp);

}  // namespace host
