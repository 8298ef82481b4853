// Test fixture: a whole setup data file built in memory from records, with the header's
// counts and text lengths filled in from the lists.
#pragma once

#include <string>
#include <vector>

#include "setup/struct.h"

namespace testsupport {

struct TSetupDataFixture {
  TSetupDataHeader Header;
  std::string LicenseText;
  std::string InfoBeforeText;
  std::string InfoAfterText;
  std::vector<TDirItem> Dirs;
  std::vector<TFileItem> Files;
  std::vector<TFileDataItem> FileData;  // index-aligned with Files
  std::vector<TIconItem> Icons;
  std::vector<TIniItem> IniEntries;
  std::vector<TRegItem> RegEntries;
  std::vector<TDeleteItem> InstallDeletes;
  std::vector<TDeleteItem> UninstallDeletes;
  std::vector<TRunItem> RunEntries;
  std::vector<TRunItem> UninstallRunEntries;

  // The file's bytes from the ID on, every block deflated (or stored).
  std::string Encode(bool deflated = true) const;
};

}  // namespace testsupport
