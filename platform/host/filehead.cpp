#include "platform/host/filehead.h"

#include "platform/host/file.h"

namespace host {

std::string FileHead(const std::string& path, std::size_t count) {
  // Through File, which opens no FIFO or device: a program file that is one must not block.
  File file;
  std::string head(count, '\0');
  std::size_t done = 0;
  if (file.Open(path, OpenMode()) != 0 || file.ReadAt(0, head.data(), count, done) != 0) done = 0;
  head.resize(done);
  return head;
}

}  // namespace host
