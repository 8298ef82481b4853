// Reading the Uninstall keys of the machine's registry.
#include "programs/winsim/program_list.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "common/pathstr.h"
#include "common/regfunc.h"
#include "common/regkey.h"
#include "platform/base/codepage.h"

namespace {

const char kUninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

struct TRoot {
  const char* name;
  win::HKEY key;
};
const TRoot kRoots[] = {{"HKLM", win::HKEY_LOCAL_MACHINE}, {"HKCU", win::HKEY_CURRENT_USER}};

std::vector<TListedProgram> ListUnder(const TRoot& root) {
  std::vector<TListedProgram> programs;
  TRegKey list;
  // A root without the Uninstall key gives an empty list, not an error, so the other root is still
  // listed.
  if (list.Open(root.key, kUninstallKey, win::KEY_READ) != win::ERROR_SUCCESS) return programs;
  for (win::DWORD i = 0;; ++i) {
    char name[256];
    // The call overwrites size with the name's length, so it must be set back to the full buffer
    // on each turn.
    win::DWORD size = sizeof name;
    const win::LONG result =
        win::RegEnumKeyExA(list.Get(), i, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (result == win::ERROR_MORE_DATA) continue;  // longer than a key name may be
    if (result != win::ERROR_SUCCESS) break;
    TListedProgram program{root.name, std::string(name, size), "", ""};
    TRegKey key;
    // A subkey that cannot be opened is left out, and the listing goes on with the next index.
    if (key.Open(list.Get(), program.Key, win::KEY_QUERY_VALUE) != win::ERROR_SUCCESS) continue;
    if (ReadRegString(key.Get(), "DisplayName", program.DisplayName) &&
        ReadRegString(key.Get(), "UninstallString", program.UninstallString) &&
        !program.DisplayName.empty() && !program.UninstallString.empty())
      programs.push_back(program);
  }
  // The comparison goes by bytes, so "Zip" sorts before "app". Programs with equal names keep the
  // order in which the registry listed them.
  std::stable_sort(programs.begin(), programs.end(),
                   [](const TListedProgram& a, const TListedProgram& b) {
                     return a.DisplayName < b.DisplayName;
                   });
  return programs;
}

}  // namespace

std::vector<TListedProgram> ListInstalledPrograms() {
  std::vector<TListedProgram> all;
  for (const TRoot& root : kRoots) {
    const std::vector<TListedProgram> programs = ListUnder(root);
    all.insert(all.end(), programs.begin(), programs.end());
  }
  return all;
}

TListedProgram FindListedProgram(const std::string& key) {
  std::string name = key;
  std::string rootName;
  for (const TRoot& root : kRoots) {
    if (StartsText(std::string(root.name) + "\\", key)) {
      rootName = root.name;
      // Both prefixes, "HKLM\" and "HKCU\", are five characters long: "HKCU\Foo" leaves "Foo". A
      // root with a name of another length would need its own count here.
      name = key.substr(5);
    }
  }
  // Without a root prefix the first match wins, and the list holds all of HKLM before HKCU.
  for (const TListedProgram& program : ListInstalledPrograms())
    if ((rootName.empty() || program.Root == rootName) && SameText(program.Key, name))
      return program;
  throw std::runtime_error("no installed program has the key \"" + win::AnsiToUtf8(key) +
                           "\" (winsim programs lists them)");
}

std::string UninstallLogOf(const std::string& uninstallString) {
  std::string program = uninstallString;
  const std::size_t start = program.find_first_not_of(' ');
  // A text of blanks alone is erased completely and is then refused below for want of a folder.
  program.erase(0, start == std::string::npos ? program.size() : start);
  if (!program.empty() && program[0] == '"') {
    const std::size_t end = program.find('"', 1);
    // The program is what stands between the quotes; when the closing quote is missing, the rest
    // of the text is taken.
    program = program.substr(1, end == std::string::npos ? std::string::npos : end - 1);
  } else if (!(program.size() > 4 && SameText(program.substr(program.size() - 4), ".exe"))) {
    program = program.substr(0, program.find(' '));  // a program with arguments after it
  }
  const std::string folder = ExtractFilePath(program);
  // The length test below comes first because the digit test reads characters 5 to 7 without
  // checking that they exist.
  const std::string file = program.substr(folder.size());
  // unins###.exe, the names the installation picks for its uninstaller.
  const bool uninstaller =
      file.size() == 12 && StartsText("unins", file) &&
      std::all_of(file.begin() + 5, file.begin() + 8,
                  [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) &&
      SameText(file.substr(8), ".exe");
  if (folder.empty() || !uninstaller)
    throw std::runtime_error("\"" + win::AnsiToUtf8(uninstallString) +
                             "\" does not start an uninstaller named unins###.exe, so its "
                             "uninstall log cannot be found");
  return folder + file.substr(0, 8) + ".dat";
}
