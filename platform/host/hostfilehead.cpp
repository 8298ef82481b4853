/*
 * Reads the leading bytes of a host file.
 */
#include "platform/host/hostfilehead.h"

#include <fstream>

namespace win {

std::string HostFileHead(const std::string& host, std::size_t count) {
  std::ifstream in(host, std::ios::binary);
  std::string head(count, '\0');
  in.read(head.data(), static_cast<std::streamsize>(count));
  // gcount is 0 when opening failed, so head ends up empty.
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head;
}

}  // namespace win
