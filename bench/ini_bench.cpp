// INI speed: 10,000 keys (100 sections of 100 keys) written into one file with
// WritePrivateProfileStringA and read back with GetPrivateProfileStringA, each call timed;
// the counters give the median call and the totals. Every write rewrites the file, so its
// cost grows with the file. Then reads alone from a large file that was already there
// (10,000 sections), where the parsed file kept between calls matters most.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "platform/kernel32/profile.h"
#include "platform/machine/machine.h"

namespace {

using namespace win;
using Clock = BenchClock;

// A machine with drive C: in the folder, made current.
void OpenBenchMachine(const std::string& dir) {
  std::filesystem::create_directories(dir + "/drives/c/WINNT");
  std::ofstream(dir + "/machine.json")
      << R"({"format":1,"platform":"nt","version":{"major":4,"minor":0},"admin":true,)"
      << R"("drives":[{"letter":"C","host":"drives/c"}]})";
  SetCurrentMachine(Machine::Open(dir));
}

void BM_IniWriteAndRead(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0)), keys = static_cast<int>(state.range(1));
  std::vector<double> writes, reads;
  double writeTotal = 0, readTotal = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto folder = std::make_unique<TBenchFolder>("ini_bench");
    OpenBenchMachine(folder->Path());
    writes.clear();
    reads.clear();
    state.ResumeTiming();

    auto start = Clock::now();
    for (int s = 0; s < sections; ++s)
      for (int k = 0; k < keys; ++k) {
        std::string section = "Section" + std::to_string(s), key = "Key" + std::to_string(k);
        auto t0 = Clock::now();
        if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), "C:\\Program Files\\App",
                                        "BENCH.INI"))
          state.SkipWithError("WritePrivateProfileStringA failed");
        writes.push_back(Micros(t0, Clock::now()));
      }
    auto middle = Clock::now();
    char buffer[64];
    for (int s = 0; s < sections; ++s)
      for (int k = 0; k < keys; ++k) {
        std::string section = "Section" + std::to_string(s), key = "Key" + std::to_string(k);
        auto t0 = Clock::now();
        GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer, sizeof buffer,
                                 "BENCH.INI");
        reads.push_back(Micros(t0, Clock::now()));
      }
    auto end = Clock::now();
    writeTotal = Micros(start, middle) / 1000;
    readTotal = Micros(middle, end) / 1000;

    state.PauseTiming();
    SetCurrentMachine(nullptr);
    folder.reset();
    state.ResumeTiming();
  }
  state.counters["write_median_us"] = Median(writes);
  state.counters["read_median_us"] = Median(reads);
  state.counters["write_total_ms"] = writeTotal;
  state.counters["read_total_ms"] = readTotal;
}
// 10,000 keys in one file; and 100 keys, the size of a typical product INI file.
BENCHMARK(BM_IniWriteAndRead)
    ->Args({100, 100})
    ->Args({1, 100})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_IniReadLargeFile(benchmark::State& state) {
  const int sections = static_cast<int>(state.range(0));
  const TBenchFolder folder("ini_bench");
  const std::string& dir = folder.Path();
  std::filesystem::create_directories(dir + "/drives/c/WINNT");
  const std::string file = dir + "/drives/c/WINNT/LARGE.INI";
  {
    std::ofstream out(file, std::ios::binary);
    for (int s = 0; s < sections; ++s)
      out << "[Section" << s << "]\r\nPath=C:\\Program Files\\App" << s << "\r\nCount=" << s
          << "\r\nName=Product " << s << "\r\n\r\n";
  }
  // A file that has been there a while, as most INI files a setup reads.
  std::filesystem::last_write_time(file,
                                   std::filesystem::last_write_time(file) - std::chrono::hours(1));
  OpenBenchMachine(dir);
  std::vector<double> reads;
  char buffer[64];
  for (auto _ : state) {
    for (int s = 0; s < sections; ++s) {
      std::string section = "Section" + std::to_string(s);
      auto t0 = Clock::now();
      GetPrivateProfileStringA(section.c_str(), "Path", "", buffer, sizeof buffer, "LARGE.INI");
      reads.push_back(Micros(t0, Clock::now()));
    }
  }
  SetCurrentMachine(nullptr);
  state.counters["read_median_us"] = Median(reads);
  state.SetItemsProcessed(static_cast<std::int64_t>(reads.size()));
}
// One read of a key in every section of a file of 10,000 sections (about 600 KB).
BENCHMARK(BM_IniReadLargeFile)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
