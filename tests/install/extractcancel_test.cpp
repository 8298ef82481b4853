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
  // The snapshot with the write times of INI files left out: an entry written and removed
  // again leaves the file's content as it was, with a new write time.
  static std::string WithoutIniTimes(const std::string& snapshot) {
    std::string out;
    std::size_t at = 0;
    while (at < snapshot.size()) {
      std::size_t end = snapshot.find('\n', at);
      if (end == std::string::npos) end = snapshot.size();
      std::string line = snapshot.substr(at, end - at);
      const std::size_t ini = line.find(".INI ");
      if (ini != std::string::npos) {
        // NAME ATTRS SIZE DATE TIME HASH: drop DATE and TIME.
        std::vector<std::string> parts;
        for (std::size_t from = ini + 5, to; from <= line.size(); from = to + 1) {
          to = line.find(' ', from);
          if (to == std::string::npos) to = line.size();
          parts.push_back(line.substr(from, to - from));
        }
        if (parts.size() == 5)
          line = line.substr(0, ini + 5) + parts[0] + " " + parts[1] + " " + parts[4];
      }
      out += line + "\n";
      at = end + 1;
    }
    return out;
  }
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
    EXPECT_EQ(WithoutIniTimes(Snapshot()), WithoutIniTimes(before)) << what;
    EXPECT_TRUE(TempFiles("C:").empty()) << what;
    EXPECT_EQ(Boxes("安装程序没有完成"), 0) << what;
    EXPECT_EQ(Boxes(), prompts) << what;
  }
};

TEST_F(ExtractCancelTest, ACancelAtEveryCheckPointRollsBackCompletely) {
  // A file of three blocks that crosses from slice 1 into slice 2, then a small one.
  const std::string big = SampleContents(300000, 5);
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

// A folder left for the end that holds a file of the installation is empty only once the
// replay has deleted the file: then it goes, and the application folder around it.
TEST_F(ExtractCancelTest, AFolderLeftForTheEndThatHeldAFileGoesWithTheRollback) {
  AddDir("{app}\\Help", dxRemoveAtEnd);
  TFileItem helper = FileEntry("{app}\\Help\\helper.exe");
  helper.Flags = fxDeleteAtEnd;
  AddFile(helper, "helper");
  AddFile(FileEntry("{app}\\b.txt"), "b");
  Build();
  const std::string before = Snapshot();
  SetCancelCheckHook([this] {
    if (IsExistingFile("C:\\App\\Help\\helper.exe")) Form().CancelRequested = true;
  });
  RunSequence();
  SetCancelCheckHook(nullptr);
  ExpectRolledBack(before, 0, "cancel after the helper");
  EXPECT_FALSE(IsExistingDir("C:\\App"));
}

TEST_F(ExtractCancelTest, AbortInEveryPromptRollsBackCompletely) {
  enum Kind { kCorrupt, kReadOnly, kSelfRegister, kFont, kShared };
  struct Case {
    Kind kind;
    const char* prompt;  // the text the Abort answer goes to
  } cases[] = {{kCorrupt, "源文件已破损"},
               {kReadOnly, "只读"},
               {kSelfRegister, "DLL/OCX"},
               {kFont, "AddFontResource"},
               // Without administrative rights on NT the shared count cannot be raised.
               {kShared, "SharedDLLs"}};
  for (const Case& c : cases) {
    Fresh();
    if (c.kind == kShared) {
      win::MachineOptions options;
      options.admin = false;
      StartMachine(options);
      TFileItem entry = FileEntry("{app}\\s.dll");
      entry.Flags = fxRefCounted;
      AddFile(entry, "shared");
      Build();
    } else if (c.kind == kCorrupt) {
      AddFile(FileEntry("{app}\\a.dat"), SampleContents(20000, 2));
      Build();
      std::string slice = built_.Slices[0];
      slice[12 + 4 + 1000] ^= 0x33;
      PutFile(*machine_, "C:\\Src\\SETUP.1", slice);
    } else if (c.kind == kReadOnly) {
      PutFile(*machine_, "C:\\App\\a.txt", "old");
      win::SetFileAttributesA("C:\\App\\a.txt", win::FILE_ATTRIBUTE_READONLY);
      AddFile(FileEntry("{app}\\b.txt"), "b");
      AddFile(FileEntry("{app}\\a.txt"), "new");
      Build();
    } else {
      TFileItem entry = FileEntry(c.kind == kFont ? "{app}\\bad.ttf" : "{app}\\reg.dll");
      if (c.kind == kFont) entry.FontName = "Bad";
      if (c.kind == kSelfRegister) entry.Flags = fxSelfRegister;
      AddFile(entry, "neither a font nor a library");
      Build();
    }
    const std::string before = Snapshot();
    Script(std::string("answer abort ") + c.prompt + "\n");
    RunSequence();
    ExpectRolledBack(before, 1, c.prompt);
  }
}

TEST_F(ExtractCancelTest, LeavingTheDiskDialogRollsBackWithoutAnErrorBox) {
  AddFile(FileEntry("{app}\\a.dat"), SampleContents(10000, 4));
  AddFile(FileEntry("{app}\\b.dat"), SampleContents(10000, 5));
  Build(2000);
  ASSERT_GE(built_.Slices.size(), 3u);
  // Only the first disk is there.
  for (std::size_t n = 2; n <= built_.Slices.size(); ++n)
    ASSERT_TRUE(win::DeleteFileA("C:\\Src\\SETUP." + std::to_string(n)));
  const std::string before = Snapshot();
  // Cancel, Yes: rolled back silently (Cancel, No keeps the dialog: the dialog's own test).
  Script("wait 安装程序需要下一张盘\nanswer yes 退出安装\nclick CancelButton\n");
  RunSequence();
  ExpectRolledBack(before, 1, "disk dialog");
}

TEST_F(ExtractCancelTest, SingleFileModeReadsTheStreamsAfterTheDataOffset) {
  AddFile(FileEntry("{app}\\a.dat"), SampleContents(100000, 6));
  AddFile(FileEntry("{app}\\b.txt"), "b");
  BuildSingleFile();
  RunSequence();
  EXPECT_TRUE(Form().InstallFinished);
  EXPECT_EQ(Read("C:\\App\\a.dat"), SampleContents(100000, 6));
  EXPECT_EQ(Read("C:\\App\\b.txt"), "b");
}

}  // namespace
