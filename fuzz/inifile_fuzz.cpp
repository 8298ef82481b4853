// Fuzz target for the INI text (the profile functions' parser and editor). The first input
// byte picks names from the text itself; the text is read, then a value is set, a key and a
// section are deleted. A value set must read back as set, and deleting a key removes one
// key of that name (the first; a file may hold the same key twice). A crash, a sanitizer report or
// a broken promise is a finding. Seeds: INI files as setup and Windows write them (WIN.INI,
// SYSTEM.INI, odd line ends).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/kernel32/inifile.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const unsigned pick = data[0];
  win::IniText ini(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  const auto sections = ini.SectionNames();
  std::string section = "Fuzz", key = "Key";
  if (!sections.empty()) {
    section = sections[pick % sections.size()];
    const auto keys = ini.KeyNames(section);
    if (!keys.empty()) key = keys[(pick / 7) % keys.size()];
    ini.SectionLines(section);
  }
  ini.Value(section, key);
  // Names and values the profile functions would pass: no line breaks, no brackets in a
  // section name, no "=" in a key, trimmed.
  const std::string cleanSection = win::TrimIniBlanks(section);
  const std::string cleanKey = win::TrimIniBlanks(key);
  const bool usable = !cleanSection.empty() && !cleanKey.empty() &&
                      cleanSection.find_first_of("[]\r\n") == std::string::npos &&
                      cleanKey.find_first_of("=[;\r\n") == std::string::npos && cleanKey == key &&
                      cleanSection == section;
  if (usable) {
    ini.SetValue(section, key, "value");
    const win::IniText again(ini.Bytes());
    Check(again.Value(section, key) == std::optional<std::string>("value"));
    const auto before = again.KeyNames(section);
    ini.DeleteKey(section, key);
    const auto after = win::IniText(ini.Bytes()).KeyNames(section);
    Check(after.size() + 1 == before.size());
  }
  ini.DeleteSection(section);
  ini.ReplaceSection("New", {"a=1", "b=2"});
  Check(win::IniText(ini.Bytes()).Value("New", "a") == std::optional<std::string>("1"));
  return 0;
}
