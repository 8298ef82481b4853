/*
 * Calls one export of a library in a separate runner process and turns the runner's messages into
 * a stage, a load error and a result code. CallServerExport finds the file, holds it open through
 * HeldOpen, starts the runner in the library's folder and reads messages until there are no more.
 * The stage moves forward as messages arrive, so a runner that dies midway leaves the last point
 * it reached.
 */
#include "platform/kernel32/serverexport.h"

#include "platform/base/fileconst.h"
#include "platform/host/process.h"
#include "platform/host/runner.h"
#include "platform/kernel32/hostrun.h"
#include "platform/kernel32/library.h"
#include "platform/machine/filetable.h"
#include "platform/machine/machine.h"

namespace win {

namespace {

// The library file held open for reading with read sharing, as a loaded library is.
class HeldOpen {
 public:
  explicit HeldOpen(const std::string& host) : files_(CurrentMachine().SharedFiles()) {
    // An id of 0 means the file table refused the open; Held() then reports false and the
    // destructor releases nothing.
    id_ = files_->Acquire(files_->Key(host), GENERIC_READ, FILE_SHARE_READ);
  }
  ~HeldOpen() {
    if (id_ != 0) files_->Release(id_);
  }
  HeldOpen(const HeldOpen&) = delete;
  HeldOpen& operator=(const HeldOpen&) = delete;
  bool Held() const { return id_ != 0; }

 private:
  std::shared_ptr<FileTable> files_;
  std::int64_t id_ = 0;
};

}  // namespace

ServerExportCall CallServerExport(const std::string& fileName, const char* exportName) {
  ServerExportCall call;
  std::string library;
  if (!FindLibraryFile(fileName.c_str(), library, call.loadError)) return call;
  HeldOpen held(library);
  if (!held.Held()) {
    call.loadError = ERROR_SHARING_VIOLATION;
    return call;
  }
  // "/w/lib/x.dll" gives "/w/lib".
  const std::string folder = library.substr(0, library.rfind('/'));
  host::RunnerStart started;
  if (!StartRunnerFor([&] { return host::ChangeFolder(folder) == 0 ? 0u : ERROR_DIRECTORY; },
                      {"call", library, exportName}, HostProgramEnvironment(nullptr), folder,
                      started, call.loadError))
    return call;
  host::RunnerMessage message;
  while (started.status->Read(message)) {
    switch (message.report) {
      case host::RunnerReport::kLoadFailed:
        call.loadError = LibraryLoadError(message.value != 0);
        break;
      case host::RunnerReport::kLoaded:
        call.stage = ServerExportStage::kLoaded;
        break;
      case host::RunnerReport::kExportFound:
        call.stage = ServerExportStage::kCalled;
        break;
      case host::RunnerReport::kResult:
        // A negative code leaves the stage at kCalled. Without this message result stays 0 at
        // kCalled too, so success must be read from the stage.
        call.result = static_cast<std::int32_t>(message.value);
        if (call.result >= 0) call.stage = ServerExportStage::kSucceeded;
        break;
      default:
        break;
    }
  }
  // A runner that ended before it said anything about the library could not load it.
  if (call.stage == ServerExportStage::kNotLoaded && call.loadError == 0)
    call.loadError = ERROR_BAD_EXE_FORMAT;
  // This wait comes before held is destroyed, so the library file stays open until the runner has
  // ended.
  host::Child(started.pid).Ended(true);
  return call;
}

}  // namespace win
