/*
 * Digs the version block out of a PE image and walks the tree of nodes inside it.
 * ReadVersionResource goes from the DOS header to the section table, then uses ImageReader to
 * descend the three resource levels of type, name and language to the data. ParseVersionNode
 * decodes one node and computes its bounds; IsVersionBlock uses it to accept a root, and
 * FindVersionNode applies it again at each step of a path. Nodes hold offsets into the block
 * instead of pointers, so the caller must keep the same block to use them.
 */
#include "platform/version/version_resource.h"

#include <cstring>

namespace win {

namespace {

using u64 = std::uint64_t;

WORD U16(const std::uint8_t* p) {
  return static_cast<WORD>(p[0] | (p[1] << 8));
}
DWORD U32(const std::uint8_t* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) |
         (static_cast<DWORD>(p[2]) << 16) | (static_cast<DWORD>(p[3]) << 24);
}
// Rounds up to a multiple of 4: 38 becomes 40, and 40 stays 40.
std::size_t Align4(std::size_t n) {
  return (n + 3) & ~static_cast<std::size_t>(3);
}

constexpr WORD kPe32Magic = 0x10B;
constexpr WORD kPe32PlusMagic = 0x20B;
constexpr DWORD kResourceDirectoryIndex = 2;
constexpr DWORD kRtVersion = 16;
constexpr DWORD kVsVersionInfoName = 1;
// In a directory entry's offset this bit marks a subdirectory; without it the offset leads to a
// data entry. It must be masked off before the offset is used.
constexpr DWORD kHighBit = 0x80000000u;
// A VS_VERSIONINFO block's length is a WORD, so no valid block is longer.
constexpr std::size_t kMaxBlock = 0xFFFF;

struct Section {
  DWORD virtualAddress;
  DWORD virtualSize;
  DWORD rawSize;
  DWORD rawOffset;
};

// Reads by relative virtual address through the section table. Only bytes present in a
// section's raw data are readable: an address range that leaves it is refused.
class ImageReader {
 public:
  explicit ImageReader(const ByteSource& image) : image_(image) {}
  std::vector<Section> sections;

  bool ReadRva(u64 rva, void* out, std::size_t n) const {
    for (const Section& s : sections) {
      // Raw data is often padded past the virtual size, so the smaller one bounds the read:
      // virtual size 0x1234 with raw size 0x1400 allows 0x1234 bytes. A virtual size of 0 falls
      // back to the raw size.
      const u64 extent = s.virtualSize ? std::min<u64>(s.virtualSize, s.rawSize) : s.rawSize;
      if (rva >= s.virtualAddress && rva - s.virtualAddress + n <= extent)
        return image_.ReadAt(s.rawOffset + (rva - s.virtualAddress), out, n);
    }
    return false;
  }

 private:
  // Held by reference, so the image must outlive the reader.
  const ByteSource& image_;
};

struct DirectoryEntry {
  DWORD name;
  DWORD offset;
};

// Reads the entries of the resource directory at `dirOffset` (relative to the resource
// section's start). `count` is the number of named plus ID entries, `firstId` the index of
// the first ID entry.
bool ReadDirectory(const ImageReader& reader, u64 resourceRva, u64 dirOffset, unsigned& count,
                   unsigned& firstId) {
  std::uint8_t head[16];
  if (!reader.ReadRva(resourceRva + dirOffset, head, sizeof head)) return false;
  // Named entries come before ID entries, so their count is also the first ID index: 1 named and 2
  // ID entries give firstId 1 and count 3.
  firstId = U16(head + 12);
  count = firstId + U16(head + 14);
  return true;
}

bool ReadEntry(const ImageReader& reader, u64 resourceRva, u64 dirOffset, unsigned index,
               DirectoryEntry& entry) {
  std::uint8_t raw[8];
  // Entries of 8 bytes follow the 16-byte header, so entry 2 lies 32 bytes into its directory.
  if (!reader.ReadRva(resourceRva + dirOffset + 16 + 8 * u64(index), raw, sizeof raw)) return false;
  entry.name = U32(raw);
  entry.offset = U32(raw + 4);
  return true;
}

// Folds only the letters A to Z; other characters must match exactly.
bool SameKeyChar(char16_t a, char16_t b) {
  if (a >= u'A' && a <= u'Z') a = static_cast<char16_t>(a - u'A' + u'a');
  if (b >= u'A' && b <= u'Z') b = static_cast<char16_t>(b - u'A' + u'a');
  return a == b;
}

bool SameKey(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!SameKeyChar(a[i], b[i])) return false;
  return true;
}

}  // namespace

bool MemorySource::ReadAt(std::uint64_t offset, void* out, std::size_t n) const {
  if (offset > size_ || n > size_ - offset) return false;
  if (n) std::memcpy(out, data_ + offset, n);
  return true;
}

