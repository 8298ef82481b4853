// Tests of the record block reader: strings with exact bytes, the fixed part and its
// short and long forms, and damaged string lengths.
#include "zlibio/recordblock.h"

#include <gtest/gtest.h>

#include <string>

#include "programs/mksetup/blocks.h"
#include "zlibio/zlibexception.h"

using mksetup::GuardedBlock;
using mksetup::TBlockMode;

namespace {

std::string Length(std::uint32_t n) {
  std::string out;
  mksetup::PutUInt32(out, n);
  return out;
}

TEST(ReadRecordBlock, SixEmptyStringsAre24ZeroBytes) {
  const std::string fixed = "0123456789";
  const std::string content = std::string(24, '\0') + fixed;
  for (TBlockMode mode : {TBlockMode::Stored, TBlockMode::Deflated}) {
    TMemorySource source(GuardedBlock(content, mode));
    const TRecordBlockContent record = ReadRecordBlock(source, 6, fixed.size());
    ASSERT_EQ(record.Strings.size(), 6u);
    for (const std::string& s : record.Strings)
      EXPECT_EQ(s, "");
    EXPECT_EQ(std::string(record.Fixed.begin(), record.Fixed.end()), fixed);
  }
}

TEST(ReadRecordBlock, StringsKeepEmbeddedNulsAndExactLength) {
  const std::string withNul("a\0b\0", 4);
  const std::string text = "\xB0\xB2\xD7\xB0";  // code page 936 bytes stay as they are
  const std::string content = Length(4) + withNul + Length(4) + text + "FX";
  TMemorySource source(GuardedBlock(content, TBlockMode::Deflated));
  const TRecordBlockContent record = ReadRecordBlock(source, 2, 2);
  EXPECT_EQ(record.Strings[0], withNul);
  EXPECT_EQ(record.Strings[0].size(), 4u);
  EXPECT_EQ(record.Strings[1], text);
  EXPECT_EQ(std::string(record.Fixed.begin(), record.Fixed.end()), "FX");
}

TEST(ReadRecordBlock, FixedPartIsZeroFilledWhenShortAndCutWhenLong) {
  struct TCase {
    std::string Fixed;
    std::string Expected;
  } cases[] = {
      {"", std::string(5, '\0')},
      {"ab", std::string("ab\0\0\0", 5)},
      {"abcde", "abcde"},
      {"abcdefgh", "abcde"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Fixed);
    TMemorySource source(GuardedBlock(Length(1) + "s" + c.Fixed, TBlockMode::Stored));
    const TRecordBlockContent record = ReadRecordBlock(source, 1, 5);
    EXPECT_EQ(record.Strings[0], "s");
    EXPECT_EQ(std::string(record.Fixed.begin(), record.Fixed.end()), c.Expected);
  }
}

TEST(ReadRecordBlock, StringLengthBeyondContentRaisesDataError) {
  const std::string contents[] = {
      Length(6) + "abc",             // string runs past the end
      Length(0xFFFFFFFF) + "abc",    // length wraps when added
      Length(1) + "a" + "\x02\x00",  // second length cut short
      std::string(),                 // no room for the first length
  };
  for (const std::string& content : contents) {
    TMemorySource source(GuardedBlock(content, TBlockMode::Stored));
    EXPECT_THROW(ReadRecordBlock(source, 2, 4), EZlibDataError);
  }
}

TEST(ReadRecordBlock, DamagedHeaderRaisesDataError) {
  std::string block = GuardedBlock(Length(1) + "s" + "fixed", TBlockMode::Deflated);
  block[9] ^= 0x40;  // ContentSize, without fixing the header checksum
  TMemorySource source(block);
  EXPECT_THROW(ReadRecordBlock(source, 1, 5), EZlibDataError);
}

TEST(ReadRecordBlock, LeavesPositionAfterTheBlock) {
  const std::string first = GuardedBlock(Length(2) + "ab" + "12345", TBlockMode::Deflated);
  TMemorySource source(first + GuardedBlock(Length(0) + "67890", TBlockMode::Stored));
  ReadRecordBlock(source, 1, 5);
  EXPECT_EQ(source.Position(), static_cast<std::int64_t>(first.size()));
  const TRecordBlockContent second = ReadRecordBlock(source, 1, 5);
  EXPECT_EQ(std::string(second.Fixed.begin(), second.Fixed.end()), "67890");
}

}  // namespace
