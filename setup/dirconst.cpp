// Expansion of the directory constants over the start-up state.
#include "setup/dirconst.h"

#include <algorithm>

#include "common/exception.h"
#include "common/pathstr.h"
#include "common/syspaths.h"
#include "platform/base/charwalk.h"
#include "setup/messages.h"

namespace {

// The shell-folder constants: the user row, then the common row. The first match wins, so
// "sendto" and "fonts" always take the user folders.
const char* const kShellFolderNames[2][6] = {
    {"userdesktop", "userstartmenu", "userprograms", "userstartup", "sendto", "fonts"},
    {"commondesktop", "commonstartmenu", "commonprograms", "commonstartup", "sendto", "fonts"}};

// The value of a constant's name; false when the name is not a constant. joins tells whether
// the constant swallows a following backslash after a value that ends with one.
bool ConstantValue(const TSetupState& state, const std::string& name, std::string& value,
                   bool& joins) {
  joins = true;
  if (name == "app") {
    value = state.InstallDir;
  } else if (name == "src") {
    value = state.SourceDir;
  } else if (name == "tmp") {
    value = state.TempDir;
  } else if (name == "win") {
    value = state.WinDir;
  } else if (name == "sys") {
    value = state.SystemDir;
  } else if (name == "sd") {
    value = state.SysDrive;
  } else if (name == "pf") {
    value = state.ProgramFilesPath;
  } else if (name == "cf") {
    value = state.CommonFilesPath;
  } else if (name == "groupname") {
    value = state.GroupName;
    joins = false;
  } else if (name == "group") {
    if (state.CommonShellFolders[2].empty()) throw Exception(StartupMessage(msgInternalErrorC100));
    value = AppendPathSep(state.CommonShellFolders[2]) + state.GroupName;
  } else if (name == "\\") {
    value = "\\";
    joins = false;
  } else if (name[0] == '%') {
    value = ReadEnvVar(name.substr(1));
  } else {
    for (int row = 0; row < 2; ++row) {
      const std::string* folders = row == 0 ? state.UserShellFolders : state.CommonShellFolders;
      for (int i = 0; i < 6; ++i) {
        if (name != kShellFolderNames[row][i]) continue;
        value = folders[i];
        if (value.empty()) {
          if (name != "fonts") throw Exception(StartupMessage(msgInternalErrorC100));
          value = state.FontsDir;
        }
        return true;
      }
    }
    return false;
  }
  return true;
}

// The first "{" or "}" character at or after from.
std::size_t FindFirstBrace(const std::string& text, std::size_t from) {
  return std::min(win::FindChar936(text, '{', from), win::FindChar936(text, '}', from));
}

}  // namespace

std::string ExpandConstants(const TSetupState& state, const std::string& text) {
  std::string result = text;
  std::size_t p = 0;
  for (;;) {
    // Braces are looked for by characters: the second byte of a character such as "藍"
    // (0xCB 0x7B) has the code of "{" and is none.
    const std::size_t open = win::FindChar936(result, '{', p);
    if (open == std::string::npos) break;
    const std::size_t next = FindFirstBrace(result, open + 1);
    if (next == std::string::npos) {
      p = open + 1;
      continue;
    }
    if (result[next] == '{') {
      // The second "{" is dropped; the scan goes on where it stood.
      result.erase(next, 1);
      p = next;
      continue;
    }
    p = next + 1;
    const std::string name = result.substr(open + 1, next - open - 1);
    if (name.empty()) continue;
    std::string value;
    bool joins = false;
    if (!ConstantValue(state, name, value, joins)) continue;
    result.replace(open, next + 1 - open, value);
    p = open + value.size();
    if (joins && win::EndsWithChar936(value, '\\') && p < result.size() && result[p] == '\\')
      result.erase(p, 1);
  }
  return result;
}

std::string ExpandConstants(const std::string& text) {
  return ExpandConstants(SetupState(), text);
}

std::string ExpandConstants(const char* text) {
  return ExpandConstants(SetupState(), std::string(text ? text : ""));
}

bool IsFullPathConstant(const std::string& name) {
  for (const char* folder : {"app", "src", "tmp", "win", "sys", "pf", "cf", "group"})
    if (name == folder) return true;
  for (const auto& row : kShellFolderNames)
    for (const char* folder : row)
      if (name == folder) return true;
  return false;
}
