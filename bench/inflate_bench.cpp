// Throughput of InflateStream against a plain zlib inflate loop with the same 64 KiB
// buffers, over the same 64 MiB of compressible data read from memory.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "zlibio/inflatestream.h"

namespace {

// 64 << 20 is 67,108,864 bytes. Both benchmarks compare their written count with this, so the
// content must have exactly this length.
constexpr std::size_t ContentSize = 64u << 20;

// Installer-like content: text with recurring words and numbers, interleaved with
// structured binary records (as in program files) and a little noise.
std::string RealisticContent() {
  static const char* const words[] = {
      "setup",   "install", "file", "directory", "registry", "version", "data",
      "program", "group",   "icon", "windows",   "system",   "value",   "\xB0\xB2\xD7\xB0"};
  std::string out;
  out.reserve(ContentSize + 256);
  // The seed is fixed, so every run compresses the same bytes and results stay comparable.
  std::uint32_t state = 1;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    // The lowest bits of such a generator repeat after a few steps, so eight are dropped before
    // callers take small remainders. The first state is 1103527590, which returns 4310654; modulo
    // 4 that is 2, so the content begins with text.
    return state >> 8;
  };
  while (out.size() < ContentSize) {
    // About one round in four adds a table of 16 * 8 = 128 bytes.
    if (next() % 4 == 0) {
      for (int i = 0; i < 16; ++i) {  // a table of records: opcode-like bytes and offsets
        const std::uint32_t v = next();
        const char record[8] = {'\x8B',
                                '\x45',
                                static_cast<char>(i * 4),
                                '\x50',
                                static_cast<char>(v & 0x0F),
                                static_cast<char>((v >> 4) & 0x03),
                                '\0',
                                '\0'};
        // The length is passed because the records contain zero bytes, at which a plain C string
        // append would stop.
        out.append(record, sizeof record);
      }
    } else {
      for (int i = 0; i < 24; ++i) {
        out += words[next() % (sizeof words / sizeof words[0])];
        out += next() % 9 == 0 ? "\r\n" : " ";
        // The number follows the separator and has none of its own, so it runs into the next word.
        if (next() % 6 == 0) out += std::to_string(next() % 100000);
      }
    }
  }
  // The last round usually overshoots; the surplus is cut off.
  out.resize(ContentSize);
  return out;
}

// Built once, on the first call, and shared by both benchmarks. They call it before their timed
// loops, so neither generating nor compressing is measured.
const std::string& CompressedContent() {
  static const std::string compressed = [] {
    const std::string content = RealisticContent();
    // compress2 takes the room available in size and leaves the length used there, hence the
    // worst-case allocation first and the resize afterwards.
    uLongf size = compressBound(static_cast<uLong>(content.size()));
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(&out[0]), &size,
                  reinterpret_cast<const Bytef*>(content.data()),
                  static_cast<uLong>(content.size()), 6) != Z_OK)
      throw std::runtime_error("compress2 failed");
    out.resize(size);
    return out;
  }();
  return compressed;
}

// One object serves as context for both reading and counting. It only points to the data, which
// must outlive it, and each iteration needs a new one to start again at position 0.
struct TSource {
  const std::string* Data;
  std::size_t Position = 0;
  std::size_t Written = 0;
};

// Both loops read by copying from memory and count what they write, so they differ only in
// the driving of zlib.
std::int32_t ReadFromMemory(void* buffer, std::int32_t capacity, void* context) {
  auto* s = static_cast<TSource*>(context);
  // Near the end the read is short, and once everything is consumed it returns 0, which the plain
  // loop takes as the end of input.
  const std::size_t n = std::min<std::size_t>(capacity, s->Data->size() - s->Position);
  std::memcpy(buffer, s->Data->data() + s->Position, n);
  s->Position += n;
  return static_cast<std::int32_t>(n);
}

std::int32_t CountWritten(const void* buffer, std::int32_t count, void* context) {
  // Keeps the optimizer from dropping the output as unused.
  benchmark::DoNotOptimize(buffer);
  static_cast<TSource*>(context)->Written += static_cast<std::size_t>(count);
  return count;
}

void BM_InflateStream(benchmark::State& state) {
  const std::string& compressed = CompressedContent();
  for (auto _ : state) {
    TSource source{&compressed};
    std::uint32_t adler = 0;
    // The length is checked as well as the result, so a run that stops early is reported as an
    // error and not as a fast time.
    if (!InflateStream(ReadFromMemory, CountWritten, &source, adler) ||
        source.Written != ContentSize)
      state.SkipWithError("InflateStream failed");
    benchmark::DoNotOptimize(adler);
  }
  // Throughput counts inflated bytes, not the compressed ones read.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ContentSize));
  state.counters["ratio"] = static_cast<double>(ContentSize) / compressed.size();
}

void BM_PlainInflateLoop(benchmark::State& state) {
  const std::string& compressed = CompressedContent();
  std::vector<Bytef> input(InflateBufferSize), output(InflateBufferSize);
  for (auto _ : state) {
    TSource source{&compressed};
    // Zeroed fields select zlib's default allocators and leave avail_in at 0, so the first pass of
    // the loop fills the input buffer.
    z_stream z{};
    inflateInit(&z);
    int result = Z_OK;
    bool ended = false;
    while (result == Z_OK) {
      // Refills only when zlib has used up the buffer; a full output buffer can leave input over
      // for the next pass.
      if (z.avail_in == 0) {
        z.next_in = input.data();
        z.avail_in = static_cast<uInt>(ReadFromMemory(input.data(), InflateBufferSize, &source));
        ended = z.avail_in == 0;
      }
      z.next_out = output.data();
      z.avail_out = InflateBufferSize;
      // Any result but Z_OK leaves the loop. With truncated data the read returns 0 and inflate
      // cannot reach Z_STREAM_END, so the loop still ends and the check below reports it.
      result = inflate(&z, ended ? Z_FINISH : Z_NO_FLUSH);
      // What inflate left free is subtracted: with 24,576 of 65,536 bytes free, 40,960 were
      // written.
      CountWritten(output.data(), static_cast<std::int32_t>(InflateBufferSize - z.avail_out),
                   &source);
    }
    benchmark::DoNotOptimize(z.adler);
    inflateEnd(&z);
    if (result != Z_STREAM_END || source.Written != ContentSize)
      state.SkipWithError("inflate failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ContentSize));
}

BENCHMARK(BM_PlainInflateLoop)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_InflateStream)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
