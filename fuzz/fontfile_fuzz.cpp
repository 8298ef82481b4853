// Fuzz target for the font file reader (AddFontResourceA's check of a file): the input is the
// font file, handed over as an in-memory file. Refusal is fine; a crash, a hang or a
// sanitizer report is a finding. Seeds: any .ttf, .ttc, .otf, .fon and .fnt files.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gdi32/fonts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int fd = memfd_create("font", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (write(fd, data, size) == static_cast<ssize_t>(size)) {
    std::string face;
    win::InspectFontFile("/proc/self/fd/" + std::to_string(fd), face);
  }
  close(fd);
  return 0;
}
