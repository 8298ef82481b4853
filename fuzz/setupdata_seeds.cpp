// Writes a seed corpus for setupdata_fuzz with the setup data writer's encoder, for when the
// mksetup program and the example packages are not at hand. Usage: setupdata_seeds OUTDIR
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "programs/mksetup/samplerecords.h"
#include "programs/mksetup/setupdata.h"

using mksetup::EncodeSetupData;
using mksetup::SampleRecord;
using mksetup::TBlockMode;
using mksetup::TSetupContents;

namespace {

// count records of type T, every field set (from the records' field lists).
template <class T>
std::vector<T> Samples(std::uint32_t first, std::uint32_t count) {
  std::vector<T> records;
  for (std::uint32_t n = first; n < first + count; ++n)
    records.push_back(SampleRecord<T>(n));
  return records;
}

// Every list with entries and every text; the samples' value types and delete kinds vary
// from entry to entry.
TSetupContents Full() {
  TSetupContents f;
  f.Header = SampleRecord<TSetupDataHeader>(0);
  f.LicenseText = "License text\r\n";
  f.InfoBeforeText = "Before";
  f.InfoAfterText = "After";
  f.Dirs = Samples<TDirItem>(1, 2);
  f.Files = Samples<TFileItem>(3, 2);
  // For Windows NT 4.0 only: dropped on Windows 95 together with its file data entry.
  f.Files[1].MinVersion = 0x04000000;
  f.FileData = Samples<TFileDataItem>(5, 2);
  f.Icons = Samples<TIconItem>(7, 2);
  f.IniEntries = Samples<TIniItem>(9, 2);
  f.RegEntries = Samples<TRegItem>(11, 5);
  f.InstallDeletes = Samples<TDeleteItem>(16, 3);
  f.UninstallDeletes = Samples<TDeleteItem>(19, 3);
  f.RunEntries = Samples<TRunItem>(22, 2);
  f.UninstallRunEntries = Samples<TRunItem>(24, 1);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: setupdata_seeds OUTDIR\n";
    return 2;
  }
  const std::string dir = argv[1];
  TSetupContents empty;
  empty.Header.MinVersion = 0x03330400;
  const struct {
    const char* Name;
    std::string Bytes;
  } seeds[] = {
      {"full-deflated", EncodeSetupData(Full(), TBlockMode::Deflated)},
      {"full-stored", EncodeSetupData(Full(), TBlockMode::Stored)},
      {"empty-deflated", EncodeSetupData(empty, TBlockMode::Deflated)},
      {"empty-stored", EncodeSetupData(empty, TBlockMode::Stored)},
  };
  for (const auto& seed : seeds) {
    std::ofstream out(dir + "/" + seed.Name, std::ios::binary);
    out << seed.Bytes;
    if (!out) {
      std::cerr << "setupdata_seeds: cannot write " << dir << "/" << seed.Name << "\n";
      return 1;
    }
  }
  return 0;
}
