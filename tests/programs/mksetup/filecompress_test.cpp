// Compressing files on several threads and writing them straight into the output folder: the
// same bytes as one thread and as the build in memory, whatever waits in temporary files; the
// memory budget of the streams waiting for their turn.
#include "programs/mksetup/filecompress.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

#include "common/exception.h"
#include "programs/mksetup/output.h"
#include "programs/mksetup/packagewriter.h"
#include "programs/mksetup/slices.h"

namespace {

using mksetup::TBlockMode;

std::string TempFolder(const std::string& name) {
  std::string dir = testing::TempDir() + "/mksetup-compress-" + name;
  std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str());
  return dir;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Text that deflate shrinks and bytes it cannot, so streams differ in size and time.
std::string Contents(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  std::uint32_t x = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < size; ++i) {
    x = x * 1103515245u + 12345u;
    bytes[i] = (i / 4096) % 2 ? static_cast<char>(x >> 24) : "setup data "[i % 11];
  }
  return bytes;
}

// Files from empty to 700 KiB, some in memory, some host files in dir.
mksetup::TPackage ManyFiles(const std::string& dir) {
  mksetup::TPackage package;
  package.Data.Header.ProductName = "p";
  const std::size_t sizes[] = {0, 1, 700000, 300, 90000, 5, 250000, 17, 4096, 123456, 2, 64000};
  for (std::size_t i = 0; i < 40; ++i) {
    TFileItem item;
    item.DestName = "{app}\\f" + std::to_string(i);
    const std::string contents = Contents(sizes[i % std::size(sizes)], static_cast<unsigned>(i));
    if (i % 3 == 0) {
      const std::string path = dir + "/source" + std::to_string(i);
      std::ofstream(path, std::ios::binary) << contents;
      package.AddHostFile(item, path);
    } else {
      package.AddFile(item, contents);
    }
  }
  return package;
}

TEST(CompressFile, StreamIsCompressingTheWholeFileWhereverItWaits) {
  // Sizes around the pieces that are read at a time (4 x 65535 bytes).
  for (std::size_t size : {300000u, 262140u, 262139u, 524280u, 40000u})
    for (TBlockMode mode : {TBlockMode::Deflated, TBlockMode::Stored}) {
      SCOPED_TRACE(testing::Message() << size << " bytes, mode " << static_cast<int>(mode));
      const std::string contents = Contents(size, 7);
      const mksetup::TFileStream whole = mksetup::MakeFileStream(contents, mode);
      // All in memory, spilled after 100 bytes, spilled at once.
      for (std::size_t memoryLimit : {std::size_t{1} << 24, std::size_t{100}, std::size_t{0}}) {
        SCOPED_TRACE(memoryLimit);
        mksetup::TCompressedFile file = mksetup::CompressFile(
            mksetup::TFileSource::InMemory(contents), mode, memoryLimit, testing::TempDir());
        std::string bytes;
        file.Stream.ForEachPiece([&](const char* p, std::size_t n) { bytes.append(p, n); });
        EXPECT_TRUE(bytes == whole.Bytes) << bytes.size() << " bytes, not " << whole.Bytes.size();
        EXPECT_EQ(file.CompressedSize, whole.CompressedSize);
        EXPECT_EQ(file.UncompressedSize, contents.size());
        EXPECT_EQ(file.Adler, whole.Adler);
      }
    }
}

TEST(BuildPackage, AnyNumberOfThreadsGivesTheBytesOfOne) {
  const mksetup::TPackage package = ManyFiles(TempFolder("threads"));
  for (std::uint32_t sliceSize : {0u, 100000u}) {
    const mksetup::TBuiltPackage one =
        mksetup::BuildPackage(package, {TBlockMode::Deflated, sliceSize, 1});
    for (unsigned threads : {2u, 3u, 8u}) {
      SCOPED_TRACE(testing::Message() << sliceSize << " bytes a slice, " << threads << " threads");
      const mksetup::TBuiltPackage many =
          mksetup::BuildPackage(package, {TBlockMode::Deflated, sliceSize, threads});
      EXPECT_EQ(many.SetupData, one.SetupData);
      EXPECT_EQ(many.Slices, one.Slices);
    }
  }
}

