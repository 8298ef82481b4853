/*
 * Tests INI keys for presence and writes them, turning to WIN.INI when the file name is empty. The
 * profile calls return text rather than a presence result, so presence is inferred from which
 * default comes back.
 */
#include "common/inifunc.h"

#include <cstring>

#include "platform/kernel32/profile.h"

using namespace win;

namespace {

// Reads the key into the 8-byte probe buffer; true when the buffer holds the default.
bool ReadsDefault(const std::string& section, const std::string& key, const std::string& fileName,
                  const char* probe) {
  // Each six-character probe fits with its NUL. A longer value is cut to seven characters and so
  // cannot equal a probe.
  char buffer[8] = {};
  if (fileName.empty())
    GetProfileStringA(section.c_str(), key.c_str(), probe, buffer, sizeof buffer);
  else
    GetPrivateProfileStringA(section.c_str(), key.c_str(), probe, buffer, sizeof buffer,
                             fileName.c_str());
  return std::strcmp(buffer, probe) == 0;
}

}  // namespace

bool IniEntryPresent(const std::string& section, const std::string& key,
                     const std::string& fileName) {
  // A stored x1234x matches the first probe but not the second, so it counts as present.
  return !(ReadsDefault(section, key, fileName, "x1234x") &&
           ReadsDefault(section, key, fileName, "x5678x"));
}

bool PutIniValue(const std::string& section, const std::string& key, const std::string& value,
                 const std::string& fileName) {
  if (fileName.empty())
    return WriteProfileStringA(section.c_str(), key.c_str(), value.c_str()) != FALSE;
  return WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(),
                                    fileName.c_str()) != FALSE;
}
