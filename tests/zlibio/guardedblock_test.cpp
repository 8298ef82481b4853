// Tests of the guarded block reader: stored and deflated blocks, every header check,
// content that does not fit, truncation and damaged sizes.
#include "zlibio/guardedblock.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "common/exception.h"
#include "programs/mksetup/blocks.h"
#include "testsupport/compressiblebytes.h"
#include "zlibio/zlibexception.h"

using mksetup::Adler32;
using mksetup::GuardedBlock;
using mksetup::GuardedBlockHeader;
using mksetup::TBlockMode;
using mksetup::ZlibCompress;

// This program's operator new notes the largest single allocation, so that a test can
// prove that a damaged size was never allocated. (GCC cannot see that the replaced new and
// delete below pair malloc with free and warns at inlined call sites.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

static std::atomic<std::size_t> largestAllocation{0};

// Replaces the global allocator for the whole test program, so allocations made inside the library
// and the standard containers are counted as well.
void* operator new(std::size_t size) {
  std::size_t seen = largestAllocation.load();
  // Raises the maximum without a lock. When another thread changes the value first, the failed
  // exchange loads the new value into seen, and the loop ends once that is at least size.
  while (size > seen && !largestAllocation.compare_exchange_weak(seen, size)) {
  }
  // malloc(0) may return null, which would look like a failure here, so at least one byte is
  // requested.
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
// The compiler may call either the plain or the sized form of delete, so both must hand memory
// from the replaced new back to free.
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

// A memory source that remembers the furthest byte read, copied or in place.
class TTracingSource : public TMemorySource {
 public:
  explicit TTracingSource(std::string bytes) : TMemorySource(std::move(bytes)) {}
  void Read(void* buffer, std::size_t count) override {
    // The base class reads first, so a read that throws leaves furthest as it was.
    TMemorySource::Read(buffer, count);
    furthest = std::max(furthest, Position());
  }
  const std::uint8_t* ReadInPlace(std::size_t count) override {
    const std::uint8_t* bytes = TMemorySource::ReadInPlace(count);
    // A null result means the bytes were not available in place and nothing was consumed, so it
    // must not count as read.
    if (bytes) furthest = std::max(furthest, Position());
    return bytes;
  }
  std::int64_t furthest = 0;
};

std::string Content(std::size_t size) {
  return testsupport::CompressibleBytes(size, 3);
}

TEST(ReadGuardedBlock, ReadsStoredAndDeflatedBlocksInSequence) {
  const std::string a = Content(100), b = Content(200000), c = "";
  const std::string file =
      GuardedBlock(a, TBlockMode::Stored) + GuardedBlock(b, TBlockMode::Deflated) +
      GuardedBlock(c, TBlockMode::Stored) + GuardedBlock(c, TBlockMode::Deflated) + "tail";
  TMemorySource source(file);
  std::string outA(a.size(), '\0'), outB(b.size(), '\0');
  ReadGuardedBlock(source, &outA[0], static_cast<std::int32_t>(a.size()));
  ReadGuardedBlock(source, &outB[0], static_cast<std::int32_t>(b.size()));
  EXPECT_EQ(outA, a);
  EXPECT_EQ(outB, b);
  EXPECT_EQ(ReadGuardedBlockContent(source, 0), "");
  EXPECT_EQ(ReadGuardedBlockContent(source, 0), "");
  // The source must stop exactly in front of the 4 bytes of "tail". An empty block still has a
  // header, and when deflated a short stream, that must be consumed.
  EXPECT_EQ(source.Position(), static_cast<std::int64_t>(file.size() - 4));
}

TEST(ReadGuardedBlock, PositionFollowsStoredSizeWhenStreamEndsEarlier) {
  // StoredSize covers two bytes of padding after the zlib stream.
  const std::string content = Content(1000);
  const std::string stream = ZlibCompress(content, 6) + "PP";
  const std::string file =
      GuardedBlockHeader(static_cast<std::int32_t>(stream.size()), 1000, Adler32(content)) +
      stream + GuardedBlock("next", TBlockMode::Stored);
  TMemorySource source(file);
  EXPECT_EQ(ReadGuardedBlockContent(source, 1000), content);
  // This block is found only if the reader moves on by the stored size. Stopping where the zlib
  // stream ends would take "PP" as the start of the next header.
  EXPECT_EQ(ReadGuardedBlockContent(source, 4), "next");
}

TEST(ReadGuardedBlock, StoredEmptyBlockNeedsAdlerOne) {
  // A stored size of -1 marks content that is not compressed. The Adler-32 of no bytes is 1, so 0
  // is a wrong checksum even with nothing to check.
  TMemorySource good(GuardedBlockHeader(-1, 0, 1));
  EXPECT_EQ(ReadGuardedBlockContent(good, 0), "");
  TMemorySource bad(GuardedBlockHeader(-1, 0, 0));
  EXPECT_THROW(ReadGuardedBlockContent(bad, 0), EZlibDataError);
}

TEST(ReadGuardedBlock, AnyChangedHeaderByteFailsBeforeDataIsRead) {
  for (TBlockMode mode : {TBlockMode::Stored, TBlockMode::Deflated}) {
    const std::string good = GuardedBlock(Content(5000), mode);
    for (std::size_t i = 4; i < GuardedBlockHeaderSize; ++i) {
      SCOPED_TRACE(testing::Message()
                   << "deflated " << (mode == TBlockMode::Deflated) << " byte " << i);
      std::string bad = good;
      // Flips a single bit, so the byte is certain to differ from the good one.
      bad[i] ^= 0x10;
      TTracingSource source(bad);
      std::string out(5000, '\0');
      EXPECT_THROW(ReadGuardedBlock(source, &out[0], 5000), EZlibDataError);
      // Exactly the header was read and the output buffer is still all zeros, so the header is
      // checked before any of the content is touched.
      EXPECT_EQ(source.furthest, static_cast<std::int64_t>(GuardedBlockHeaderSize));
      EXPECT_EQ(out, std::string(5000, '\0'));
    }
  }
}

TEST(ReadGuardedBlock, MismatchesRaiseDataError) {
  const std::string content = Content(3000);
  const std::string stream = ZlibCompress(content, 6);
  const auto size = static_cast<std::int32_t>(content.size());
  const auto streamSize = static_cast<std::int32_t>(stream.size());
  // Each row breaks one check and leaves the others satisfied. With 3000 bytes of content, the
  // first two ask for 2999 and 3001. In the last, size 0 and checksum 1 agree with each other, so
  // only the stream itself is wrong.
  struct TCase {
    const char* Name;
    std::string Block;
    std::int32_t Expected;
  } cases[] = {
      {"stored, other size expected", GuardedBlock(content, TBlockMode::Stored), size - 1},
      {"deflated, other size expected", GuardedBlock(content, TBlockMode::Deflated), size + 1},
      {"stored, wrong content adler", GuardedBlockHeader(-1, size, Adler32(content) + 1) + content,
       size},
      {"deflated, wrong content adler",
       GuardedBlockHeader(streamSize, size, Adler32(content) ^ 0x100) + stream, size},
      {"negative stored size other than -1",
       GuardedBlockHeader(-2, size, Adler32(content)) + content, size},
      {"invalid deflate data", GuardedBlockHeader(4, 0, 1) + "\xFF\xFF\xFF\xFF", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemorySource source(c.Block);
    try {
      ReadGuardedBlockContent(source, c.Expected);
      ADD_FAILURE() << "no error";
    } catch (const EZlibDataError& e) {
      // All these failures share one exception type and text, so a caller cannot tell from them
      // which check failed.
      EXPECT_STREQ(e.what(), "zlib: Compressed data is corrupted");
    }
  }
}

TEST(ReadGuardedBlock, DeflatedContentOneByteTooLongFailsWithoutOverrun) {
  const std::string content = Content(70000);
  const std::string stream = ZlibCompress(content, 6);
  const std::int32_t size = 69999;
  // Header claims the caller's size and the checksum of its first size bytes.
  const std::string block = GuardedBlockHeader(static_cast<std::int32_t>(stream.size()), size,
                                               Adler32(content.substr(0, size))) +
                            stream;
  // The 16 extra bytes behind the 69999 allowed ones act as a guard zone: a write of the 70000th
  // byte would change the first 'C'.
  std::vector<char> buffer(size + 16, 'C');
  TMemorySource source(block);
  // The size and checksum in the header both match the first 69999 bytes, so the error can come
  // only from noticing that the stream has more to give.
  EXPECT_THROW(ReadGuardedBlock(source, buffer.data(), size), EZlibDataError);
  EXPECT_EQ(std::string(buffer.end() - 16, buffer.end()), std::string(16, 'C'));
}

TEST(ReadGuardedBlock, DeflatedContentShortOfItsSizeFailsEvenWithMatchingAdler) {
  const std::string content = Content(1000);
  const std::string stream = ZlibCompress(content, 6);
  // The checksum is right for the 1000 bytes the stream really yields, so the missing byte is
  // noticed only by counting the output against 1001.
  const std::string block =
      GuardedBlockHeader(static_cast<std::int32_t>(stream.size()), 1001, Adler32(content)) + stream;
  TMemorySource source(block);
  EXPECT_THROW(ReadGuardedBlockContent(source, 1001), EZlibDataError);
}

TEST(ReadGuardedBlock, StoredSizeShorterThanStreamRaisesMinus5) {
  const std::string content = Content(50000);
  const std::string stream = ZlibCompress(content, 6);
  // The header passes its checks, but inflating runs out of input before the stream ends. The file
  // itself still has bytes, so this is not an end-of-file error.
  const std::string block = GuardedBlockHeader(static_cast<std::int32_t>(stream.size() - 10), 50000,
                                               Adler32(content)) +
                            stream;  // the last 10 bytes remain in the file, unread
  TMemorySource source(block);
  try {
    ReadGuardedBlockContent(source, 50000);
    ADD_FAILURE() << "no error";
  } catch (const EZlibInternalError& e) {
    // -5 is zlib's Z_BUF_ERROR, no further progress possible, and it is raised as a different type
    // from the one for corrupted data.
    EXPECT_EQ(e.Code, -5);
  }
}

TEST(ReadGuardedBlock, BlockCutShortByEndOfFileRaisesInOutError) {
  const std::string content = Content(50000);
  for (TBlockMode mode : {TBlockMode::Stored, TBlockMode::Deflated}) {
    const std::string block = GuardedBlock(content, mode);
    // The cuts run from an empty file to a block that lacks only its last byte. Unlike a stored
    // size that is too small, here the source ends before the promised bytes, so the read error
    // must come through and not a zlib one.
    for (std::size_t keep : {std::size_t(0), std::size_t(10), std::size_t(16), block.size() - 1}) {
      SCOPED_TRACE(testing::Message()
                   << "deflated " << (mode == TBlockMode::Deflated) << " keep " << keep);
      const std::string cut = block.substr(0, keep);
      TMemorySource source(cut);
      try {
        ReadGuardedBlockContent(source, 50000);
        ADD_FAILURE() << "no error";
      } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode, 38u);
      }
    }
  }
}

