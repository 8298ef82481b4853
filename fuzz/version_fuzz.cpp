// Fuzz target for the version resource reader. The input is read as a file image (the PE
// headers, section table and resource tree) and, when it is one, as a bare VS_VERSIONINFO
// block; every node found is then queried with VerQueryValueA, in the full buffer and in
// buffers cut short as a caller's small buffer would cut it. Refusal is fine; a crash or a
// sanitizer report (an overread above all) is a finding.
// Seeds: any PE files, for example zlib1.dll of libz-mingw-w64.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/codepage.h"
#include "platform/version/version.h"
#include "platform/version/version_resource.h"

namespace {

volatile std::uint8_t sink = 0;

// Queries the node at `path` and then, two levels deep, each of its children by key.
void QueryTree(std::vector<std::uint8_t>& info, const std::u16string& path, int depth) {
  void* value = nullptr;
  win::UINT len = 0;
  const std::string ansiPath = win::Utf16ToAnsi(path.empty() ? u"\\" : path);
  if (win::VerQueryValueA(info.data(), ansiPath.c_str(), &value, &len)) {
    // Touch every byte handed out, so that the sanitizer sees a value past the buffer.
    for (win::UINT i = 0; i < len; ++i)
      sink ^= static_cast<const std::uint8_t*>(value)[i];
  }
  if (depth == 3) return;
  win::VersionNode node;
  const std::size_t length = info[0] | (info[1] << 8);
  if (!win::FindVersionNode(info.data(), length, path, node)) return;
  std::size_t at = node.childrenOffset;
  for (int children = 0; at < node.end && children < 64; ++children) {
    win::VersionNode child;
    if (!win::ParseVersionNode(info.data(), node.end, at, child)) break;
    QueryTree(info, path + u"\\" + child.key, depth + 1);
    at = (child.end + 3) & ~std::size_t{3};
  }
}

void Exercise(const std::vector<std::uint8_t>& info, std::size_t cut) {
  std::vector<std::uint8_t> full = info;
  QueryTree(full, u"", 0);
  // A caller's buffer shorter than asked for.
  const std::size_t len = info.size() ? cut % info.size() : 0;
  std::vector<std::uint8_t> shorter(len);
  if (win::CopyVersionInfo(info, static_cast<win::DWORD>(len), shorter.data()))
    QueryTree(shorter, u"", 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::size_t cut = size ? data[size - 1] * 7u + size / 3 : 0;
  std::vector<std::uint8_t> info;
  if (win::BuildVersionInfo(win::MemorySource(data, size), info) == win::ERROR_SUCCESS)
    Exercise(info, cut);
  if (win::IsVersionBlock(data, size)) {
    const std::size_t length = data[0] | (data[1] << 8);
    Exercise(win::MakeVersionInfo(std::vector<std::uint8_t>(data, data + length)), cut);
  }
  return 0;
}