// The first stream is taken slowly: its taker waits until every worker has stopped. The
// finished streams then waiting for their turn hold no more than half the budget and one
// stream per worker, begun just under it; without the budget they would hold all the files.
TEST(CompressInOrder, StreamsWaitingForTheirTurnKeepToTheMemoryBudget) {
  constexpr std::size_t kFiles = 24, kFileSize = 100000, kThreads = 3;
  constexpr std::size_t kBudget = 1u << 20;
  constexpr std::size_t kStreamLimit = 256 * 1024;  // the least a stream in the making may hold
  std::vector<mksetup::TFileSource> files;
  for (std::size_t i = 0; i < kFiles; ++i) {
    std::string bytes(kFileSize, '\0');
    std::uint32_t x = static_cast<std::uint32_t>(i) + 1;
    for (char& c : bytes)  // stored: each stream holds its file's size
      c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    files.push_back(mksetup::TFileSource::InMemory(bytes));
  }
  std::mutex mutex;
  std::condition_variable stopped;
  bool allWaiting = false;
  std::size_t mostWaiting = 0;  // the most the finished streams held when the workers stopped
  mksetup::TCompressOptions options;
  options.Threads = kThreads;
  options.SpillDir = testing::TempDir();
  options.MemoryBudget = kBudget;
  options.OnWorkersWaiting = [&](std::size_t finishedBytes) {
    std::lock_guard<std::mutex> lock(mutex);
    mostWaiting = std::max(mostWaiting, finishedBytes);
    allWaiting = true;
    stopped.notify_all();
  };
  std::vector<std::size_t> taken;
  mksetup::CompressInOrder(files, TBlockMode::Stored, options,
                           [&](std::size_t i, mksetup::TCompressedFile& file) {
                             if (i == 0) {
                               std::unique_lock<std::mutex> lock(mutex);
                               stopped.wait(lock, [&] { return allWaiting; });
                             }
                             EXPECT_EQ(file.UncompressedSize, kFileSize);
                             taken.push_back(i);
                           });
  ASSERT_EQ(taken.size(), kFiles);
  EXPECT_TRUE(std::is_sorted(taken.begin(), taken.end()));
  // Some streams did wait for the first, and no more than the budget allows.
  EXPECT_GT(mostWaiting, kFileSize);
  EXPECT_LE(mostWaiting, kBudget / 2 + kThreads * kStreamLimit);
}

TEST(BuildPackage, TheFirstFailingFileInListOrderIsReported) {
  const std::string dir = TempFolder("missing");
  mksetup::TPackage package = ManyFiles(dir);
  // Files 9 and 30 are host files; both vanish, 30 is likely done first by some thread.
  std::remove((dir + "/source9").c_str());
  std::remove((dir + "/source30").c_str());
  for (unsigned threads : {1u, 4u}) {
    try {
      mksetup::BuildPackage(package, {TBlockMode::Deflated, 0, threads});
      FAIL() << "no error";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message().find("source9\": No such file"), std::string::npos) << e.Message();
    }
  }
}

TEST(WriteDescribedPackage, WritesTheBytesOfTheBuildInMemory) {
  const std::string dir = TempFolder("write");
  const mksetup::TPackage package = ManyFiles(dir);
  mksetup::TOutputOptions options;
  options.Build.SliceSize = 200000;
  options.Layout = mksetup::TLayout::DiskFolders;
  const mksetup::TWrittenPackage written =
      mksetup::WriteDescribedPackage(dir + "/out", package, options);
  const auto planned =
      mksetup::PlanOutput(mksetup::BuildPackage(package, options.Build), options.Layout);
  ASSERT_EQ(written.Files.size(), planned.size());
  EXPECT_EQ(written.SliceCount, planned.size() - 1);
  for (std::size_t i = 0; i < planned.size(); ++i) {
    EXPECT_EQ(written.Files[i].RelPath, planned[i].RelPath);
    EXPECT_EQ(written.Files[i].Size, planned[i].Bytes.size());
    EXPECT_EQ(Slurp(dir + "/out/" + planned[i].RelPath), planned[i].Bytes) << planned[i].RelPath;
  }

  options.SingleFile = true;
  options.Prefix = "prefix bytes";
  const mksetup::TWrittenPackage single =
      mksetup::WriteDescribedPackage(dir + "/single", package, options);
  const mksetup::TSingleFile inMemory =
      mksetup::BuildSingleFile(package, options.Prefix, options.Build.Mode);
  EXPECT_EQ(Slurp(dir + "/single/SETUP.BIN"), inMemory.Bytes);
  EXPECT_EQ(single.SetupDataOffset, inMemory.SetupDataOffset);
  EXPECT_EQ(single.FileDataOffset, inMemory.FileDataOffset);
}

TEST(WriteDescribedPackage, AFailureLeavesTheOldOutputAndNoTemporaries) {
  const std::string dir = TempFolder("fail");
  mksetup::TPackage package = ManyFiles(dir);
  mksetup::TOutputOptions options;
  options.Build.SliceSize = 100000;
  mksetup::WriteDescribedPackage(dir + "/out", package, options);
  const std::string before = Slurp(dir + "/out/SETUP.0");
  // A source vanishes after several slices have been written.
  std::remove((dir + "/source36").c_str());
  EXPECT_THROW(mksetup::WriteDescribedPackage(dir + "/out", package, options), Exception);
  EXPECT_EQ(Slurp(dir + "/out/SETUP.0"), before);
  const std::string leftovers = dir + "/leftovers";
  std::system(
      ("ls -A '" + dir + "/out' | grep -v '^SETUP\\.[0-9]*$' > '" + leftovers + "'").c_str());
  EXPECT_EQ(Slurp(leftovers), "");
}

}  // namespace
