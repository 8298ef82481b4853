// Fuzz target for the machine profile loader: the input is machine.json of a real machine
// folder, opened with Machine::Open and asked the facts that programs ask at start-up.
// Refusal (std::runtime_error naming the file) is fine; a crash, another exception or a
// sanitizer report is a finding. Seeds: the profiles winsim new writes for every version.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "fuzz/fuzzmachine.h"
#include "platform/machine/machine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string dir = fuzzing::FuzzMachineDir();
  if (!fuzzing::WriteHostBytes(dir + "/machine.json",
                               std::string(reinterpret_cast<const char*>(data), size)))
    std::abort();
  try {
    const auto machine = win::Machine::Open(dir);
    machine->IsNT();
    machine->WindowsVersion();
    machine->BuildNumber();
    machine->IsAdmin();
    machine->WindowsDir();
    machine->SystemDir();
    machine->UserName();
    machine->TimeZoneBias();
    machine->ProgramManagerRuns();
    machine->FindDrive('C');
  } catch (const std::runtime_error& e) {
    if (std::string(e.what()).find("machine.json") == std::string::npos) std::abort();
  }
  return 0;
}
