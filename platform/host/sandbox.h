// The sandbox a package's host programs run in, made with bubblewrap (bwrap): the host's
// system folders read-only, the given folders the only writable places (at their own paths),
// a private /tmp, no network, a session of its own, and killed when its starter ends.
#pragma once

#include <string>
#include <vector>

namespace host {

struct SandboxFolders {
  std::vector<std::string> writable;  // host folders the program may change
  std::vector<std::string> readOnly;  // host folders (or files) it may read
  // Paths inside those folders that stay out of its reach (a folder shows empty and
  // read-only, a file cannot be opened); ones that do not exist are left alone.
  std::vector<std::string> hidden;
  std::string workFolder;  // its working folder
};

// The bubblewrap program: WINSIM_BWRAP when set, else "bwrap" looked up in the host's PATH;
// "" when there is none.
std::string SandboxProgram();

// The command line that runs `command` in the sandbox with the program `bwrap`.
std::vector<std::string> SandboxCommand(const std::string& bwrap, const SandboxFolders& folders,
                                        const std::vector<std::string>& command);

}  // namespace host