TEST(ReadGuardedBlock, DamagedSizesAreNeverAllocated) {
  // The caller expects the same size the header claims, so comparing those two cannot stop any
  // row. 100 deflated bytes can yield about 103200 at 1032:1, far below 0x7FFFFFFF. The last row
  // stays within that ratio, so only the length of the source gives it away.
  struct TCase {
    const char* Name;
    std::string Block;
    std::int32_t Expected;
  } cases[] = {
      {"negative content size", GuardedBlockHeader(-1, -5, 1), -5},
      {"deflated beyond 1032:1", GuardedBlockHeader(100, 0x7FFFFFFF, 1) + std::string(100, 'x'),
       0x7FFFFFFF},
      {"stored beyond the file", GuardedBlockHeader(-1, 0x7FFFFFF0, 1) + "abc", 0x7FFFFFF0},
      {"deflated stream beyond the file", GuardedBlockHeader(0x7FFFFFFF, 1 << 30, 1) + "abc",
       1 << 30},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemorySource source(c.Block);
    // Reset after the source is built, so that only allocations made during the read count towards
    // the limit of 1 MiB.
    largestAllocation = 0;
    // The rows fail for different reasons, so the test accepts the common base type and leaves the
    // exact error open.
    EXPECT_THROW(ReadGuardedBlockContent(source, c.Expected), Exception);
    EXPECT_LT(largestAllocation.load(), std::size_t(1) << 20);
  }
}

TEST(ReadGuardedBlock, MaxInflatedSizeCoversRealStreams) {
  // A long run of one byte compresses close to the deflate limit.
  const std::string content(5000000, 'a');
  const std::string stream = ZlibCompress(content, 9);
  // At 1032:1, 5000000 bytes need at least 4845 compressed bytes. A bound below the true size
  // would make a valid, highly compressed block look damaged, so the same content is also read
  // back in full below.
  EXPECT_GE(MaxInflatedSize(static_cast<std::int32_t>(stream.size())),
            static_cast<std::int64_t>(content.size()));
  TMemorySource source(GuardedBlock(content, TBlockMode::Deflated));
  EXPECT_EQ(ReadGuardedBlockContent(source, 5000000), content);
}

}  // namespace
