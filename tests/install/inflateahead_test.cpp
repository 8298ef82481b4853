// The file step with its streams inflated ahead on a second thread against the same step on
// one thread: for every case (damaged streams, faults of reads and writes, kept files, slices,
// cancels) the machine, the undo log, the prompts, the gauge and the cancel check points come
// out the same, and the worker did take streams.
#include <functional>
#include <future>

#include "extracttest.h"
#include "install/aheadworker.h"
#include "install/inflateahead.h"
#include "platform/base/fileconst.h"
#include "platform/host/processors.h"
#include "platform/kernel32/faults.h"

namespace {

using namespace install_test;

// What a run of the file step leaves behind and showed.
struct TOutcome {
  bool Aborted = false;
  bool ThreadsLeft = false;
  std::string Machine;
  std::vector<std::string> Records;
  std::vector<std::string> Boxes;
  std::int64_t Progress = 0;
  int CheckPoints = 0;
};

class InflateAheadTest : public ExtractTest {
 protected:
  void TearDown() override {
    SetInflateAheadMode(TInflateAheadMode::kAuto);
    SetInflateAheadRingFullHook(nullptr);
    ExtractTest::TearDown();
  }

  // The package: a first file (its stream opens the slice), one larger than the worker's
  // ring, empty and small files in two folders, a middle-sized one.
  void AddFiles() {
    contents_.clear();
    const auto add = [this](const std::string& dest, std::string bytes) {
      AddFile(FileEntry(dest), bytes);
      contents_.push_back(std::move(bytes));
    };
    add("{app}\\A\\first.txt", "first");
    add("{app}\\A\\big.dat", SampleContents(5 << 20, 1));
    add("{app}\\A\\empty.txt", "");
    for (int i = 3; i < 10; ++i)
      add("{app}\\B\\f" + std::to_string(i) + ".txt", SampleContents(300 * i, i));
    add("{app}\\A\\mid.dat", SampleContents(200000, 10));
    add("{app}\\B\\last.txt", "last");
  }

  // The compressed byte of file `file` at the middle of its stream, flipped in its slice.
  void DamageStream(std::size_t file, std::int32_t at) {
    const TFileDataItem& data = built_.Data.FileData[file];
    std::string& slice = built_.Slices[static_cast<std::size_t>(data.FirstSlice - 1)];
    slice[static_cast<std::size_t>(data.StartOffset + at)] ^= 0x55;
    PutFile(*machine_, "C:\\Src\\SETUP." + std::to_string(data.FirstSlice), slice);
  }

  // A file that was there before, at a fixed time, so that runs at two moments compare.
  void PutOldFile(const std::string& path) {
    PutFile(*machine_, path, "old");
    const win::HANDLE file =
        win::CreateFileA(path, win::GENERIC_WRITE, 0, nullptr, win::OPEN_EXISTING, 0, 0);
    ASSERT_NE(file, win::INVALID_HANDLE_VALUE);
    EXPECT_TRUE(win::SetFileTime(file, &kEntryTime, nullptr, &kEntryTime));
    win::CloseHandle(file);
  }

  static constexpr std::uint32_t kSingleFile = ~0u;

  TOutcome Run(std::uint32_t sliceSize, const std::function<void()>& arrange,
               TInflateAheadMode mode) {
    StartMachine(win::MachineOptions());
    package_ = mksetup::TPackage();
    AddFiles();
    if (sliceSize == kSingleFile)
      BuildSingleFile();
    else
      Build(sliceSize);
    cancelAt_ = 0;
    arrange();
    SetInflateAheadMode(mode);
    TOutcome out;
    SetCancelCheckHook([this, &out] {
      if (++out.CheckPoints == cancelAt_) Form().CancelRequested = true;
    });
    try {
      Extract();
    } catch (const EAbort&) {
      out.Aborted = true;
    }
    SetCancelCheckHook(nullptr);
    // The worker's thread ends with the step on every path.
    out.ThreadsLeft = InflateAheadThreads() != 0;
    // The slices' write times are those of the package's making.
    const std::string machine = Snapshot();
    for (std::size_t at = 0, end; at < machine.size(); at = end + 1) {
      end = std::min(machine.find('\n', at), machine.size());
      if (machine.compare(at, 7, "C:\\Src\\") != 0) out.Machine += machine.substr(at, end - at + 1);
    }
    out.Records = RecordTexts(Form().UndoLog);
    out.Boxes = Events("messagebox");
    out.Progress = Form().Progress();
    return out;
  }

