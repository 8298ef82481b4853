// Tests of the read buffer shared by the file byte sources: random reads and seeks give what
// the memory source gives, reads across and beyond the buffer, reads past the end, one
// underlying read per buffer of small reads, and reads in place from the buffer.
#include "zlibio/bufferedsource.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "common/exception.h"
#include "testsupport/machine_fixture.h"
#include "zlibio/hostfile.h"

namespace {

constexpr std::size_t kBuffer = TBufferedSource::BufferSize;

// Bytes that differ from offset to offset, so that a byte from the wrong place shows.
std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  std::mt19937 random(7);
  for (char& c : bytes)
    c = static_cast<char>(random());
  return bytes;
}

// A buffered source over memory that counts its underlying reads and hands out at most
// Limit bytes per read, like a system call that returns short.
class TCountingSource : public TBufferedSource {
 public:
  TCountingSource(std::string bytes, std::size_t limit) : bytes_(std::move(bytes)), limit_(limit) {}
  std::int64_t Size() const override { return static_cast<std::int64_t>(bytes_.size()); }
  int Reads = 0;

 protected:
  std::size_t ReadAt(std::int64_t offset, void* buffer, std::size_t count) override {
    ++Reads;
    if (offset >= Size()) return 0;
    const std::size_t n =
        std::min({count, limit_, bytes_.size() - static_cast<std::size_t>(offset)});
    bytes_.copy(static_cast<char*>(buffer), n, static_cast<std::size_t>(offset));
    return n;
  }

 private:
  std::string bytes_;
  std::size_t limit_;
};

// A host file with the given bytes in a scratch folder removed at the end of the test.
class TTempFile {
 public:
  explicit TTempFile(const std::string& bytes) : path_(folder_.Path() + "/data") {
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  const std::string& Path() const { return path_; }

 private:
  testsupport::TempFolder folder_;
  std::string path_;
};

// Reads count bytes; the error code of EInOutError, or 0 when the read worked.
unsigned long TryRead(TByteSource& source, std::string& out, std::size_t count) {
  out.assign(count, '\0');
  try {
    source.Read(out.data(), count);
    return 0;
  } catch (const EInOutError& e) {
    return e.ErrorCode;
  }
}

TEST(BufferedSource, RandomReadsAndSeeksMatchTheMemorySource) {
  const std::string bytes = Pattern(3 * kBuffer + 1234);
  const TTempFile file(bytes);
  // Read sizes around the buffer size matter most; seeks go anywhere, also past the end.
  const std::size_t sizes[] = {0,    1,           2,       7,           100,
                               4096, kBuffer - 1, kBuffer, kBuffer + 1, 2 * kBuffer + 3};
  for (int kind = 0; kind < 3; ++kind) {
    std::unique_ptr<TByteSource> source;
    if (kind == 0) source = std::make_unique<THostFileSource>(file.Path());
    if (kind == 1) source = std::make_unique<TCountingSource>(bytes, SIZE_MAX);
    if (kind == 2) source = std::make_unique<TCountingSource>(bytes, 1000);
    TMemorySource memory(bytes);
    std::mt19937 random(static_cast<unsigned>(kind + 1));
    for (int step = 0; step < 3000; ++step) {
      SCOPED_TRACE(testing::Message() << "source " << kind << " step " << step);
      if (random() % 4 == 0) {
        const std::int64_t to = random() % (bytes.size() + 100);
        source->Seek(to);
        memory.Seek(to);
        continue;
      }
      const std::size_t count =
          random() % 3 == 0 ? sizes[random() % std::size(sizes)] : random() % 300;
      std::string got, expected;
      const unsigned long error = TryRead(*source, got, count);
      ASSERT_EQ(error, TryRead(memory, expected, count));
      if (error != 0) {
        EXPECT_EQ(error, ioErrorHandleEOF);
        // After a failed read the position is not defined: start again from one place.
        source->Seek(0);
        memory.Seek(0);
        continue;
      }
      ASSERT_EQ(got, expected);
      ASSERT_EQ(source->Position(), memory.Position());
    }
  }
}

TEST(BufferedSource, ReadsAcrossTheBufferEdge) {
  const std::string bytes = Pattern(3 * kBuffer);
  struct TCase {
    std::int64_t Start;
    std::size_t First, Second;
    int Reads;  // underlying reads in all
  } cases[] = {
      {0, kBuffer - 6, 12, 2},      // the second read crosses into a new buffer
      {10, kBuffer - 1, 1, 1},      // the second read takes the buffer's last byte
      {10, kBuffer - 1, 2, 2},      // ... and one byte after it
      {0, 100, kBuffer, 2},         // the buffered part, then a fill for the rest
      {5, 10, 2 * kBuffer + 7, 2},  // a rest larger than the buffer goes straight over
      {3, kBuffer, 5, 2},           // so does a first read of the buffer's size
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Start << " " << c.First << " " << c.Second);
    TCountingSource source(bytes, SIZE_MAX);
    source.Seek(c.Start);
    std::string first(c.First, '\0'), second(c.Second, '\0');
    source.Read(first.data(), c.First);
    source.Read(second.data(), c.Second);
    EXPECT_EQ(first + second, bytes.substr(c.Start, c.First + c.Second));
    EXPECT_EQ(source.Position(), c.Start + static_cast<std::int64_t>(c.First + c.Second));
    EXPECT_EQ(source.Reads, c.Reads);
  }
}

