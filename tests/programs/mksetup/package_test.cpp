// Round trip: what the writer writes, the setup program's reader reads back field for field.
#include "programs/mksetup/package.h"

#include <gtest/gtest.h>

#include "programs/mksetup/blocks.h"
#include "programs/mksetup/samplerecords.h"
#include "programs/mksetup/slices.h"
#include "setup/setupdata.h"
#include "testsupport/records.h"
#include "zlibio/bytesource.h"

namespace {

using mksetup::TBlockMode;

// Passed to ReadSetupData as the Windows that setup is running on.
const TRunningWindows kNT4{true, 0x0400};
// Both halves hold a version with the major number in the high byte: 0x030A is 3 and 10.
constexpr std::uint32_t kAll = 0x030A030A;  // Windows 3.10 and NT 3.10 or later

// Every field distinct, strings with a NUL inside and empty ones, so a mixed-up or dropped
// field shows. The sample records set every field their lists have.
mksetup::TPackage FullPackage() {
  using mksetup::SampleRecord;
  // The package as a description would give it: sizes, checksums and places are not set here but
  // filled in by BuildPackage, in the copy it returns as Data.
  mksetup::TPackage p;
  TSetupDataHeader& h = p.Data.Header;
  // Assigns the whole header, so the special values below must come after it.
  h = SampleRecord<TSetupDataHeader>(1);
  h.ProductName = "\xD0\xC7\xB9\xE2";  // code page 936 bytes
  // The length is given because a string built from a plain literal would end at the first NUL: 5
  // + 1 + 8 = 14 bytes.
  h.ProductTitle = std::string("Title\0With NUL", 14);
  h.CornerText = "";
  p.Data.LicenseText = "license \xB0\xB2\xD7\xB0";
  p.Data.InfoBeforeText = std::string("before\0after", 12);
  p.Data.InfoAfterText = "";

  // Each record gets its own sample number, so records that change places or lists do not compare
  // equal.
  p.Data.Dirs = {SampleRecord<TDirItem>(2), SampleRecord<TDirItem>(3)};
  p.Data.Dirs[1].DirName = "";

  TFileItem f = SampleRecord<TFileItem>(4);
  f.FontName = std::string("F\0nt", 4);
  // AddFile keeps the record and its contents at the same index of Data.Files and FileContents,
  // which the tests below rely on.
  p.AddFile(f, std::string("contents\0of a", 13));
  f = SampleRecord<TFileItem>(5);
  f.FontName = "";
  // An empty file is the edge case for sizes and checksum; the round trip test checks both.
  p.AddFile(f, "");

  p.Data.Icons = {SampleRecord<TIconItem>(6)};
  p.Data.Icons[0].IconFile = "";
  p.Data.IniEntries = {SampleRecord<TIniItem>(7)};
  p.Data.IniEntries[0].Value = std::string("v\0w", 3);
  p.Data.RegEntries = {SampleRecord<TRegItem>(8)};
  p.Data.RegEntries[0].ValueData = std::string("\x01\x00\x00\xFF", 4);
  p.Data.InstallDeletes = {SampleRecord<TDeleteItem>(9)};
  p.Data.UninstallDeletes = {SampleRecord<TDeleteItem>(10), SampleRecord<TDeleteItem>(11)};
  p.Data.RunEntries = {SampleRecord<TRunItem>(12)};
  p.Data.RunEntries[0].Parameters = "";
  p.Data.UninstallRunEntries = {SampleRecord<TRunItem>(13)};
  return p;
}

// A size mismatch ends only this function, before an index can run past the shorter list; the
// caller still goes on to the other lists. The traces put the list's name and the index into each
// failure message.
template <class T>
void ExpectSameList(const std::vector<T>& written, const TRecordList<T>& read, const char* name) {
  SCOPED_TRACE(name);
  ASSERT_EQ(written.size(), read.size());
  for (size_t i = 0; i < written.size(); ++i) {
    SCOPED_TRACE(i);
    ExpectSameRecord(written[i], *read[i]);
  }
}

void ExpectReadsBack(const mksetup::TSetupContents& written, const TSetupData& read) {
  // The header as written has its counts and text lengths computed from the contents.
  ExpectSameRecord(mksetup::HeaderWithCounts(written), read.SetupHeader);
  // Plain numbers check the counts without relying on HeaderWithCounts, which the comparison above
  // uses. They follow from FullPackage: the license text, for example, is 8 ASCII bytes and 4 code
  // page bytes, so 12.
  EXPECT_EQ(read.SetupHeader.DirCount, 2);
  EXPECT_EQ(read.SetupHeader.FileCount, 2);
  EXPECT_EQ(read.SetupHeader.UninstallDeleteCount, 2);
  EXPECT_EQ(read.SetupHeader.LicenseTextLen, 12);
  EXPECT_EQ(read.SetupHeader.InfoBeforeTextLen, 12);
  EXPECT_EQ(read.SetupHeader.InfoAfterTextLen, 0);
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

// Each test of this class runs once for each block mode listed at INSTANTIATE_TEST_SUITE_P.
class PackageRoundTrip : public ::testing::TestWithParam<TBlockMode> {};

TEST_P(PackageRoundTrip, EveryRecordAndFieldReadsBack) {
  mksetup::TPackage package = FullPackage();
  // Slice size 0 means no limit, so both streams land in one slice.
  mksetup::TBuiltPackage built = mksetup::BuildPackage(package, {GetParam(), 0});
  TMemorySource source(built.SetupData);
  std::unique_ptr<TSetupData> read = ReadSetupData(source, 0, kNT4);
  // Compares with built.Data, not package.Data, because the build fills in fields that the
  // description leaves open.
  ExpectReadsBack(built.Data, *read);
  // The description's own fields are kept; only sizes, checksum and places are filled in.
  EXPECT_EQ(built.Data.Files[0].DestName, package.Data.Files[0].DestName);
  EXPECT_EQ(read->FileEntries[0]->UncompressedSize, 13);
  EXPECT_EQ(read->FileEntries[1]->UncompressedSize, 0);
  // Adler-32 starts from 1, so that is the checksum of no bytes at all.
  EXPECT_EQ(read->FileEntries[1]->Adler, 1u);
  EXPECT_EQ(read->FileEntries[0]->Adler, mksetup::Adler32(std::string("contents\0of a", 13)));
  ASSERT_EQ(built.Slices.size(), 1u);
  // The first stream follows the slice's header: an 8-byte ID and a 4-byte size.
  EXPECT_EQ(read->FileDataEntries[0]->StartOffset, 12);
}

TEST_P(PackageRoundTrip, FileContentsUnpackFromTheSlices) {
  mksetup::TPackage package = FullPackage();
  mksetup::TBuiltPackage built = mksetup::BuildPackage(package, {GetParam(), 0});
  // Each stream: the ID at StartOffset, then CompressedSize bytes of zlib data.
  for (size_t i = 0; i < built.Data.Files.size(); ++i) {
    // FileData, Files and FileContents run in parallel: index i is the same file in all three.
    const TFileDataItem& place = built.Data.FileData[i];
    EXPECT_EQ(built.Slices[0].substr(place.StartOffset, 4), std::string("zlb\x1A"));
    // Builds the stream a second time from the contents; the same bytes and mode must give the
    // same stream.
    mksetup::TFileStream expected =
        mksetup::MakeFileStream(package.FileContents[i].Bytes(), GetParam());
    // CompressedSize leaves out the 4-byte ID, while expected.Bytes includes it, hence the 4 added
    // here.
    EXPECT_EQ(built.Slices[0].substr(place.StartOffset, 4 + built.Data.Files[i].CompressedSize),
              expected.Bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, PackageRoundTrip,
                         ::testing::Values(TBlockMode::Deflated, TBlockMode::Stored),
                         [](const auto& info) {
                           // The result becomes part of the test's name, where only letters,
                           // digits and underscores may stand.
                           return info.param == TBlockMode::Stored ? "Stored" : "Deflated";
                         });

// The content starts at byte 16, after a head of little-endian 32-bit fields. The checks read the
// compressed size at byte 4, which is -1 for a stored block, the content's length at byte 8 and
// its Adler-32 at byte 12.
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
  // The setup data opens with this 8-byte ID even when no list has an entry.
  EXPECT_EQ(built.SetupData.substr(0, 8), std::string("q111-32\x1A"));
  EXPECT_TRUE(built.Slices.empty());
  TMemorySource source(built.SetupData);
  auto read = ReadSetupData(source, 0, kNT4);
  EXPECT_EQ(read->SetupHeader.ProductName, "x");
  EXPECT_TRUE(read->FileEntries.empty());
}

// Both calls get lists that should run in parallel but differ in length. First there are two file
// records and one set of contents; then two file records and no places, which EncodeSetupData
// expects to be filled in already.
TEST(PackageWriter, MismatchedContentsAreRefused) {
  mksetup::TPackage package = FullPackage();
  package.FileContents.pop_back();
  EXPECT_THROW(mksetup::BuildPackage(package, {}), Exception);
  mksetup::TSetupContents contents = FullPackage().Data;
  contents.FileData.clear();
  EXPECT_THROW(mksetup::EncodeSetupData(contents, TBlockMode::Stored), Exception);
}

}  // namespace