  std::vector<std::string> contents_;
  int cancelAt_ = 0;
};

TEST_F(InflateAheadTest, GivesWhatOneThreadGivesInEveryCase) {
  const auto nothing = [] {};
  const auto ignoreCorrupt = [this] { Script("answer ignore 源文件已破损\n"); };
  struct Case {
    const char* name;
    std::uint32_t sliceSize;  // 0: one slice; kSingleFile
    std::function<void()> arrange;
    bool aborted;
    int boxes;
  } cases[] = {
      {"new files", 0, nothing, false, 0},
      {"slices of 256 KiB, the large file across many", 256 << 10, nothing, false, 0},
      {"single-file mode", kSingleFile, nothing, false, 0},
      {"single-file mode, a wrong checksum", kSingleFile,
       [&] {
         SetupState().FileEntries[3]->Adler += 1;
         ignoreCorrupt();
       },
       false, 1},
      {"kept existing files between streams taken", 0,
       [this] {
         PutOldFile("C:\\App\\A\\big.dat");
         PutOldFile("C:\\App\\B\\f5.txt");
         SetupState().FileEntries[1]->CopyMode = exSkipExisting;
         SetupState().FileEntries[5]->CopyMode = exSkipExisting;
       },
       false, 0},
      {"a damaged block in the large file, retried, then ignored", 0,
       [this] {
         DamageStream(1, 4 + 700000);
         Script("answer retry 源文件已破损\nanswer ignore 源文件已破损\n");
       },
       false, 2},
      {"a damaged stream ID", 0,
       [&] {
         DamageStream(4, 1);
         ignoreCorrupt();
       },
       false, 1},
      {"more data than the entry's size", 0,
       [&] {
         SetupState().FileEntries[1]->UncompressedSize -= 1;
         ignoreCorrupt();
       },
       false, 1},
      {"a wrong checksum", 0,
       [&] {
         SetupState().FileEntries[6]->Adler += 1;
         ignoreCorrupt();
       },
       false, 1},
      {"a stream that runs past the slice's end", 0,
       [&] {
         SetupState().FileEntries[11]->CompressedSize += 100;
         ignoreCorrupt();
       },
       false, 1},
      {"a read that fails in the large file, retried", 0,
       [this] {
         win::InjectFault(win::FaultPoint::ReadFile, 12, win::ERROR_DISK_FULL);
         Script("answer retry C:\\App\\A\\big.dat\n");
       },
       false, 1},
      {"the stream ID's read fails, ignored", 0,
       [this] {
         // The slice header (two reads), the first file's ID and block, then big.dat's ID.
         win::InjectFault(win::FaultPoint::ReadFile, 5, win::ERROR_DISK_FULL);
         Script("answer ignore C:\\App\\A\\big.dat\n");
       },
       false, 1},
      {"a write that fails in a small file, ignored", 0,
       [this] {
         win::InjectFault(win::FaultPoint::WriteFile, 85, win::ERROR_DISK_FULL);
         Script("answer ignore C:\\App\\\n");
       },
       false, 1},
      {"cancelled in the large file", 0, [this] { cancelAt_ = 20; }, true, 0},
      {"cancelled in a small file", 0, [this] { cancelAt_ = 50; }, true, 0},
      {"Abort in the prompt of a damaged stream", 0,
       [this] {
         DamageStream(8, 4 + 100);
         Script("answer abort 源文件已破损\n");
       },
       true, 1},
  };
  for (const Case& c : cases) {
    const std::size_t takenBefore = InflateAheadStreamsTaken();
    const TOutcome ahead = Run(c.sliceSize, c.arrange, TInflateAheadMode::kOn);
    const std::size_t taken = InflateAheadStreamsTaken() - takenBefore;
    const TOutcome oneThread = Run(c.sliceSize, c.arrange, TInflateAheadMode::kOff);
    EXPECT_EQ(InflateAheadStreamsTaken() - takenBefore, taken) << c.name;
    EXPECT_GT(taken, 0u) << c.name;
    EXPECT_EQ(ahead.Machine, oneThread.Machine) << c.name;
    EXPECT_EQ(ahead.Records, oneThread.Records) << c.name;
    EXPECT_EQ(ahead.Boxes, oneThread.Boxes) << c.name;
    EXPECT_EQ(ahead.Progress, oneThread.Progress) << c.name;
    EXPECT_EQ(ahead.CheckPoints, oneThread.CheckPoints) << c.name;
    EXPECT_EQ(ahead.Aborted, c.aborted) << c.name;
    EXPECT_FALSE(ahead.ThreadsLeft) << c.name;
    EXPECT_EQ(static_cast<int>(ahead.Boxes.size()), c.boxes) << c.name;
    EXPECT_TRUE(TempFiles("C:").empty()) << c.name;
  }
}

TEST_F(InflateAheadTest, InstallsEveryFileWithTheWorker) {
  SetInflateAheadMode(TInflateAheadMode::kOn);
  AddFiles();
  Build();
  const std::size_t takenBefore = InflateAheadStreamsTaken();
  Extract();
  // Every stream but the first, which opened the slice.
  EXPECT_EQ(InflateAheadStreamsTaken() - takenBefore, contents_.size() - 1);
  const std::vector<std::string> dest = {"A\\first.txt", "A\\big.dat", "A\\empty.txt"};
  for (std::size_t i = 0; i < dest.size(); ++i)
    EXPECT_EQ(Read("C:\\App\\" + dest[i]), contents_[i]) << dest[i];
  for (std::size_t i = 3; i < 10; ++i)
    EXPECT_EQ(Read("C:\\App\\B\\f" + std::to_string(i) + ".txt"), contents_[i]) << i;
  EXPECT_EQ(Read("C:\\App\\A\\mid.dat"), contents_[10]);
  EXPECT_EQ(Read("C:\\App\\B\\last.txt"), contents_[11]);
  EXPECT_EQ(Form().Progress(), TotalCompressed());
}

// Left to itself the step starts a worker only for streams worth a thread: a package of a few
// small files installs on one thread, the package above with the worker.
TEST_F(InflateAheadTest, OnItsOwnTheStepInflatesAheadOnlyWhereItPays) {
  if (host::UsableProcessors() < 2) GTEST_SKIP() << "one processor: never ahead";
  SetInflateAheadMode(TInflateAheadMode::kAuto);
  for (unsigned i = 0; i < 4; ++i)
    AddFile(FileEntry("{app}\\small" + std::to_string(i) + ".dat"), SampleContents(20000, i));
  Build();
  std::size_t takenBefore = InflateAheadStreamsTaken();
  Extract();
  EXPECT_EQ(InflateAheadStreamsTaken(), takenBefore) << "a few small files";

  StartMachine(win::MachineOptions());
  package_ = mksetup::TPackage();
  AddFiles();
  Build();
  takenBefore = InflateAheadStreamsTaken();
  Extract();
  EXPECT_EQ(InflateAheadStreamsTaken() - takenBefore, contents_.size() - 1) << "the package above";
}

// The interface thread stops at the second file's first check point (1: the first file's
// read; 2: its end; 3: the second's read) until the worker has no room left and waits, then
// goes on: the worker must go on too.
TEST_F(InflateAheadTest, AWorkerWithoutRoomGoesOnWhenTheStepDoes) {
  struct Case {
    const char* name;
    std::size_t files;
    std::size_t size;
  } cases[] = {
      // The large file fills the ring and then passes through it, wrapping.
      {"a file larger than the ring", 1, 5 << 20},
      // Empty files make events but no blocks: the events run out first.
      {"thousands of empty files", 3000, 0},
  };
  for (const Case& c : cases) {
    StartMachine(win::MachineOptions());
    package_ = mksetup::TPackage();
    SetInflateAheadMode(TInflateAheadMode::kOn);
    std::vector<std::string> contents = {"first"};
    for (std::size_t i = 0; i < c.files; ++i)
      contents.push_back(SampleContents(c.size, static_cast<unsigned>(i)));
    for (std::size_t i = 0; i < contents.size(); ++i)
      AddFile(FileEntry("{app}\\f" + std::to_string(i) + ".dat"), contents[i]);
    Build();
    std::promise<void> full;
    std::future<void> noRoom = full.get_future();
    std::atomic<bool> told{false};
    SetInflateAheadRingFullHook([&] {
      if (!told.exchange(true)) full.set_value();
    });
    int checkPoints = 0;
    bool waited = false;
    SetCancelCheckHook([&] {
      if (++checkPoints == 3)
        waited = noRoom.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    });
    Extract();
    SetCancelCheckHook(nullptr);
    SetInflateAheadRingFullHook(nullptr);
    EXPECT_TRUE(waited) << c.name;
    for (std::size_t i = 0; i < contents.size(); i += std::max<std::size_t>(1, c.files / 10))
      EXPECT_EQ(Read("C:\\App\\f" + std::to_string(i) + ".dat"), contents[i]) << c.name;
    EXPECT_EQ(Read("C:\\App\\f" + std::to_string(c.files) + ".dat"), contents.back()) << c.name;
  }
}

}  // namespace
