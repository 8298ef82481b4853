// Host processes for the machine's programs: resolution of the program, the run on the host,
// the lock on the program file, waits and exit codes.
#include "platform/kernel32/process_api.h"

#include <chrono>
#include <thread>

#include "platform/base/charwalk.h"
#include "platform/base/codepage.h"
#include "platform/base/fileconst.h"
#include "platform/base/handles.h"
#include "platform/base/lasterror.h"
#include "platform/host/filehead.h"
#include "platform/host/filesystem.h"
#include "platform/host/process.h"
#include "platform/kernel32/hostrun.h"
#include "platform/kernel32/paths.h"
#include "platform/kernel32/sysinfo.h"
#include "platform/machine/filetable.h"
#include "platform/machine/machine.h"
#include "platform/machine/process.h"

namespace win {

namespace {

BOOL Fail(DWORD code) {
  SetLastError(code);
  return FALSE;
}

// A started program; when nobody waits any more, its end is collected in the background.
class ProcessObject : public KernelObject {
 public:
  explicit ProcessObject(long pid) : child_(pid) {}
  // Whether the process has ended; with block, waits for it.
  bool Ended(bool block) {
    if (ended_) return true;
    if (child_.Ended(block)) {
      ended_ = true;
      // A program ended by a signal reports what Windows reports for one ended by Ctrl+C; a
      // child that is ours no more has no exit code to tell.
      if (child_.Collected())
        exitCode_ = child_.Exited() ? static_cast<DWORD>(child_.ExitStatus()) : 0xC000013Au;
    }
    return ended_;
  }
  DWORD ExitCode() const { return exitCode_; }

