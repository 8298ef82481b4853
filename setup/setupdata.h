// Loading the whole setup data: the ID, the header, the three texts and the ten entry
// lists, keeping only the entries meant for the running Windows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/exception.h"
#include "setup/struct.h"
#include "setup/versionrange.h"
#include "zlibio/bytesource.h"

template <class T>
using TRecordList = std::vector<std::unique_ptr<T>>;

// Everything read from the setup data. FileEntries and FileDataEntries are index-aligned.
struct TSetupData {
  TSetupDataHeader SetupHeader;
  std::string LicenseText;  // empty when the header gives no text
  std::string InfoBeforeText;
  std::string InfoAfterText;
  TRecordList<TDirItem> DirEntries;
  TRecordList<TFileItem> FileEntries;
  TRecordList<TFileDataItem> FileDataEntries;
  TRecordList<TIconItem> IconEntries;
  TRecordList<TIniItem> IniEntries;
  TRecordList<TRegItem> RegEntries;
  TRecordList<TDeleteItem> InstallDeleteEntries;
  TRecordList<TDeleteItem> UninstallDeleteEntries;
  TRecordList<TRunItem> RunEntries;
  TRecordList<TRunItem> UninstallRunEntries;
};

// The first 8 bytes are not the setup data ID: not a setup data file, or one of a
// different version.
class ESetupDataIDMismatch : public Exception {
 public:
  ESetupDataIDMismatch() : Exception("The setup data ID does not match") {}
};

// Reads the setup data that starts at offset: checks the ID (ESetupDataIDMismatch), reads
// the header, the texts whose lengths are not 0, and the entry lists in file order. Entries
// whose version range does not apply to the running Windows are dropped; a dropped file
// entry takes the file data entry of the same index with it. Anything after the last block
// is ignored. Raises EZlibDataError for damaged data, EZlibInternalError for other zlib
// failures, EInOutError when a read fails or runs past the end, EOutOfMemory. The header's
// own version range is not tested here: the caller reports it.
std::unique_ptr<TSetupData> ReadSetupData(TByteSource& file, std::int64_t offset,
                                          const TRunningWindows& running);
