// The file step inside the whole install sequence: a cancel at every check point of a file
// that spans two slices, Abort in every prompt of the step and leaving the disk dialog all
// roll back to the machine as it was, with no temporary file left; single-file mode.
#include "common/fileattr.h"
#include "extracttest.h"
#include "platform/base/fileconst.h"
#include "testsupport/regserver.h"

namespace {

using namespace install_test;

class ExtractCancelTest : public ExtractTest {
 protected:
  void Fresh() {
    StartMachine(win::MachineOptions());
    package_ = mksetup::TPackage();
  }
  void RunSequence() {
    Form().Show();
    Form().RunInstallSequence();
    forms::Application->ProcessMessages();
  }
  // After a rollback: the machine as before, nothing left under a temporary name, and no
  // error box beyond the prompts the test answered.
  void ExpectRolledBack(const std::string& before, int prompts, const std::string& what) {
    EXPECT_FALSE(Form().InstallFinished) << what;
    EXPECT_EQ(Snapshot(), before) << what;
    EXPECT_TRUE(TempFiles("C:").empty()) << what;
    EXPECT_EQ(Boxes("安装程序没有完成"), 0) << what;
    EXPECT_EQ(Boxes(), prompts) << what;
  }
};

TEST_F(ExtractCancelTest, ACancelAtEveryCheckPointRollsBackCompletely) {
  // A file of three blocks that crosses from slice 1 into slice 2, then a small one.
  const std::string big = SampleContents(160000, 5);
  int checkPoints = 0;
  for (int n = 1;; ++n) {
    Fresh();
    AddFile(FileEntry("{app}\\big.dat"), big);
    AddFile(FileEntry("{app}\\small.txt"), "small");
    Build(100000);
    ASSERT_EQ(built_.Data.FileData[0].LastSlice, 2);
    const std::string before = Snapshot();
    int calls = 0;
    SetCancelCheckHook([&calls, n, this] {
      if (++calls == n) Form().CancelRequested = true;
    });
    RunSequence();
    SetCancelCheckHook(nullptr);
    if (Form().InstallFinished) {
      EXPECT_EQ(Read("C:\\App\\big.dat"), big);
      checkPoints = n - 1;
      break;
    }
    ExpectRolledBack(before, 0, "cancel at check point " + std::to_string(n));
    ASSERT_LT(n, 100);
  }
  // Every block of the big file is a check point of its own.
  EXPECT_GE(checkPoints, 3 + 2);
}

TEST_F(ExtractCancelTest, AbortInEveryPromptRollsBackCompletely) {
  struct Case {
    const char* name;
    const char* prompt;  // the text the Abort answer goes to
    std::function<void(ExtractCancelTest&)> prepare;
  };
  const Case cases[] = {
      {"corrupt data", "源文件已破损",
       [](ExtractCancelTest& t) {
         t.AddFile(FileEntry("{app}\\a.dat"), SampleContents(20000, 2));
         t.Build();
         std::string slice = t.built_.Slices[0];
         slice[12 + 4 + 1000] ^= 0x33;
         PutFile(*t.machine_, "C:\\Src\\SETUP.1", slice);
       }},
      {"read-only existing file", "只读",
       [](ExtractCancelTest& t) {
         PutFile(*t.machine_, "C:\\App\\a.txt", "old");
         win::SetFileAttributesA("C:\\App\\a.txt", win::FILE_ATTRIBUTE_READONLY);
         t.AddFile(FileEntry("{app}\\b.txt"), "b");
         t.AddFile(FileEntry("{app}\\a.txt"), "new");
         t.Build();
       }},
      {"self-registration", "DLL/OCX",
       [](ExtractCancelTest& t) {
         TFileItem entry = FileEntry("{app}\\reg.dll");
         entry.Flags = fxSelfRegister;
         t.AddFile(entry, "MZ no library");
         t.Build();
       }},
      {"font", "AddFontResource",
       [](ExtractCancelTest& t) {
         TFileItem entry = FileEntry("{app}\\bad.ttf");
         entry.FontName = "Bad";
         t.AddFile(entry, "no font");
         t.Build();
       }},
  };
  for (const Case& c : cases) {
    Fresh();
    c.prepare(*this);
    const std::string before = Snapshot();
    Script(std::string("answer abort ") + c.prompt + "\n");
    RunSequence();
    ExpectRolledBack(before, 1, c.name);
  }
}

TEST_F(ExtractCancelTest, LeavingTheDiskDialogRollsBackWithoutAnErrorBox) {
  AddFile(FileEntry("{app}\\a.dat"), SampleContents(3000, 4));
  AddFile(FileEntry("{app}\\b.dat"), SampleContents(3000, 5));
  Build(2000);
  ASSERT_GE(built_.Slices.size(), 3u);
  // Only the first disk is there.
  for (std::size_t n = 2; n <= built_.Slices.size(); ++n)
    ASSERT_TRUE(win::DeleteFileA("C:\\Src\\SETUP." + std::to_string(n)));
  const std::string before = Snapshot();
  // Cancel, No: the dialog stays; Cancel, Yes: the installation is rolled back silently.
  Script(
      "wait 安装程序需要下一张盘\nanswer no 退出安装\nclick CancelButton\n"
      "wait 安装程序需要下一张盘\nanswer yes 退出安装\nclick CancelButton\n");
  RunSequence();
  ExpectRolledBack(before, 2, "disk dialog");
}

TEST_F(ExtractCancelTest, SingleFileModeReadsTheStreamsAfterTheDataOffset) {
  AddFile(FileEntry("{app}\\a.dat"), SampleContents(100000, 6));
  AddFile(FileEntry("{app}\\b.txt"), "b");
  const mksetup::TSingleFile single =
      mksetup::BuildSingleFile(package_, "MZ prefix", mksetup::TBlockMode::Deflated);
  PutFile(*machine_, "C:\\Src\\SETUP.BIN", single.Bytes);
  TSetupState& state = SetupState();
  state.SourceDir = "C:\\Src";
  state.SingleFileMode = true;
  state.SetupFileName = "C:\\Src\\SETUP.BIN";
  state.SetupDataOffset = static_cast<std::int32_t>(single.SetupDataOffset);
  state.FileDataOffset = static_cast<std::int32_t>(single.FileDataOffset);
  for (std::size_t i = 0; i < single.Data.Files.size(); ++i) {
    state.FileEntries.push_back(std::make_unique<TFileItem>(single.Data.Files[i]));
    state.FileDataEntries.push_back(std::make_unique<TFileDataItem>(single.Data.FileData[i]));
  }
  RunSequence();
  EXPECT_TRUE(Form().InstallFinished);
  EXPECT_EQ(Read("C:\\App\\a.dat"), SampleContents(100000, 6));
  EXPECT_EQ(Read("C:\\App\\b.txt"), "b");
}

}  // namespace
