// Writes a seed corpus for setupdata_fuzz with the setup data writer's encoder, for when the
// mksetup program and the example packages are not at hand. Usage: setupdata_seeds OUTDIR
#include <fstream>
#include <iostream>
#include <string>

#include "programs/mksetup/setupdata.h"

using mksetup::EncodeSetupData;
using mksetup::TBlockMode;
using mksetup::TSetupContents;

namespace {

TSetupContents Full() {
  TSetupContents f;
  f.Header.ProductName = "Sample";
  f.Header.ProductTitle = "Sample 1.0";
  f.Header.DefaultDir = "{pf}\\Sample";
  f.Header.DefaultGroup = "Sample";
  f.Header.MinVersion = 0x03330400;
  f.Header.Options = 0x0006;
  f.LicenseText = "License text\r\n";
  f.InfoBeforeText = "Before";
  f.InfoAfterText = "After";
  TDirItem dir;
  dir.DirName = "{app}\\data";
  dir.MinVersion = 0x03330400;
  f.Dirs = {dir};
  TFileItem file;
  file.DestName = "{app}\\SAMPLE.EXE";
  file.MinVersion = 0x03330400;
  file.UncompressedSize = 1000;
  file.CompressedSize = 100;
  TFileItem ntFile = file;
  ntFile.DestName = "{sys}\\NT.DLL";
  ntFile.MinVersion = 0x04000000;
  f.Files = {file, ntFile};
  TFileDataItem data;
  data.FirstSlice = 1;
  data.LastSlice = 1;
  f.FileData = {data, data};
  TIconItem icon;
  icon.IconName = "{group}\\Sample";
  icon.Target = "{app}\\SAMPLE.EXE";
  icon.MinVersion = 0x03330400;
  f.Icons = {icon};
  TIniItem ini;
  ini.IniFile = "{win}\\SAMPLE.INI";
  ini.Section = "Options";
  ini.Key = "Path";
  ini.Value = "{app}";
  ini.MinVersion = 0x03330400;
  f.IniEntries = {ini};
  TRegItem reg;
  reg.SubKey = "Software\\Sample";
  reg.ValueName = "Count";
  reg.ValueData = std::string("\x01\x00\x00\x00", 4);
  reg.ValueType = 3;
  reg.RootKey = 0x80000002;
  reg.MinVersion = 0x03330400;
  f.RegEntries = {reg};
  TDeleteItem del;
  del.Name = "{app}\\*.tmp";
  del.MinVersion = 0x03330400;
  f.InstallDeletes = {del};
  f.UninstallDeletes = {del};
  TRunItem run;
  run.FileName = "{app}\\SAMPLE.EXE";
  run.MinVersion = 0x03330400;
  f.RunEntries = {run};
  f.UninstallRunEntries = {run};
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
