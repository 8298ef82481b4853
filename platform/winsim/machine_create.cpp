/*
 * Builds a machine directory on the host and opens it. CreateMachine picks the place and guards
 * it, while BuildMachine works in a fixed order: layout, drives and shares, folders, shipped
 * files, machine.json and last the registry. That order matters, because files need their folders
 * and the registry calls need an opened machine. Drive options come from ParseDriveOption with
 * labels and UNC names in the ANSI code page, whereas the layout's Windows paths are UTF-8. Failed
 * steps are thrown as std::runtime_error.
 */
#include "platform/winsim/machine_create.h"

#include <cctype>
#include <stdexcept>

#include "platform/advapi32/registry.h"
#include "platform/base/codepage.h"
#include "platform/host/filesystem.h"
#include "platform/host/process.h"
#include "platform/winsim/machine_layout.h"
#include "platform/winsim/machine_seed.h"

namespace win {

namespace {

// An empty path stays empty instead of becoming the current folder, because ParseDriveOption tests
// for that to find a missing host folder.
std::string Absolute(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  std::string cwd = host::CurrentFolder();
  return (cwd.empty() ? "." : cwd) + "/" + path;
}

void MakeDirs(const std::string& path) {
  std::string part;
  if (host::MakeFolders(path, &part) != 0) throw std::runtime_error("cannot create folder " + part);
}

// The host folder of a Windows path (UTF-8) on a drive of the list.
std::string HostOf(const std::vector<Drive>& drives, const std::string& winPath) {
  for (const auto& d : drives) {
    if (d.letter != std::toupper(static_cast<unsigned char>(winPath[0]))) continue;
    std::string rest = winPath.size() > 3 ? winPath.substr(3) : "";
    for (auto& c : rest)
      if (c == '\\') c = '/';
    return rest.empty() ? d.host : d.host + "/" + rest;
  }
  throw std::runtime_error("the profile needs drive " + winPath.substr(0, 2));
}

nlohmann::json FoldersJson(const ShellFolderSet& s) {
  return {{"desktop", s.desktop}, {"startmenu", s.startMenu}, {"programs", s.programs},
          {"startup", s.startup}, {"sendto", s.sendTo},       {"fonts", s.fonts}};
}

void WriteFile(const std::string& path, const std::string& content) {
  if (host::WriteFile(path, content) != 0) throw std::runtime_error("cannot write " + path);
}

// The text goes to a second file that is then renamed, so machine.json, whose presence marks a
// folder as a machine, is not seen half written.
void WriteProfile(const std::string& dir, const nlohmann::json& profile) {
  WriteFile(dir + "/machine.json.new", profile.dump(2) + "\n");
  if (host::Rename(dir + "/machine.json.new", dir + "/machine.json") != 0)
    throw std::runtime_error("cannot write " + dir + "/machine.json");
}

}  // namespace

Drive ParseDriveOption(const std::string& option) {
  auto bad = [&](const std::string& why) {
    return std::runtime_error("--drive " + option + ": " + why +
                              " (expected X:TYPE:HOSTDIR[:LABEL])");
  };
  if (option.size() < 3 || !std::isalpha(static_cast<unsigned char>(option[0])) || option[1] != ':')
    throw bad("no drive letter");
  Drive d;
  d.letter = static_cast<char>(std::toupper(static_cast<unsigned char>(option[0])));
  std::string rest = option.substr(2);
  size_t colon = rest.find(':');
  // Without a colon, substr takes the whole rest as the type, so "A:removable" is complete and
  // leaves the host folder empty.
  std::string type = rest.substr(0, colon);
  d.type = DriveTypeFromName(type);
  if (d.type == DRIVE_UNKNOWN) throw bad("unknown drive type \"" + type + "\"");
  std::string host = colon == std::string::npos ? "" : rest.substr(colon + 1);
  // The last colon starts the label: fixed:/data/disk:WORK gives folder /data/disk and label WORK.
  // A folder whose own name holds a colon therefore needs a closing colon after it.
  size_t labelColon = host.rfind(':');
  if (labelColon != std::string::npos) {
    d.label = Utf8ToAnsi(host.substr(labelColon + 1));
    host = host.substr(0, labelColon);
  }
  // The length is checked after conversion and so counts bytes: a double-byte character uses two
  // of the 11.
  if (d.label.size() > 11) throw bad("a volume label has at most 11 characters");
  if (d.type == DRIVE_REMOTE) {
    if (host.compare(0, 2, "\\\\") != 0) throw bad("a network drive names \\\\SERVER\\SHARE");
    d.unc = Utf8ToAnsi(host);
  } else {
    d.host = Absolute(host);
    // Removable and CD-ROM drives may have no host folder, which stands for a drive without a
    // medium; BuildMachine then skips the folder checks for them.
    if (d.host.empty() && d.type != DRIVE_REMOVABLE && d.type != DRIVE_CDROM)
      throw bad("a host folder is needed");
  }
  return d;
}

namespace {

// Makes the machine in dir (an absolute path), in place.
std::unique_ptr<Machine> BuildMachine(const std::string& dir, const MachineOptions& options) {
  MachineLayout layout = MakeLayout(options);

  std::vector<Drive> drives(2);
  drives[0].letter = 'A';
  drives[0].type = DRIVE_REMOVABLE;
  drives[1].letter = 'C';
  drives[1].type = DRIVE_FIXED;
  drives[1].host = dir + "/drives/c";
  std::vector<Share> shares = options.shares;
  for (Drive d : options.drives) {
    if (d.type == DRIVE_REMOTE) {
      // A network drive takes the folder of the share with exactly the same UNC name. When there
      // is none, a folder inside the machine is made up and added to the shares, so a second drive
      // on that name finds the same one.
      for (const auto& s : shares)
        if (s.unc == d.unc) d.host = s.host;
      if (d.host.empty()) {
        // Converted to UTF-8 before the backslashes are replaced, since the second byte of a
        // double-byte character can equal a backslash. \\SRV\PUB ends up in shares/SRV/PUB.
        std::string path = AnsiToUtf8(d.unc.substr(2));
        for (auto& c : path)
          if (c == '\\') c = '/';
        d.host = dir + "/shares/" + path;
        shares.push_back({d.unc, d.host});
      }
    }
    bool replaced = false;
    // A drive with a known letter takes the place of the earlier one, so letters stay unique and
    // the last option for a letter wins.
    for (auto& old : drives)
      if (old.letter == d.letter) old = d, replaced = true;
    if (!replaced) drives.push_back(d);
  }
  for (auto& d : drives) {
    if (d.fileSystem.empty()) d.fileSystem = DefaultFileSystem(d.type, layout.nt);
    // The serial depends on the letter alone and is the same in each new machine: C is 0x43, which
    // gives 0x1C2D433F.
    d.serial = 0x1C2D0000u | (static_cast<DWORD>(d.letter) << 8) | 0x3F;
    if (d.host.empty()) continue;
    // The slash in the prefix keeps /m/ab from counting as part of /m/a. Folders inside the
    // machine are created, but one outside must exist already, so a mistyped path is reported
    // instead of made.
    bool ours = d.host.compare(0, dir.size() + 1, dir + "/") == 0;
    if (ours)
      MakeDirs(d.host);
    else if (!host::Exists(d.host))
      throw std::runtime_error("drive " + d.Root() + ": no folder " + d.host);
  }
  for (const auto& s : shares)
    MakeDirs(s.host);
  MakeDirs(dir + "/state");
  // Runs once the drive list is final, so a replaced C: receives the Windows folders in its own
  // host folder.
  for (const auto& folder : layout.folders)
    MakeDirs(HostOf(drives, folder));
  std::string winIni = HostOf(drives, layout.windows) + "/WIN.INI";
  WriteFile(winIni, WinIniText(layout));
  // Shipped files carry the version's date, so that two new machines are alike.
  const timespec shipped{static_cast<time_t>(layout.released), 0};
  // Set after the content is written, because writing changes the file's time.
  host::SetTimes(winIni, shipped, shipped);
  for (const auto& [winPath, content] : StandInPrograms(layout)) {
    const std::string hostPath = HostOf(drives, winPath);
    // A program's folder need not be among the layout's folders; Internet Explorer's is made only
    // here.
    MakeDirs(hostPath.substr(0, hostPath.rfind('/')));
    WriteFile(hostPath, content);
    host::SetTimes(hostPath, shipped, shipped);
  }

  nlohmann::json profile;
  profile["format"] = 1;
  profile["profile"] = layout.profile;
  profile["platform"] = layout.nt ? "nt" : "win9x";
  profile["version"] = {{"major", layout.major}, {"minor", layout.minor}, {"build", layout.build}};
  profile["csd"] = layout.csd;
  profile["admin"] = options.admin;
  profile["user"] = layout.user;
  profile["computer"] = "ANZHUANG";
  profile["timezone"] = {{"bias", -480}, {"name", "中国标准时间"}};
  profile["windows"] = layout.windows;
  profile["system"] = layout.system;
  profile["progman"] = true;
  // Starts as an object so that an empty environment is written as {} and not null; the arrays
  // below are set up for the same reason.
  nlohmann::json env = nlohmann::json::object();
  for (const auto& [name, value] : layout.environment)
    env[name] = value;
  profile["environment"] = env;
  profile["shellfolders"] = {{"user", FoldersJson(layout.userFolders)},
                             {"common", FoldersJson(layout.commonFolders)}};
  profile["drives"] = nlohmann::json::array();
  for (const auto& d : drives)
    profile["drives"].push_back(DriveToJson(d, dir));
  profile["shares"] = nlohmann::json::array();
  for (const auto& s : shares) {
    // A share inside the machine is stored relative to it, such as shares/SRV/PUB, so the entry
    // still holds after CreateMachine renames the folder.
    bool ours = s.host.compare(0, dir.size() + 1, dir + "/") == 0;
    profile["shares"].push_back(
        {{"unc", AnsiToUtf8(s.unc)}, {"host", ours ? s.host.substr(dir.size() + 1) : s.host}});
  }
  WriteProfile(dir, profile);

  std::unique_ptr<Machine> machine = Machine::Open(dir);
  // The registry calls work on the current machine: make the new one current meanwhile.
  std::unique_ptr<Machine> previous = ExchangeCurrentMachine(std::move(machine));
  try {
    RegistrySystemAccess system;  // Windows set up its own registry, whoever the user is
    SeedRegistry(layout);
  } catch (...) {
    // Puts the caller's machine back before the error goes on; the new one, handed back by the
    // exchange, is dropped.
    ExchangeCurrentMachine(std::move(previous));
    throw;
  }
  return ExchangeCurrentMachine(std::move(previous));
}

}  // namespace

std::unique_ptr<Machine> CreateMachine(const std::string& dirArg, const MachineOptions& options) {
  std::string dir = Absolute(dirArg);
  // A trailing slash would leave an empty last name for the split at rfind below; the root itself
  // is kept.
  while (dir.size() > 1 && dir.back() == '/')
    dir.pop_back();
  if (host::Exists(dir + "/machine.json"))
    throw std::runtime_error(dir + " already holds a machine");
  std::vector<std::string> names;
  // A folder that cannot be listed counts as one with content, so it is not treated as empty and
  // replaced.
  if (host::Exists(dir) && (host::ListFolder(dir, names) != 0 || !names.empty()))
    return BuildMachine(dir, options);  // a folder with content of its own: made in place
  // Made beside its place and renamed into it once complete, so that a failure leaves
  // nothing behind and nobody sees half a machine.
  const std::size_t slash = dir.rfind('/');
  const std::string parent = slash == 0 ? "/" : dir.substr(0, slash);
  std::string failed;
  if (host::MakeFolders(parent, &failed) != 0)
    throw std::runtime_error("cannot make the folder " + failed);
  // For /home/u/vm and process 412 this is /home/u/.vm.new.412. Sharing the parent folder keeps
  // the rename within one directory, and the process number keeps two creators apart.
  const std::string tmp = dir.substr(0, slash + 1) + "." + dir.substr(slash + 1) + ".new." +
                          std::to_string(host::ProcessId());
  // Clears what an earlier process with the same number may have left.
  host::RemoveTree(tmp);
  try {
    // The returned machine is dropped at once, since it was opened under the temporary name; the
    // final one is opened after the rename.
    BuildMachine(tmp, options);
  } catch (...) {
    // The registry is closed before its files are deleted.
    CloseRegistry();
    host::RemoveTree(tmp);
    throw;
  }
  // SQLite leaves the log of a database that was renamed under it unmerged: closed first, the
  // registry is all in registry.db.
  CloseRegistry();
  if (host::Rename(tmp, dir) != 0) {
    host::RemoveTree(tmp);
    throw std::runtime_error("cannot move the new machine into place at " + dir);
  }
  return Machine::Open(dir);
}

}  // namespace win
