// Finding data slice files (source folders, DISKn siblings, the disk dialog and the folder
// chosen there), their header, and reading a stream across slice ends.
#include "install/slices.h"

#include "install/newdiskform.h"
#include "slicetest.h"

namespace {

using namespace install_test;

class SlicesTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    resources::RegisterBitmapResources();  // the disk dialog's picture
    SetupState().SourceDir = "C:\\CD\\DISK1";
    DataFiles().CurrentSourceDir = "C:\\CD\\DISK1";
  }
  void TearDown() override {
    DataFiles().SourceFile.Close();
    InstallTest::TearDown();
  }
  void Put(const std::string& path, const std::string& bytes) { PutFile(*machine_, path, bytes); }
  int DiskDialogs() const { return static_cast<int>(CountForms("TNewDiskForm")); }
  std::size_t CountForms(const std::string& name) const {
    std::size_t n = 0;
    for (const std::string& line : Events("form"))
      if (line.find("\"form\":\"" + name + "\"") != std::string::npos &&
          line.find("\"visible\":true") != std::string::npos)
        ++n;
    return n;
  }
  // Reads the stream that starts at byte `start` of slice `first` through the read callback,
  // in blocks of `block` bytes, as the decompressor would.
  std::string ReadStream(std::int32_t first, std::int32_t last, std::int32_t start,
                         std::int32_t size, std::int32_t block = 65536) {
    OpenSourceFile(FindSliceFile(first));
    CheckSliceHeader();
    DataFiles().SourceFile.Seek(start);
    TFileCopyState state;
    state.CurrentSlice = first;
    state.LastSlice = last;
    state.BytesLeft = size;
    std::string data;
    std::string buffer(block, '\0');
    for (std::int32_t n; (n = ReadSliceData(buffer.data(), block, &state)) > 0;)
      data.append(buffer.data(), n);
    EXPECT_EQ(state.BytesLeft, 0);
    lastSlice_ = state.CurrentSlice;
    return data;
  }
  std::int32_t lastSlice_ = 0;
};

TEST_F(SlicesTest, FindsTheSliceInTheFourPlacesInOrderWithoutAsking) {
  struct Case {
    const char* current;
    std::vector<const char*> present;
    const char* found;
  } cases[] = {
      // The current folder before the setup folder.
      {"C:\\Disk", {"C:\\Disk\\SETUP.2", "C:\\CD\\DISK1\\SETUP.2"}, "C:\\Disk\\SETUP.2"},
      {"C:\\Disk", {"C:\\CD\\DISK1\\SETUP.2", "C:\\CD\\DISK2\\SETUP.2"}, "C:\\CD\\DISK1\\SETUP.2"},
      // The siblings: the current folder's first, ".." resolved.
      {"C:\\Other\\DISK1",
       {"C:\\Other\\DISK2\\SETUP.2", "C:\\CD\\DISK2\\SETUP.2"},
       "C:\\Other\\DISK2\\SETUP.2"},
      {"C:\\Disk", {"C:\\CD\\DISK2\\SETUP.2"}, "C:\\CD\\DISK2\\SETUP.2"},
  };
  for (const Case& c : cases) {
    StartMachine(win::MachineOptions());
    SetupState().SourceDir = "C:\\CD\\DISK1";
    DataFiles().CurrentSourceDir = c.current;
    for (const char* path : c.present)
      Put(path, SliceBytes(""));
    EXPECT_EQ(FindSliceFile(2), c.found) << c.current;
    EXPECT_EQ(DiskDialogs(), 0);
  }
}

TEST_F(SlicesTest, ReadsAStreamWithinOneSliceAndAcrossSliceEnds) {
  const std::string data = SampleContents(200000, 1);
  // Slice 1 holds 100 bytes before the stream, the ID and 70000 bytes; slice 2 the next
  // 100000; slice 3 the rest and 5 bytes of the next stream.
  Put("C:\\CD\\DISK1\\SETUP.1",
      SliceBytes(std::string(100, 'x') + "zlb\x1A" + data.substr(0, 70000)));
  Put("C:\\CD\\DISK1\\SETUP.2", SliceBytes(data.substr(70000, 100000)));
  Put("C:\\CD\\DISK1\\SETUP.3", SliceBytes(data.substr(170000) + "next!"));
  for (std::int32_t block : {1 << 16, 7, 70000}) {
    EXPECT_EQ(ReadStream(1, 3, 12 + 104, 200000, block), data) << block;
    EXPECT_EQ(lastSlice_, 3);
    DataFiles().SourceFile.Close();
  }
  EXPECT_EQ(DiskDialogs(), 0);
}

TEST_F(SlicesTest, AStreamEndingAtTheSliceEndDoesNotOpenTheNextSlice) {
  Put("C:\\CD\\DISK1\\SETUP.1", SliceBytes("zlb\x1A"
                                           "abcdef"));
  // No SETUP.2 anywhere: opening it would show the disk dialog.
  EXPECT_EQ(ReadStream(1, 2, 16, 6), "abcdef");
  EXPECT_EQ(lastSlice_, 1);
  EXPECT_EQ(DiskDialogs(), 0);
}

TEST_F(SlicesTest, DamagedSlicesAreCorruptData) {
  struct Case {
    const char* name;
    std::string slice1;
    std::string slice2;
    std::int32_t last;
  } cases[] = {
      {"past LastSlice",
       SliceBytes("zlb\x1A"
                  "abc"),
       SliceBytes("def"), 1},
      {"second slice one byte longer than its header",
       SliceBytes("zlb\x1A"
                  "abc"),
       SliceBytes("def", -1), 2},
      {"second slice one byte shorter than its header",
       SliceBytes("zlb\x1A"
                  "abc"),
       SliceBytes("def", 1), 2},
      {"wrong ID",
       SliceBytes("zlb\x1A"
                  "abc"),
       "qdska33\x1A" + SliceBytes("def").substr(8), 2},
  };
  for (const Case& c : cases) {
    Put("C:\\CD\\DISK1\\SETUP.1", c.slice1);
    Put("C:\\CD\\DISK1\\SETUP.2", c.slice2);
    try {
      ReadStream(1, c.last, 16, 6);
      ADD_FAILURE() << c.name;
    } catch (const Exception& e) {
      EXPECT_EQ(U(e.Message()), "源文件已破损") << c.name;
    }
    DataFiles().SourceFile.Close();
  }
}

TEST_F(SlicesTest, AHeaderShorterThanTwelveBytesIsAnInputOutputError) {
  Put("C:\\CD\\DISK1\\SETUP.1", "qdska32\x1A\x0C");
  OpenSourceFile(FindSliceFile(1));
  EXPECT_THROW(CheckSliceHeader(), EInOutError);
}

TEST_F(SlicesTest, TheDiskDialogsFolderIsUsedAndLookedAtFirstAfterwards) {
  Put("C:\\Disk2\\SETUP.2", SliceBytes(""));
  Put("C:\\Disk2\\SETUP.3", SliceBytes("3 on Disk2"));
  Put("C:\\CD\\DISK1\\SETUP.3", SliceBytes("3 on C"));
  // Blanks around the typed path are ignored.
  Script("wait 安装程序需要下一张盘\nset PathEdit \"  C:\\Disk2  \"\nclick OKButton\n");
  EXPECT_EQ(FindSliceFile(2), "C:\\Disk2\\SETUP.2");
  EXPECT_EQ(DataFiles().CurrentSourceDir, "C:\\Disk2\\");
  EXPECT_EQ(FindSliceFile(3), "C:\\Disk2\\SETUP.3");
  EXPECT_EQ(DiskDialogs(), 1);
}

}  // namespace
