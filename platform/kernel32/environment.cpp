// The process environment, command line and program file (declared in sysinfo.h).
#include <cctype>
#include <cstring>
#include <stdexcept>

#include "platform/base/codepage.h"
#include "platform/base/lasterror.h"
#include "platform/host/filesystem.h"
#include "platform/host/process.h"
#include "platform/kernel32/apibuffer.h"
#include "platform/kernel32/names.h"
#include "platform/kernel32/paths.h"
#include "platform/kernel32/sysinfo.h"
#include "platform/machine/machine.h"
#include "platform/machine/process.h"

namespace win {

namespace {

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  // The casts keep bytes above 0x7F, common in code page text, from reaching toupper as negative
  // values, which would be undefined behaviour.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The pointer goes into the environment list itself, so do not keep it across a
// SetEnvironmentVariableA that adds or erases an entry.
std::string* FindVariable(const std::string& name) {
  for (auto& [n, v] : CurrentMachine().Process().environment)
    if (EqualNoCase(n, name)) return &v;
  return nullptr;
}

// Whether an argument names an existing file relative to the host folder: not a switch, not
// a number (an offset given beside a file name), no drive letter.
bool IsRelativeHostFile(const std::string& hostFolder, const std::string& arg) {
  if (arg.empty() || arg[0] == '/' || arg[0] == '-' || arg.find(':') != std::string::npos)
    return false;
  // An argument made only of hex digits, $, + and - counts as a number even if a file has that
  // name: "1A0" is refused, and so is "face".
  if (arg.find_first_not_of("0123456789$+-abcdefABCDEF") == std::string::npos) return false;
  host::FileStatus status;
  return host::Status(hostFolder + "/" + arg, status) == 0 && status.IsFile();
}

std::string Quoted(const std::string& arg) {
  // An empty argument is quoted too, so that it stays visible as "" in the joined command line.
  if (!arg.empty() && arg.find_first_of(" \t") == std::string::npos) return arg;
  return "\"" + arg + "\"";
}

}  // namespace

DWORD GetEnvironmentVariableA(const std::string& name, char* buffer, DWORD size) {
  std::string* value = FindVariable(name);
  if (!value) {
    SetLastError(ERROR_ENVVAR_NOT_FOUND);
    return 0;
  }
  // A variable with an empty value can also return 0, so the cleared error is what tells it from a
  // missing one.
  SetLastError(ERROR_SUCCESS);
  return CopyToBuffer(*value, buffer, size);
}

BOOL SetEnvironmentVariableA(const std::string& name, const char* value) {
  if (name.empty() || name.find('=') != std::string::npos) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto& env = CurrentMachine().Process().environment;
  for (auto it = env.begin(); it != env.end(); ++it) {
    if (!EqualNoCase(it->first, name)) continue;
    if (value) {
      // An existing entry keeps the spelling of its name; only the value changes.
      it->second = value;
    } else {
      env.erase(it);
    }
    return TRUE;
  }
  if (value) env.emplace_back(name, value);
  return TRUE;
}

// With X=1 and no variable A, "%A%X%" first emits "%A", then starts again at the second percent
// sign, finds X and ends as "%A1".
DWORD ExpandEnvironmentStringsA(const std::string& source, char* destination, DWORD size) {
  std::string out;
  size_t i = 0;
  while (i < source.size()) {
    size_t close = source[i] == '%' ? source.find('%', i + 1) : std::string::npos;
    if (close == std::string::npos) {
      out += source[i++];
      continue;
    }
    std::string* value = FindVariable(source.substr(i + 1, close - i - 1));
    // An empty name is never replaced, so "%%" comes out unchanged.
    if (value && close > i + 1) {
      out += *value;
      i = close + 1;
    } else {
      out += source.substr(i, close - i);  // "%NAME" stays; the closing % may open the next
      i = close;
    }
  }
  DWORD needed = static_cast<DWORD>(out.size() + 1);
  if (destination && needed <= size) std::memcpy(destination, out.c_str(), needed);
  // The result counts the NUL and is the same whether or not the text was copied; a buffer that is
  // too small is left untouched.
  return needed;
}

void InitProcess(int argc, const char* const* argv) {
  Machine& m = CurrentMachine();
  ProcessState& ps = m.Process();
  ps.moduleFileName = MapHostPath(host::ProgramPath(argc > 0 ? argv[0] : nullptr));
  if (ps.moduleFileName.empty())
    throw std::runtime_error("no free drive letter to reach the program's folder");
  std::string line = Quoted(ps.moduleFileName);
  std::string hostCwd = host::CurrentFolder();
  if (hostCwd.empty()) hostCwd = "/";
  const std::string cwd = WindowsPathOfHost(hostCwd, false);
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // A file named relative to a host folder that no drive reaches: Windows would take it
    // from the current directory, which is that folder, so it is reached as the full path.
    if (cwd.empty() && IsRelativeHostFile(hostCwd, arg)) arg = hostCwd + "/" + arg;
    // Only an absolute host path that exists becomes a Windows path. A switch such as /S passes as
    // text, converted to the ANSI code page, as long as the host has no file of that name.
    if (!arg.empty() && arg[0] == '/' && host::Exists(arg)) {
      std::string mapped = MapHostPath(arg);
      if (mapped.empty()) throw std::runtime_error("no free drive letter to reach " + arg);
      arg = mapped;
    } else {
      arg = Utf8ToAnsi(arg);
    }
    line += " " + Quoted(arg);
  }
  ps.commandLine = line;
  if (!cwd.empty()) SetCurrentDirectoryA(cwd);
}

// The pointer reaches into the process state, so it is valid only while commandLine stays
// unchanged.
const char* GetCommandLineA() {
  return CurrentMachine().Process().commandLine.c_str();
}

DWORD GetModuleFileNameA(HMODULE module, char* fileName, DWORD size) {
  if (module != 0) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return 0;
  }
  const std::string& name = CurrentMachine().Process().moduleFileName;
  if (name.size() + 1 <= size) {
    std::memcpy(fileName, name.c_str(), name.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(name.size());
  }
  // A buffer that is too small gets the first size - 1 bytes and a NUL, and the result is size
  // itself: "C:\a.exe" with size 4 leaves "C:\" and returns 4.
  if (size > 0) {
    std::memcpy(fileName, name.data(), size - 1);
    fileName[size - 1] = 0;
  }
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

}  // namespace win
