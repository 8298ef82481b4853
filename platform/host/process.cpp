/*
 * Looks up processes and program files, and starts a child that reports through a pipe.
 * StartRunner forks: the child runs prepare and is then replaced by the program, while the parent
 * gets the pid and the pipe's read end in RunnerStart. StatusPipe reads the messages back as pairs
 * of 32-bit words, and Child, given a pid, collects the process's end with waitpid. Execute and
 * ExecuteCopy replace the calling process and so return only on failure.
 */
#include "platform/host/process.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/host/environment.h"
#include "platform/host/filesystem.h"

namespace host {

namespace {

// The pointers lead into the given strings, which must outlive the result and stay unchanged. The
// null at the end is how execve finds the end of the list.
std::vector<char*> CStrings(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (std::string& s : strings)
    out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

namespace {
// The id is asked for several times per file call (the table of open files checks it); kept
// once per process, and taken afresh in a forked child.
long cachedProcessId = 0;
void ForgetProcessId() {
  cachedProcessId = 0;
}
}  // namespace

long ProcessId() {
  // Registers the fork handler once, at the first call. If that fails, the cached id could be a
  // parent's, so getpid is then asked every time.
  static const bool registered = ::pthread_atfork(nullptr, nullptr, ForgetProcessId) == 0;
  if (cachedProcessId == 0 || !registered) cachedProcessId = static_cast<long>(::getpid());
  return cachedProcessId;
}

bool ProcessExists(long pid) {
  // Signal 0 sends nothing and only checks the id. EPERM means that the process exists but belongs
  // to someone else, so ESRCH alone counts as missing.
  return !(::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH);
}

std::int64_t ProcessStartTime(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return 0;
  // Fields after the command name (which may hold blanks) start after the last ')'.
  size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  // Skips the ")" and the blank after it: "7 (a b) S 1" leaves "S 1", which begins with field 3.
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  // i is the field's number as /proc counts them: 3 is the state, 22 the start time.
  for (int i = 3; i <= 22 && rest >> field; ++i)
    if (i == 22) return std::stoll(field);
  return 0;
}

std::string FindOnPath(const std::string& name) {
  const std::string list = Variable("PATH");
  // The <= lets an empty last entry through: "/bin:" gives "/bin" and then "".
  for (std::size_t start = 0; start <= list.size();) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    const std::string dir = list.substr(start, end - start);
    // An empty entry in PATH stands for the current folder.
    const std::string candidate = (dir.empty() ? CurrentFolder() : dir) + "/" + name;
    FileStatus status;
    // Folders often have run bits too, so the type is tested as well.
    if (Status(candidate, status) == 0 && status.IsFile() && IsExecutable(candidate))
      return candidate[0] == '/' ? candidate : CurrentFolder() + "/" + candidate;
    start = end + 1;
  }
  return "";
}

std::string ProgramPath(const char* argv0) {
  const std::string arg = argv0 ? argv0 : "";
  auto cwd = [] {
    const std::string folder = CurrentFolder();
    return folder.empty() ? std::string("/") : folder;
  };
  if (arg.find('/') == std::string::npos && !arg.empty()) {
    const std::string found = FindOnPath(arg);
    if (!found.empty()) return found;
  }
  if (arg.empty()) {
    std::string self;
    return ReadLink("/proc/self/exe", self) == 0 && !self.empty() ? self : std::string("/");
  }
  // Also reached by a bare name that PATH did not yield, which is then taken as lying in the
  // current folder.
  return arg[0] == '/' ? arg : cwd() + "/" + arg;
}

Child::~Child() {
  if (!Ended(false)) {
    const pid_t pid = static_cast<pid_t>(pid_);
    // The thread takes a copy of the pid because it outlives this object; detached, it keeps the
    // destructor from waiting.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
  }
}

bool Child::Ended(bool wait) {
  // Once collected, the pid may be given to a new process, so waitpid must not be asked about it
  // again.
  if (ended_) return true;
  int status = 0;
  // With WNOHANG a child that is still running gives 0, which matches neither branch below and
  // leaves ended_ false.
  const pid_t r = ::waitpid(static_cast<pid_t>(pid_), &status, wait ? 0 : WNOHANG);
  if (r == static_cast<pid_t>(pid_)) {
    ended_ = collected_ = true;
    exited_ = WIFEXITED(status);
    exitStatus_ = exited_ ? WEXITSTATUS(status) : 0;
  } else if (r < 0) {
    ended_ = true;  // not our child any more: nothing left to wait for
  }
  return ended_;
}

StatusPipe::~StatusPipe() {
  ::close(fd_);
}

bool StatusPipe::Read(RunnerMessage& message) {
  std::uint32_t words[2];
  std::size_t got = 0;
  // A pipe may hand over the 8 bytes in pieces. An end in the middle of a message returns false
  // and leaves message untouched.
  while (got < sizeof words) {
    const ssize_t n = ::read(fd_, reinterpret_cast<char*>(words) + got, sizeof words - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  message.report = static_cast<RunnerReport>(words[0]);
  message.value = words[1];
  return true;
}

int StartRunner(const std::function<std::uint32_t()>& prepare, std::vector<std::string> argv,
                std::vector<std::string> envp, RunnerStart& started) {
  started = RunnerStart();
  // Everything the child needs is made before the fork.
  std::vector<char*> args = CStrings(argv);
  std::vector<char*> env = CStrings(envp);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return errno;
  const pid_t pid = ::fork();
  if (pid < 0) {
    // Kept before the two close calls, which may change errno.
    const int error = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    return error;
  }
  if (pid == 0) {
    // Runs in the child, so what it changes in the process, such as the working folder, does not
    // touch the parent.
    const std::uint32_t failure = prepare();
    if (failure != 0) {
      WriteRunnerMessage(fds[1], RunnerReport::kPrepareFailed, failure);
      ::_exit(127);
    }
    // Only the standard descriptors and the status pipe reach the program: nothing this
    // process holds open (the machine's databases among them) leaks into it.
    if (fds[1] != kRunnerStatusFd) {
      ::dup2(fds[1], kRunnerStatusFd);  // the copy has no close-on-exec flag
    } else {
      ::fcntl(kRunnerStatusFd, F_SETFD, 0);
    }
    ::close_range(kRunnerStatusFd + 1, ~0u, 0);
    ::execve(args[0], args.data(), env.data());
    // Reached only when execve failed. The message goes to kRunnerStatusFd, the descriptor that
    // close_range left open.
    WriteRunnerMessage(kRunnerStatusFd, RunnerReport::kLaunchFailed,
                       static_cast<std::uint32_t>(errno));
    ::_exit(127);
  }
  ::close(fds[1]);
  // The parent's own write end is closed by now; left open, it would keep StatusPipe::Read from
  // ever seeing the end of the pipe.
  started.pid = pid;
  started.status = std::make_unique<StatusPipe>(fds[0]);
  return 0;
}

int ChangeFolder(const std::string& path) {
  return ::chdir(path.c_str()) == 0 ? 0 : errno;
}

void Execute(const std::string& file, std::vector<std::string> argv,
             std::vector<std::string> envp) {
  std::vector<char*> args = CStrings(argv);
  std::vector<char*> env = CStrings(envp);
  ::execve(file.c_str(), args.data(), env.data());
}

void ExecuteCopy(const std::string& file, std::vector<std::string> argv,
                 std::vector<std::string> envp) {
  const int memory = ::memfd_create("program", MFD_CLOEXEC);
  const int in = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  char buffer[65536];
  ssize_t n = 0;
  while (memory >= 0 && in >= 0 && (n = ::read(in, buffer, sizeof(buffer))) > 0)
    if (::write(memory, buffer, static_cast<std::size_t>(n)) != n) break;
  std::vector<char*> args = CStrings(argv);
  std::vector<char*> env = CStrings(envp);
  // Started by descriptor, so the permissions that count are those of the memory file.
  if (memory >= 0) ::fexecve(memory, args.data(), env.data());
}

}  // namespace host
