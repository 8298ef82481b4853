#include "platform/version/version.h"

#include <algorithm>
#include <cstring>

#include "platform/base/codepage.h"
#include "platform/base/lasterror.h"

namespace win {

namespace {

// After the block (at its length rounded up to 32 bits) comes the text area: a signature,
// its capacity and the bytes used, then one entry per converted text: the node's offset,
// the entry's size, the code page text with its NUL, padded to 32 bits.
constexpr DWORD kTextAreaSignature = 0x58324546;  // "FE2X"
constexpr std::size_t kTextAreaHeader = 12;
constexpr std::size_t kEntryHeader = 8;

std::size_t Align4(std::size_t n) {
  return (n + 3) & ~static_cast<std::size_t>(3);
}

DWORD Get32(const std::uint8_t* p) {
  DWORD v;
  std::memcpy(&v, p, 4);
  return v;
}
void Put32(std::uint8_t* p, DWORD v) {
  std::memcpy(p, &v, 4);
}
WORD Get16(const std::uint8_t* p) {
  return static_cast<WORD>(p[0] | (p[1] << 8));
}

// Finds or makes the code page copy of a text node's value in the text area.
const char* AnsiValue(std::uint8_t* block, const VersionNode& node) {
  std::uint8_t* area = block + Align4(Get16(block));
  if (Get32(area) != kTextAreaSignature) return nullptr;
  const std::size_t capacity = Get32(area + 4);
  std::size_t used = std::min<std::size_t>(Get32(area + 8), capacity);
  std::uint8_t* entries = area + kTextAreaHeader;
  for (std::size_t at = 0; at + kEntryHeader <= used;) {
    const std::size_t size = Get32(entries + at + 4);
    if (size < kEntryHeader || size > used - at) break;
    if (Get32(entries + at) == node.offset)
      return reinterpret_cast<const char*>(entries + at + kEntryHeader);
    at += size;
  }
  std::u16string text;
  for (std::size_t at = node.valueOffset; at + 2 <= node.valueEnd; at += 2) {
    const char16_t c = static_cast<char16_t>(Get16(block + at));
    if (c == 0) break;
    text += c;
  }
  const std::string ansi = Utf16ToAnsi(text);
  const std::size_t size = Align4(kEntryHeader + ansi.size() + 1);
  if (size > capacity - used) return nullptr;
  std::uint8_t* entry = entries + used;
  std::memset(entry, 0, size);
  Put32(entry, static_cast<DWORD>(node.offset));
  Put32(entry + 4, static_cast<DWORD>(size));
  std::memcpy(entry + kEntryHeader, ansi.data(), ansi.size());
  Put32(area + 8, static_cast<DWORD>(used + size));
  return reinterpret_cast<const char*>(entry + kEntryHeader);
}

}  // namespace

DWORD BuildVersionInfo(const ByteSource& image, std::vector<std::uint8_t>& data) {
  std::vector<std::uint8_t> block;
  const DWORD error = ReadVersionResource(image, block);
  if (error != ERROR_SUCCESS) return error;
  data = MakeVersionInfo(block);
  return ERROR_SUCCESS;
}

std::vector<std::uint8_t> MakeVersionInfo(const std::vector<std::uint8_t>& block) {
  // Every text converts to at most two bytes per UTF-16 unit, so twice the block holds the
  // converted copies of all its texts with their entry headers.
  const std::size_t areaStart = Align4(block.size());
  const std::size_t capacity = 2 * areaStart;
  std::vector<std::uint8_t> data(areaStart + kTextAreaHeader + capacity, 0);
  std::copy(block.begin(), block.end(), data.begin());
  Put32(data.data() + areaStart, kTextAreaSignature);
  Put32(data.data() + areaStart + 4, static_cast<DWORD>(capacity));
  return data;
}

BOOL CopyVersionInfo(const std::vector<std::uint8_t>& data, DWORD len, void* out) {
  if (!out) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (data.size() < 6 || len < kTextAreaHeader + 8) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* dest = static_cast<std::uint8_t*>(out);
  if (len >= data.size()) {
    std::memcpy(dest, data.data(), data.size());
    return TRUE;
  }
  // Cut the block to what fits beside the text area's header; nodes cut in the middle no
  // longer fit their parent and are not found.
  const std::size_t blockLength =
      std::min<std::size_t>(Get16(data.data()), (len - kTextAreaHeader) & ~std::size_t{3});
  std::memcpy(dest, data.data(), blockLength);
  dest[0] = static_cast<std::uint8_t>(blockLength & 0xFF);
  dest[1] = static_cast<std::uint8_t>(blockLength >> 8);
  const std::size_t areaStart = Align4(blockLength);
  std::memset(dest + blockLength, 0, areaStart - blockLength);
  Put32(dest + areaStart, kTextAreaSignature);
  Put32(dest + areaStart + 4, static_cast<DWORD>(len - areaStart - kTextAreaHeader));
  Put32(dest + areaStart + 8, 0);
  return TRUE;
}

BOOL VerQueryValueA(const void* block, const char* subBlock, void** buffer, UINT* len) {
  if (!block || !subBlock || !buffer || !len) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Like Windows, the ANSI query writes converted texts into the block's spare room.
  auto* bytes = static_cast<std::uint8_t*>(const_cast<void*>(block));
  const std::size_t length = Get16(bytes);
  VersionNode node;
  if (!IsVersionBlock(bytes, length) ||
      !FindVersionNode(bytes, length, AnsiToUtf16(subBlock), node)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  if (node.offset == 0) {
    // The root's value is VS_FIXEDFILEINFO; a short or unsigned one is not handed out.
    if (node.valueEnd - node.valueOffset < sizeof(VS_FIXEDFILEINFO) ||
        Get32(bytes + node.valueOffset) != VS_FFI_SIGNATURE) {
      SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
      return FALSE;
    }
    *buffer = bytes + node.valueOffset;
    *len = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
  }
  if (node.type == 1) {
    const char* text = AnsiValue(bytes, node);
    if (!text) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    *buffer = const_cast<char*>(text);
    *len = node.valueLength ? static_cast<UINT>(std::strlen(text) + 1) : 0;
    return TRUE;
  }
  *buffer = bytes + node.valueOffset;
  *len = static_cast<UINT>(node.valueEnd - node.valueOffset);
  return TRUE;
}

}  // namespace win
