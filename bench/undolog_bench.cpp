// Saving an uninstall log of 6,000 records (as an installation of 2,000 files in 40 folders
// with icons and registry entries records them) through the machine's file calls.
#include <benchmark/benchmark.h>

#include "bench/benchsupport.h"
#include "platform/machine/machine.h"
#include "platform/winsim/machine_create.h"
#include "undo/undolog.h"

namespace {

constexpr int kRecords = 6000;

void FillLog(TUndoChanges& log) {
  log.AppName = "Bench";
  log.AppDir = "C:\\Program Files\\Bench";
  // The kinds take turns, 2,000 records each, and the number in the strings makes each record
  // different: 0 removes d0\f0.bin, 1 the path d1, 2 the value Value2.
  for (int i = 0; i < kRecords; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 3) {
      case 0:
        log.AddChange(ukRemoveFile,
                      {"C:\\Program Files\\Bench\\d" + n + "\\f" + n + ".bin", "", "", ""}, 0);
        break;
      case 1:
        log.AddChange(ukRemovePath, {"C:\\Program Files\\Bench\\d" + n}, 2);
        break;
      default:
        log.AddChange(ukRemoveRegValue, {"Software\\Bench\\Key" + n, "Value" + n}, 0x80000002u);
        break;
    }
  }
}

void SaveToMachineFile(benchmark::State& state) {
  const TBenchFolder folder("undolog_bench");
  // The machine must be current before the save, since the C: path below is resolved on it.
  win::SetCurrentMachine(win::CreateMachine(folder.Path() + "/m", win::MachineOptions{}));
  TUndoChanges log;
  FillLog(log);
  // The log is filled once beforehand, so only saving is timed, to the same path each time.
  for (auto _ : state)
    log.SaveToFile("C:\\unins000.dat");
  win::SetCurrentMachine(nullptr);
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// Real time also counts waiting for the disk, which CPU time would miss.
BENCHMARK(SaveToMachineFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
