// A file's fixed version information and its last-write time.
#include <cstring>
#include <vector>

#include "platform/base/fileconst.h"
#include "platform/kernel32/find.h"
#include "support/instfunc.h"

bool ReadFileVersion(const std::string& fileName, win::VS_FIXEDFILEINFO& info) {
  win::DWORD handle = 0;
  const win::DWORD size = win::GetFileVersionInfoSizeA(fileName, &handle);
  // A size of 0 covers both a file without version information and one that cannot be read.
  if (size == 0) return false;
  std::vector<unsigned char> buffer(size);
  if (!win::GetFileVersionInfoA(fileName, handle, size, buffer.data())) return false;
  void* fixed = nullptr;
  win::UINT length = 0;
  // The root block "\\" is the fixed information. The pointer leads into buffer, so the structure
  // is copied out before the buffer goes, and the length test keeps the copy inside the block.
  if (!win::VerQueryValueA(buffer.data(), "\\", &fixed, &length) || fixed == nullptr ||
      length < sizeof(win::VS_FIXEDFILEINFO))
    return false;
  std::memcpy(&info, fixed, sizeof(info));
  return true;
}

bool ReadFileWriteTime(const std::string& fileName, std::uint64_t& time) {
  time = 0;
  // The time comes from the directory entry, so the file itself need not be opened.
  win::WIN32_FIND_DATAA data;
  win::HANDLE find = win::FindFirstFileA(fileName, &data);
  if (find == win::INVALID_HANDLE_VALUE) return false;
  win::FindClose(find);
  if (data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY) return false;
  // Joins the two halves of the FILETIME: high 1 and low 2 give 0x100000002.
  time = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
         data.ftLastWriteTime.dwLowDateTime;
  return true;
}
