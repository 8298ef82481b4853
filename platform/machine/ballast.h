// Space kept in reserve for the machine's databases (state/ballast): a file whose blocks are
// taken while the disk has room and given back when a database finds the disk full, so that
// a delete, which must never need free space, still finds room for its log pages.
#pragma once

#include <cstdint>
#include <string>

namespace win {

constexpr std::uint64_t kBallastBytes = 2 << 20;

// Makes the ballast file when it is missing and the disk has room for it (else nothing).
void KeepBallast(const std::string& stateDir);
// Gives the reserve back; true when there was one to give.
bool ReleaseBallast(const std::string& stateDir);

}  // namespace win
