// What the sandbox costs a package's program: starting a "#!/bin/sh" script that exits at once
// and waiting for its end, through CreateProcessA, in the sandbox and trusted (no sandbox,
// still through the runner). The counter is the median start-to-end time in milliseconds.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/benchsupport.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/process_api.h"
#include "platform/machine/machine.h"

namespace {

using namespace win;

void BM_StartAndWait(benchmark::State& state, const char* setting) {
  TBenchFolder folder("hostprograms_bench");
  std::filesystem::create_directories(folder.Path() + "/drives/c");
  std::ofstream(folder.Path() + "/machine.json")
      << R"({"format":1,"platform":"nt","version":{"major":4,"minor":0},"admin":true,)"
         R"("drives":[{"letter":"C","type":"fixed","host":"drives/c"}]})";
  std::ofstream(folder.Path() + "/drives/c/quick.exe") << "#!/bin/sh\nexit 0\n";
  setenv("WINSIM_HOST_PROGRAMS", setting, 1);
  SetCurrentMachine(Machine::Open(folder.Path()));
  std::vector<double> runs;
  for (auto _ : state) {
    STARTUPINFOA startup;
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info;
    const auto t0 = BenchClock::now();
    if (!CreateProcessA(nullptr, "C:\\quick.exe", nullptr, nullptr, FALSE, 0, nullptr, "C:\\",
                        &startup, &info)) {
      state.SkipWithError("CreateProcessA failed");
      break;
    }
    WaitForSingleObject(info.hProcess, INFINITE);
    runs.push_back(Micros(t0, BenchClock::now()) / 1000);
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
  }
  state.counters["median_ms"] = Median(runs);
  SetCurrentMachine(nullptr);
  unsetenv("WINSIM_HOST_PROGRAMS");
}

BENCHMARK_CAPTURE(BM_StartAndWait, sandbox, "sandbox")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StartAndWait, trusted, "trusted")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
