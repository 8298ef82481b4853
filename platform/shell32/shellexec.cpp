// The shell's opening of documents and programs: the target's full path, the association in
// HKCR, the command with its placeholders, the associated program's kind, and the log line.
#include "platform/shell32/shellexec.h"

#include <algorithm>
#include <vector>

#include "platform/advapi32/registry.h"
#include "platform/base/charwalk.h"
#include "platform/base/codepage.h"
#include "platform/base/lasterror.h"
#include "platform/host/filehead.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/paths.h"
#include "platform/kernel32/process_api.h"
#include "platform/kernel32/sysinfo.h"
#include "platform/machine/machine.h"
#include "platform/machine/statefile.h"

namespace win {

namespace {

constexpr HINSTANCE kSuccess = 42;  // any value above 32 will do; Windows answers 42 too

HINSTANCE Fail(HINSTANCE result, DWORD error) {
  SetLastError(error);
  return result;
}

// The shell result of a CreateProcessA error.
HINSTANCE FailFromProcessError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return Fail(SE_ERR_FNF, error);
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
      return Fail(SE_ERR_PNF, ERROR_PATH_NOT_FOUND);
    case ERROR_BAD_EXE_FORMAT:
      return Fail(SE_ERR_BAD_FORMAT, ERROR_BAD_FORMAT);
    case ERROR_SHARING_VIOLATION:
      return Fail(SE_ERR_SHARE, error);
    case ERROR_NOT_ENOUGH_MEMORY:
      return Fail(SE_ERR_OOM, error);
    default:
      return Fail(SE_ERR_ACCESSDENIED, error);
  }
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// ".txt" of "C:\Dir\Read.Me.TXT"; "" without an extension.
std::string ExtensionOf(const std::string& path) {
  const std::size_t slash = FindLastCharOf936(path, "\\/:");
  const std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return path.substr(dot);
}

bool IsRelative(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return false;
  return path.empty() || (path[0] != '\\' && path[0] != '/');
}

bool IsProgramExtension(const std::string& ext) {
  const std::string e = Lower(ext);
  return e == ".exe" || e == ".com" || e == ".bat" || e == ".cmd" || e == ".pif";
}

// The default value of an HKCR key, expanded when it is REG_EXPAND_SZ; "" when absent.
std::string ClassesValue(const std::string& subKey) {
  HKEY key = 0;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
  DWORD type = 0, size = 0;
  std::string value;
  if (RegQueryValueExA(key, "", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
    value.resize(size);
    if (RegQueryValueExA(key, "", nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &size) !=
        ERROR_SUCCESS)
      size = 0;
    value.resize(std::min<std::size_t>(size, value.size()));
    value.resize(value.find('\0') == std::string::npos ? value.size() : value.find('\0'));
  }
  RegCloseKey(key);
  if (type == REG_EXPAND_SZ && !value.empty()) {
    std::string expanded(32768, '\0');
    const DWORD n =
        ExpandEnvironmentStringsA(value, expanded.data(), static_cast<DWORD>(expanded.size()));
    if (n > 0 && n <= expanded.size()) value = expanded.substr(0, n - 1);
  }
  return value;
}

// The command with its placeholders filled in.
std::string FillCommand(const std::string& command, const std::string& document,
                        const std::string& parameters) {
  std::string out;
  bool hasDocument = false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    if (command[i] != '%' || i + 1 >= command.size()) {
      out += command[i];
      continue;
    }
    const char c = command[++i];
    if (c == '1' || c == 'l' || c == 'L') {
      out += document;
      hasDocument = true;
    } else if (c == '*') {
      out += parameters;
    } else if (c == '%') {
      out += '%';
    } else if (c < '2' || c > '9') {
      out += '%';
      out += c;
    }
  }
  // A command without a place for the document gets it at the end.
  if (!hasDocument)
    out += document.find(' ') == std::string::npos ? " " + document : " \"" + document + "\"";
  return out;
}

// The host file of an existing file, "" otherwise.
std::string HostFile(const std::string& path) {
  ResolvedPath resolved;
  if (!ResolvePathEx(path, resolved) || !resolved.exists || resolved.isDir) return "";
  return resolved.host;
}

// The host file of a command's program name, found as CreateProcessA finds it: ".exe" added
// without an extension; a bare name in the system and Windows directories.
std::string ProgramHost(std::string name) {
  if (ExtensionOf(name).empty()) name += ".exe";
  if (FindLastCharOf936(name, "\\:/") != std::string::npos) return HostFile(name);
  char buffer[MAX_PATH + 1] = {};
  std::vector<std::string> dirs;
  if (GetCurrentDirectoryA(sizeof buffer, buffer)) dirs.push_back(buffer);
  if (GetSystemDirectoryA(buffer, sizeof buffer)) dirs.push_back(buffer);
  if (GetWindowsDirectoryA(buffer, sizeof buffer)) dirs.push_back(buffer);
  for (std::string dir : dirs) {
    if (!EndsWithChar936(dir, '\\')) dir += '\\';
    const std::string host = HostFile(dir + name);
    if (!host.empty()) return host;
  }
  return "";
}

// The program of a command line: quoted, or the shortest blank-ended prefix naming a file.
std::string CommandProgramHost(const std::string& command) {
  const std::size_t start = command.find_first_not_of(" \t");
  if (start == std::string::npos) return "";
  if (command[start] == '"') {
    const std::size_t close = command.find('"', start + 1);
    return ProgramHost(command.substr(
        start + 1, close == std::string::npos ? std::string::npos : close - start - 1));
  }
  for (std::size_t end = command.find_first_of(" \t", start);;
       end = command.find_first_of(" \t", end + 1)) {
    const std::string host = ProgramHost(
        command.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (!host.empty() || end == std::string::npos) return host;
  }
}

bool Start(const std::string& commandLine, const char* directory, DWORD& error) {
  STARTUPINFOA startup;
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info;
  std::string line = commandLine;
  if (!CreateProcessA(nullptr, line.c_str(), nullptr, nullptr, FALSE, 0, nullptr, directory,
                      &startup, &info)) {
    error = GetLastError();
    return false;
  }
  // The shell does not wait for the program.
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}

std::string LogLine(const std::string& verb, const std::string& document,
                    const std::string& command) {
  return AnsiToUtf8(verb + " \"" + document + "\" " + command);
}

}  // namespace

std::string DocumentLogPath() {
  return CurrentMachine().StateDir() + "/documents.log";
}

HINSTANCE ShellExecuteA(HWND, const char* verb, const char* file, const char* parameters,
                        const char* directory, int) {
  const std::string name = file ? file : "";
  const std::string params = parameters ? parameters : "";
  const char* dir = directory && *directory ? directory : nullptr;
  if (name.empty()) return Fail(SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
  if (dir) {
    ResolvedPath resolved;
    if (!ResolvePathEx(dir, resolved) || !resolved.exists || !resolved.isDir)
      return Fail(SE_ERR_PNF, ERROR_PATH_NOT_FOUND);
  }
  std::string target = name;
  if (dir && IsRelative(name))
    target = std::string(dir) + (EndsWithChar936(dir, '\\') ? "" : "\\") + name;
  char full[MAX_PATH + 1] = {};
  const DWORD n = GetFullPathNameA(target, sizeof full, full, nullptr);
  if (n == 0 || n > MAX_PATH) return Fail(SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
  ResolvedPath resolved;
  if (!ResolvePathEx(full, resolved)) {
    const DWORD error = GetLastError();
    return error == ERROR_PATH_NOT_FOUND ? Fail(SE_ERR_PNF, error) : FailFromProcessError(error);
  }
  const std::string verbName = verb && *verb ? verb : "";
  const bool openVerb = verbName.empty() || Lower(verbName) == "open";
  const bool bareName = FindLastCharOf936(name, "\\:/") == std::string::npos;
  if (!resolved.exists) {
    // A bare program name ("notepad") is searched as CreateProcessA searches it.
    if (!(bareName && openVerb &&
          (ExtensionOf(name).empty() || IsProgramExtension(ExtensionOf(name)))))
      return Fail(SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
  } else if (resolved.isDir) {
    return Fail(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION);
  }

  const std::string ext = ExtensionOf(name);
  if (openVerb && (IsProgramExtension(ext) || !resolved.exists)) {
    const std::string program = resolved.exists ? "\"" + std::string(full) + "\"" : name;
    DWORD error = 0;
    if (!Start(params.empty() ? program : program + " " + params, dir, error))
      return FailFromProcessError(error);
    SetLastError(ERROR_SUCCESS);
    return kSuccess;
  }

  // A document: its class, the verb's command and the program that command starts.
  const std::string fileClass = ext.empty() ? "" : ClassesValue(ext);
  if (fileClass.empty()) return Fail(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION);
  std::string usedVerb = verbName;
  if (usedVerb.empty()) usedVerb = ClassesValue(fileClass + "\\shell");
  if (usedVerb.empty()) usedVerb = "open";
  const std::string command = ClassesValue(fileClass + "\\shell\\" + usedVerb + "\\command");
  if (command.empty()) return Fail(SE_ERR_NOASSOC, ERROR_NO_ASSOCIATION);
  const std::string line = FillCommand(command, full, params);
  const std::string program = CommandProgramHost(line);
  if (program.empty()) return Fail(SE_ERR_FNF, ERROR_FILE_NOT_FOUND);
  if (host::IsPeHead(host::FileHead(program, 2))) {
    // A Windows program cannot run here: the shell's record is all that happens.
    if (!AppendEventLog("documents.log", LogLine(usedVerb, full, line)))
      return Fail(SE_ERR_ACCESSDENIED, ERROR_WRITE_FAULT);
  } else {
    DWORD error = 0;
    if (!Start(line, dir, error)) return FailFromProcessError(error);
    AppendEventLog("documents.log", LogLine(usedVerb, full, line));
  }
  SetLastError(ERROR_SUCCESS);
  return kSuccess;
}

}  // namespace win
