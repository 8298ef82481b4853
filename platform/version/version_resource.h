// Reading version resources: finding the RT_VERSION resource in a PE image (PE32 and
// PE32+) and walking the VS_VERSIONINFO block. Works on any byte source; every offset and
// size read from the data is checked, so malformed input is refused, never overread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/wintypes.h"

namespace win {

// Resource errors (winerror.h numbers).
constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
constexpr DWORD ERROR_RESOURCE_LANG_NOT_FOUND = 1815;

// Random access to the bytes of an image.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Reads exactly n bytes at offset; false when they are not all there or reading fails.
  virtual bool ReadAt(std::uint64_t offset, void* out, std::size_t n) const = 0;
};

// A byte source over memory the caller keeps alive.
class MemorySource final : public ByteSource {
 public:
  MemorySource(const void* data, std::size_t size)
      : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}
  std::uint64_t Size() const override { return size_; }
  bool ReadAt(std::uint64_t offset, void* out, std::size_t n) const override;

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// Finds the version resource of a PE image (type 16, the name VS_VERSION_INFO = 1 or else
// the first name, the first language) and returns its VS_VERSIONINFO block, cut to the
// block's own length, in `block`. Returns ERROR_SUCCESS, ERROR_BAD_EXE_FORMAT for data
// that is not a well-formed PE image, ERROR_RESOURCE_TYPE_NOT_FOUND (no resources or no
// version resource), ERROR_RESOURCE_NAME_NOT_FOUND / ERROR_RESOURCE_LANG_NOT_FOUND for an
// empty level of the resource tree, ERROR_RESOURCE_DATA_NOT_FOUND when the resource is not
// a valid VS_VERSIONINFO block, or the source's read failure as ERROR_READ_FAULT.
DWORD ReadVersionResource(const ByteSource& image, std::vector<std::uint8_t>& block);

// One node of a VS_VERSIONINFO tree: offsets are relative to the start of the block.
struct VersionNode {
  std::size_t offset = 0;
  std::size_t end = 0;  // offset + wLength
  WORD valueLength = 0;
  WORD type = 0;  // 1: text value (length in UTF-16 units), 0: binary (length in bytes)
  std::u16string key;
  std::size_t valueOffset = 0;
  std::size_t valueEnd = 0;  // clamped to the node's end
  std::size_t childrenOffset = 0;
};

// Parses the node at offset, which must lie wholly within [0, limit) of block.
bool ParseVersionNode(const std::uint8_t* block, std::size_t limit, std::size_t offset,
                      VersionNode& node);

// True when block[0..size) starts with a valid VS_VERSIONINFO root node whose length fits.
bool IsVersionBlock(const std::uint8_t* block, std::size_t size);

// Walks a sub-block path ("\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\lang\\Name";
// components compared without regard to case) from the root of a block of `size` bytes.
bool FindVersionNode(const std::uint8_t* block, std::size_t size, const std::u16string& path,
                     VersionNode& node);

// The signature of VS_FIXEDFILEINFO.
constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;

}  // namespace win
