// Round trip: what the writer writes, the setup program's reader reads back field for field.
#include "programs/mksetup/package.h"

#include <gtest/gtest.h>

#include "setup/setupdata.h"
#include "programs/mksetup/blocks.h"
#include "programs/mksetup/slices.h"
#include "zlibio/bytesource.h"

namespace {

using mksetup::TBlockMode;

const TRunningWindows kNT4{true, 0x0400};
constexpr std::uint32_t kAll = 0x030A030A;  // Windows 3.10 and NT 3.10 or later

// Every field distinct, strings with a NUL inside and empty ones, so a mixed-up or dropped
// field shows.
mksetup::TPackage FullPackage() {
  mksetup::TPackage p;
  TSetupDataHeader& h = p.Data.Header;
  h.ProductName = "\xD0\xC7\xB9\xE2";  // code page 936 bytes
  h.ProductTitle = std::string("Title\0With NUL", 14);
  h.CornerText = "";
  h.DefaultDir = "{pf}\\Star";
  h.DefaultGroup = "Star Group";
  h.UninstallIconTitle = "Remove";
  h.MinVersion = 0x03330400;
  h.BeforeVersion = 0x05000500;
  h.BackColor = 0x80000001;
  h.Options = hoMakeUninstaller | hoSolidBackground | hoReplaceUninstallEntry;
  p.Data.LicenseText = "license \xB0\xB2\xD7\xB0";
  p.Data.InfoBeforeText = std::string("before\0after", 12);
  p.Data.InfoAfterText = "";

  TDirItem d;
  d.DirName = "{app}\\dir";
  d.MinVersion = kAll;
  d.BeforeVersion = 0x06000600;
  d.Flags = dxRemoveAtEnd | dxRecordExisting;
  p.Data.Dirs = {d, d};
  p.Data.Dirs[1].DirName = "";

  TFileItem f;
  f.DestName = "{app}\\a.dll";
  f.FontName = "Font";
  f.MinVersion = kAll;
  f.BeforeVersion = 0x07000700;
  f.FileTime = {0x89ABCDEF, 0x01D9ABCD};
  f.VersionMS = -2;
  f.VersionLS = 0x00030004;
  f.Attributes = 0x21;
  f.CopyMode = exKeepNewer;
  f.Flags = fxSelfRegister | fxUninstallProgram;
  f.Flags2 = fxVersionKnown | fxFontOption;
  p.AddFile(f, std::string("contents\0of a", 13));
  f.DestName = "{app}\\empty";
  f.FontName = "";
  p.AddFile(f, "");

  TIconItem c;
  c.IconName = "{group}\\icon";
  c.Target = "{app}\\a.exe";
  c.Parameters = "/p";
  c.WorkingDir = "{app}";
  c.IconFile = "";
  c.MinVersion = kAll;
  c.BeforeVersion = 0x08000800;
  c.IconIndex = -3;
  c.Flags = ixNeedTarget | ixStartMinimized;
  p.Data.Icons = {c};

  TIniItem n;
  n.IniFile = "";
  n.Section = "sec";
  n.Key = "key";
  n.Value = std::string("v\0w", 3);
  n.MinVersion = kAll;
  n.BeforeVersion = 0x09000900;
  n.Flags = nxWriteValue | nxRemoveEmptySectionLater;
  p.Data.IniEntries = {n};

  TRegItem g;
  g.SubKey = "Software\\x";
  g.ValueName = "";
  g.ValueData = std::string("\x01\x00\x00\xFF", 4);
  g.MinVersion = kAll;
  g.BeforeVersion = 0x0A000A00;
  g.RootKey = 0x80000002;
  g.ValueType = rdBytes;
  g.Flags = gxRemoveEmptyKeyLater | gxOnlyNewValue;
  p.Data.RegEntries = {g};

  TDeleteItem x;
  x.Name = "{app}\\*.tmp";
  x.MinVersion = kAll;
  x.BeforeVersion = 0x0B000B00;
  x.DeleteKind = dlEmptyFolder;
  p.Data.InstallDeletes = {x};
  x.Name = "{app}\\cache";
  x.DeleteKind = dlFilesAndFolders;
  p.Data.UninstallDeletes = {x, x};

  TRunItem r;
  r.FileName = "{app}\\a.exe";
  r.Parameters = "";
  r.WorkingDir = "{tmp}";
  r.MinVersion = kAll;
  r.BeforeVersion = 0x0C000C00;
  r.Flags = rxDontWait;
  p.Data.RunEntries = {r};
  r.FileName = "{app}\\unins.exe";
  r.Flags = 0;
  p.Data.UninstallRunEntries = {r};
  return p;
}

void ExpectSame(const TDirItem& a, const TDirItem& b) {
  EXPECT_EQ(a.DirName, b.DirName);
  EXPECT_EQ(a.MinVersion, b.MinVersion);
  EXPECT_EQ(a.BeforeVersion, b.BeforeVersion);
  EXPECT_EQ(a.Flags, b.Flags);
}

void ExpectSame(const TFileItem& a, const TFileItem& b) {
  EXPECT_EQ(a.DestName, b.DestName);
  EXPECT_EQ(a.FontName, b.FontName);
  EXPECT_EQ(a.MinVersion, b.MinVersion);
  EXPECT_EQ(a.BeforeVersion, b.BeforeVersion);
  EXPECT_EQ(a.FileTime, b.FileTime);
  EXPECT_EQ(a.VersionMS, b.VersionMS);
  EXPECT_EQ(a.VersionLS, b.VersionLS);
  EXPECT_EQ(a.UncompressedSize, b.UncompressedSize);
  EXPECT_EQ(a.CompressedSize, b.CompressedSize);
  EXPECT_EQ(a.Adler, b.Adler);
  EXPECT_EQ(a.Attributes, b.Attributes);
  EXPECT_EQ(a.CopyMode, b.CopyMode);
  EXPECT_EQ(a.Flags, b.Flags);
  EXPECT_EQ(a.Flags2, b.Flags2);
}

void ExpectSame(const TFileDataItem& a, const TFileDataItem& b) {
  EXPECT_EQ(a.FirstSlice, b.FirstSlice);
  EXPECT_EQ(a.LastSlice, b.LastSlice);
  EXPECT_EQ(a.StartOffset, b.StartOffset);
}

void ExpectSame(const TIconItem& a, const TIconItem& b) {
  EXPECT_EQ(a.IconName, b.IconName);
  EXPECT_EQ(a.Target, b.Target);
  EXPECT_EQ(a.Parameters, b.Parameters);
  EXPECT_EQ(a.WorkingDir, b.WorkingDir);
  EXPECT_EQ(a.IconFile, b.IconFile);
  EXPECT_EQ(a.MinVersion, b.MinVersion);
  EXPECT_EQ(a.BeforeVersion, b.BeforeVersion);
  EXPECT_EQ(a.IconIndex, b.IconIndex);
  EXPECT_EQ(a.Flags, b.Flags);
}

void ExpectSame(const TIniItem& a, const TIniItem& b) {
  EXPECT_EQ(a.IniFile, b.IniFile);
  EXPECT_EQ(a.Section, b.Section);
  EXPECT_EQ(a.Key, b.Key);
  EXPECT_EQ(a.Value, b.Value);
  EXPECT_EQ(a.MinVersion, b.MinVersion);
  EXPECT_EQ(a.BeforeVersion, b.BeforeVersion);
  EXPECT_EQ(a.Flags, b.Flags);
}

void ExpectSame(const TRegItem& a, const TRegItem& b) {
  EXPECT_EQ(a.SubKey, b.SubKey);
  EXPECT_EQ(a.ValueName, b.ValueName);
  EXPECT_EQ(a.ValueData, b.ValueData);
  EXPECT_EQ(a.MinVersion, b.MinVersion);
  EXPECT_EQ(a.BeforeVersion, b.BeforeVersion);
  EXPECT_EQ(a.RootKey, b.RootKey);
  EXPECT_EQ(a.ValueType, b.ValueType);
  EXPECT_EQ(a.Flags, b.Flags);
}

void ExpectSame(const TDeleteItem& a, const TDeleteItem& b) {
  EXPECT_EQ(a.Name, b.Name);
  EXPECT_EQ(a.MinVersion, b.MinVersion);
  EXPECT_EQ(a.BeforeVersion, b.BeforeVersion);
  EXPECT_EQ(a.DeleteKind, b.DeleteKind);
}

void ExpectSame(const TRunItem& a, const TRunItem& b) {
  EXPECT_EQ(a.FileName, b.FileName);
  EXPECT_EQ(a.Parameters, b.Parameters);
  EXPECT_EQ(a.WorkingDir, b.WorkingDir);
  EXPECT_EQ(a.MinVersion, b.MinVersion);
  EXPECT_EQ(a.BeforeVersion, b.BeforeVersion);
  EXPECT_EQ(a.Flags, b.Flags);
}

template <class T>
void ExpectSameList(const std::vector<T>& written, const TRecordList<T>& read, const char* name) {
  SCOPED_TRACE(name);
  ASSERT_EQ(written.size(), read.size());
  for (size_t i = 0; i < written.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectSame(written[i], *read[i]);
  }
}

void ExpectReadsBack(const mksetup::TSetupContents& written, const TSetupData& read) {
  const TSetupDataHeader& a = written.Header;
  const TSetupDataHeader& b = read.SetupHeader;
  EXPECT_EQ(a.ProductName, b.ProductName);
  EXPECT_EQ(a.ProductTitle, b.ProductTitle);
  EXPECT_EQ(a.CornerText, b.CornerText);
  EXPECT_EQ(a.DefaultDir, b.DefaultDir);
  EXPECT_EQ(a.DefaultGroup, b.DefaultGroup);
  EXPECT_EQ(a.UninstallIconTitle, b.UninstallIconTitle);
  EXPECT_EQ(a.MinVersion, b.MinVersion);
  EXPECT_EQ(a.BeforeVersion, b.BeforeVersion);
  EXPECT_EQ(a.BackColor, b.BackColor);
  EXPECT_EQ(a.Options, b.Options);
  EXPECT_EQ(b.DirCount, static_cast<std::int32_t>(written.Dirs.size()));
  EXPECT_EQ(b.FileCount, static_cast<std::int32_t>(written.Files.size()));
  EXPECT_EQ(b.UninstallDeleteCount, static_cast<std::int32_t>(written.UninstallDeletes.size()));
  EXPECT_EQ(b.LicenseTextLen, static_cast<std::int32_t>(written.LicenseText.size()));
  EXPECT_EQ(b.InfoBeforeTextLen, static_cast<std::int32_t>(written.InfoBeforeText.size()));
  EXPECT_EQ(b.InfoAfterTextLen, 0);
  EXPECT_EQ(read.LicenseText, written.LicenseText);
  EXPECT_EQ(read.InfoBeforeText, written.InfoBeforeText);
  EXPECT_EQ(read.InfoAfterText, written.InfoAfterText);
  ExpectSameList(written.Dirs, read.DirEntries, "dirs");
  ExpectSameList(written.Files, read.FileEntries, "files");
  ExpectSameList(written.FileData, read.FileDataEntries, "file data");
  ExpectSameList(written.Icons, read.IconEntries, "icons");
  ExpectSameList(written.IniEntries, read.IniEntries, "ini");
  ExpectSameList(written.RegEntries, read.RegEntries, "registry");
  ExpectSameList(written.InstallDeletes, read.InstallDeleteEntries, "install delete");
  ExpectSameList(written.UninstallDeletes, read.UninstallDeleteEntries, "uninstall delete");
  ExpectSameList(written.RunEntries, read.RunEntries, "run");
  ExpectSameList(written.UninstallRunEntries, read.UninstallRunEntries, "uninstall run");
}

class PackageRoundTrip : public ::testing::TestWithParam<TBlockMode> {};

TEST_P(PackageRoundTrip, EveryRecordAndFieldReadsBack) {
  mksetup::TPackage package = FullPackage();
  mksetup::TBuiltPackage built = mksetup::BuildPackage(package, {GetParam(), 0});
  TMemorySource source(built.SetupData);
  std::unique_ptr<TSetupData> read = ReadSetupData(source, 0, kNT4);
  ExpectReadsBack(built.Data, *read);
  // The description's own fields are kept; only sizes, checksum and places are filled in.
  EXPECT_EQ(built.Data.Files[0].DestName, package.Data.Files[0].DestName);
  EXPECT_EQ(read->FileEntries[0]->UncompressedSize, 13);
  EXPECT_EQ(read->FileEntries[1]->UncompressedSize, 0);
  EXPECT_EQ(read->FileEntries[1]->Adler, 1u);
  EXPECT_EQ(read->FileEntries[0]->Adler, mksetup::Adler32(std::string("contents\0of a", 13)));
  ASSERT_EQ(built.Slices.size(), 1u);
  EXPECT_EQ(read->FileDataEntries[0]->StartOffset, 12);
}

TEST_P(PackageRoundTrip, FileContentsUnpackFromTheSlices) {
  mksetup::TPackage package = FullPackage();
  mksetup::TBuiltPackage built = mksetup::BuildPackage(package, {GetParam(), 0});
  // Each stream: the ID at StartOffset, then CompressedSize bytes of zlib data.
  for (size_t i = 0; i < built.Data.Files.size(); ++i) {
    const TFileDataItem& place = built.Data.FileData[i];
    EXPECT_EQ(built.Slices[0].substr(place.StartOffset, 4), std::string("zlb\x1A"));
    mksetup::TFileStream expected = mksetup::MakeFileStream(package.FileContents[i], GetParam());
    EXPECT_EQ(built.Slices[0].substr(place.StartOffset, 4 + built.Data.Files[i].CompressedSize),
              expected.Bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, PackageRoundTrip,
                         ::testing::Values(TBlockMode::Deflated, TBlockMode::Stored),
                         [](const auto& info) {
                           return info.param == TBlockMode::Stored ? "Stored" : "Deflated";
                         });

TEST(PackageWriter, StoredBlocksHaveSizeMinusOneAndTheContentAsIs) {
  std::string block = mksetup::GuardedBlock("abc", TBlockMode::Stored);
  ASSERT_EQ(block.size(), 16u + 3u);
  EXPECT_EQ(block.substr(4, 4), std::string("\xFF\xFF\xFF\xFF"));
  EXPECT_EQ(block.substr(8, 4), std::string("\x03\0\0\0", 4));
  EXPECT_EQ(block.substr(16), "abc");
  std::string empty = mksetup::GuardedBlock("", TBlockMode::Stored);
  EXPECT_EQ(empty.substr(12, 4), std::string("\x01\0\0\0", 4));  // Adler-32 of nothing
}

TEST(PackageWriter, EmptyPackageHasTheIdHeaderAndNoSlices) {
  mksetup::TPackage package;
  package.Data.Header.ProductName = "x";
  package.Data.Header.MinVersion = kAll;
  mksetup::TBuiltPackage built = mksetup::BuildPackage(package, {});
  EXPECT_EQ(built.SetupData.substr(0, 8), std::string("q111-32\x1A"));
  EXPECT_TRUE(built.Slices.empty());
  TMemorySource source(built.SetupData);
  auto read = ReadSetupData(source, 0, kNT4);
  EXPECT_EQ(read->SetupHeader.ProductName, "x");
  EXPECT_TRUE(read->FileEntries.empty());
}

TEST(PackageWriter, MismatchedContentsAreRefused) {
  mksetup::TPackage package = FullPackage();
  package.FileContents.pop_back();
  EXPECT_THROW(mksetup::BuildPackage(package, {}), Exception);
  mksetup::TSetupContents contents = FullPackage().Data;
  contents.FileData.clear();
  EXPECT_THROW(mksetup::EncodeSetupData(contents, TBlockMode::Stored), Exception);
}

}  // namespace
