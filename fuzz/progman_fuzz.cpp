// Fuzz target for the Program Manager store (state/progman.json of the machine): the input
// is the file, read with LoadProgmanGroups. A file that does not parse gives false and no
// groups, and ReadProgmanGroups refuses it naming the file; a file that does is saved and
// read back to the same groups. A crash, an escaping
// exception or a sanitizer report is a finding. Seeds: stores written by SaveProgmanGroups.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "fuzz/fuzzmachine.h"
#include "platform/progman/progman_store.h"

namespace {

bool SameGroups(const win::ProgmanGroups& a, const win::ProgmanGroups& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].name != b[i].name || a[i].file != b[i].file) return false;
    if (a[i].items.size() != b[i].items.size()) return false;
    for (std::size_t n = 0; n < a[i].items.size(); ++n) {
      const win::ProgmanItem &x = a[i].items[n], &y = b[i].items[n];
      if (x.name != y.name || x.command != y.command || x.iconPath != y.iconPath ||
          x.iconIndex != y.iconIndex || x.x != y.x || x.y != y.y || x.directory != y.directory ||
          x.hotkey != y.hotkey || x.minimize != y.minimize)
        return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::FuzzMachineDir();
  if (!fuzzing::WriteHostBytes(win::ProgmanStatePath(),
                               std::string(reinterpret_cast<const char*>(data), size)))
    std::abort();
  win::ProgmanGroups groups;
  if (!win::LoadProgmanGroups(groups)) {
    if (!groups.empty()) std::abort();
    // The refusal names the file (and, past the JSON, the field).
    try {
      win::ReadProgmanGroups();
      std::abort();
    } catch (const std::runtime_error& e) {
      if (std::string(e.what()).rfind(win::ProgmanStatePath() + ": ", 0) != 0) std::abort();
    }
    return 0;
  }
  if (!win::SaveProgmanGroups(groups)) std::abort();
  win::ProgmanGroups again;
  if (!win::LoadProgmanGroups(again) || !SameGroups(groups, again)) std::abort();
  return 0;
}
