#include "platform/machine/ballast.h"

#include "platform/host/filesystem.h"

namespace win {

namespace {
std::string BallastPath(const std::string& stateDir) {
  return stateDir + "/ballast";
}
}  // namespace

void KeepBallast(const std::string& stateDir) {
  const std::string path = BallastPath(stateDir);
  host::FileStatus status;
  if (host::Status(path, status) == 0 && static_cast<std::uint64_t>(status.size) >= kBallastBytes)
    return;
  host::ReserveFile(path, kBallastBytes);  // no room: the machine goes on without a reserve
}

bool ReleaseBallast(const std::string& stateDir) {
  return host::RemoveFile(BallastPath(stateDir)) == 0;
}

}  // namespace win
