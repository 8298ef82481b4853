// winsim-runner: started by the machine's CreateProcessA and self-registration, never by hand;
// see platform/host/runner.h. Its first message tells its starter that it runs (so that the
// sandbox around it was made).
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/runner.h"
#include "programs/runner/jobs.h"

namespace {

int Usage() {
  std::fputs(
      "usage: winsim-runner exec [--copy] FILE ARG0 [ARG...]\n"
      "       winsim-runner call LIBRARY EXPORT\n"
      "Runs a package's program, or calls a library's registration export, for the machine's\n"
      "programs (setup, winsim); it reports on file descriptor 3. See docs/machine.md.\n",
      stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "call") {
    host::WriteRunnerMessage(host::kRunnerStatusFd, host::RunnerReport::kReady);
    return CallExport(args[1], args[2]);
  }
  if (args.size() >= 3 && args[0] == "exec") {
    const bool copy = args[1] == "--copy";
    const std::size_t file = copy ? 2 : 1;
    if (args.size() < file + 2) return Usage();
    host::WriteRunnerMessage(host::kRunnerStatusFd, host::RunnerReport::kReady);
    return RunProgram(args[file], copy,
                      std::vector<std::string>(args.begin() + file + 1, args.end()));
  }
  return Usage();
}
