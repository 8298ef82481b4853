// Records read per second: the setup data reader over a file of 100,000 entries made by the
// writer (deflated and stored blocks, from a host file, from a file of an emulated machine
// and from memory).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/machine/machine.h"
#include "platform/winsim/machine_create.h"
#include "setup/machinefile.h"
#include "setup/setupdata.h"
#include "tools/mksetup/setupdata.h"
#include "zlibio/bytesource.h"
#include "zlibio/hostfile.h"

namespace {

constexpr int kEntries = 100000;
const TRunningWindows kNT4{true, 0x0400};

// 100,000 entries of every kind, with strings of typical length.
mksetup::TSetupContents ManyEntries() {
  mksetup::TSetupContents c;
  c.Header.ProductName = "Bench";
  c.Header.MinVersion = 0x03330400;
  for (int i = 0; i < kEntries; ++i) {
    const std::string n = std::to_string(i);
    const std::uint32_t all = 0x03330400;
    switch (i % 8) {
      case 0:
      case 1:
      case 2: {
        TFileItem f;
        f.DestName = "{app}\\folder" + std::to_string(i % 97) + "\\file" + n + ".dll";
        f.MinVersion = all;
        f.UncompressedSize = i;
        c.Files.push_back(f);
        TFileDataItem d;
        d.FirstSlice = d.LastSlice = 1;
        d.StartOffset = 12 + i;
        c.FileData.push_back(d);
        break;
      }
      case 3: {
        TDirItem d;
        d.DirName = "{app}\\folder" + n;
        d.MinVersion = all;
        c.Dirs.push_back(d);
        break;
      }
      case 4: {
        TIconItem icon;
        icon.IconName = "{group}\\Icon " + n;
        icon.Target = "{app}\\program" + n + ".exe";
        icon.WorkingDir = "{app}";
        icon.MinVersion = all;
        c.Icons.push_back(icon);
        break;
      }
      case 5: {
        TIniItem ini;
        ini.IniFile = "{app}\\settings.ini";
        ini.Section = "Section" + std::to_string(i % 50);
        ini.Key = "Key" + n;
        ini.Value = "Value " + n;
        ini.MinVersion = all;
        c.IniEntries.push_back(ini);
        break;
      }
      case 6: {
        TRegItem reg;
        reg.SubKey = "Software\\Bench\\Key" + std::to_string(i % 100);
        reg.ValueName = "Value" + n;
        reg.ValueData = "data " + n;
        reg.RootKey = 0x80000002;
        reg.ValueType = rdText;
        reg.MinVersion = all;
        c.RegEntries.push_back(reg);
        break;
      }
      default: {
        TDeleteItem del;
        del.Name = "{app}\\old" + n + ".tmp";
        del.MinVersion = all;
        c.InstallDeletes.push_back(del);
        TRunItem run;
        run.FileName = "{app}\\tool" + n + ".exe";
        run.MinVersion = all;
        if (i % 16 == 7)
          c.RunEntries.push_back(run);
        else
          c.UninstallDeletes.push_back(del);
        break;
      }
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
  char path[] = "/tmp/setupdata_bench_XXXXXX";
  int fd = mkstemp(path);
  close(fd);
  std::ofstream(path, std::ios::binary) << Encoded(mode);
  for (auto _ : state) {
    THostFileSource file(path);
    auto data = ReadSetupData(file, 0, kNT4);
    benchmark::DoNotOptimize(data.get());
  }
  std::remove(path);
  state.SetItemsProcessed(state.iterations() * RecordCount(Contents()));
  state.counters["file_bytes"] = static_cast<double>(Encoded(mode).size());
}

// Through the machine's file calls, as setup reads SETUP.0 inside the machine.
void ReadFromMachineFile(benchmark::State& state) {
  const auto mode = static_cast<mksetup::TBlockMode>(state.range(0));
  char pattern[] = "/tmp/setupdata_bench_machine_XXXXXX";
  const std::string dir = mkdtemp(pattern);
  win::SetCurrentMachine(win::CreateMachine(dir + "/m", win::MachineOptions{}));
  std::ofstream(dir + "/m/drives/c/SETUP.0", std::ios::binary) << Encoded(mode);
  for (auto _ : state) {
    TMachineFileSource file("C:\\SETUP.0");
    auto data = ReadSetupData(file, 0, kNT4);
    benchmark::DoNotOptimize(data.get());
  }
  win::SetCurrentMachine(nullptr);
  std::filesystem::remove_all(dir);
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

// Argument: 0 deflated blocks, 1 stored blocks.
BENCHMARK(ReadFromHostFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadFromMachineFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ReadFromMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
