// Tests of the records' byte layout: every field at its offset, decoding what encoding
// wrote, and typed records read back from record blocks.
#include "setup/struct.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs/mksetup/blocks.h"
#include "setup/recordread.h"
#include "zlibio/littleendian.h"

namespace {

// One fixed field: where it lies, how wide it is and the value it must hold.
struct TFieldAt {
  std::size_t Offset;
  int Width;
  std::uint32_t Value;
};

template <class T>
std::vector<std::uint8_t> FixedBytes(const T& record) {
  std::vector<std::uint8_t> bytes(T::FixedSize + 4, 0xEE);  // guard bytes after the end
  EncodeFixedPart(record, bytes.data());
  for (std::size_t i = T::FixedSize; i < bytes.size(); ++i)
    EXPECT_EQ(bytes[i], 0xEE);
  return bytes;
}

void ExpectFields(const std::vector<std::uint8_t>& bytes, std::initializer_list<TFieldAt> fields) {
  for (const TFieldAt& f : fields) {
    SCOPED_TRACE(testing::Message() << "offset " << f.Offset);
    const std::uint8_t* p = bytes.data() + f.Offset;
    const std::uint32_t got = f.Width == 1 ? *p : f.Width == 2 ? GetUInt16LE(p) : GetUInt32LE(p);
    EXPECT_EQ(got, f.Value);
  }
}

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
  h.Options = hoMakeUninstaller | hoReplaceUninstallEntry;
  return h;
}

TFileItem SampleFile() {
  TFileItem f;
  f.DestName = "{app}\\PROG.EXE";
  f.FontName = std::string("F\0nt", 4);
  f.MinVersion = 0x03330400;
  f.BeforeVersion = 0x04000000;
  f.FileTime = {0x11223344, 0x01BC0000};
  f.VersionMS = 0x00040001;
  f.VersionLS = -2;
  f.UncompressedSize = 123456;
  f.CompressedSize = 65432;
  f.Adler = 0xDEADBEEF;
  f.Attributes = 0x21;
  f.CopyMode = exKeepNewer;
  f.Flags = fxUninstallProgram | fxAskBeforeReplace;
  f.Flags2 = fxVersionKnown;
  return f;
}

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

TEST(RecordLayout, EntryFieldsAtTheirOffsets) {
  TIconItem icon;
  icon.MinVersion = 0x11;
  icon.BeforeVersion = 0x22;
  icon.IconIndex = -3;
  icon.Flags = ixNeedTarget;
  ExpectFields(FixedBytes(icon), {{0, 4, 0x11}, {4, 4, 0x22}, {8, 4, 0xFFFFFFFD}, {12, 1, 4}});

  TRegItem reg;
  reg.MinVersion = 0x33;
  reg.BeforeVersion = 0x44;
  reg.RootKey = 0x80000002;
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

  TIniItem ini;
  ini.Flags = nxWriteValue;
  ExpectFields(FixedBytes(ini), {{8, 1, 0x10}});

  TRunItem run;
  run.Flags = rxDontWait;
  ExpectFields(FixedBytes(run), {{8, 1, 1}});
}

// Every string field and fixed field of a record, for comparing two records.
template <class T>
std::string Flatten(const T& record) {
  std::string out;
  for (const std::string* s : record.StringFields())
    out += std::to_string(s->size()) + ":" + *s;
  const std::vector<std::uint8_t> fixed = FixedBytes(record);
  out.append(fixed.begin(), fixed.begin() + T::FixedSize);
  return out;
}

TEST(RecordLayout, TypedRecordsSurviveARecordBlock) {
  const TSetupDataHeader header = SampleHeader();
  const TFileItem file = SampleFile();
  TIconItem icon;
  icon.IconName = "{group}\\Prog";
  icon.Target = "{app}\\PROG.EXE";
  icon.Parameters = "/x";
  icon.WorkingDir = "{app}";
  icon.IconFile = "";
  icon.IconIndex = 2;
  TRegItem reg;
  reg.SubKey = "Software\\P";
  reg.ValueData = std::string("\x01\x00\x00\x00", 4);
  reg.ValueType = rdNumber;
  for (mksetup::TBlockMode mode : {mksetup::TBlockMode::Stored, mksetup::TBlockMode::Deflated}) {
    SCOPED_TRACE(mode == mksetup::TBlockMode::Deflated);
    TMemorySource source(mksetup::RecordBlock(header, mode) + mksetup::RecordBlock(file, mode) +
                         mksetup::RecordBlock(icon, mode) + mksetup::RecordBlock(reg, mode));
    EXPECT_EQ(Flatten(*ReadRecordBlock<TSetupDataHeader>(source)), Flatten(header));
    EXPECT_EQ(Flatten(*ReadRecordBlock<TFileItem>(source)), Flatten(file));
    EXPECT_EQ(Flatten(*ReadRecordBlock<TIconItem>(source)), Flatten(icon));
    EXPECT_EQ(Flatten(*ReadRecordBlock<TRegItem>(source)), Flatten(reg));
  }
}

TEST(RecordLayout, ShortFileRecordReadsMissingFieldsAsZero) {
  // Strings and the first 8 fixed bytes only: versions present, everything else zero.
  const std::string content =
      std::string("\x01\0\0\0A\0\0\0\0", 9) + std::string("\x00\x04\x00\x00\x00\x00\x00\x04", 8);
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
