// Fuzz target for mksetup's package description reader: the input is the JSON text, parsed
// with ParseDescription against an empty folder (file references fail to be found, which is
// a refusal like any other). Refusal is fine when its message is valid UTF-8; a crash,
// another exception or a sanitizer report is a finding.
// Seeds: examples/*.json and the descriptions of tests/e2e.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/exception.h"
#include "programs/mksetup/description.h"
#include "programs/mksetup/textfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    mksetup::ParseDescription(text, "/nonexistent-fuzz-folder", win::FILETIME{0, 0});
  } catch (const Exception& e) {
    if (mksetup::ValidUtf8(e.what()) != e.what()) std::abort();
  }
  return 0;
}
