/*
 * Turns a profile name and the options into a MachineLayout, a plain description of one Windows
 * version that touches no disk. MakeLayout looks the version up in a constant table, derives the
 * Windows, profile, shell and temp folders from it, and then builds the environment from those
 * paths. Two rules bind the steps: a path is set before others are built on it, and a folder is
 * listed after its parent. Fields a version lacks stay empty, and later code tests for that.
 */
#include "platform/winsim/machine_layout.h"

#include <stdexcept>

namespace win {

namespace {

struct VersionFacts {
  const char* name;
  bool nt;
  unsigned major, minor, build;
  const char* csd;
  const char* windows;
  long long released;  // the time stamp of the files the version ships (Unix seconds, UTC)
};

// The names must match ProfileNames, a separate list. Each time stamp is midnight UTC: 809222400
// is 9366 days of 86400 seconds.
constexpr VersionFacts kVersions[] = {
    {"win95", false, 4, 0, 950, "", "C:\\WINDOWS", 809222400},
    {"win98", false, 4, 10, 1998, "", "C:\\WINDOWS", 898732800},
    {"nt351", true, 3, 51, 1057, "Service Pack 5", "C:\\WINNT35", 801792000},
    {"nt4", true, 4, 0, 1381, "Service Pack 6", "C:\\WINNT", 838598400},
    {"win2000", true, 5, 0, 2195, "Service Pack 4", "C:\\WINNT", 950745600},
};

struct FolderNames {
  const char* desktop;
  const char* startMenu;
  const char* programs;
  const char* startup;
};
constexpr FolderNames kChinese = {"桌面", "「开始」菜单", "程序", "启动"};
constexpr FolderNames kEnglish = {"Desktop", "Start Menu", "Programs", "Startup"};

// Each folder nests in the one before, so the order of the assignments counts: with English names,
// startup is base\Start Menu\Programs\Startup. Send To and fonts stay empty for the caller to fill
// in.
ShellFolderSet FoldersUnder(const std::string& base, const FolderNames& n) {
  ShellFolderSet s;
  s.desktop = base + "\\" + n.desktop;
  s.startMenu = base + "\\" + n.startMenu;
  s.programs = s.startMenu + "\\" + n.programs;
  s.startup = s.programs + "\\" + n.startup;
  return s;
}

// Lists parents before children and skips empty entries. Fonts is left out because MakeLayout adds
// it itself.
void AddFolders(MachineLayout& l, const ShellFolderSet& s) {
  for (const std::string* f : {&s.desktop, &s.startMenu, &s.programs, &s.startup, &s.sendTo})
    if (!f->empty()) l.folders.push_back(*f);
}

}  // namespace

const std::vector<std::string>& ProfileNames() {
  static const std::vector<std::string> names = {"win95", "win98", "nt351", "nt4", "win2000"};
  return names;
}

MachineLayout MakeLayout(const MachineOptions& options) {
  const VersionFacts* v = nullptr;
  for (const auto& candidate : kVersions)
    if (options.profile == candidate.name) v = &candidate;
  if (!v) throw std::runtime_error("unknown profile \"" + options.profile + "\"");
  MachineLayout l;
  l.profile = v->name;
  l.nt = v->nt;
  l.major = v->major;
  l.minor = v->minor;
  l.build = v->build;
  l.csd = v->csd;
  l.released = v->released;
  // A given user name wins whatever the admin setting; the setting only picks the default.
  l.user = !options.user.empty() ? options.user : options.admin ? "Administrator" : "User";
  l.windows = v->windows;
  l.newShell = v->major >= 4;
  const FolderNames& names = options.english ? kEnglish : kChinese;
  l.folders.push_back(l.windows);
  if (!l.nt) {
    l.system = l.windows + "\\SYSTEM";
    l.temp = l.windows + "\\TEMP";
    l.folders.insert(l.folders.end(), {l.system, l.temp, l.windows + "\\COMMAND"});
    l.userFolders = FoldersUnder(l.windows, names);
    l.userFolders.sendTo = l.windows + "\\SendTo";
    l.userFolders.fonts = l.windows + "\\FONTS";
  } else {
    l.system = l.windows + "\\system32";
    l.folders.insert(l.folders.end(), {l.windows + "\\system", l.system});
    // Version 3.51 gets no profile folder and no shell folders, so userProfile and both folder
    // sets stay empty.
    if (v->major == 3) {
      l.temp = "C:\\TEMP";
    } else {
      std::string profiles =
          v->major == 4 ? l.windows + "\\Profiles" : std::string("C:\\Documents and Settings");
      l.userProfile = profiles + "\\" + l.user;
      l.folders.insert(l.folders.end(), {profiles, l.userProfile, profiles + "\\All Users"});
      l.userFolders = FoldersUnder(l.userProfile, names);
      l.userFolders.sendTo = l.userProfile + "\\SendTo";
      l.userFolders.fonts = l.windows + "\\Fonts";
      // The common set keeps Send To and fonts empty. On Windows 9x the whole set is empty, and
      // SeedRegistry uses its desktop entry to tell.
      l.commonFolders = FoldersUnder(profiles + "\\All Users", names);
      if (v->major == 4) {
        l.temp = "C:\\TEMP";
      } else {
        // Temp lies one level deeper here, so its parent is listed first; Temp itself follows at
        // the end.
        l.folders.push_back(l.userProfile + "\\Local Settings");
        l.temp = l.userProfile + "\\Local Settings\\Temp";
      }
    }
  }
  if (l.newShell) {
    l.programFiles = "C:\\Program Files";
    l.commonFiles = l.programFiles + "\\Common Files";
    l.folders.insert(l.folders.end(), {l.programFiles, l.commonFiles});
    l.folders.push_back(l.userFolders.fonts);
  }
  AddFolders(l, l.userFolders);
  AddFolders(l, l.commonFolders);
  // On Windows 9x the temp folder is already listed above, so whoever creates the folders must
  // accept one that exists.
  l.folders.push_back(l.temp);

  auto& env = l.environment;
  if (l.nt) {
    env = {{"ComSpec", l.system + "\\cmd.exe"},
           {"COMPUTERNAME", "ANZHUANG"},
           {"OS", "Windows_NT"},
           {"Path", l.system + ";" + l.windows},
           {"PROCESSOR_ARCHITECTURE", "x86"},
           {"SystemDrive", "C:"},
           {"SystemRoot", l.windows},
           {"TEMP", l.temp},
           {"TMP", l.temp},
           {"USERNAME", l.user},
           {"windir", l.windows}};
    // Added after the list is assigned, since the assignment replaces the whole environment.
    if (!l.userProfile.empty()) env.push_back({"USERPROFILE", l.userProfile});
  } else {
    env = {{"COMSPEC", l.windows + "\\COMMAND.COM"},
           {"PATH", l.windows + ";" + l.windows + "\\COMMAND"},
           {"PROMPT", "$p$g"},
           {"TEMP", l.temp},
           {"TMP", l.temp},
           {"windir", l.windows}};
  }
  return l;
}

}  // namespace win
