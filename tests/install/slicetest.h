// Helpers of the slice and file step tests: slice files made by hand and packages built with
// the project's writer, put into the test machine.
#pragma once

#include <cstdint>
#include <string>

#include "installtest.h"
#include "platform/kernel32/files.h"
#include "programs/mksetup/package.h"
#include "resources/registration.h"

namespace install_test {

// Creates the folders of a machine path ("C:\\A\\B\\file": C:\\A and C:\\A\\B).
inline void MakeParentDirs(const std::string& path) {
  for (std::size_t at = path.find('\\', 3); at != std::string::npos; at = path.find('\\', at + 1))
    win::CreateDirectoryA(path.substr(0, at), nullptr);
}

// Writes a file of the current machine behind the emulation's back, folders made first.
inline void PutFile(testsupport::TempMachine& machine, const std::string& path,
                    const std::string& bytes) {
  MakeParentDirs(path);
  machine.WriteHostFile(path, bytes);
}

// A data slice file: the ID, its size (the real one plus sizeError) and the body.
inline std::string SliceBytes(const std::string& body, int sizeError = 0) {
  std::string bytes = std::string("qdska32\x1A", 8) + std::string(4, '\0') + body;
  const std::uint32_t size = static_cast<std::uint32_t>(bytes.size() + sizeError);
  for (int i = 0; i < 4; ++i)
    bytes[8 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  return bytes;
}

// Contents of n bytes that compress partly: runs and counted bytes.
inline std::string SampleContents(std::size_t n, unsigned seed) {
  std::string text(n, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    text[i] = (i / 64) % 2 ? static_cast<char>('a' + (i % 26)) : static_cast<char>(x >> 24);
  }
  return text;
}

}  // namespace install_test
