/*
 * Looks a bitmap up by name, first among the registered pictures and then through the installed
 * finder, if there is one. Registered names are stored in upper case; the finder gets the name as
 * the caller wrote it.
 */
#include "forms/graphics/resources.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace forms {

namespace {

TResourceFinder finder = nullptr;

std::map<std::string, std::string>& Registry() {
  static std::map<std::string, std::string> registry;
  return registry;
}

std::string Key(std::string_view name) {
  std::string key(name);
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return key;
}

}  // namespace

void SetBitmapResourceFinder(TResourceFinder f) {
  finder = f;
}

void RegisterBitmapResource(const std::string& name, std::string bmp) {
  Registry()[Key(name)] = std::move(bmp);
}

std::string_view FindBitmapResource(std::string_view name) {
  auto it = Registry().find(Key(name));
  // The view points into the registry's own string, so registering the same name again invalidates
  // it.
  if (it != Registry().end()) return it->second;
  return finder ? finder(name) : std::string_view();
}

}  // namespace forms
