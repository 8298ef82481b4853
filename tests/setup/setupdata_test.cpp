// Tests of loading a whole setup data file: reading order, texts, version filtering with
// aligned file lists, and the three kinds of failure.
#include "setup/setupdata.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "programs/mksetup/setupdata.h"
#include "zlibio/hostfile.h"
#include "zlibio/zlibexception.h"

using mksetup::EncodeSetupData;
using mksetup::TBlockMode;
using mksetup::TSetupContents;

namespace {

// Encodes known setup contents with the project's writer and reads them back with ReadSetupData,
// as Windows 95 or as NT 4. The sample mixes entries for one platform and for both, so the lists
// that come back show what the version filter kept. Other tests alter, cut or hand-build the bytes
// and tell the failures apart by exception type: wrong identification, damaged data, or a source
// that ends early. The last test reads from a host file instead of memory.
const TRunningWindows win95{false, 0x0400};
const TRunningWindows nt4{true, 0x0400};

// The high half is the lowest NT version and the low half the lowest Windows version, each with
// the major number in its upper byte: 0x0333 is 3.51, as 0x33 is 51. A half of zero shuts that
// platform out, so Only95 entries disappear on NT.
constexpr std::uint32_t Everywhere = 0x03330400;  // Windows 4.0 and NT 3.51 on
constexpr std::uint32_t Only95 = 0x00000400;
constexpr std::uint32_t OnlyNT = 0x03330000;

TFileItem File(const char* name, std::uint32_t minVersion) {
  TFileItem f;
  f.DestName = name;
  f.MinVersion = minVersion;
  f.UncompressedSize = 100;
  return f;
}

// The offset doubles as a mark by which a test recognises the record after filtering.
TFileDataItem Data(std::int32_t offset) {
  TFileDataItem d;
  d.FirstSlice = 1;
  d.LastSlice = 1;
  d.StartOffset = offset;
  return d;
}

TSetupContents Sample() {
  TSetupContents f;
  f.Header.ProductName = "Product";
  f.Header.MinVersion = Everywhere;
  f.Header.Options = hoMakeUninstaller;
  f.LicenseText = "License\r\n";
  // The length is given because the text holds a null character: 5 + 1 + 4 = 10. Without it the
  // string would end after "after".
  f.InfoAfterText = std::string("after\0text", 10);
  TDirItem dir95, dirNT;
  dir95.DirName = "{app}\\95";
  dir95.MinVersion = Only95;
  dirNT.DirName = "{app}\\NT";
  dirNT.MinVersion = OnlyNT;
  f.Dirs = {dir95, dirNT};
  f.Files = {File("nt.dll", OnlyNT), File("both.exe", Everywhere), File("95.dll", Only95),
             File("nt2.dll", OnlyNT)};
  // Runs parallel to Files: the record at an index belongs to the file at the same index, so 3000
  // is the data of 95.dll.
  f.FileData = {Data(1000), Data(2000), Data(3000), Data(4000)};
  TIconItem icon;
  icon.IconName = "{group}\\Icon";
  icon.MinVersion = Everywhere;
  f.Icons = {icon};
  TIniItem ini;
  ini.Section = "S";
  ini.MinVersion = Everywhere;
  f.IniEntries = {ini, ini};
  TRegItem reg;
  reg.SubKey = "Software\\P";
  reg.MinVersion = Only95;
  f.RegEntries = {reg};
  TDeleteItem del;
  del.Name = "{app}\\*.tmp";
  del.MinVersion = Everywhere;
  f.InstallDeletes = {del};
  del.Name = "{app}\\log";
  // The lists differ in length (two INI entries, one install delete, three uninstall deletes), so
  // lists read in the wrong order show up in the counts.
  f.UninstallDeletes = {del, del, del};
  TRunItem run;
  run.FileName = "{app}\\setup2.exe";
  run.MinVersion = Everywhere;
  f.RunEntries = {run};
  run.FileName = "{app}\\cleanup.exe";
  run.MinVersion = OnlyNT;
  f.UninstallRunEntries = {run};
  return f;
}

TEST(ReadSetupData, ReadsEverythingInOrderAtAnOffset) {
  for (TBlockMode mode : {TBlockMode::Deflated, TBlockMode::Stored}) {
    SCOPED_TRACE(mode == TBlockMode::Deflated);
    // The prefix is exactly 10 bytes, the offset passed below. The trailing bytes show that the
    // data need not end where the source ends.
    const std::string bytes = "EXE prefix" + EncodeSetupData(Sample(), mode) + "trailing bytes";
    TMemorySource source(bytes);
    const auto data = ReadSetupData(source, 10, nt4);
    EXPECT_EQ(data->SetupHeader.ProductName, "Product");
    // The header keeps the count stored in the file, although the filter leaves only three of the
    // four files on NT.
    EXPECT_EQ(data->SetupHeader.FileCount, 4);
    EXPECT_EQ(data->SetupHeader.Options, hoMakeUninstaller);
    EXPECT_EQ(data->LicenseText, "License\r\n");
    EXPECT_EQ(data->InfoBeforeText, "");
    EXPECT_EQ(data->InfoAfterText, std::string("after\0text", 10));
    ASSERT_EQ(data->DirEntries.size(), 1u);
    EXPECT_EQ(data->DirEntries[0]->DirName, "{app}\\NT");
    EXPECT_EQ(data->IconEntries.size(), 1u);
    EXPECT_EQ(data->IniEntries.size(), 2u);
    EXPECT_EQ(data->RegEntries.size(), 0u);
    EXPECT_EQ(data->InstallDeleteEntries.size(), 1u);
    EXPECT_EQ(data->UninstallDeleteEntries.size(), 3u);
    ASSERT_EQ(data->RunEntries.size(), 1u);
    EXPECT_EQ(data->RunEntries[0]->FileName, "{app}\\setup2.exe");
    EXPECT_EQ(data->UninstallRunEntries.size(), 1u);
  }
}

// Were only the file entry dropped, nt2.dll on NT would get the data at 3000, which belongs to
// 95.dll, instead of 4000.
TEST(ReadSetupData, DroppedFileTakesItsDataEntryWithIt) {
  const std::string bytes = EncodeSetupData(Sample(), TBlockMode::Deflated);
  struct TCase {
    TRunningWindows Running;
    std::vector<std::string> Names;
    std::vector<std::int32_t> Offsets;
  } cases[] = {
      {nt4, {"nt.dll", "both.exe", "nt2.dll"}, {1000, 2000, 4000}},
      {win95, {"both.exe", "95.dll"}, {2000, 3000}},
  };
  for (const TCase& c : cases) {
    TMemorySource source(bytes);
    const auto data = ReadSetupData(source, 0, c.Running);
    // Both sizes are asserted because the loop below indexes both lists.
    ASSERT_EQ(data->FileEntries.size(), c.Names.size());
    ASSERT_EQ(data->FileDataEntries.size(), c.Names.size());
    for (std::size_t i = 0; i < c.Names.size(); ++i) {
      EXPECT_EQ(data->FileEntries[i]->DestName, c.Names[i]);
      EXPECT_EQ(data->FileDataEntries[i]->StartOffset, c.Offsets[i]);
    }
  }
}

TEST(ReadSetupData, WrongIDIsAMismatchNotDamage) {
  std::string bytes = EncodeSetupData(Sample(), TBlockMode::Deflated);
  // Only the identification changes; the blocks behind it stay intact, so nothing else can cause
  // the error.
  bytes[7] = 0x1B;
  TMemorySource source(bytes);
  EXPECT_THROW(ReadSetupData(source, 0, nt4), ESetupDataIDMismatch);
  TMemorySource wrongOffset(EncodeSetupData(Sample(), TBlockMode::Deflated));
  // Starting one byte late compares each byte of the identification with its neighbour.
  EXPECT_THROW(ReadSetupData(wrongOffset, 1, nt4), ESetupDataIDMismatch);
}

TEST(ReadSetupData, DamagedBlockAnywhereIsDataError) {
  const std::string good = EncodeSetupData(Sample(), TBlockMode::Deflated);
  // Flip one byte in the header block, the license text and the last record.
  for (std::size_t at : {std::size_t(20), std::size_t(100), good.size() - 3}) {
    SCOPED_TRACE(at);
    std::string bad = good;
    // XOR changes the byte whatever it held, while a fixed value might happen to equal it and
    // leave the data good.
    bad[at] ^= 0x01;
    TMemorySource source(bad);
    EXPECT_THROW(ReadSetupData(source, 0, nt4), EZlibError);
  }
}

TEST(ReadSetupData, FileCutShortIsInOutError) {
  const std::string good = EncodeSetupData(Sample(), TBlockMode::Deflated);
  // Four bytes don't hold even the whole identification, yet this must count as a failed read and
  // not as a mismatch. The last case lacks a single byte.
  for (std::size_t keep : {std::size_t(4), std::size_t(30), good.size() / 2, good.size() - 1}) {
    SCOPED_TRACE(keep);
    TMemorySource source(good.substr(0, keep));
    EXPECT_THROW(ReadSetupData(source, 0, nt4), EInOutError);
  }
}

TEST(ReadSetupData, NegativeCountsAreEmptyListsAndNegativeTextLengthIsDamage) {
  TSetupDataHeader h;
  h.MinVersion = Everywhere;
  h.DirCount = -1;
  h.UninstallRunCount = -100;
  // Assembled by hand, since EncodeSetupData takes the counts from the lists and could not produce
  // a negative one. No records follow the header, so an attempt to read one would fail at the end
  // of the source.
  std::string bytes = std::string(SetupDataFileID, SetupDataFileIDSize) +
                      mksetup::RecordBlock(h, TBlockMode::Deflated);
  TMemorySource source(bytes);
  const auto data = ReadSetupData(source, 0, nt4);
  EXPECT_TRUE(data->DirEntries.empty());
  EXPECT_TRUE(data->UninstallRunEntries.empty());

  h.LicenseTextLen = -16;
  // A text block header follows this time, so that the reader doesn't simply run into the end of
  // the source and report a read error instead of damage.
  bytes = std::string(SetupDataFileID, SetupDataFileIDSize) +
          mksetup::RecordBlock(h, TBlockMode::Deflated) + mksetup::GuardedBlockHeader(-1, -16, 1);
  TMemorySource negative(bytes);
  EXPECT_THROW(ReadSetupData(negative, 0, nt4), EZlibDataError);
}

TEST(ReadSetupData, ReadsFromAHostFile) {
  char name[] = "/tmp/setupdata_testXXXXXX";
  // Creates the file and writes the unique name into the array, which is why name can't be a
  // pointer to a literal. Only the name is needed, so the descriptor is closed at once.
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  // The temporary stream is destroyed at the end of the statement, which flushes and closes the
  // file before it is read.
  std::ofstream(name, std::ios::binary) << EncodeSetupData(Sample(), TBlockMode::Deflated);
  {
    THostFileSource file(name);
    const auto data = ReadSetupData(file, 0, win95);
    // The reverse of the NT result: two of the four files remain, and the registry entry for
    // Windows 95 is kept.
    EXPECT_EQ(data->FileEntries.size(), 2u);
    EXPECT_EQ(data->RegEntries.size(), 1u);
  }
  std::remove(name);
}

}  // namespace
