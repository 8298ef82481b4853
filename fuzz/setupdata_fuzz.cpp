// Fuzz target for the whole setup data reader: ID, header, texts and entry lists, read as
// on Windows NT 4.0 and on Windows 95. Each input is read as it is and once more with the
// checksums of its blocks made right, so that mutations reach the code behind the checks.
// Every outcome but a program exception is fine; a crash, a sanitizer report, a leak or a
// huge allocation is a finding.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "setup/setupdata.h"
#include "zlibio/bytesource.h"
#include "zlibio/guardedblock.h"
#include "zlibio/littleendian.h"

namespace {

std::uint32_t Adler(const std::uint8_t* p, std::size_t n) {
  return static_cast<std::uint32_t>(adler32(adler32(0L, Z_NULL, 0), p, static_cast<uInt>(n)));
}

// Walks the blocks after the ID and rewrites each header checksum, and the content checksum
// of stored blocks, to match the bytes as they are.
std::string WithRepairedChecksums(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  auto* p = reinterpret_cast<std::uint8_t*>(&bytes[0]);
  std::size_t at = SetupDataFileIDSize;
  while (at + GuardedBlockHeaderSize <= size) {
    std::uint8_t* header = p + at;
    const std::int32_t storedSize = GetInt32LE(header + 4);
    const std::int32_t contentSize = GetInt32LE(header + 8);
    const std::size_t dataStart = at + GuardedBlockHeaderSize;
    const std::size_t left = size - dataStart;
    std::size_t dataSize;
    if (storedSize == StoredBlockSize) {
      if (contentSize < 0 || static_cast<std::size_t>(contentSize) > left) break;
      dataSize = static_cast<std::size_t>(contentSize);
      PutUInt32LE(header + 12, Adler(p + dataStart, dataSize));
    } else {
      if (storedSize < 0 || static_cast<std::size_t>(storedSize) > left) break;
      dataSize = static_cast<std::size_t>(storedSize);
    }
    PutUInt32LE(header, Adler(header + 4, 12));
    at = dataStart + dataSize;
  }
  return bytes;
}

void ReadAll(const void* data, std::size_t size) {
  for (const TRunningWindows running :
       {TRunningWindows{true, 0x0400}, TRunningWindows{false, 0x0400}}) {
    TMemorySource source(data, size);
    try {
      const auto setup = ReadSetupData(source, 0, running);
      // Aligned lists are what the installation relies on.
      if (setup->FileEntries.size() != setup->FileDataEntries.size()) __builtin_trap();
    } catch (const Exception&) {
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReadAll(data, size);
  const std::string repaired = WithRepairedChecksums(data, size);
  if (repaired.compare(0, std::string::npos, reinterpret_cast<const char*>(data), size) != 0)
    ReadAll(repaired.data(), repaired.size());
  return 0;
}
