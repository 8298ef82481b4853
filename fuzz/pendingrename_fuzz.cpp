// Fuzz target for the NT pending-rename list (PendingFileRenameOperations of the Session
// Manager key, REG_MULTI_SZ): the input is the value's bytes on a Windows NT machine, read
// with PendingFileRenames and carried out by CarryOutRestart as winsim reboot does. Every
// step stays inside the machine (the path rules refuse the rest), and the value is gone
// afterwards (a query finds no value, whatever the list held). A crash, an escaping exception, a
// value left behind or a sanitizer report is a finding. Seeds: lists as MoveFileExA writes them,
// with deletions, "!" and odd ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzzmachine.h"
#include "platform/advapi32/registry.h"
#include "platform/kernel32/moveex.h"
#include "platform/kernel32/paths.h"
#include "platform/winsim/restart_reboot.h"

namespace {

// The Session Manager key, opened once for the process: the restart deletes the value, never
// the key.
win::HKEY SessionManagerKey() {
  static const win::HKEY key = [] {
    win::RegistrySystemAccess system;
    win::HKEY opened = 0;
    if (win::RegCreateKeyExA(win::HKEY_LOCAL_MACHINE, win::kSessionManagerKey, 0, nullptr, 0,
                             win::KEY_ALL_ACCESS, nullptr, &opened, nullptr) != win::ERROR_SUCCESS)
      std::abort();
    return opened;
  }();
  return key;
}

void SetPendingValue(const std::string& bytes) {
  win::RegistrySystemAccess system;
  if (win::RegSetValueExA(SessionManagerKey(), win::kPendingRenamesValue, 0, win::REG_MULTI_SZ,
                          reinterpret_cast<const win::BYTE*>(bytes.data()),
                          static_cast<win::DWORD>(bytes.size())) != win::ERROR_SUCCESS)
    std::abort();
}

bool PendingValueGone() {
  return win::RegQueryValueExA(SessionManagerKey(), win::kPendingRenamesValue, nullptr, nullptr,
                               nullptr, nullptr) == win::ERROR_FILE_NOT_FOUND;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzMachineDir();
  // An earlier input may have renamed files and folders, the Windows folder too: the drives
  // go back to the machine as it was made, with files for the renames and deletions to work
  // on.
  static const std::vector<fuzzing::THostFile> files = {{win::ResolvePath("C:\\A.TXT"), "a"},
                                                        {win::ResolvePath("C:\\B.TXT"), "b"}};
  fuzzing::ResetMachineDrives(files);
  SetPendingValue(std::string(reinterpret_cast<const char*>(data), size));
  win::CarryOutRestart();
  if (!PendingValueGone()) std::abort();
  return 0;
}
