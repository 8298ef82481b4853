// The first bytes of a host file, for telling what a program or library file holds: a host
// program (ELF), a Windows one (PE, "MZ"), or something else.
#pragma once

#include <cstddef>
#include <string>

namespace host {

// Up to count bytes from the start of the host file; fewer when it is shorter, none when it
// cannot be read.
std::string FileHead(const std::string& path, std::size_t count);

inline bool IsElfHead(const std::string& head) {
  return head.compare(0, 4,
                      "\x7f"
                      "ELF") == 0;
}

inline bool IsPeHead(const std::string& head) {
  return head.compare(0, 2, "MZ") == 0;
}

}  // namespace host
