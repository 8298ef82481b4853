// Records read per second: the setup data reader over a file of 100,000 entries made by the
// writer (deflated and stored blocks, from a host file, from a file of an emulated machine
// and from memory), the same blocks inflated in a plain zlib loop, and the records alone.
#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "platform/machine/machine.h"
#include "platform/winsim/machine_create.h"
#include "programs/mksetup/samplerecords.h"
#include "programs/mksetup/setupdata.h"
#include "setup/machinefile.h"
#include "setup/setupdata.h"
#include "zlibio/bytesource.h"
#include "zlibio/hostfile.h"
#include "zlibio/littleendian.h"

namespace {

constexpr std::uint32_t kEntries = 100000;
const TRunningWindows kNT4{true, 0x0400};

// 100,000 entries of every kind, every field set (from the records' field lists).
mksetup::TSetupContents ManyEntries() {
  using mksetup::SampleRecord;
  mksetup::TSetupContents c;
  c.Header = SampleRecord<TSetupDataHeader>(0);
  for (std::uint32_t i = 0; i < kEntries; ++i) {
    switch (i % 8) {
      case 0:
      case 1:
      case 2:
        c.Files.push_back(SampleRecord<TFileItem>(i));
        c.FileData.push_back(SampleRecord<TFileDataItem>(i));
        break;
      case 3:
        c.Dirs.push_back(SampleRecord<TDirItem>(i));
        break;
      case 4:
        c.Icons.push_back(SampleRecord<TIconItem>(i));
        break;
      case 5:
        c.IniEntries.push_back(SampleRecord<TIniItem>(i));
        break;
      case 6:
        c.RegEntries.push_back(SampleRecord<TRegItem>(i));
        break;
      default:
        c.InstallDeletes.push_back(SampleRecord<TDeleteItem>(i));
        if (i % 16 == 7)
          c.RunEntries.push_back(SampleRecord<TRunItem>(i));
        else
          c.UninstallDeletes.push_back(SampleRecord<TDeleteItem>(i));
        break;
    }
  }
  return c;
}

// Records in the file: every entry, each file counted once more for its file data block.
std::int64_t RecordCount(const mksetup::TSetupContents& c) {
  return 1 + c.Dirs.size() + 2 * c.Files.size() + c.Icons.size() + c.IniEntries.size() +
         c.RegEntries.size() + c.InstallDeletes.size() + c.UninstallDeletes.size() +
         c.RunEntries.size() + c.UninstallRunEntries.size();
}

const mksetup::TSetupContents& Contents() {
  static const mksetup::TSetupContents contents = ManyEntries();
  return contents;
}

const std::string& Encoded(mksetup::TBlockMode mode) {
  static const std::string deflated =
      mksetup::EncodeSetupData(Contents(), mksetup::TBlockMode::Deflated);
  static const std::string stored =
      mksetup::EncodeSetupData(Contents(), mksetup::TBlockMode::Stored);
  return mode == mksetup::TBlockMode::Stored ? stored : deflated;
}

void ReadFromHostFile(benchmark::State& state) {
  const auto mode = static_cast<mksetup::TBlockMode>(state.range(0));
  const TBenchFolder folder("setupdata_bench");
  const std::string path = folder.Path() + "/SETUP.0";
  std::ofstream(path, std::ios::binary) << Encoded(mode);
  for (auto _ : state) {
    THostFileSource file(path);
    auto data = ReadSetupData(file, 0, kNT4);
    benchmark::DoNotOptimize(data.get());
  }
  state.SetItemsProcessed(state.iterations() * RecordCount(Contents()));
  state.counters["file_bytes"] = static_cast<double>(Encoded(mode).size());
}

// Through the machine's file calls, as setup reads SETUP.0 inside the machine.
void ReadFromMachineFile(benchmark::State& state) {
  const auto mode = static_cast<mksetup::TBlockMode>(state.range(0));
  const TBenchFolder folder("setupdata_bench_machine");
  const std::string& dir = folder.Path();
  win::SetCurrentMachine(win::CreateMachine(dir + "/m", win::MachineOptions{}));
  std::ofstream(dir + "/m/drives/c/SETUP.0", std::ios::binary) << Encoded(mode);
  for (auto _ : state) {
    TMachineFileSource file("C:\\SETUP.0");
    auto data = ReadSetupData(file, 0, kNT4);
    benchmark::DoNotOptimize(data.get());
  }
  win::SetCurrentMachine(nullptr);
  state.SetItemsProcessed(state.iterations() * RecordCount(Contents()));
}

void ReadFromMemory(benchmark::State& state) {
  const auto mode = static_cast<mksetup::TBlockMode>(state.range(0));
  const std::string& bytes = Encoded(mode);
  for (auto _ : state) {
    TMemorySource source(bytes);
    auto data = ReadSetupData(source, 0, kNT4);
    benchmark::DoNotOptimize(data.get());
  }
  state.SetItemsProcessed(state.iterations() * RecordCount(Contents()));
}

// The yardstick: the same blocks inflated one after another in a plain zlib loop (stored ones
// copied and summed), into one reused buffer by one reused inflater, with no records made.
void PlainZlibLoop(benchmark::State& state) {
  const auto mode = static_cast<mksetup::TBlockMode>(state.range(0));
  const std::string& bytes = Encoded(mode);
  const auto* data = reinterpret_cast<const Bytef*>(bytes.data());
  std::vector<Bytef> content;
  // One inflater, reset for every block, as the reader keeps one.
  z_stream z{};
  inflateInit(&z);
  for (auto _ : state) {
    std::size_t at = SetupDataFileIDSize;
    uLong check = 0;
    while (at < bytes.size()) {
      const std::int32_t storedSize = static_cast<std::int32_t>(GetUInt32LE(data + at + 4));
      const std::uint32_t contentSize = GetUInt32LE(data + at + 8);
      at += 16;
      if (content.size() < contentSize) content.resize(contentSize);
      if (storedSize == -1) {
        std::memcpy(content.data(), data + at, contentSize);
        check += adler32(1, content.data(), contentSize);
        at += contentSize;
        continue;
      }
      inflateReset(&z);
      z.next_in = const_cast<Bytef*>(data + at);
      z.avail_in = static_cast<uInt>(storedSize);
      z.next_out = content.data();
      z.avail_out = contentSize;
      if (inflate(&z, Z_FINISH) != Z_STREAM_END) state.SkipWithError("a block does not inflate");
      check += z.adler;
      at += static_cast<std::size_t>(storedSize);
    }
    benchmark::DoNotOptimize(check);
  }
  inflateEnd(&z);
  state.SetItemsProcessed(state.iterations() * RecordCount(Contents()));
}

template <class T>
void CopyRecords(const std::vector<T>& from, TRecordList<T>& to) {
  for (const T& record : from)
    to.push_back(std::make_unique<T>(record));
}

// What no reader can avoid: the loaded records themselves, each with its own strings, made
// from finished records (no bytes read, nothing checked) and freed, as the readers' results
// are at the end of each of their iterations.
void RecordsAlone(benchmark::State& state) {
  const mksetup::TSetupContents& c = Contents();
  for (auto _ : state) {
    TSetupData data;
    CopyRecords(c.Dirs, data.DirEntries);
    CopyRecords(c.Files, data.FileEntries);
    CopyRecords(c.FileData, data.FileDataEntries);
    CopyRecords(c.Icons, data.IconEntries);
    CopyRecords(c.IniEntries, data.IniEntries);
    CopyRecords(c.RegEntries, data.RegEntries);
    CopyRecords(c.InstallDeletes, data.InstallDeleteEntries);
    CopyRecords(c.UninstallDeletes, data.UninstallDeleteEntries);
    CopyRecords(c.RunEntries, data.RunEntries);
    CopyRecords(c.UninstallRunEntries, data.UninstallRunEntries);
    benchmark::DoNotOptimize(&data);
  }
  state.SetItemsProcessed(state.iterations() * RecordCount(Contents()));
}

// Argument: 0 deflated blocks, 1 stored blocks.
BENCHMARK(ReadFromHostFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadFromMachineFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadFromMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainZlibLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordsAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
