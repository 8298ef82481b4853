// Fuzz target for mksetup's package description reader: the input is the JSON text, parsed
// with ParseDescription against an empty folder (file references fail to be found, which is
// a refusal like any other). Refusal with Exception is fine (its message may quote the
// input's bytes; mksetup prints it through ValidUtf8); a crash, another exception or a
// sanitizer report is a finding. Seeds: examples/*.json.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/exception.h"
#include "programs/mksetup/description.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    mksetup::ParseDescription(text, "/nonexistent-fuzz-folder", win::FILETIME{0, 0});
  } catch (const Exception&) {
  }
  return 0;
}
