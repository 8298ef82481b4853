// What the host says about a file: its type, size, times and identity.
#pragma once

#include <cstdint>
#include <ctime>

namespace host {

enum class FileType { kFile, kFolder, kLink, kOther };

struct FileStatus {
  FileType type = FileType::kOther;
  std::int64_t size = 0;
  timespec accessTime{};
  timespec writeTime{};
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool IsFile() const { return type == FileType::kFile; }
  bool IsFolder() const { return type == FileType::kFolder; }
  bool IsLink() const { return type == FileType::kLink; }
};

}  // namespace host
