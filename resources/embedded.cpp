// Lookup of the built-in files by name.
#include "resources/embedded.h"

#include <cctype>
#include <string>

#include "forms/core/strings.h"

namespace resources {
namespace {

bool SameText(std::string_view a, std::string_view b) {
  return forms::CompareText(std::string(a), std::string(b)) == 0;
}

constexpr std::string_view kBitmapSuffix = ".bmp";

}  // namespace

std::string_view FindEmbeddedFile(std::string_view fileName) {
  // The first match in table order wins. The view points into the table's own data, so nothing is
  // copied and the caller has nothing to free.
  for (std::size_t i = 0; i < detail::kEmbeddedFileCount; ++i) {
    const auto& file = detail::kEmbeddedFiles[i];
    if (SameText(file.name, fileName)) return {reinterpret_cast<const char*>(file.data), file.size};
  }
  return {};
}

std::string_view FindBitmapResource(std::string_view name) {
  // Without this test an empty name would search for a file called ".bmp".
  if (name.empty()) return {};
  return FindEmbeddedFile(std::string(name) + std::string(kBitmapSuffix));
}

std::vector<std::string> BitmapResourceNames() {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < detail::kEmbeddedFileCount; ++i) {
    std::string_view file = detail::kEmbeddedFiles[i].name;
    // The size must be greater, not equal, so a file called just ".bmp" gives no empty name, which
    // FindBitmapResource would refuse.
    if (file.size() > kBitmapSuffix.size() &&
        SameText(file.substr(file.size() - kBitmapSuffix.size()), kBitmapSuffix)) {
      std::string name(file.substr(0, file.size() - kBitmapSuffix.size()));
      // "DiskImage.bmp" is listed as "DISKIMAGE", and FindBitmapResource still finds it because
      // the lookup ignores case.
      for (char& c : name)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      names.push_back(name);
    }
  }
  return names;
}

std::string_view ApplicationIconFile() {
  return FindEmbeddedFile("MAINICON.ico");
}

}  // namespace resources
