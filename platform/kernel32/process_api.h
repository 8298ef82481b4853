// Starting and waiting for programs of the machine: CreateProcessA with the Windows
// command-line rules, WaitForSingleObject, MsgWaitForMultipleObjects and GetExitCodeProcess.
// A program file whose content is a host program (ELF, or a "#!" script) really runs on the
// host, whatever its host run bit says, through the runner and as the host-programs setting
// says: in the sandbox that reaches only the machine's drives, trusted, or not at all
// (ERROR_ACCESS_DENIED; hostrun.h); a PE program fails with ERROR_BAD_EXE_FORMAT. While it
// runs, its file is open without delete or write sharing, as Windows keeps it.
#pragma once

#include <string>
#include <vector>

#include "platform/base/wintypes.h"

namespace win {

constexpr DWORD INFINITE = 0xFFFFFFFFu;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD QS_ALLINPUT = 0xFF;

struct STARTUPINFOA {
  DWORD cb = 0;
  char* lpReserved = nullptr;
  char* lpDesktop = nullptr;
  char* lpTitle = nullptr;
  DWORD dwX = 0, dwY = 0, dwXSize = 0, dwYSize = 0, dwXCountChars = 0, dwYCountChars = 0;
  DWORD dwFillAttribute = 0, dwFlags = 0;
  WORD wShowWindow = 0, cbReserved2 = 0;
  BYTE* lpReserved2 = nullptr;
  HANDLE hStdInput = 0, hStdOutput = 0, hStdError = 0;
};

struct PROCESS_INFORMATION {
  HANDLE hProcess = 0;
  HANDLE hThread = 0;
  DWORD dwProcessId = 0;
  DWORD dwThreadId = 0;
};

// The pseudo handle of the current process (kCurrentProcessHandle).
HANDLE GetCurrentProcess();

// Splits a command line as the C run-time of a Windows program does: the program name up to
// the first blank (or between quotes, taken literally), then arguments separated by blanks
// outside quotes, with 2n backslashes before a quote giving n and opening or closing quotes
// and 2n+1 giving n and a literal quote.
std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// Starts a program. Without applicationName the program is the command line's first name:
// quoted, or else the shortest blank-ended prefix that names a file; ".exe" is added when
// the name has no extension; a bare name is searched in the current, system and Windows
// directories and PATH. currentDirectory (null: the caller's) must be a folder
// (ERROR_DIRECTORY). The program gets the caller's environment when environment is null
// (a block of NAME=VALUE strings otherwise). Fails with ERROR_FILE_NOT_FOUND,
// ERROR_PATH_NOT_FOUND, ERROR_BAD_EXE_FORMAT, ERROR_SHARING_VIOLATION, ERROR_ACCESS_DENIED
// (host programs off) or the sandbox errors of hostrun.h. The program's environment has PATH
// naming the host's tool folders instead of the machine's Windows folders.
BOOL CreateProcessA(const char* applicationName, const char* commandLine, void* processAttributes,
                    void* threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    const void* environment, const char* currentDirectory,
                    const STARTUPINFOA* startupInfo, PROCESS_INFORMATION* processInformation);

// WAIT_OBJECT_0 when the process has ended, WAIT_TIMEOUT after the time, WAIT_FAILED for a
// handle that is no process.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// As WaitForSingleObject for any (or all) of the processes, and WAIT_OBJECT_0 + count when
// input arrives for the wake mask: with a wake mask the caller is woken every 50 ms, as a
// queue of timer and paint messages would, so that a caller processing messages in a loop
// stays responsive.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll,
                                DWORD milliseconds, DWORD wakeMask);

// STILL_ACTIVE while running; the exit status, or 0xC000013A for a program ended by a signal.
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);

}  // namespace win
