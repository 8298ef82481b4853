// Lookup of the built-in files by name.
#include "resources/embedded.h"

#include <cctype>

namespace resources {
namespace {

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

constexpr std::string_view kBitmapSuffix = ".bmp";

}  // namespace

std::string_view FindEmbeddedFile(std::string_view fileName) {
  for (std::size_t i = 0; i < detail::kEmbeddedFileCount; ++i) {
    const auto& file = detail::kEmbeddedFiles[i];
    if (SameTextIgnoringCase(file.name, fileName))
      return {reinterpret_cast<const char*>(file.data), file.size};
  }
  return {};
}

std::string_view FindBitmapResource(std::string_view name) {
  if (name.empty()) return {};
  return FindEmbeddedFile(std::string(name) + std::string(kBitmapSuffix));
}

std::vector<std::string> BitmapResourceNames() {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < detail::kEmbeddedFileCount; ++i) {
    std::string_view file = detail::kEmbeddedFiles[i].name;
    if (file.size() > kBitmapSuffix.size() &&
        SameTextIgnoringCase(file.substr(file.size() - kBitmapSuffix.size()), kBitmapSuffix)) {
      std::string name(file.substr(0, file.size() - kBitmapSuffix.size()));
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
