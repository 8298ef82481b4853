// Tests of the records' byte layout: every field at its offset, each record's content byte
// for byte, decoding what encoding wrote, and typed records read back from record blocks.
#include "setup/struct.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/mksetup/blocks.h"
#include "programs/mksetup/samplerecords.h"
#include "setup/recordcodec.h"
#include "setup/recordread.h"
#include "testsupport/records.h"
#include "zlibio/littleendian.h"

namespace {

// One fixed field: where it lies, how wide it is and the value it must hold.
struct TFieldAt {
  // Counted from the start of the fixed part. The strings that precede it in a full record are not
  // included, because FixedBytes encodes the fixed part alone.
  std::size_t Offset;
  // In bytes: 1 and 2 are read as such, and any other value is read as 4.
  int Width;
  // Compared unsigned, so a negative field is listed as its two's complement: -12 is expected as
  // 0xFFFFFFF4.
  std::uint32_t Value;
};

// Encodes only the fixed part, at the start of a buffer prefilled with 0xEE. An encoder that
// writes past T::FixedSize changes a guard byte and fails here. One that skips a field leaves 0xEE
// behind, which shows up as a wrong value in ExpectFields. The four guard bytes are still at the
// end of the returned vector.
template <class T>
std::vector<std::uint8_t> FixedBytes(const T& record) {
  std::vector<std::uint8_t> bytes(T::FixedSize + 4, 0xEE);  // guard bytes after the end
  EncodeFixedPart(record, bytes.data());
  for (std::size_t i = T::FixedSize; i < bytes.size(); ++i)
    EXPECT_EQ(bytes[i], 0xEE);
  return bytes;
}

// Checks only the listed offsets, so a field left out of the list goes unnoticed. Offset plus
// Width must stay inside the vector, as nothing here checks the bounds.
void ExpectFields(const std::vector<std::uint8_t>& bytes, std::initializer_list<TFieldAt> fields) {
  for (const TFieldAt& f : fields) {
    // A failure is reported at the EXPECT_EQ below, which is the same line for every field; the
    // trace tells which one it was.
    SCOPED_TRACE(testing::Message() << "offset " << f.Offset);
    const std::uint8_t* p = bytes.data() + f.Offset;
    const std::uint32_t got = f.Width == 1 ? *p : f.Width == 2 ? GetUInt16LE(p) : GetUInt32LE(p);
    EXPECT_EQ(got, f.Value);
  }
}

// Counts and lengths run from 1 to 12 without a repeat, so two swapped fields cannot cancel out in
// the offset test. The negative length and the colour with its top bit set show that all 32 bits
// are kept.
TSetupDataHeader SampleHeader() {
  TSetupDataHeader h;
  h.ProductName = "\xB2\xFA\xC6\xB7";  // code page 936
  h.ProductTitle = "Product 1.0";
  h.CornerText = "corner";
  h.DefaultDir = "{pf}\\Product";
  h.DefaultGroup = "Product";
  h.UninstallIconTitle = "";
  h.DirCount = 1;
  h.FileCount = 2;
  h.IconCount = 3;
  h.IniCount = 4;
  h.RegCount = 5;
  h.InstallDeleteCount = 6;
  h.UninstallDeleteCount = 7;
  h.RunCount = 8;
  h.UninstallRunCount = 9;
  h.LicenseTextLen = 10;
  h.InfoBeforeTextLen = 11;
  h.InfoAfterTextLen = -12;
  h.MinVersion = 0x04000400;
  h.BeforeVersion = 0x05000500;
  h.BackColor = 0x80000001;
  // The two flags fall into different bytes: offset 60 must hold 0x02 and offset 61 must hold
  // 0x04. That proves the option set takes two bytes and shows their order.
  h.Options = hoMakeUninstaller | hoReplaceUninstallEntry;
  return h;
}

// Shared by the offset test and the exact content test. The latter replaces only the two strings,
// so changing a number here means changing the expected bytes in both.
TFileItem SampleFile() {
  TFileItem f;
  f.DestName = "{app}\\PROG.EXE";
  // The explicit length 4 keeps the bytes after the NUL; built from the literal alone, the string
  // would end after "F".
  f.FontName = std::string("F\0nt", 4);
  f.MinVersion = 0x03330400;
  f.BeforeVersion = 0x04000000;
  // Low half first: 0x11223344 is expected at offset 8 and 0x01BC0000 at offset 12.
  f.FileTime = {0x11223344, 0x01BC0000};
  f.VersionMS = 0x00040001;
  f.VersionLS = -2;
  f.UncompressedSize = 123456;
  f.CompressedSize = 65432;
  f.Adler = 0xDEADBEEF;
  f.Attributes = 0x21;
  f.CopyMode = exKeepNewer;
  // Both flags share the byte at offset 41, which must read 0x81. Flags2 has its own byte at
  // offset 42.
  f.Flags = fxUninstallProgram | fxAskBeforeReplace;
  f.Flags2 = fxVersionKnown;
  return f;
}

// Fixed sizes are the plain sums of the field widths, without padding. The header has fifteen
// 4-byte fields and two option bytes, 15 * 4 + 2 = 62; a file has ten 4-byte fields and three
// single bytes, 10 * 4 + 3 = 43. Strings are counted separately and add nothing to FixedSize.
TEST(RecordLayout, SizesAndStringCounts) {
  EXPECT_EQ(TSetupDataHeader::StringCount, 6);
  EXPECT_EQ(TSetupDataHeader::FixedSize, 62u);
  EXPECT_EQ(TDirItem::StringCount, 1);
  EXPECT_EQ(TDirItem::FixedSize, 9u);
  EXPECT_EQ(TFileItem::StringCount, 2);
  EXPECT_EQ(TFileItem::FixedSize, 43u);
  EXPECT_EQ(TFileDataItem::FixedSize, 12u);
  EXPECT_EQ(TIconItem::StringCount, 5);
  EXPECT_EQ(TIconItem::FixedSize, 13u);
  EXPECT_EQ(TIniItem::StringCount, 4);
  EXPECT_EQ(TIniItem::FixedSize, 9u);
  EXPECT_EQ(TRegItem::StringCount, 3);
  EXPECT_EQ(TRegItem::FixedSize, 14u);
  EXPECT_EQ(TDeleteItem::StringCount, 1);
  EXPECT_EQ(TDeleteItem::FixedSize, 9u);
  EXPECT_EQ(TRunItem::StringCount, 3);
  EXPECT_EQ(TRunItem::FixedSize, 9u);
}

TEST(RecordLayout, HeaderFieldsAtTheirOffsets) {
  ExpectFields(FixedBytes(SampleHeader()), {{0, 4, 1},
                                            {4, 4, 2},
                                            {8, 4, 3},
                                            {12, 4, 4},
                                            {16, 4, 5},
                                            {20, 4, 6},
                                            {24, 4, 7},
                                            {28, 4, 8},
                                            {32, 4, 9},
                                            {36, 4, 10},
                                            {40, 4, 11},
                                            {44, 4, 0xFFFFFFF4},
                                            {48, 4, 0x04000400},
                                            {52, 4, 0x05000500},
                                            {56, 4, 0x80000001},
                                            {60, 1, 0x02},
                                            {61, 1, 0x04}});
}

// The last three fields are single bytes at 40, 41 and 42, so the 43-byte record ends on an odd
// size and would grow if the encoder aligned anything.
TEST(RecordLayout, FileFieldsAtTheirOffsets) {
  ExpectFields(FixedBytes(SampleFile()), {{0, 4, 0x03330400},
                                          {4, 4, 0x04000000},
                                          {8, 4, 0x11223344},
                                          {12, 4, 0x01BC0000},
                                          {16, 4, 0x00040001},
                                          {20, 4, 0xFFFFFFFE},
                                          {24, 4, 123456},
                                          {28, 4, 65432},
                                          {32, 4, 0xDEADBEEF},
                                          {36, 4, 0x21},
                                          {40, 1, exKeepNewer},
                                          {41, 1, 0x81},
                                          {42, 1, fxVersionKnown}});
}

// Fields that are not set here must encode as zero: the delete record never sets BeforeVersion,
// yet offset 4 is expected to be 0.
TEST(RecordLayout, EntryFieldsAtTheirOffsets) {
  TIconItem icon;
  icon.MinVersion = 0x11;
  icon.BeforeVersion = 0x22;
  // A negative index is stored in two's complement, so -3 must appear as 0xFFFFFFFD.
  icon.IconIndex = -3;
  icon.Flags = ixNeedTarget;
  ExpectFields(FixedBytes(icon), {{0, 4, 0x11}, {4, 4, 0x22}, {8, 4, 0xFFFFFFFD}, {12, 1, 4}});

  TRegItem reg;
  reg.MinVersion = 0x33;
  reg.BeforeVersion = 0x44;
  reg.RootKey = 0x80000002;
  // Value type and flags are neighbouring single bytes, 4 at offset 12 and 0x10 at offset 13, so
  // exchanging them would be noticed.
  reg.ValueType = rdBytes;
  reg.Flags = gxRemoveEmptyKeyLater;
  ExpectFields(FixedBytes(reg),
               {{0, 4, 0x33}, {4, 4, 0x44}, {8, 4, 0x80000002}, {12, 1, 4}, {13, 1, 0x10}});

  TFileDataItem data;
  data.FirstSlice = 1;
  data.LastSlice = 2;
  data.StartOffset = 0x12345678;
  ExpectFields(FixedBytes(data), {{0, 4, 1}, {4, 4, 2}, {8, 4, 0x12345678}});

  TDirItem dir;
  dir.MinVersion = 5;
  dir.BeforeVersion = 6;
  dir.Flags = dxRecordExisting;
  ExpectFields(FixedBytes(dir), {{0, 4, 5}, {4, 4, 6}, {8, 1, 4}});

  TDeleteItem del;
  del.MinVersion = 7;
  del.DeleteKind = dlEmptyFolder;
  ExpectFields(FixedBytes(del), {{0, 4, 7}, {4, 4, 0}, {8, 1, 2}});

  // Only the flag byte is checked for this record and the next; their version fields are compared
  // in the exact content test.
  TIniItem ini;
  ini.Flags = nxWriteValue;
  ExpectFields(FixedBytes(ini), {{8, 1, 0x10}});

  TRunItem run;
  run.Flags = rxDontWait;
  ExpectFields(FixedBytes(run), {{8, 1, 1}});
}

// Bytes written as hex pairs; blanks and "|" (between fields) are for the reader.
std::string Hex(const char* text) {
  // Separators are dropped first and the remaining digits are then paired from the left. A missing
  // digit therefore shifts every later byte, and an unpaired last digit is ignored. "0A00" gives
  // the two bytes 0x0A and 0x00.
  std::string bytes, digits;
  for (const char* p = text; *p; ++p)
    if (*p != ' ' && *p != '|') digits += *p;
  for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
    bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
  return bytes;
}

// One record of every type and its record block content, written out by hand: each string
// as its length and bytes, then every fixed field at its offset.
TEST(RecordLayout, RecordContentIsExactlyTheseBytes) {
  // Four of the six strings stay empty, and each still takes four bytes for its zero length.
  // Numbers are written low byte first: 0x03330400 becomes 00 04 33 03.
  TSetupDataHeader header;
  header.ProductName = "P";
  header.ProductTitle = "T";
  header.DirCount = 1;
  header.FileCount = 2;
  header.IconCount = 3;
  header.IniCount = 4;
  header.RegCount = 5;
  header.InstallDeleteCount = 6;
  header.UninstallDeleteCount = 7;
  header.RunCount = 8;
  header.UninstallRunCount = 9;
  header.LicenseTextLen = 10;
  header.InfoBeforeTextLen = 11;
  header.InfoAfterTextLen = -12;
  header.MinVersion = 0x03330400;
  header.BeforeVersion = 0x05000500;
  header.BackColor = 0x80000001;
  header.Options = hoMakeUninstaller | hoReplaceUninstallEntry;
  EXPECT_EQ(EncodeRecordContent(header),
            Hex("01000000 50 | 01000000 54 | 00000000 | 00000000 | 00000000 | 00000000 |"
                "01000000 | 02000000 | 03000000 | 04000000 | 05000000 | 06000000 | 07000000 |"
                "08000000 | 09000000 | 0A000000 | 0B000000 | F4FFFFFF | 00043303 | 00050005 |"
                "01000080 | 0204"));

  TDirItem dir;
  dir.DirName = "D";
  dir.MinVersion = 0x03330400;
  dir.BeforeVersion = 0x05000000;
  dir.Flags = dxKeepAtUninstall | dxRecordExisting;
  EXPECT_EQ(EncodeRecordContent(dir), Hex("01000000 44 | 00043303 | 00000005 | 05"));

  // The fixed part is that of SampleFile: 123456 is 0x0001E240 and is written 40 E2 01 00, and
  // 65432 is 0xFF98 and is written 98 FF 00 00.
  TFileItem file = SampleFile();
  file.DestName = "A";
  // The NUL counts towards the length, so the string is written as length 2 followed by 46 00.
  file.FontName = std::string("F\0", 2);
  EXPECT_EQ(EncodeRecordContent(file),
            Hex("01000000 41 | 02000000 4600 | 00043303 | 00000004 | 44332211 0000BC01 |"
                "01000400 | FEFFFFFF | 40E20100 | 98FF0000 | EFBEADDE | 21000000 | 03 | 81 | 04"));

  TFileDataItem data;
  data.FirstSlice = 1;
  data.LastSlice = 2;
  data.StartOffset = 0x12345678;
  EXPECT_EQ(EncodeRecordContent(data), Hex("01000000 | 02000000 | 78563412"));

  // The third string is never set, which puts a bare zero length between Target and WorkingDir;
  // this fixes the order of the five strings.
  TIconItem icon;
  icon.IconName = "N";
  icon.Target = "T";
  icon.WorkingDir = "W";
  icon.IconFile = "I";
  icon.MinVersion = 0x00000400;
  icon.IconIndex = -3;
  icon.Flags = ixStartMinimized | ixNeedTarget;
  EXPECT_EQ(EncodeRecordContent(icon),
            Hex("01000000 4E | 01000000 54 | 00000000 | 01000000 57 | 01000000 49 |"
                "00040000 | 00000000 | FDFFFFFF | 06"));

  TIniItem ini;
  ini.IniFile = "F";
  ini.Section = "S";
  ini.Key = "K";
  ini.Value = "V";
  ini.MinVersion = 0x04000400;
  ini.Flags = nxOnlyNewKey | nxWriteValue;
  EXPECT_EQ(EncodeRecordContent(ini),
            Hex("01000000 46 | 01000000 53 | 01000000 4B | 01000000 56 | 00040004 | 00000000 |"
                "11"));

  TRegItem reg;
  reg.SubKey = "K";
  // Four raw bytes including NULs. They are written as string data behind a length of 4, while the
  // unset string before them gives only a zero length.
  reg.ValueData = std::string("\x01\x00\x00\x00", 4);
  reg.MinVersion = 0x04000400;
  reg.BeforeVersion = 0x0A000A00;
  reg.RootKey = 0x80000002;
  reg.ValueType = rdNumber;
  reg.Flags = gxRemoveKeyLater | gxRemoveEmptyKeyLater;
  EXPECT_EQ(EncodeRecordContent(reg),
            Hex("01000000 4B | 00000000 | 04000000 01000000 | 00040004 | 000A000A | 02000080 |"
                "03 | 18"));

  TDeleteItem del;
  del.Name = "*.t";
  del.MinVersion = 0x04000400;
  del.DeleteKind = dlEmptyFolder;
  EXPECT_EQ(EncodeRecordContent(del), Hex("03000000 2A2E74 | 00040004 | 00000000 | 02"));

  TRunItem run;
  run.FileName = "R";
  run.Parameters = "/p";
  run.WorkingDir = "W";
  run.MinVersion = 0x04000400;
  run.Flags = rxDontWait;
  EXPECT_EQ(EncodeRecordContent(run),
            Hex("01000000 52 | 02000000 2F70 | 01000000 57 | 00040004 | 00000000 | 01"));
}

// Records of every type, every field set, read back from record blocks of both kinds.
template <class T>
class RecordBlockRoundTrip : public ::testing::Test {};
using RecordTypes = ::testing::Types<TSetupDataHeader, TDirItem, TFileItem, TIconItem, TIniItem,
                                     TRegItem, TDeleteItem, TRunItem>;
// TFileDataItem is absent from the type list because it is read through ReadFileDataBlock, which
// has its own test below.
TYPED_TEST_SUITE(RecordBlockRoundTrip, RecordTypes);

TYPED_TEST(RecordBlockRoundTrip, EveryFieldSurvives) {
  TypeParam first = mksetup::SampleRecord<TypeParam>(1);
  TypeParam second = mksetup::SampleRecord<TypeParam>(2);
  // Puts a leading NUL and two high bytes into every string of the second record. The constexpr
  // condition is needed because the lambda is instantiated for numeric fields too, where assigning
  // a string would not compile.
  ForEachField(second, [](const char*, auto& field, auto) {
    if constexpr (std::is_same_v<std::decay_t<decltype(field)>, std::string>)
      field = std::string("\0with NUL\xD0\xC7", 11);
  });
  for (mksetup::TBlockMode mode : {mksetup::TBlockMode::Stored, mksetup::TBlockMode::Deflated}) {
    SCOPED_TRACE(mode == mksetup::TBlockMode::Deflated ? "deflated" : "stored");
    // Both blocks lie back to back in one source, so the second read succeeds only if the first
    // one consumed exactly its own block. The reads must keep this order.
    TMemorySource source(mksetup::RecordBlock(first, mode) + mksetup::RecordBlock(second, mode));
    ExpectSameRecord(first, *ReadRecordBlock<TypeParam>(source));
    ExpectSameRecord(second, *ReadRecordBlock<TypeParam>(source));
  }
}

TEST(RecordLayout, FileDataRecordIsAGuardedBlockOfItsTwelveBytes) {
  const TFileDataItem data = mksetup::SampleRecord<TFileDataItem>(3);
  TMemorySource source(
      mksetup::GuardedBlock(EncodeRecordContent(data), mksetup::TBlockMode::Stored));
  ExpectSameRecord(data, *ReadFileDataBlock(source));
}

TEST(RecordLayout, ShortFileRecordReadsMissingFieldsAsZero) {
  // Strings and the first 8 fixed bytes only: versions present, everything else zero.
  const std::string content =
      std::string("\x01\0\0\0A\0\0\0\0", 9) + std::string("\x00\x04\x00\x00\x00\x00\x00\x04", 8);
  // The content is 17 bytes: length 1 and "A", a zero length for the second string, then two
  // versions. That covers 8 of the 43 fixed bytes; the other 35 must come out as zero instead of
  // causing an error.
  TMemorySource source(mksetup::GuardedBlock(content, mksetup::TBlockMode::Stored));
  const auto file = ReadRecordBlock<TFileItem>(source);
  EXPECT_EQ(file->DestName, "A");
  EXPECT_EQ(file->MinVersion, 0x00000400u);
  EXPECT_EQ(file->BeforeVersion, 0x04000000u);
  EXPECT_EQ(file->UncompressedSize, 0);
  EXPECT_EQ(file->Adler, 0u);
  EXPECT_EQ(file->CopyMode, exAskIfNewer);
  EXPECT_EQ(file->Flags, 0);
}

}  // namespace