TEST(BufferedSource, SmallReadsShareOneUnderlyingRead) {
  const std::string bytes = Pattern(40000);
  TCountingSource source(bytes, SIZE_MAX);
  std::string all;
  for (int i = 0; i < 10000; ++i) {
    char four[4];
    source.Read(four, 4);
    all.append(four, 4);
  }
  EXPECT_EQ(all, bytes);
  EXPECT_EQ(source.Reads, 1);
  // A seek back inside the buffer reads nothing more.
  source.Seek(100);
  char one;
  source.Read(&one, 1);
  EXPECT_EQ(one, bytes[100]);
  EXPECT_EQ(source.Reads, 1);
}

TEST(BufferedSource, ReadsInPlaceFromTheBufferOrNotAtAll) {
  const std::string bytes = Pattern(3 * kBuffer);
  const auto size = static_cast<std::int64_t>(bytes.size());
  struct TCase {
    const char* Name;
    std::size_t Limit;  // bytes an underlying read hands out at most
    std::int64_t Start;
    std::size_t Count;
    bool InPlace;
    int Reads;  // underlying reads in all, after a first 4-byte read at 0
  } cases[] = {
      {"inside the buffer", SIZE_MAX, 100, 200, true, 1},
      {"across its end: refilled", SIZE_MAX, kBuffer - 6, 12, true, 2},
      {"the buffer's size", SIZE_MAX, 7, kBuffer, true, 2},
      {"more than the buffer", SIZE_MAX, 7, kBuffer + 1, false, 1},
      {"through the end of the data", SIZE_MAX, size - 5, 10, false, 2},
      {"beyond the end", SIZE_MAX, size + 3, 1, false, 2},
      {"more than an underlying read gives", 1000, 900, 1500, false, 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TCountingSource source(bytes, c.Limit);
    char first[4];
    source.Read(first, sizeof first);
    source.Seek(c.Start);
    const std::uint8_t* got = source.ReadInPlace(c.Count);
    EXPECT_EQ(got != nullptr, c.InPlace);
    EXPECT_EQ(source.Reads, c.Reads);
    if (got) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(got), c.Count),
                bytes.substr(static_cast<std::size_t>(c.Start), c.Count));
      EXPECT_EQ(source.Position(), c.Start + static_cast<std::int64_t>(c.Count));
    } else {
      // Nothing consumed: a plain read from there gives the bytes or the end-of-file error.
      EXPECT_EQ(source.Position(), c.Start);
      std::string out;
      const bool fits = c.Start + static_cast<std::int64_t>(c.Count) <= size;
      EXPECT_EQ(TryRead(source, out, c.Count), fits ? 0 : ioErrorHandleEOF);
      if (fits) {
        EXPECT_EQ(out, bytes.substr(static_cast<std::size_t>(c.Start), c.Count));
      }
    }
  }
}

TEST(BufferedSource, ReadPastTheEndRaisesTheEndOfFileError) {
  const std::string bytes = Pattern(kBuffer + 10);
  const TTempFile file(bytes);
  struct TCase {
    std::int64_t Start;
    std::size_t Count;
  } cases[] = {
      {static_cast<std::int64_t>(bytes.size()) - 5, 10},  // through the end
      {static_cast<std::int64_t>(bytes.size()), 1},       // at the end
      {100, 2 * kBuffer},                                 // a large read through the end
      {static_cast<std::int64_t>(bytes.size()) + 50, 3},  // from beyond the end
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Start << " " << c.Count);
    THostFileSource source(file.Path());
    // A first read fills the buffer with the file's end, the case must fail all the same.
    source.Seek(static_cast<std::int64_t>(bytes.size()) - 20);
    char some[4];
    source.Read(some, sizeof some);
    source.Seek(c.Start);
    std::string out(c.Count, '\0');
    try {
      source.Read(out.data(), c.Count);
      ADD_FAILURE() << "no error";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode, ioErrorHandleEOF);
      EXPECT_STREQ(e.what(), "Read beyond end of file");
    }
  }
  // The last byte itself reads.
  THostFileSource source(file.Path());
  source.Seek(static_cast<std::int64_t>(bytes.size()) - 1);
  char last;
  source.Read(&last, 1);
  EXPECT_EQ(last, bytes.back());
}

}  // namespace
