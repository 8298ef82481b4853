/*
 * Starts a child program with posix_spawn, waits for it and turns its wait status into one number.
 * The redirections are file actions carried out in the child, so this process keeps its own stdin,
 * stdout and stderr and several threads can run children at once.
 */
#include "programs/winsim/verify_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "platform/host/filesystem.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace {

// posix_spawn's file actions, freed on every path.
class TFileActions {
 public:
  TFileActions() { posix_spawn_file_actions_init(&actions_); }
  ~TFileActions() { posix_spawn_file_actions_destroy(&actions_); }
  TFileActions(const TFileActions&) = delete;
  TFileActions& operator=(const TFileActions&) = delete;
  // The mode 0644 matters just when O_CREAT makes a new file.
  void Open(int fd, const std::string& path, int flags) {
    posix_spawn_file_actions_addopen(&actions_, fd, path.empty() ? "/dev/null" : path.c_str(),
                                     flags, 0644);
  }
  posix_spawn_file_actions_t* Get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

std::vector<std::string> MergedEnvironment(const std::vector<std::string>& added) {
  std::vector<std::string> out;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // The name keeps its "=", so an added PATHEXT=x does not replace PATH=y.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const std::string& a : added)
      replaced = replaced || a.compare(0, name.size(), name) == 0;
    if (!replaced) out.push_back(entry);
  }
  out.insert(out.end(), added.begin(), added.end());
  return out;
}

// The pointers lead into the given strings, which must stay alive and unchanged while the result
// is used.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& t : texts)
    out.push_back(t.data());
  // posix_spawn finds the end of both arrays by this null pointer.
  out.push_back(nullptr);
  return out;
}

}  // namespace

int RunProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
               const std::string& outFile, const std::string& errFile) {
  TFileActions actions;
  actions.Open(0, "", O_RDONLY);
  actions.Open(1, outFile, O_WRONLY | O_CREAT | O_TRUNC);
  actions.Open(2, errFile, O_WRONLY | O_CREAT | O_TRUNC);
  // Copies, because posix_spawn takes pointers to non-const characters.
  std::vector<std::string> args = argv;
  std::vector<std::string> env = MergedEnvironment(environment);
  std::vector<char*> argp = Pointers(args), envp = Pointers(env);
  pid_t pid = 0;
  const int error =
      posix_spawn(&pid, argv[0].c_str(), actions.Get(), nullptr, argp.data(), envp.data());
  // The error may be the opening of an output file as well as the start itself.
  if (error != 0)
    throw std::runtime_error("cannot start " + argv[0] + " with its output in " +
                             (outFile.empty() ? "/dev/null" : outFile) + ": " +
                             std::strerror(error));
  int status = 0;
  // A signal handled by this process can interrupt the wait with EINTR; the child is still running
  // then, so the wait is repeated.
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) throw std::runtime_error("cannot wait for " + argv[0]);
  // A child ended by SIGKILL, signal 9, gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadWholeFile(const std::string& path) {
  std::string text;
  // Clears whatever a failed read may have put into text.
  if (host::ReadFile(path, text) != 0) text.clear();
  return text;
}
