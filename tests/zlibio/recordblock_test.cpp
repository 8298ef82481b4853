// Tests of the record block reader: strings with exact bytes, the fixed part and its
// short and long forms, damaged string lengths, and the same results and refusals whether a
// stored block is read in place or copied.
#include "zlibio/recordblock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "common/exception.h"
#include "programs/mksetup/blocks.h"
#include "zlibio/bufferedsource.h"
#include "zlibio/zlibexception.h"

using mksetup::Adler32;
using mksetup::GuardedBlock;
using mksetup::GuardedBlockHeader;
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

// A memory source that never reads in place: every byte is copied out.
class TCopyingSource : public TMemorySource {
 public:
  explicit TCopyingSource(std::string bytes) : TMemorySource(std::move(bytes)) {}
  const std::uint8_t* ReadInPlace(std::size_t) override { return nullptr; }
};

// A buffered source over memory, as the file sources read: in place from its buffer.
class TBufferedMemorySource : public TBufferedSource {
 public:
  explicit TBufferedMemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }

 protected:
  std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t count) override {
    if (offset >= Size()) return 0;
    return bytes_.copy(static_cast<char*>(buffer), count, static_cast<std::size_t>(offset));
  }

 private:
  std::string bytes_;
};

std::unique_ptr<TByteSource> MakeSource(int kind, std::string bytes) {
  if (kind == 0) return std::make_unique<TMemorySource>(std::move(bytes));
  if (kind == 1) return std::make_unique<TBufferedMemorySource>(std::move(bytes));
  return std::make_unique<TCopyingSource>(std::move(bytes));
}

// What reading a block gave: the strings and fixed part, or the refusal's message (with
// the error number of an input/output error).
std::string Outcome(TByteSource& source, int strings, std::size_t fixed) {
  try {
    const TRecordBlockContent record = ReadRecordBlock(source, strings, fixed);
    std::string out;
    for (const std::string& s : record.Strings)
      out += "[" + s + "]";
    return out + std::string(record.Fixed.begin(), record.Fixed.end()) + " at " +
           std::to_string(source.Position());
  } catch (const EInOutError& e) {
    return std::string(e.what()) + " " + std::to_string(e.ErrorCode);
  } catch (const EZlibDataError& e) {
    return e.what();
  }
}

TEST(ReadRecordBlock, StoredBlocksReadInPlaceOrCopiedGiveTheSameRecordsAndRefusals) {
  const std::string corrupted = "zlib: Compressed data is corrupted";
  const std::string content = Length(3) + "abc" + Length(2) + "de" + "FIXED";
  const std::string good = GuardedBlock(content, TBlockMode::Stored);
  const std::string large = std::string(70000, 'L');  // more than a file source's buffer
  const std::string largeContent = Length(70000) + large + Length(0) + "FIXED";
  std::string badHeader = good;
  badHeader[10] ^= 0x01;  // ContentSize, without fixing the header checksum
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::string Expected;
  } cases[] = {
      {"good, with the next block after it", good + good, "[abc][de]FIXED at 34"},
      {"larger than a file source's buffer", GuardedBlock(largeContent, TBlockMode::Stored),
       "[" + large + "][]FIXED at 70029"},
      {"wrong content adler",
       GuardedBlockHeader(-1, static_cast<std::int32_t>(content.size()), Adler32(content) + 1) +
           content,
       corrupted},
      {"damaged header", badHeader, corrupted},
      {"string length past the content",
       GuardedBlock(Length(30) + "abc" + Length(2) + "de" + "FIXED", TBlockMode::Stored),
       corrupted},
      {"cut short by the end of the file", good.substr(0, good.size() - 1),
       "Read beyond end of file 38"},
      {"header cut short", good.substr(0, 10), "Read beyond end of file 38"},
  };
  for (const TCase& c : cases) {
    for (int kind = 0; kind < 3; ++kind) {
      SCOPED_TRACE(testing::Message() << c.Name << ", source " << kind);
      const auto source = MakeSource(kind, c.Bytes);
      EXPECT_EQ(Outcome(*source, 2, 5), c.Expected);
    }
  }
}

}  // namespace