 private:
  host::Child child_;
  bool ended_ = false;
  DWORD exitCode_ = 0;
};

class ThreadObject : public KernelObject {};

bool HasExtension(const std::string& name) {
  const std::size_t slash = FindLastCharOf936(name, "\\:");
  const std::size_t dot = name.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// The full path and host path of an existing file, or false with the error.
bool ExistingFile(const std::string& name, std::string& full, std::string& host, DWORD& error) {
  char buffer[MAX_PATH + 1] = {};
  const DWORD n = GetFullPathNameA(name, sizeof(buffer), buffer, nullptr);
  if (n == 0 || n > MAX_PATH) {
    error = ERROR_INVALID_NAME;
    return false;
  }
  ResolvedPath resolved;
  if (!ResolvePathEx(buffer, resolved)) {
    error = GetLastError();
    return false;
  }
  if (!resolved.exists || resolved.isDir) {
    error = ERROR_FILE_NOT_FOUND;
    return false;
  }
  full = buffer;
  host = resolved.host;
  return true;
}

// Finds the program file of a name as CreateProcess does.
bool FindProgram(std::string name, std::string& full, std::string& host, DWORD& error) {
  if (!HasExtension(name) && (name.empty() || name.back() != '.')) name += ".exe";
  if (FindLastCharOf936(name, "\\:") != std::string::npos)
    return ExistingFile(name, full, host, error);
  std::vector<std::string> dirs;
  char buffer[MAX_PATH + 1] = {};
  if (GetCurrentDirectoryA(sizeof(buffer), buffer)) dirs.push_back(buffer);
  if (GetSystemDirectoryA(buffer, sizeof(buffer))) dirs.push_back(buffer);
  if (GetWindowsDirectoryA(buffer, sizeof(buffer))) dirs.push_back(buffer);
  std::string path(32767, '\0');
  const DWORD n = GetEnvironmentVariableA("PATH", path.data(), static_cast<DWORD>(path.size()));
  path.resize(n < path.size() ? n : 0);
  for (std::size_t pos = 0; pos <= path.size();) {
    const std::size_t end = std::min(path.find(';', pos), path.size());
    if (end > pos) dirs.push_back(path.substr(pos, end - pos));
    pos = end + 1;
  }
  error = ERROR_FILE_NOT_FOUND;
  for (std::string dir : dirs) {
    if (!EndsWithChar936(dir, '\\')) dir += '\\';
    DWORD ignored = 0;
    if (ExistingFile(dir + name, full, host, ignored)) return true;
  }
  return false;
}

// The program of a command line without application name: quoted, or the shortest
// blank-ended prefix naming a file.
bool ProgramOfCommandLine(const std::string& commandLine, std::string& full, std::string& host,
                          std::string& arguments, DWORD& error) {
  std::size_t start = 0;
  while (start < commandLine.size() && (commandLine[start] == ' ' || commandLine[start] == '\t'))
    ++start;
  if (start < commandLine.size() && commandLine[start] == '"') {
    const std::size_t close = commandLine.find('"', start + 1);
    const std::string name = commandLine.substr(
        start + 1, close == std::string::npos ? std::string::npos : close - start - 1);
    arguments = close == std::string::npos ? "" : commandLine.substr(close + 1);
    return FindProgram(name, full, host, error);
  }
  DWORD firstError = 0;
  for (std::size_t pos = start;;) {
    std::size_t end = commandLine.find_first_of(" \t", pos);
    if (end == std::string::npos) end = commandLine.size();
    if (end > start) {
      DWORD e = 0;
      if (FindProgram(commandLine.substr(start, end - start), full, host, e)) {
        arguments = commandLine.substr(end);
        return true;
      }
      if (firstError == 0) firstError = e;
    }
    if (end >= commandLine.size()) break;
    pos = end + 1;
  }
  error = firstError ? firstError : ERROR_FILE_NOT_FOUND;
  return false;
}

// The command line after its first name (quoted, or up to the first blank).
std::string AfterProgramName(const std::string& line) {
  std::size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos) return "";
  if (line[i] == '"') {
    const std::size_t close = line.find('"', i + 1);
    return close == std::string::npos ? "" : line.substr(close + 1);
  }
  const std::size_t end = line.find_first_of(" \t", i);
  return end == std::string::npos ? "" : line.substr(end);
}

enum class HostKind { kElf, kScript, kOther };

HostKind KindOf(const std::string& host, std::string& firstLine) {
  const std::string head = host::FileHead(host, 4);
  if (host::IsElfHead(head)) return HostKind::kElf;
  if (head.rfind("#!", 0) == 0) {
    host::ReadFirstLine(host, firstLine);
    if (!firstLine.empty() && firstLine.back() == '\r') firstLine.pop_back();
    return HostKind::kScript;
  }
  return HostKind::kOther;
}

std::vector<std::string> ParseShebang(const std::string& line) {
  std::vector<std::string> parts;
  std::size_t pos = 2;
  while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
    ++pos;
  std::size_t end = line.find_first_of(" \t", pos);
  parts.push_back(line.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
  if (end != std::string::npos) {
    while (end < line.size() && (line[end] == ' ' || line[end] == '\t'))
      ++end;
    if (end < line.size()) parts.push_back(line.substr(end));
  }
  return parts;
}

// In the child: registers the program file as open by this process (the runner, which
// becomes the program or the sandbox around it) and enters the working folder. Returns the
// Win32 error when it cannot.
DWORD PrepareChild(const std::string& dbPath, const std::string& root, const std::string& key,
                   const std::string& hostDir) {
  try {
    FileTable table(dbPath, root);
    if (table.Acquire(key, GENERIC_READ, FILE_SHARE_READ) == 0) return ERROR_SHARING_VIOLATION;
  } catch (...) {
    return ERROR_ACCESS_DENIED;
  }
  return host::ChangeFolder(hostDir) == 0 ? ERROR_SUCCESS : ERROR_DIRECTORY;
}

}  // namespace

HANDLE GetCurrentProcess() {
  return kCurrentProcessHandle;
}

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> args;
  std::size_t i = 0;
  const std::size_t n = commandLine.size();
  while (i < n && (commandLine[i] == ' ' || commandLine[i] == '\t'))
    ++i;
  if (i >= n) return args;
  // The program name: no escapes.
  std::string name;
  if (commandLine[i] == '"') {
    const std::size_t close = commandLine.find('"', i + 1);
    name =
        commandLine.substr(i + 1, close == std::string::npos ? std::string::npos : close - i - 1);
    i = close == std::string::npos ? n : close + 1;
  } else {
    while (i < n && commandLine[i] != ' ' && commandLine[i] != '\t')
      name += commandLine[i++];
  }
  args.push_back(name);
  for (;;) {
    while (i < n && (commandLine[i] == ' ' || commandLine[i] == '\t'))
      ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n && (quoted || (commandLine[i] != ' ' && commandLine[i] != '\t'))) {
      std::size_t slashes = 0;
      while (i < n && commandLine[i] == '\\') {
        ++slashes;
        ++i;
      }
      if (i < n && commandLine[i] == '"') {
        arg.append(slashes / 2, '\\');
        if (slashes % 2) {
          arg += '"';
        } else if (quoted && i + 1 < n && commandLine[i + 1] == '"') {
          arg += '"';  // "" inside quotes: a literal quote
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(slashes, '\\');
        if (i < n && (quoted || (commandLine[i] != ' ' && commandLine[i] != '\t')))
          arg += commandLine[i++];
      }
    }
    args.push_back(arg);
  }
  return args;
}

BOOL CreateProcessA(const char* applicationName, const char* commandLine, void*, void*, BOOL, DWORD,
                    const void* environment, const char* currentDirectory,
                    const STARTUPINFOA* startupInfo, PROCESS_INFORMATION* processInformation) {
  if (startupInfo == nullptr || processInformation == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  const std::string line = commandLine ? commandLine : "";
  std::string full, host, arguments;
  DWORD error = ERROR_SUCCESS;
  if (applicationName != nullptr) {
    if (!ExistingFile(applicationName, full, host, error)) return Fail(error);
    arguments = AfterProgramName(line);
  } else if (!ProgramOfCommandLine(line, full, host, arguments, error)) {
    return Fail(error);
  }
  std::string firstLine;
  const HostKind kind = KindOf(host, firstLine);
  if (kind == HostKind::kOther) return Fail(ERROR_BAD_EXE_FORMAT);

  // The working directory.
  Machine& m = CurrentMachine();
  const std::string dir =
      currentDirectory && *currentDirectory ? currentDirectory : m.Process().currentDir;
  ResolvedPath resolvedDir;
  if (!ResolvePathEx(dir, resolvedDir)) return Fail(GetLastError());
  if (!resolvedDir.exists || !resolvedDir.isDir) return Fail(ERROR_DIRECTORY);

  // The program file must be open for reading with read sharing, as the loader opens it.
  FileTable& table = m.Files();
  const std::string key = table.Key(host);
  const std::int64_t probe = table.Acquire(key, GENERIC_READ, FILE_SHARE_READ);
  if (probe == 0) return Fail(ERROR_SHARING_VIOLATION);
  table.Release(probe);

  // The runner's job: the program (a script through its interpreter, a program file without
  // a run bit through a copy in memory) with its arguments in UTF-8.
  std::vector<std::string> job = {"exec"};
  std::vector<std::string> argv;
  if (kind == HostKind::kScript) {
    argv = ParseShebang(firstLine);
    job.push_back(argv[0]);
    argv.push_back(host);
  } else {
    if (!host::IsExecutable(host)) job.push_back("--copy");
    job.push_back(host);
    argv.push_back(host);
  }
  const auto split = SplitCommandLine("x " + arguments);
  for (std::size_t i = 1; i < split.size(); ++i)
    argv.push_back(AnsiToUtf8(split[i]));
  job.insert(job.end(), argv.begin(), argv.end());

  const std::string dbPath = m.StateDir() + "/files.db";
  host::RunnerStart started;
  if (!StartRunnerFor([&] { return PrepareChild(dbPath, m.Root(), key, resolvedDir.host); }, job,
                      HostProgramEnvironment(environment), resolvedDir.host, started, error))
    return Fail(error);
  // The status pipe closes when the program has replaced the runner; a message means it
  // could not.
  host::RunnerMessage message;
  if (started.status->Read(message)) {
    host::Child(started.pid).Ended(true);
    return Fail(ERROR_BAD_EXE_FORMAT);
  }
  const long pid = started.pid;
  auto process = std::make_shared<ProcessObject>(pid);
  processInformation->hProcess = AddHandle(process);
  processInformation->hThread = AddHandle(std::make_shared<ThreadObject>());
  processInformation->dwProcessId = static_cast<DWORD>(pid);
  processInformation->dwThreadId = static_cast<DWORD>(pid);
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                DWORD milliseconds, DWORD wakeMask) {
  std::vector<std::shared_ptr<ProcessObject>> processes;
  for (DWORD i = 0; i < count; ++i) {
    auto p = LookupHandleAs<ProcessObject>(handles[i]);
    if (!p) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    processes.push_back(p);
  }
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    bool all = true;
    for (DWORD i = 0; i < count; ++i) {
      if (processes[i]->Ended(false)) {
        if (!waitAll) return WAIT_OBJECT_0 + i;
      } else {
        all = false;
      }
    }
    if (waitAll && all && count > 0) return WAIT_OBJECT_0;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    if (wakeMask != 0 && elapsed >= 50) return WAIT_OBJECT_0 + count;
    if (milliseconds != INFINITE && elapsed >= static_cast<long long>(milliseconds))
      return WAIT_TIMEOUT;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return MsgWaitForMultipleObjects(1, &handle, FALSE, milliseconds, 0);
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) {
  auto p = LookupHandleAs<ProcessObject>(process);
  if (!p) return Fail(ERROR_INVALID_HANDLE);
  if (exitCode == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  *exitCode = p->Ended(false) ? p->ExitCode() : STILL_ACTIVE;
  return TRUE;
}

}  // namespace win
