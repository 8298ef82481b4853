// Registry speed: 10,000 values written into one key and read back, each call timed; the
// counters give the median call and the totals (goal: a write under 100 microseconds).
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "platform/advapi32/registry.h"
#include "platform/machine/machine.h"

namespace {

using namespace win;
using Clock = BenchClock;

constexpr int kValues = 10000;

// A machine without drives in the folder, made current.
void OpenBenchMachine(const std::string& dir) {
  // The temporary stream is closed at the end of this statement, so the description is on disk
  // before the machine is opened.
  std::ofstream(dir + "/machine.json")
      << R"({"format":1,"platform":"nt","version":{"major":4,"minor":0},"admin":true,"drives":[]})";
  SetCurrentMachine(Machine::Open(dir));
}

void BM_RegistryWriteAndRead10000(benchmark::State& state) {
  std::vector<double> writes, reads;
  double writeTotal = 0, readTotal = 0;
  for (auto _ : state) {
    // Setup is kept out of the time. The new folder gives each iteration an empty key, so no write
    // replaces a value from the one before.
    state.PauseTiming();
    auto folder = std::make_unique<TBenchFolder>("registry_bench");
    OpenBenchMachine(folder->Path());
    HKEY key = 0;
    RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Bench\\Values", 0, nullptr, 0, KEY_ALL_ACCESS,
                    nullptr, &key, nullptr);
    state.ResumeTiming();

    // Samples start over and the totals are overwritten, so the counters describe the last
    // iteration only: 10,000 samples, not 30,000.
    writes.clear();
    reads.clear();
    auto start = Clock::now();
    for (int i = 0; i < kValues; ++i) {
      std::string name = "Value" + std::to_string(i);
      std::string data = "C:\\Program Files\\Bench\\file" + std::to_string(i) + ".dll";
      // Only the call lies between t0 and t1. The totals also include building the strings and
      // storing the samples, so they exceed the sum of the calls.
      auto t0 = Clock::now();
      // The size of a REG_SZ value includes the terminating null: 32 characters for file0.dll give
      // 33 bytes.
      LONG r = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                              static_cast<DWORD>(data.size() + 1));
      auto t1 = Clock::now();
      if (r != ERROR_SUCCESS) state.SkipWithError("RegSetValueExA failed");
      writes.push_back(Micros(t0, t1));
    }
    auto middle = Clock::now();
    char buffer[128];
    for (int i = 0; i < kValues; ++i) {
      std::string name = "Value" + std::to_string(i);
      // Set anew for every call, because the query replaces size with the length of the data. The
      // longest value, 36 bytes with its null, fits the buffer.
      DWORD size = sizeof buffer, type = 0;
      auto t0 = Clock::now();
      LONG r = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
      auto t1 = Clock::now();
      if (r != ERROR_SUCCESS) state.SkipWithError("RegQueryValueExA failed");
      reads.push_back(Micros(t0, t1));
    }
    auto end = Clock::now();
    writeTotal = Micros(start, middle) / 1000;
    readTotal = Micros(middle, end) / 1000;

    state.PauseTiming();
    // The order matters: the key is closed while its machine is current, and the folder goes only
    // after the machine is no longer current.
    RegCloseKey(key);
    SetCurrentMachine(nullptr);
    folder.reset();
    state.ResumeTiming();
  }
  // Median reorders its samples, which is harmless here as their order is no longer needed.
  state.counters["write_median_us"] = Median(writes);
  state.counters["read_median_us"] = Median(reads);
  state.counters["write_total_ms"] = writeTotal;
  state.counters["read_total_ms"] = readTotal;
}
BENCHMARK(BM_RegistryWriteAndRead10000)->Unit(benchmark::kMillisecond)->Iterations(3);

// Creating a key path of three levels below an existing one, then closing it.
void BM_RegistryCreateKey(benchmark::State& state) {
  const TBenchFolder folder("registry_bench");
  OpenBenchMachine(folder.Path());
  int i = 0;
  for (auto _ : state) {
    HKEY key = 0;
    // The growing number makes every iteration create new keys (K0\a\b, then K1\a\b) instead of
    // opening existing ones. Building the path is part of the measured time.
    RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Bench\\K" + std::to_string(i++) + "\\a\\b", 0,
                    nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    RegCloseKey(key);
  }
  // Comes before the folder's destructor removes the files.
  SetCurrentMachine(nullptr);
}
BENCHMARK(BM_RegistryCreateKey)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
