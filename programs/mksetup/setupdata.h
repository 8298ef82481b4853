// Encodes a whole setup data file: the ID, the header, the three texts and the entry lists.
#pragma once

#include <string>
#include <vector>

#include "programs/mksetup/blocks.h"
#include "setup/struct.h"

namespace mksetup {

// Everything a setup data file holds. Files and FileData are index-aligned.
struct TSetupContents {
  TSetupDataHeader Header;
  std::string LicenseText;
  std::string InfoBeforeText;
  std::string InfoAfterText;
  std::vector<TDirItem> Dirs;
  std::vector<TFileItem> Files;
  std::vector<TFileDataItem> FileData;
  std::vector<TIconItem> Icons;
  std::vector<TIniItem> IniEntries;
  std::vector<TRegItem> RegEntries;
  std::vector<TDeleteItem> InstallDeletes;
  std::vector<TDeleteItem> UninstallDeletes;
  std::vector<TRunItem> RunEntries;
  std::vector<TRunItem> UninstallRunEntries;
};

// The header as written: Header with its counts and text lengths taken from the lists and
// texts.
TSetupDataHeader HeaderWithCounts(const TSetupContents& data);

// The setup data file's bytes, every block deflated or stored as mode says. Raises
// Exception when Files and FileData differ in length.
std::string EncodeSetupData(const TSetupContents& data, TBlockMode mode);

}  // namespace mksetup
