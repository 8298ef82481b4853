/*
 * Produces the contents of a new machine from its layout: the WIN.INI text, placeholder program
 * files and the registry. WinIniText and StandInPrograms only return data for the caller to write,
 * whereas SeedRegistry writes straight into the current machine, so the new machine must be made
 * current first. Registry writes go through Key, which converts UTF-8 to the ANSI code page and
 * turns an error code into an exception. Browser decides for both the associations and the program
 * files whether Internet Explorer is there.
 */
#include "platform/winsim/machine_seed.h"

#include <stdexcept>

#include "platform/advapi32/registry.h"
#include "platform/base/codepage.h"

namespace win {

namespace {

// An open registry key that closes itself.
class Key {
 public:
  // Opens the key if it exists and creates it otherwise. When this throws, the destructor does not
  // run, so no unopened handle is closed.
  Key(HKEY root, const std::string& path) : path_(path) {
    DWORD disposition = 0;
    LONG rc = RegCreateKeyExA(root, Utf8ToAnsi(path), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &key_, &disposition);
    if (rc != ERROR_SUCCESS)
      throw std::runtime_error("registry: cannot create " + path + " (error " + std::to_string(rc) +
                               ")");
  }
  ~Key() { RegCloseKey(key_); }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  void Set(const std::string& name, const std::string& utf8, DWORD type = REG_SZ) {
    std::string value = Utf8ToAnsi(utf8);
    // The size includes the closing zero byte, as string values need: "1381" is stored as 5 bytes.
    // An empty name sets the key's default value.
    Put(name, type, reinterpret_cast<const BYTE*>(value.c_str()),
        static_cast<DWORD>(value.size() + 1));
  }
  void SetDword(const std::string& name, DWORD value) {
    Put(name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  }

 private:
  void Put(const std::string& name, DWORD type, const BYTE* data, DWORD size) {
    LONG rc = RegSetValueExA(key_, Utf8ToAnsi(name), 0, type, data, size);
    if (rc != ERROR_SUCCESS)
      throw std::runtime_error("registry: cannot set " + path_ + "\\" + name + " (error " +
                               std::to_string(rc) + ")");
  }
  std::string path_;
  HKEY key_ = 0;
};

const char* kCurrentVersion = "Software\\Microsoft\\Windows\\CurrentVersion";

// Empty for a version without Program Files; callers test this before they use the path.
std::string Browser(const MachineLayout& l) {
  return l.programFiles.empty() ? "" : l.programFiles + "\\Internet Explorer\\IEXPLORE.EXE";
}

// A 32-bit GUI program image without sections: the DOS header, the PE signature, the file
// header and the optional header.
std::string StandInImage() {
  // 64 + 4 + 20 + 224 = 312 bytes. The zero fill supplies each field not set below, the section
  // count among them.
  std::string image(0x40 + 4 + 20 + 0xE0, '\0');
  auto put16 = [&](std::size_t at, unsigned v) {
    // Low byte first, as PE files store numbers: 0x14C becomes 4C 01.
    image[at] = static_cast<char>(v & 0xFF);
    image[at + 1] = static_cast<char>(v >> 8);
  };
  image[0] = 'M';
  image[1] = 'Z';
  // The field has four bytes, but the offset fits in the lowest one and the others are already
  // zero.
  image[0x3C] = 0x40;  // e_lfanew
  image[0x40] = 'P';
  image[0x41] = 'E';
  const std::size_t header = 0x44;
  put16(header, 0x14C);        // i386
  put16(header + 16, 0xE0);    // size of the optional header
  put16(header + 18, 0x0102);  // executable, 32-bit
  const std::size_t optional = header + 20;
  put16(optional, 0x10B);    // PE32
  put16(optional + 68, 2);   // the GUI subsystem
  // 16 directories of 8 bytes follow the 96 fixed bytes, which makes the 0xE0 given as the
  // optional header's size.
  put16(optional + 92, 16);  // data directories
  return image;
}

// An extension's class with its description and the command of its "open" verb.
void Associate(const std::string& ext, const std::string& fileClass, const std::string& description,
               const std::string& command) {
  // The extension points to the class and the class holds the command: .txt leads to txtfile,
  // whose shell\open\command names NOTEPAD.EXE. Each temporary Key closes at the end of its
  // statement.
  Key(HKEY_CLASSES_ROOT, ext).Set("", fileClass);
  Key(HKEY_CLASSES_ROOT, fileClass).Set("", description);
  Key(HKEY_CLASSES_ROOT, fileClass + "\\shell\\open\\command").Set("", command);
}

}  // namespace

std::string WinIniText(const MachineLayout& l) {
  std::string text;
  auto line = [&](const std::string& s) { text += s + "\r\n"; };
  if (l.nt) {
    line("; for 16-bit app support");
    line("[fonts]");
    line("[extensions]");
    line("[mci extensions]");
    line("[files]");
    line("[Mail]");
    line("MAPI=1");
  } else {
    line("[windows]");
    line("load=");
    line("run=");
    line("NullPort=None");
    line("device=");
    line("");
    line("[Desktop]");
    line("Wallpaper=(None)");
    line("TileWallpaper=1");
    line("WallpaperStyle=0");
    line("");
    line("[intl]");
    line("iCountry=86");
    line("sCountry=中华人民共和国");
    line("sLanguage=chs");
    line("sShortDate=yy-M-d");
    line("sLongDate=yyyy'年'M'月'd'日'");
    line("sCurrency=￥");
    line("");
    line("[Fonts]");
    line("[FontSubstitutes]");
    line("宋体=SimSun");
    line("[TrueType]");
    line("[mci extensions]");
    line("[Sounds]");
    line("[ports]");
    line("LPT1:=");
    line("COM1:=9600,n,8,1,x");
  }
  // The lines are collected as UTF-8 and converted once, so the caller must write the bytes
  // unchanged.
  return Utf8ToAnsi(text);
}

void SeedRegistry(const MachineLayout& l) {
  {
    Key cv(HKEY_LOCAL_MACHINE, kCurrentVersion);
    if (!l.programFiles.empty()) {
      cv.Set("ProgramFilesDir", l.programFiles);
      cv.Set("CommonFilesDir", l.commonFiles);
    }
    if (!l.nt) {
      // The two Windows 9x profiles share major version 4, so the minor number tells them apart.
      cv.Set("ProductName", l.minor == 0 ? "Microsoft Windows 95" : "Microsoft Windows 98");
      // Gives 4.00.950 for Windows 95 and 4.10.1998 for Windows 98.
      cv.Set("VersionNumber",
             std::to_string(l.major) + "." + (l.minor ? "10." : "00.") + std::to_string(l.build));
      cv.Set("SystemRoot", l.windows);
    }
  }
  if (l.nt) {
    Key nt(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion");
    nt.Set("CurrentVersion", std::to_string(l.major) + "." + std::to_string(l.minor));
    nt.Set("CurrentBuildNumber", std::to_string(l.build));
    nt.Set("CSDVersion", l.csd);
    nt.Set("SystemRoot", l.windows);
    nt.Set("RegisteredOwner", l.user);
    // No value is set here; constructing the Key is what creates the registry key. The same goes
    // for the bare Key lines further down.
    Key sm(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager");
    Key env(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment");
    // The expandable type tells readers to replace %SystemRoot%; as a plain string the percent
    // signs would be taken literally.
    env.Set("ComSpec", "%SystemRoot%\\system32\\cmd.exe", REG_EXPAND_SZ);
    env.Set("OS", "Windows_NT");
    env.Set("windir", "%SystemRoot%", REG_EXPAND_SZ);
  }
  if (l.newShell) {
    for (const char* sub : {"\\SharedDLLs", "\\Uninstall", "\\Run", "\\RunOnce"})
      Key(HKEY_LOCAL_MACHINE, std::string(kCurrentVersion) + sub);
    Key(HKEY_LOCAL_MACHINE, l.nt ? "Software\\Microsoft\\Windows NT\\CurrentVersion\\Fonts"
                                 : std::string(kCurrentVersion) + "\\Fonts");
    std::string explorer = std::string(kCurrentVersion) + "\\Explorer";
    Key user(HKEY_CURRENT_USER, explorer + "\\Shell Folders");
    Key userExpand(HKEY_CURRENT_USER, explorer + "\\User Shell Folders");
    const ShellFolderSet& u = l.userFolders;
    for (const auto& [name, path] :
         std::initializer_list<std::pair<const char*, const std::string*>>{
             {"Desktop", &u.desktop},
             {"Start Menu", &u.startMenu},
             {"Programs", &u.programs},
             {"Startup", &u.startup},
             {"SendTo", &u.sendTo},
             {"Fonts", &u.fonts}}) {
      user.Set(name, *path);
      // On NT the type is expandable although the paths are complete and contain no variables.
      userExpand.Set(name, *path, l.nt ? REG_EXPAND_SZ : REG_SZ);
    }
    // Windows 9x has no folders for all users, so these values are left out there.
    if (!l.commonFolders.desktop.empty()) {
      Key common(HKEY_LOCAL_MACHINE, explorer + "\\Shell Folders");
      const ShellFolderSet& c = l.commonFolders;
      common.Set("Common Desktop", c.desktop);
      common.Set("Common Start Menu", c.startMenu);
      common.Set("Common Programs", c.programs);
      common.Set("Common Startup", c.startup);
    }
  }
  Key(HKEY_CURRENT_USER, "Software");
  Key(HKEY_USERS, ".DEFAULT\\Software");
  Associate(".txt", "txtfile", "文本文档", l.windows + "\\NOTEPAD.EXE %1");
  Associate(".wri", "wrifile", "书写文档", l.windows + "\\WRITE.EXE \"%1\"");
  if (!Browser(l).empty()) {
    // Both extensions share one class, so the second pass writes the same description and command
    // again.
    for (const char* ext : {".htm", ".html"})
      Associate(ext, "htmlfile", "HTML 文档", "\"" + Browser(l) + "\" -nohome \"%1\"");
  }
}

// These paths must stay the same as those in the commands SeedRegistry writes, or an association
// would name a program that is not there.
std::vector<std::pair<std::string, std::string>> StandInPrograms(const MachineLayout& l) {
  std::vector<std::pair<std::string, std::string>> programs = {
      {l.windows + "\\NOTEPAD.EXE", StandInImage()}, {l.windows + "\\WRITE.EXE", StandInImage()}};
  if (!Browser(l).empty()) programs.emplace_back(Browser(l), StandInImage());
  return programs;
}

}  // namespace win
