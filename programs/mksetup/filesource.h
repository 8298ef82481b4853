// Where a packed file's contents come from: bytes held in memory (a text or bytes of the
// description, a test's contents) or a host file that is read only while it is compressed.
#pragma once

#include <cstddef>
#include <string>

namespace mksetup {

struct TFileSource {
  std::string Contents;  // the bytes, when HostPath is empty
  std::string HostPath;  // else the host file read when the package is built

  static TFileSource InMemory(std::string contents);
  static TFileSource HostFile(std::string path);

  // All the bytes (reads the host file): for tests and small files.
  std::string Bytes() const;
};

// Reads a source front to back in pieces; a host file is open for the reader's lifetime.
class TSourceReader {
 public:
  explicit TSourceReader(const TFileSource& source);
  ~TSourceReader();
  TSourceReader(const TSourceReader&) = delete;
  TSourceReader& operator=(const TSourceReader&) = delete;

  // Up to count bytes into buffer; 0 at the end. Raises Exception naming the file.
  std::size_t Read(char* buffer, std::size_t count);

 private:
  const TFileSource& source_;
  int fd_ = -1;
  std::size_t memoryAt_ = 0;
};

}  // namespace mksetup
