// Fuzz target for the WININIT.INI handling at restart: the input is WININIT.INI of a Windows
// 95 machine, carried out by CarryOutRestart as winsim reboot does. Every step stays inside
// the machine (the path rules refuse the rest). A crash, an escaping exception or a sanitizer
// report is a finding.
// Seeds: [rename] sections as setup writes them, with NUL deletions and odd lines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/fuzzmachine.h"
#include "platform/kernel32/paths.h"
#include "platform/machine/machine.h"
#include "platform/winsim/restart_reboot.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzMachineDir(true);
  // An earlier input may have renamed files and folders, the Windows folder too: the drives
  // go back to the machine as it was made, with the input as WININIT.INI and a file for the
  // renames and deletions to work on.
  static std::vector<fuzzing::THostFile> files = {
      {win::ResolvePath(win::CurrentMachine().WindowsDir() + "\\WININIT.INI"), ""},
      {win::ResolvePath("C:\\A.TXT"), "a"}};
  files[0].bytes.assign(reinterpret_cast<const char*>(data), size);
  fuzzing::ResetMachineDrives(files);
  win::CarryOutRestart();
  return 0;
}
