// CreateDirPath: parents made and recorded first, roots never, existing directories only
// with cdRecordExisting, the remove-at-end list, the shell notifications, and the error for
// a directory that cannot be made.
#include "install/createdir.h"

#include "common/fileattr.h"
#include "installtest.h"
#include "platform/base/codepage.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/paths.h"
#include "support/instfunc.h"

namespace {

using namespace install_test;

// The tests run CreateDirPath on the test machine and compare what it leaves with what the flags
// ask for: the records in the form's undo log, the RemoveAtEndDirs list of the setup state and the
// directories on disk.
class CreateDirPathTest : public InstallTest {
 protected:
  void SetUp() override {
    InstallTest::SetUp();
    Form();  // the undo log the directories are recorded in
  }
  // A log that was never written reads as an empty string, because the iterator of a stream that
  // failed to open is at its end at once.
  std::string ShellLog() const {
    std::ifstream in(machine_->Dir() + "/state/shell.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(CreateDirPathTest, MakesMissingParentsFirstAndRollbackRemovesThemInReverse) {
  const std::string before = Snapshot();
  CreateDirPath("C:\\A\\B\\C\\", 0);
  EXPECT_EQ(RecordTexts(Form().UndoLog),
            (std::vector<std::string>{"1 2 C:\\A", "1 2 C:\\A\\B", "1 2 C:\\A\\B\\C"}));
  // The reverse order matters: C:\A can be removed only once C and then B have gone from inside
  // it. The trailing backslash of the path added no fourth record.
  EXPECT_TRUE(Form().UndoLog.Replay(false));
  EXPECT_EQ(Snapshot(), before);
}

// Folder names that end in a character whose second byte has the code of "\\" (淺 9C 5C, 乗
// 81 5C): each folder is made once, parents first, under its own name.
TEST_F(CreateDirPathTest, ChineseNamesEndingInTheBackslashCodeAreMadeWhole) {
  const std::string before = Snapshot();
  // In the ANSI code page 淺色 has a 5C byte inside the name, so a split by bytes would cut it in
  // two, and stripping every 5C from the end of the path would damage 乗 as well.
  CreateDirPath(win::Utf8ToAnsi("C:\\淺\\淺色\\乗\\"), 0);
  EXPECT_EQ(RecordTexts(Form().UndoLog),
            (std::vector<std::string>{"1 2 C:\\淺", "1 2 C:\\淺\\淺色", "1 2 C:\\淺\\淺色\\乗"}));
  EXPECT_TRUE(IsExistingDir(win::Utf8ToAnsi("C:\\淺\\淺色\\乗")));
  EXPECT_TRUE(Form().UndoLog.Replay(false));
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(CreateDirPathTest, RecordsWhatTheFlagsAsk) {
  struct Case {
    const char* path;
    unsigned flags;
    std::vector<std::string> records;
    std::vector<std::string> removeAtEnd;
  };
  // An existing directory is recorded only with cdRecordExisting and only as the last one of the
  // path, so C:\Old\Sub\New records neither Old nor Sub. With cdNotifyShell the second number of a
  // record is 18 instead of 2.
  const Case cases[] = {
      // C:\Old\Sub exists already.
      {"C:\\Old\\Sub", 0, {}, {}},
      {"C:\\Old\\Sub", cdRecordExisting, {"1 2 C:\\Old\\Sub"}, {}},  // not its parent
      {"C:\\Old\\Sub\\New", cdRecordExisting, {"1 2 C:\\Old\\Sub\\New"}, {}},
      {"C:\\Keep\\Me", cdNoUndo, {}, {}},
      {"C:\\Tmp\\Work", cdRemoveAtEnd, {}, {"C:\\Tmp", "C:\\Tmp\\Work"}},
      {"C:\\Shell\\Dir", cdNotifyShell, {"1 18 C:\\Shell", "1 18 C:\\Shell\\Dir"}, {}},
      {"C:\\", cdRecordExisting, {}, {}},  // drive roots are never recorded
      {"C:", cdRecordExisting, {}, {}},
      {"", cdRecordExisting, {}, {}},
  };
  for (const Case& c : cases) {
    // Each row needs a new machine, or the directories and list entries of the row before would
    // show up in its results.
    StartMachine(win::MachineOptions());
    ASSERT_TRUE(win::CreateDirectoryA("C:\\Old", nullptr));
    ASSERT_TRUE(win::CreateDirectoryA("C:\\Old\\Sub", nullptr));
    Form();
    CreateDirPath(c.path, c.flags);
    EXPECT_EQ(RecordTexts(Form().UndoLog), c.records) << c.path << " " << c.flags;
    EXPECT_EQ(SetupState().RemoveAtEndDirs, c.removeAtEnd) << c.path;
    if (*c.path) {
      EXPECT_TRUE(IsExistingDir(c.path)) << c.path;
    }
  }
}

TEST_F(CreateDirPathTest, TellsTheShellOfEachDirectoryMade) {
  ASSERT_TRUE(win::CreateDirectoryA("C:\\Shell", nullptr));
  // C:\Shell exists already and gets no SHCNE_MKDIR of its own; it is named only as the parent of
  // A. cdNoUndo shows that the notifications do not depend on a record being made.
  CreateDirPath("C:\\Shell\\A\\B", cdNotifyShell | cdNoUndo);
  EXPECT_EQ(ShellLog(),
            "SHCNE_MKDIR SHCNF_PATHA \"C:\\Shell\\A\"\n"
            "SHCNE_UPDATEDIR SHCNF_PATHA|SHCNF_FLUSH \"C:\\Shell\"\n"
            "SHCNE_MKDIR SHCNF_PATHA \"C:\\Shell\\A\\B\"\n"
            "SHCNE_UPDATEDIR SHCNF_PATHA|SHCNF_FLUSH \"C:\\Shell\\A\"\n");
  EXPECT_TRUE(Form().UndoLog.Records().empty());
}

TEST_F(CreateDirPathTest, RecordsARelativePathInFull) {
  ASSERT_TRUE(win::CreateDirectoryA("C:\\Work", nullptr));
  ASSERT_TRUE(win::SetCurrentDirectoryA("C:\\Work"));
  // The records need the full path, since a relative one would mean another directory if the
  // current directory changed before the replay.
  CreateDirPath("Rel\\Sub", 0);
  EXPECT_EQ(RecordTexts(Form().UndoLog),
            (std::vector<std::string>{"1 2 C:\\Work\\Rel", "1 2 C:\\Work\\Rel\\Sub"}));
}

TEST_F(CreateDirPathTest, ADirectoryThatCannotBeMadeRaisesWithItsPathAfterTheParents) {
  const std::string before = Snapshot();
  // The 2 picks the second CreateDirectory call: C:\A is made, C:\A\B is refused, and the message
  // names that directory rather than the whole path asked for.
  win::InjectFault(win::FaultPoint::CreateDirectory, 2, win::ERROR_ACCESS_DENIED);
  try {
    CreateDirPath("C:\\A\\B\\C", 0);
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(U(e.what()), "安装程序无法建立目录“C:\\A\\B”");
  }
  // The parent made before the failure must already be recorded here, or the replay below could
  // not remove it.
  EXPECT_EQ(RecordTexts(Form().UndoLog), (std::vector<std::string>{"1 2 C:\\A"}));
  Form().UndoLog.Replay(false);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(CreateDirPathTest, AFileInTheWayIsADirectoryThatCannotBeMade) {
  machine_->WriteHostFile("C:\\F", "a file");
  EXPECT_THROW(CreateDirPath("C:\\F\\G", 0), Exception);
  EXPECT_TRUE(Form().UndoLog.Records().empty());
}

}  // namespace
