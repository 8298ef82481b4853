// Tests of the stream driver: chunked input, checksums, short writes, damaged and
// truncated streams, and memory failures.
#include "zlibio/inflatestream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>

#include "programs/mksetup/blocks.h"
#include "testsupport/compressiblebytes.h"

using mksetup::Adler32;
using mksetup::ZlibCompress;

namespace {

// Hands out the input in chunks of at most ChunkSize bytes and collects the output; the
// write callback takes at most WriteLimit bytes in all.
struct TStreamContext {
  std::string Input;
  // Never passes Input.size(), because ReadChunk adds only what it copied; the subtraction of the
  // two there therefore cannot wrap.
  std::size_t Position = 0;
  std::size_t ChunkSize = InflateBufferSize;
  std::string Output;
  // SIZE_MAX leaves the writer without a practical limit. Output never grows past this value, so
  // the room computed in WriteAll cannot go below zero.
  std::size_t WriteLimit = SIZE_MAX;
  int WriteCalls = 0;
  // Stays 0 as long as the driver makes no further call once a write has come up short.
  int WriteCallsAfterShort = 0;
  bool ShortWriteSeen = false;
};

// The copy is bounded by three things: the chunk size, the driver's buffer and what is left. With
// 10 bytes of input, a chunk size of 7 and a large buffer, the calls answer 7, 3 and then 0, and
// that 0 is how the end of input is told.
std::int32_t ReadChunk(void* buffer, std::int32_t capacity, void* context) {
  auto* c = static_cast<TStreamContext*>(context);
  const std::size_t n =
      std::min({c->ChunkSize, static_cast<std::size_t>(capacity), c->Input.size() - c->Position});
  std::memcpy(buffer, c->Input.data() + c->Position, n);
  c->Position += n;
  return static_cast<std::int32_t>(n);
}

// Takes what still fits and answers that number, as a full disk would. With a limit of 1000 and a
// first call of 1001 bytes, it keeps 1000, answers 1000 and sets ShortWriteSeen.
std::int32_t WriteAll(const void* buffer, std::int32_t count, void* context) {
  auto* c = static_cast<TStreamContext*>(context);
  ++c->WriteCalls;
  // Checked before this call can set the flag, so the short call itself is not counted as a call
  // after it.
  if (c->ShortWriteSeen) ++c->WriteCallsAfterShort;
  const std::size_t n = std::min<std::size_t>(count, c->WriteLimit - c->Output.size());
  c->Output.append(static_cast<const char*>(buffer), n);
  if (n < static_cast<std::size_t>(count)) c->ShortWriteSeen = true;
  return static_cast<std::int32_t>(n);
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated. The cast keeps
// the low 8 bits of each random number.
std::string RandomBytes(std::size_t size) {
  std::mt19937 random(7);
  std::string out(size, '\0');
  for (char& c : out)
    c = static_cast<char>(random());
  return out;
}

struct TChunkCase {
  const char* Name;
  std::string Content;
};

class InflateStreamChunks : public ::testing::TestWithParam<std::size_t> {};

// Runs four contents for each chunk size, and compares the checksum with one computed separately
// from the original content.
TEST_P(InflateStreamChunks, DeliversContentAndAdlerForEveryChunkSize) {
  const TChunkCase cases[] = {
      {"empty", ""},
      {"one byte", "x"},
      {"text", testsupport::CompressibleBytes(300000)},
      {"incompressible", RandomBytes(150000)},
  };
  for (const TChunkCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh context for each case, since Position and Output carry over between calls.
    TStreamContext context;
    context.Input = ZlibCompress(c.Content, 6);
    context.ChunkSize = GetParam();
    std::uint32_t adler = 0;
    ASSERT_TRUE(InflateStream(ReadChunk, WriteAll, &context, adler));
    EXPECT_EQ(context.Output, c.Content);
    EXPECT_EQ(adler, Adler32(c.Content));
  }
}

// Size 1 splits both the two-byte zlib header and the four-byte trailer across reads, 2 delivers
// the header in one read, and 7 puts chunk borders at odd places.
INSTANTIATE_TEST_SUITE_P(ChunkSizes, InflateStreamChunks, ::testing::Values(1, 2, 7, 65536));

// Adler-32 starts from 1, so no data at all gives 1 and not 0. The driver must also not call the
// writer with nothing to write.
TEST(InflateStream, EmptyContentHasAdlerOne) {
  TStreamContext context;
  context.Input = ZlibCompress("", 6);
  std::uint32_t adler = 0;
  ASSERT_TRUE(InflateStream(ReadChunk, WriteAll, &context, adler));
  EXPECT_EQ(adler, 1u);
  EXPECT_EQ(context.WriteCalls, 0);
}

TEST(InflateStream, ShortWriteReturnsFalseAndStopsWriting) {
  TStreamContext context;
  const std::string content = testsupport::CompressibleBytes(200000);
  context.Input = ZlibCompress(content, 6);
  context.WriteLimit = 70000;  // the second cycle's output is taken only in part
  // An arbitrary start value: finding it unchanged afterwards shows that the checksum is set only
  // on success.
  std::uint32_t adler = 12345;
  EXPECT_FALSE(InflateStream(ReadChunk, WriteAll, &context, adler));
  EXPECT_EQ(adler, 12345u);
  // The part the writer did accept must be the exact beginning of the content.
  EXPECT_EQ(context.Output, content.substr(0, 70000));
  EXPECT_EQ(context.WriteCallsAfterShort, 0);
}

TEST(InflateStream, StreamEndingBeforeWriteLimitByOneByteIsStillShort) {
  // Exactly the room the writer has, plus one byte: the writer refuses the last byte.
  TStreamContext context;
  const std::string content = testsupport::CompressibleBytes(1001);
  context.Input = ZlibCompress(content, 6);
  // The writer answers 1000 for content of 1001 bytes. A driver that looked only at whether the
  // stream had ended would wrongly report success here.
  context.WriteLimit = 1000;
  std::uint32_t adler = 0;
  EXPECT_FALSE(InflateStream(ReadChunk, WriteAll, &context, adler));
}

TEST(InflateStream, DamagedStreamsRaiseDataError) {
  const std::string content = testsupport::CompressibleBytes(5000);
  const std::string good = ZlibCompress(content, 6);
  std::string badHeader = good;
  badHeader[0] = 0x79;  // not a deflate method with a valid header check
  std::string badTrailer = good;
  // The last byte belongs to the stored Adler-32, so the data itself inflates well and the error
  // can only come from the final comparison.
  badTrailer.back() ^= 0x01;
  std::string badData = good;
  // Index 2 is the first byte after the two-byte header. The low bit of 0xFF marks a final block
  // and the next two bits, 11, give the type.
  badData[2] = static_cast<char>(0xFF);  // reserved block type 3
  for (const std::string* input : {&badHeader, &badTrailer, &badData}) {
    TStreamContext context;
    context.Input = *input;
    std::uint32_t adler = 0;
    try {
      InflateStream(ReadChunk, WriteAll, &context, adler);
      // Reached only when nothing was thrown. An exception of another type passes the handler
      // below and fails the test as well.
      ADD_FAILURE() << "no error";
    } catch (const EZlibDataError& e) {
      EXPECT_STREQ(e.what(), "zlib: Compressed data is corrupted");
    }
  }
}

TEST(InflateStream, InputEndingBeforeStreamEndRaisesInternalErrorMinus5) {
  const std::string stream = ZlibCompress(testsupport::CompressibleBytes(100000), 6);
  // Covers no input, half a header, a cut in the middle, and a stream lacking only the last
  // checksum byte. Truncation is kept apart from damage: it raises the internal error, not the
  // data error.
  for (std::size_t keep : {std::size_t(0), std::size_t(1), stream.size() / 2, stream.size() - 1}) {
    SCOPED_TRACE(keep);
    TStreamContext context;
    context.Input = stream.substr(0, keep);
    std::uint32_t adler = 0;
    try {
      InflateStream(ReadChunk, WriteAll, &context, adler);
      ADD_FAILURE() << "no error";
    } catch (const EZlibInternalError& e) {
      EXPECT_EQ(e.Code, Z_BUF_ERROR);
      EXPECT_STREQ(e.what(), "zlib: Internal error. Code -5");
    }
  }
}

TEST(InflateStream, StreamNeedingPresetDictionaryRaisesInternalError) {
  // Zeroing the structure leaves the allocator fields null, which makes zlib use its own
  // allocator.
  z_stream z{};
  ASSERT_EQ(deflateInit(&z, 6), Z_OK);
  const char dictionary[] = "setup data dictionary";
  // Must come before the first deflate call. It makes the header announce a dictionary, which the
  // reader then has to supply before it can inflate.
  ASSERT_EQ(deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(dictionary), sizeof dictionary),
            Z_OK);
  std::string content = "setup data dictionary setup data";
  std::string out(256, '\0');
  z.next_in = reinterpret_cast<Bytef*>(&content[0]);
  z.avail_in = static_cast<uInt>(content.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  // One call with Z_FINISH ends the stream only if all output fits; 256 bytes are ample for this
  // short content.
  ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);

  TStreamContext context;
  context.Input = out;
  std::uint32_t adler = 0;
  try {
    InflateStream(ReadChunk, WriteAll, &context, adler);
    ADD_FAILURE() << "no error";
  } catch (const EZlibInternalError& e) {
    EXPECT_EQ(e.Code, Z_NEED_DICT);
  }
}

// Believing an answer larger than the buffer would make zlib read past its end. The context may be
// null because the reader ignores it and the driver must refuse before WriteAll, which would use
// it, is called.
TEST(InflateStream, ReadCallbackAnsweringMoreThanCapacityIsRefused) {
  auto liar = [](void*, std::int32_t capacity, void*) -> std::int32_t { return capacity + 1; };
  std::uint32_t adler = 0;
  EXPECT_THROW(InflateStream(liar, WriteAll, nullptr, adler), EZlibInternalError);
}

// An allocator that fails from its Nth call on and counts what is still allocated.
struct TFailingAllocator {
  // The number of calls that succeed: 0 refuses the first call, 1 lets one through and refuses the
  // second.
  int FailFrom = 0;
  int Calls = 0;
  int Live = 0;
  // The hooks carry this object's address, so it must not be copied or moved: a copy's hooks would
  // still count in the original.
  TZlibAllocator Hooks{[](std::size_t size, void* context) -> void* {
                         auto* self = static_cast<TFailingAllocator*>(context);
                         // Refused calls advance Calls but not Live, so Live counts only blocks
                         // that really have to be released.
                         if (self->Calls++ >= self->FailFrom) return nullptr;
                         ++self->Live;
                         return std::malloc(size);
                       },
                       [](void* block, void* context) {
                         auto* self = static_cast<TFailingAllocator*>(context);
                         --self->Live;
                         std::free(block);
                       },
                       this};
};

// Installs an allocator for one test and restores the default afterwards.
struct TAllocatorScope {
  // Declare the scope after the allocator it installs; it is then destroyed first, and the default
  // is back before the hooks' context goes away.
  explicit TAllocatorScope(const TZlibAllocator& a) { SetZlibAllocator(&a); }
  ~TAllocatorScope() { SetZlibAllocator(nullptr); }
};

TEST(InflateStream, FailingAllocatorRaisesOutOfMemoryAndLeaksNothing) {
  const std::string content = testsupport::CompressibleBytes(100000);
  bool succeeded = false;
  // Moves the failure one allocation later each round until the stream inflates. The bound of 10
  // makes a driver that never succeeds fail the last check and not loop on.
  for (int failFrom = 0; failFrom < 10 && !succeeded; ++failFrom) {
    SCOPED_TRACE(failFrom);
    TFailingAllocator allocator;
    allocator.FailFrom = failFrom;
    TAllocatorScope scope(allocator.Hooks);
    TStreamContext context;
    context.Input = ZlibCompress(content, 6);
    std::uint32_t adler = 0;
    try {
      succeeded = InflateStream(ReadChunk, WriteAll, &context, adler);
      EXPECT_EQ(context.Output, content);
    } catch (const EOutOfMemory&) {
      // Running out of memory must show before anything has reached the writer.
      EXPECT_TRUE(context.Output.empty());
    }
    // Holds for failed and successful rounds alike: whatever was obtained before the failure must
    // be given back.
    EXPECT_EQ(allocator.Live, 0);
  }
  // zlib allocates its state and its window; once both succeed the stream inflates.
  EXPECT_TRUE(succeeded);
}

TEST(InflateStream, ExceptionFromCallbackReleasesInflater) {
  TFailingAllocator allocator;
  // Far more calls than are expected here, so the allocator only counts and the write callback's
  // exception is what ends the run.
  allocator.FailFrom = 1000;
  TAllocatorScope scope(allocator.Hooks);
  TStreamContext context;
  context.Input = ZlibCompress(testsupport::CompressibleBytes(300000), 6);
  auto throwingWrite = [](const void*, std::int32_t, void*) -> std::int32_t {
    throw std::runtime_error("disk full");
  };
  std::uint32_t adler = 0;
  EXPECT_THROW(InflateStream(ReadChunk, throwingWrite, &context, adler), std::runtime_error);
  // Without this, a Live of 0 would prove nothing if the hooks had never been called.
  EXPECT_GT(allocator.Calls, 0);
  EXPECT_EQ(allocator.Live, 0);
}

}  // namespace
