// Starting a program with an optional wait that keeps the caller's messages flowing.
#include "common/pathstr.h"
#include "platform/base/lasterror.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/process_api.h"
#include "support/instfunc.h"

bool ExecuteProgram(const std::string& fileName, const std::string& parameters,
                    std::string workingDir, bool wait, const std::function<void()>& processMessages,
                    unsigned long& errorCode) {
  const std::string commandLine = QuoteIfSpaced(fileName) + " " + parameters;
  // For a file name without a folder this can stay empty; a null directory is then passed and the
  // program inherits the caller's current one.
  if (workingDir.empty()) workingDir = StripPathSepExceptRoot(ExtractFilePath(fileName));
  win::STARTUPINFOA startupInfo;
  startupInfo.cb = 68;
  win::PROCESS_INFORMATION info;
  // With no separate application name, Windows takes the program from the command line, which is
  // why a spaced path has to be quoted.
  if (!win::CreateProcessA(nullptr, commandLine.c_str(), nullptr, nullptr, win::FALSE, 0, nullptr,
                           workingDir.empty() ? nullptr : workingDir.c_str(), &startupInfo,
                           &info)) {
    errorCode = win::GetLastError();
    return false;
  }
  win::CloseHandle(info.hThread);
  if (wait) {
    // With one handle, WAIT_OBJECT_0 + 1 means messages are waiting, so the loop handles them and
    // waits again. The process ending, or a failed wait, gives another value and leaves the loop.
    do {
      if (processMessages) processMessages();
    } while (win::MsgWaitForMultipleObjects(1, &info.hProcess, win::FALSE, win::INFINITE,
                                            win::QS_ALLINPUT) == win::WAIT_OBJECT_0 + 1);
  }
  win::CloseHandle(info.hProcess);
  return true;
}
