// The process environment, command line and program file (declared in sysinfo.h).
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/base/codepage.h"
#include "platform/base/lasterror.h"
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
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string* FindVariable(const std::string& name) {
  for (auto& [n, v] : CurrentMachine().Process().environment)
    if (EqualNoCase(n, name)) return &v;
  return nullptr;
}

std::string HostCwd() {
  char buffer[4096];
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// argv[0] as an absolute host path, symbolic links kept: a name without "/" is looked up in
// PATH as the shell did.
std::string ProgramHostPath(const char* argv0) {
  std::string arg = argv0 ? argv0 : "";
  if (arg.find('/') == std::string::npos && !arg.empty()) {
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "";
    size_t start = 0;
    while (start <= list.size()) {
      size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      std::string dir = list.substr(start, end - start);
      std::string candidate = (dir.empty() ? HostCwd() : dir) + "/" + arg;
      if (IsRegularFile(candidate) && ::access(candidate.c_str(), X_OK) == 0)
        return candidate[0] == '/' ? candidate : HostCwd() + "/" + candidate;
      start = end + 1;
    }
  }
  if (arg.empty()) {
    char buffer[4096];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string("/");
  }
  return arg[0] == '/' ? arg : HostCwd() + "/" + arg;
}

std::string Quoted(const std::string& arg) {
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
      it->second = value;
    } else {
      env.erase(it);
    }
    return TRUE;
  }
  if (value) env.emplace_back(name, value);
  return TRUE;
}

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
  return needed;
}

void InitProcess(int argc, const char* const* argv) {
  Machine& m = CurrentMachine();
  ProcessState& ps = m.Process();
  ps.moduleFileName = MapHostPath(ProgramHostPath(argc > 0 ? argv[0] : nullptr));
  if (ps.moduleFileName.empty())
    throw std::runtime_error("no free drive letter to reach the program's folder");
  std::string line = Quoted(ps.moduleFileName);
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    struct stat st;
    if (!arg.empty() && arg[0] == '/' && ::stat(arg.c_str(), &st) == 0) {
      std::string mapped = MapHostPath(arg);
      if (mapped.empty()) throw std::runtime_error("no free drive letter to reach " + arg);
      arg = mapped;
    } else {
      arg = Utf8ToAnsi(arg);
    }
    line += " " + Quoted(arg);
  }
  ps.commandLine = line;
  std::string cwd = WindowsPathOfHost(HostCwd(), false);
  if (!cwd.empty()) SetCurrentDirectoryA(cwd);
}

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
  if (size > 0) {
    std::memcpy(fileName, name.data(), size - 1);
    fileName[size - 1] = 0;
  }
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

}  // namespace win
