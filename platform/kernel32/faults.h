// Fault injection for tests: makes the Nth call of a kind fail with a chosen error, so that
// retry and rollback paths run for real. Set in code (InjectFault) or, for programs started
// as processes, through the environment variable WINSIM_FAULTS="Kind:N:ERROR[,Kind:N:ERROR]"
// (for example "WriteFile:3:112": the third WriteFile fails with ERROR_DISK_FULL).
#pragma once

#include <string>

#include "platform/base/wintypes.h"

namespace win {

enum class FaultPoint {
  CreateFile,
  ReadFile,
  WriteFile,
  DeleteFile,
  MoveFile,
  CopyFile,
  CreateDirectory,
  RemoveDirectory,
  SetFileAttributes,
  SetFileTime,
};

// The nth next call (1 = the very next) at the point fails with the error; the calls before
// and after it work. Several faults may wait at once.
void InjectFault(FaultPoint point, unsigned nth, DWORD error);
// Forgets every waiting fault (those of WINSIM_FAULTS too).
void ClearFaults();
// For the calls: counts this call and returns true, with the last error set, when it is to fail.
bool FaultHits(FaultPoint point);
// Parses a WINSIM_FAULTS text; throws std::runtime_error on a malformed one.
void InjectFaults(const std::string& faultList);

}  // namespace win