DWORD ReadVersionResource(const ByteSource& image, std::vector<std::uint8_t>& block) {
  // Cleared at the start and filled only at the very end, so a failed call leaves the block empty.
  block.clear();
  std::uint8_t dos[64];
  if (!image.ReadAt(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
    return ERROR_BAD_EXE_FORMAT;
  const u64 peOffset = U32(dos + 0x3C);
  std::uint8_t fileHeader[24];
  // The 24 bytes are the 4-byte signature and the 20-byte file header, so the field offsets below
  // count from the signature.
  if (!image.ReadAt(peOffset, fileHeader, sizeof fileHeader) ||
      std::memcmp(fileHeader, "PE\0\0", 4) != 0)
    return ERROR_BAD_EXE_FORMAT;
  const unsigned sectionCount = U16(fileHeader + 6);
  const unsigned optionalSize = U16(fileHeader + 20);
  const u64 optionalOffset = peOffset + sizeof fileHeader;

  // The optional header: its magic says where the data directories are.
  std::uint8_t magic[2];
  if (optionalSize < 2 || !image.ReadAt(optionalOffset, magic, 2)) return ERROR_BAD_EXE_FORMAT;
  unsigned countOffset;
  if (U16(magic) == kPe32Magic) {
    countOffset = 92;
  } else if (U16(magic) == kPe32PlusMagic) {
    countOffset = 108;
  } else {
    return ERROR_BAD_EXE_FORMAT;
  }
  const unsigned directoriesOffset = countOffset + 4;
  // Guarantees that the directory count itself lies within the bytes read next.
  if (optionalSize < directoriesOffset) return ERROR_BAD_EXE_FORMAT;
  std::vector<std::uint8_t> optional(optionalSize);
  if (!image.ReadAt(optionalOffset, optional.data(), optional.size())) return ERROR_BAD_EXE_FORMAT;
  const DWORD directoryCount = U32(optional.data() + countOffset);
  const u64 resourceEntry = directoriesOffset + 8 * u64(kResourceDirectoryIndex);
  // Both the stated count and the real header size must cover the entry. In PE32 it lies at 96 +
  // 16 = 112, so the header needs at least 120 bytes.
  if (directoryCount <= kResourceDirectoryIndex || resourceEntry + 8 > optionalSize)
    return ERROR_RESOURCE_TYPE_NOT_FOUND;
  const DWORD resourceRva = U32(optional.data() + resourceEntry);
  const DWORD resourceSize = U32(optional.data() + resourceEntry + 4);
  if (resourceRva == 0 || resourceSize == 0) return ERROR_RESOURCE_TYPE_NOT_FOUND;

  ImageReader reader(image);
  for (unsigned i = 0; i < sectionCount; ++i) {
    std::uint8_t raw[40];
    // The section table starts after the optional header's stated size, whatever number of
    // directories it holds.
    if (!image.ReadAt(optionalOffset + optionalSize + 40 * u64(i), raw, sizeof raw))
      return ERROR_BAD_EXE_FORMAT;
    reader.sections.push_back({U32(raw + 12), U32(raw + 8), U32(raw + 16), U32(raw + 20)});
  }

  // Level 1: the type RT_VERSION among the ID entries.
  unsigned count, firstId;
  if (!ReadDirectory(reader, resourceRva, 0, count, firstId)) return ERROR_BAD_EXE_FORMAT;
  DirectoryEntry entry{};
  bool found = false;
  // Stopping at the match leaves it in entry, which the code below relies on.
  for (unsigned i = firstId; i < count && !found; ++i) {
    if (!ReadEntry(reader, resourceRva, 0, i, entry)) return ERROR_BAD_EXE_FORMAT;
    found = entry.name == kRtVersion;
  }
  if (!found || !(entry.offset & kHighBit)) return ERROR_RESOURCE_TYPE_NOT_FOUND;

  // Level 2: the name VS_VERSION_INFO (1), or else the first name.
  u64 dir = entry.offset & ~kHighBit;
  if (!ReadDirectory(reader, resourceRva, dir, count, firstId)) return ERROR_BAD_EXE_FORMAT;
  if (count == 0) return ERROR_RESOURCE_NAME_NOT_FOUND;
  DirectoryEntry chosen{};
  // The first entry is taken as the fallback before the scan, which replaces it only when it meets
  // ID 1.
  if (!ReadEntry(reader, resourceRva, dir, 0, chosen)) return ERROR_BAD_EXE_FORMAT;
  for (unsigned i = firstId; i < count; ++i) {
    if (!ReadEntry(reader, resourceRva, dir, i, entry)) return ERROR_BAD_EXE_FORMAT;
    if (entry.name == kVsVersionInfoName) {
      chosen = entry;
      break;
    }
  }
  if (!(chosen.offset & kHighBit)) return ERROR_RESOURCE_NAME_NOT_FOUND;

  // Level 3: the first language, which must be a data entry.
  dir = chosen.offset & ~kHighBit;
  if (!ReadDirectory(reader, resourceRva, dir, count, firstId)) return ERROR_BAD_EXE_FORMAT;
  if (count == 0 || !ReadEntry(reader, resourceRva, dir, 0, entry))
    return count == 0 ? ERROR_RESOURCE_LANG_NOT_FOUND : ERROR_BAD_EXE_FORMAT;
  if (entry.offset & kHighBit) return ERROR_RESOURCE_LANG_NOT_FOUND;

  std::uint8_t dataEntry[16];
  // The data entry's own offset counts from the start of the resource section, but the address
  // stored in it is relative to the image, so resourceRva is added here and not to dataRva.
  if (!reader.ReadRva(u64(resourceRva) + entry.offset, dataEntry, sizeof dataEntry))
    return ERROR_BAD_EXE_FORMAT;
  const DWORD dataRva = U32(dataEntry);
  // Capping the size before the allocation keeps a corrupt length from asking for more than 64 KB.
  const std::size_t dataSize = std::min<std::size_t>(U32(dataEntry + 4), kMaxBlock);
  std::vector<std::uint8_t> data(dataSize);
  if (dataSize < 6 || !reader.ReadRva(dataRva, data.data(), dataSize))
    return ERROR_RESOURCE_DATA_NOT_FOUND;
  if (!IsVersionBlock(data.data(), data.size())) return ERROR_RESOURCE_DATA_NOT_FOUND;
  // IsVersionBlock has shown that the stated length fits the data, so this only ever drops
  // trailing bytes.
  data.resize(U16(data.data()));
  block = std::move(data);
  return ERROR_SUCCESS;
}

bool ParseVersionNode(const std::uint8_t* block, std::size_t limit, std::size_t offset,
                      VersionNode& node) {
  // The first test must precede the subtraction, which would wrap for an offset past the limit.
  // Six bytes hold the three WORDs of length, value length and type.
  if (offset > limit || limit - offset < 6) return false;
  const std::uint8_t* p = block + offset;
  const std::size_t length = U16(p);
  if (length < 6 || length > limit - offset) return false;
  node.offset = offset;
  node.end = offset + length;
  node.valueLength = U16(p + 2);
  node.type = U16(p + 4);
  node.key.clear();
  std::size_t at = offset + 6;
  for (;;) {
    if (node.end - at < 2) return false;  // the key has no NUL within the node
    const char16_t c = static_cast<char16_t>(U16(block + at));
    at += 2;
    if (c == 0) break;
    node.key += c;
  }
  node.valueOffset = std::min(Align4(at), node.end);
  // Text lengths count UTF-16 units, so a type 1 value of length 5 takes 10 bytes.
  const std::size_t valueBytes = node.type == 1 ? 2u * node.valueLength : node.valueLength;
  node.valueEnd = std::min(node.valueOffset + valueBytes, node.end);
  // For a root with a 52-byte value, the key ends at 38, the value starts at 40 and the children
  // at 92. A value that overruns the node puts this at the end, which leaves no children.
  node.childrenOffset = std::min(Align4(node.valueOffset + valueBytes), node.end);
  return true;
}

bool IsVersionBlock(const std::uint8_t* block, std::size_t size) {
  VersionNode root;
  return ParseVersionNode(block, std::min(size, kMaxBlock), 0, root) &&
         root.key == u"VS_VERSION_INFO";
}

// On failure node may hold the deepest component that matched, so it is meaningful only when the
// result is true.
bool FindVersionNode(const std::uint8_t* block, std::size_t size, const std::u16string& path,
                     VersionNode& node) {
  if (!ParseVersionNode(block, std::min(size, kMaxBlock), 0, node)) return false;
  std::size_t pos = 0;
  while (pos < path.size()) {
    // Backslashes only separate names: leading, trailing and doubled ones are skipped, and a path
    // of nothing else yields the root.
    if (path[pos] == u'\\') {
      ++pos;
      continue;
    }
    std::size_t stop = path.find(u'\\', pos);
    if (stop == std::u16string::npos) stop = path.size();
    const std::u16string name = path.substr(pos, stop - pos);
    pos = stop;
    // Children follow each other, each starting at a 32-bit boundary.
    VersionNode child;
    bool found = false;
    for (std::size_t at = node.childrenOffset; at < node.end && !found;) {
      // The parent's end is the limit, so a child reaching past it ends the search. An accepted
      // node is at least 6 bytes long, so the scan always advances.
      if (!ParseVersionNode(block, node.end, at, child)) break;
      found = SameKey(child.key, name);
      at = Align4(child.end);
    }
    if (!found) return false;
    node = child;
  }
  return true;
}

}  // namespace win
