// Fuzz target for the replay of an uninstall log in rollback mode (as a failed installation
// undoes its changes): the input is the log file, loaded with TUndoChanges::LoadFromFile and
// replayed on a scratch machine with Replay(false). A script answers every box at once with
// its default button. The machine is made once; before each input the few files, folders and
// keys the seeds name are laid out again (cheap next to making a machine). A replay must take
// back every record; a crash, an escaping exception or a sanitizer report is a finding. Seeds:
// logs with each kind of record (scripts/fuzz makes them, as for unlog).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "automation/driver.h"
#include "common/exception.h"
#include "forms/app/application.h"
#include "fuzz/fuzzmachine.h"
#include "platform/advapi32/registry.h"
#include "platform/kernel32/paths.h"
#include "undo/replay.h"
#include "undo/undolog.h"

namespace {

void NoSleep(unsigned) {}

// The application and the script answering boxes, made once for the process.
void StartForms() {
  static forms::TApplication* application = nullptr;
  if (application) return;
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static int argc = 1;
  static char name[] = "rollback_fuzz";
  static char* argv[] = {name, nullptr};
  application = new forms::TApplication(argc, argv);
  automation::StartScript("");  // no commands: every box takes its default button
  SetReplaySleep(NoSleep);
}

// What the seeds' records name: a folder with a file, an INI file and two registry keys.
void LayOutFixture(const std::string& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir + "/drives/c/Sample", error);
  fuzzing::WriteHostBytes(win::ResolvePath("C:\\Sample\\A.TXT"), "a");
  fuzzing::WriteHostBytes(win::ResolvePath("C:\\Sample\\SAMPLE.INI"), "[Sample]\r\nKey=1\r\n");
  for (win::HKEY root : {win::HKEY_LOCAL_MACHINE, win::HKEY_CURRENT_USER}) {
    win::HKEY key = 0;
    if (win::RegCreateKeyExA(root, "Software\\Sample", 0, nullptr, 0, win::KEY_ALL_ACCESS, nullptr,
                             &key, nullptr) == win::ERROR_SUCCESS) {
      win::RegSetValueExA(key, "Value", 0, win::REG_SZ, reinterpret_cast<const win::BYTE*>("v"), 2);
      win::RegCloseKey(key);
    }
  }
}

}  // namespace

// Made before the first input: what Qt and fontconfig allocate for good at start-up is not a
// leak of an input.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::FuzzMachineDir();
  StartForms();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string dir = fuzzing::FuzzMachineDir();
  LayOutFixture(dir);
  if (!fuzzing::WriteHostBytes(dir + "/drives/c/unins000.dat",
                               std::string(reinterpret_cast<const char*>(data), size)))
    std::abort();
  TUndoChanges log;
  try {
    log.LoadFromFile("C:\\unins000.dat");
  } catch (const Exception&) {
    return 0;
  }
  log.Replay(false);
  if (log.Count() != 0) std::abort();
  return 0;
}
