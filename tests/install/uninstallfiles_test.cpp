// The uninstall file names (the first free number, files and folders taking numbers, the
// empty log reserved at once, too many files) and the uninstall-time records.
#include "install/uninstallfiles.h"

#include "common/fileattr.h"
#include "installtest.h"
#include "platform/kernel32/files.h"

namespace {

using namespace install_test;

class UninstallFilesTest : public InstallTest {
 protected:
  // C:\App has to exist before names are picked, because PickUninstallNames puts the log file
  // there at once.
  void SetUp() override {
    InstallTest::SetUp();
    ASSERT_TRUE(win::CreateDirectoryA("C:\\App", nullptr));
    Form();  // the run's state and undo log
  }
};

TEST_F(UninstallFilesTest, TakesTheFirstNumberThatNothingUses) {
  struct Case {
    std::vector<std::string> files, folders;
    const char* number;
  };
  const Case cases[] = {
      {{}, {}, "000"},
      {{"unins000.dat"}, {}, "001"},  // an earlier installation's log
      {{}, {"unins000.old"}, "001"},  // a folder takes the number too
      {{"unins000.exe", "unins001.x"}, {}, "002"},
  };
  for (const Case& c : cases) {
    // A new machine for each case keeps the files of the case before from taking numbers. It also
    // replaces the one from SetUp, so C:\App has to be made again.
    StartMachine(win::MachineOptions());
    ASSERT_TRUE(win::CreateDirectoryA("C:\\App", nullptr));
    for (const auto& f : c.files)
      machine_->WriteHostFile("C:\\App\\" + f, "x");
    for (const auto& d : c.folders)
      ASSERT_TRUE(win::CreateDirectoryA("C:\\App\\" + d, nullptr));
    Form();
    PickUninstallNames();
    const TInstallRun& run = Form().Run;
    // With unins000.exe and unins001.x present, 000 and 001 are both out whatever the extension,
    // so the program and the log share 002.
    EXPECT_EQ(run.UninstallerPath, "C:\\App\\unins" + std::string(c.number) + ".exe");
    EXPECT_EQ(run.UninstallLogPath, "C:\\App\\unins" + std::string(c.number) + ".dat");
    EXPECT_TRUE(run.LogFileCreated);
    EXPECT_TRUE(IsExistingFile(run.UninstallLogPath));
    // Only the log is created, and it is empty. The program's name is chosen but nothing is
    // written under it yet.
    EXPECT_EQ(machine_->ReadHostFile(run.UninstallLogPath), "");
    EXPECT_FALSE(IsExistingPath(run.UninstallerPath));
  }
}

TEST_F(UninstallFilesTest, ThousandTakenNumbersAreTooManyFiles) {
  // Takes 000 to 999, odd numbers with .exe and even ones with .bak. No .dat exists, so a search
  // that looked only for logs would wrongly find 000 free.
  for (int i = 0; i < 1000; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "C:\\App\\unins%03d.%s", i, i % 2 ? "exe" : "bak");
    machine_->WriteHostFile(name, "");
  }
  try {
    PickUninstallNames();
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_EQ(U(e.what()), "无法在目的目录建立文件，因为它包含了太多的文件");
  }
  // The error must come before the flag is set, or the run would claim a log that it never made.
  EXPECT_FALSE(Form().Run.LogFileCreated);
}

// The list is walked from its end: {app}\Empty, added third, is the first record. A replay takes
// the records back to front and so meets them in the listed order again.
TEST_F(UninstallFilesTest, LaterDeletionsAreRecordedLastFirstWithTheirConstantsResolved) {
  auto& list = SetupState().UninstallDeleteEntries;
  list.push_back(DeleteEntry("{app}\\*.log", dlMatchingFiles));
  list.push_back(DeleteEntry("{app}\\Cache", dlFilesAndFolders));
  list.push_back(DeleteEntry("{app}\\Empty", dlEmptyFolder));
  LogLaterDeletions();
  EXPECT_EQ(RecordTexts(Form().UndoLog),
            (std::vector<std::string>{"1 3 C:\\App\\Empty", "1 13 C:\\App\\Cache",
                                      "1 5 C:\\App\\*.log"}));
}

// Constants are resolved in the program, its parameters and its folder alike: "/u {app}" becomes
// "/u C:\App". Empty parameters and an empty folder stay as empty fields between the bars.
TEST_F(UninstallFilesTest, LaterProgramsAreRecordedLastFirst) {
  auto& list = SetupState().UninstallRunEntries;
  list.push_back(RunEntry("{app}\\first.exe", "/u {app}", "{app}", 0));
  list.push_back(RunEntry("{app}\\second.exe", "", "", rxDontWait));
  LogLaterPrograms();
  EXPECT_EQ(RecordTexts(Form().UndoLog),
            (std::vector<std::string>{"0 1 C:\\App\\second.exe||",
                                      "0 0 C:\\App\\first.exe|/u C:\\App|C:\\App"}));
}

TEST_F(UninstallFilesTest, AnyFileMatchesFilesAndFolders) {
  machine_->WriteHostFile("C:\\App\\a.txt", "");
  ASSERT_TRUE(win::CreateDirectoryA("C:\\App\\dir.d", nullptr));
  EXPECT_TRUE(AnyFileMatches("C:\\App\\a.*"));
  EXPECT_TRUE(AnyFileMatches("C:\\App\\dir.*"));
  EXPECT_FALSE(AnyFileMatches("C:\\App\\b.*"));
  // A missing folder counts as no match, not as an error.
  EXPECT_FALSE(AnyFileMatches("C:\\Missing\\*"));
}

}  // namespace
