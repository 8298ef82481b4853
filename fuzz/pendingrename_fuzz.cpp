// Fuzz target for the NT pending-rename list (PendingFileRenameOperations of the Session
// Manager key, REG_MULTI_SZ): the input is the value's bytes on a Windows NT machine, read
// with PendingFileRenames and carried out by CarryOutRestart as winsim reboot does. Every
// step stays inside the machine (the path rules refuse the rest), and the value is gone
// afterwards. A crash, an escaping exception, a value left behind or a sanitizer report is a
// finding. Seeds: lists as MoveFileExA writes them, with deletions, "!" and odd ends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/fuzzmachine.h"
#include "platform/advapi32/registry.h"
#include "platform/kernel32/moveex.h"
#include "platform/kernel32/paths.h"
#include "platform/winsim/restart_reboot.h"

namespace {

void SetPendingValue(const std::string& bytes) {
  win::RegistrySystemAccess system;
  win::HKEY key = 0;
  if (win::RegCreateKeyExA(win::HKEY_LOCAL_MACHINE, win::kSessionManagerKey, 0, nullptr, 0,
                           win::KEY_ALL_ACCESS, nullptr, &key, nullptr) != win::ERROR_SUCCESS)
    std::abort();
  const long rc = win::RegSetValueExA(key, win::kPendingRenamesValue, 0, win::REG_MULTI_SZ,
                                      reinterpret_cast<const win::BYTE*>(bytes.data()),
                                      static_cast<win::DWORD>(bytes.size()));
  win::RegCloseKey(key);
  if (rc != win::ERROR_SUCCESS) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzMachineDir();
  // An earlier input may have renamed files and folders, the Windows folder too: the drives
  // go back to the machine as it was made.
  fuzzing::ResetMachineDrives();
  SetPendingValue(std::string(reinterpret_cast<const char*>(data), size));
  win::PendingFileRenames();
  // Files for the renames and deletions to work on.
  fuzzing::WriteHostBytes(win::ResolvePath("C:\\A.TXT"), "a");
  fuzzing::WriteHostBytes(win::ResolvePath("C:\\B.TXT"), "b");
  win::CarryOutRestart();
  if (!win::PendingFileRenames().empty()) std::abort();
  return 0;
}
