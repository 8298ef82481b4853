#include "platform/host/sandbox.h"

#include "platform/host/environment.h"
#include "platform/host/filesystem.h"
#include "platform/host/process.h"

namespace host {

namespace {

// The host's system folders, read-only; where one is a link (a merged /usr), the link.
const char* const kSystemFolders[] = {"/usr",   "/bin",   "/sbin",  "/lib",
                                      "/lib32", "/lib64", "/libx32"};

// What programs need of /etc: the loader's cache, the alternatives behind tool names (awk),
// user and group names, the time zone and locale names. The rest (secrets such as
// /etc/shadow among them) stays out.
const char* const kEtcEntries[] = {"/etc/alternatives",  "/etc/ld.so.cache", "/etc/ld.so.conf",
                                   "/etc/ld.so.conf.d",  "/etc/passwd",      "/etc/group",
                                   "/etc/nsswitch.conf", "/etc/localtime",   "/etc/timezone",
                                   "/etc/locale.alias"};

void Add(std::vector<std::string>& args, std::initializer_list<std::string> words) {
  args.insert(args.end(), words);
}

// Whether path lies in (or is) the folder.
bool Inside(const std::string& path, const std::string& folder) {
  return path == folder ||
         (path.rfind(folder, 0) == 0 && (folder.back() == '/' || path[folder.size()] == '/'));
}

}  // namespace

std::string SandboxProgram() {
  const std::string chosen = Variable("WINSIM_BWRAP");
  if (!chosen.empty()) return IsExecutable(chosen) ? chosen : "";
  return FindOnPath("bwrap");
}

std::vector<std::string> SandboxCommand(const std::string& bwrap, const SandboxFolders& folders,
                                        const std::vector<std::string>& command) {
  std::vector<std::string> args = {
      bwrap,           "--unshare-net", "--unshare-pid",    "--unshare-ipc",
      "--unshare-uts", "--new-session", "--die-with-parent"};
  for (const char* folder : kSystemFolders) {
    std::string target;
    if (IsLink(folder) && ReadLink(folder, target) == 0)
      Add(args, {"--symlink", target, folder});
    else if (IsFolder(folder))
      Add(args, {"--ro-bind", folder, folder});
  }
  for (const char* entry : kEtcEntries)
    Add(args, {"--ro-bind-try", entry, entry});
  Add(args, {"--proc", "/proc", "--dev", "/dev", "--tmpfs", "/tmp"});
  // After the private /tmp, so that folders below /tmp are reachable again.
  for (const std::string& folder : folders.readOnly)
    Add(args, {"--ro-bind-try", folder, folder});
  for (const std::string& folder : folders.writable)
    Add(args, {"--bind-try", folder, folder});
  for (const std::string& path : folders.hidden) {
    bool reachable = false;
    for (const std::string& folder : folders.writable)
      reachable = reachable || Inside(path, folder);
    for (const std::string& folder : folders.readOnly)
      reachable = reachable || Inside(path, folder);
    if (!reachable || !Exists(path)) continue;
    if (IsFolder(path))
      Add(args, {"--tmpfs", path, "--remount-ro", path});
    else
      Add(args, {"--ro-bind", "/dev/null", path});
  }
  if (!folders.workFolder.empty()) Add(args, {"--chdir", folders.workFolder});
  args.push_back("--");
  args.insert(args.end(), command.begin(), command.end());
  return args;
}

}  // namespace host
