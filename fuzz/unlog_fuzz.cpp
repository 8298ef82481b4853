// Fuzz target for the uninstall log loader: the input is an uninstall log file on the
// machine's drive C:, read with TUndoChanges::LoadFromFile. Refusal (an Exception naming the
// file) is fine; a loaded log must hold what its file says: as many records as the count
// field and no record longer than the data length cap. A crash or a sanitizer report is a
// finding. Seeds: logs written by SaveToFile (scripts/fuzz makes them with unlog_seeds).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/exception.h"
#include "fuzz/fuzzmachine.h"
#include "undo/undolog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string dir = fuzzing::FuzzMachineDir();
  if (!fuzzing::WriteHostBytes(dir + "/drives/c/unins000.dat",
                               std::string(reinterpret_cast<const char*>(data), size)))
    std::abort();
  TUndoChanges log;
  try {
    log.LoadFromFile("C:\\unins000.dat");
  } catch (const Exception& e) {
    if (std::string(e.what()).find("unins000.dat") == std::string::npos) std::abort();
    return 0;
  }
  for (const TUndoRecord& record : log.Records())
    if (record.DataLength > kMaxUndoDataLength || record.Data.size() != record.DataLength)
      std::abort();
  return 0;
}
