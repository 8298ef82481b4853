// The install-time deletions (three kinds, nothing recorded) and the directory step (the
// application directory first, then the entries with their flags).
#include "install/directories.h"

#include "common/fileattr.h"
#include "installtest.h"
#include "platform/kernel32/files.h"

namespace {

using namespace install_test;

class DirectoriesTest : public InstallTest {
 protected:
  // C:\Old holds a.txt, b.dat and the folder Sub with c.txt.
  void MakeOldTree() {
    // A failing ASSERT leaves only this helper; the calling test reports the failure but goes on.
    ASSERT_TRUE(win::CreateDirectoryA("C:\\Old", nullptr));
    ASSERT_TRUE(win::CreateDirectoryA("C:\\Old\\Sub", nullptr));
    machine_->WriteHostFile("C:\\Old\\a.txt", "a");
    machine_->WriteHostFile("C:\\Old\\b.dat", "b");
    machine_->WriteHostFile("C:\\Old\\Sub\\c.txt", "c");
  }
};

TEST_F(DirectoriesTest, DeleteBeforeInstallByKind) {
  struct Case {
    const char* name;
    std::uint8_t kind;
    std::vector<const char*> gone, kept;
  };
  // The pattern {app}\* empties the folder but leaves the folder itself, while {app} with
  // dlEmptyFolder is about the folder and does nothing as long as it holds anything.
  const Case cases[] = {
      {"{app}\\*.txt", dlMatchingFiles, {"C:\\Old\\a.txt"}, {"C:\\Old\\b.dat", "C:\\Old\\Sub"}},
      {"{app}\\*",
       dlFilesAndFolders,
       {"C:\\Old\\a.txt", "C:\\Old\\b.dat", "C:\\Old\\Sub"},
       {"C:\\Old"}},
      // Not empty: nothing changes and nothing is reported.
      {"{app}", dlEmptyFolder, {}, {"C:\\Old", "C:\\Old\\a.txt"}},
      {"{app}\\Sub", 7, {}, {"C:\\Old\\Sub\\c.txt"}},  // an unknown kind does nothing
  };
  for (const Case& c : cases) {
    StartMachine(win::MachineOptions());
    MakeOldTree();
    // {app} in the entry names stands for this directory, so {app}\*.txt reaches C:\Old\a.txt. It
    // has to be set before DeleteBeforeInstall runs.
    SetupState().InstallDir = "C:\\Old";
    SetupState().InstallDeleteEntries.push_back(DeleteEntry(c.name, c.kind));
    Form();
    DeleteBeforeInstall();
    for (const char* path : c.gone)
      EXPECT_FALSE(IsExistingPath(path)) << c.name << ": " << path;
    for (const char* path : c.kept)
      EXPECT_TRUE(IsExistingPath(path)) << c.name << ": " << path;
    // These deletions leave no record, so a replay of the undo log has nothing to bring the files
    // back from.
    EXPECT_TRUE(Form().UndoLog.Records().empty());
    EXPECT_EQ(Boxes(), 0);
  }
}

TEST_F(DirectoriesTest, DeleteBeforeInstallRemovesAnEmptyFolder) {
  // The counterpart of the dlEmptyFolder row above: the same kind does remove a folder that holds
  // nothing.
  ASSERT_TRUE(win::CreateDirectoryA("C:\\Empty", nullptr));
  SetupState().InstallDeleteEntries.push_back(DeleteEntry("C:\\Empty", dlEmptyFolder));
  DeleteBeforeInstall();
  EXPECT_FALSE(IsExistingPath("C:\\Empty"));
}

TEST_F(DirectoriesTest, MakesTheApplicationDirectoryThenTheEntries) {
  MakeOldTree();
  SetupState().InstallDir = "C:\\Program Files\\App";
  AddDir("{app}\\Data");
  AddDir("{app}\\Keep", dxKeepAtUninstall);
  AddDir("{app}\\Cache", dxRemoveAtEnd);
  AddDir("C:\\Old\\Sub", dxRecordExisting);
  AddDir("C:\\Old", 0);  // existing, not recorded
  Form();
  MakeDirectories();
  // Keep is made but not recorded because of its flag, Cache goes to the other list, and C:\Old
  // exists without dxRecordExisting. The rest appear in the order of the entries, after the
  // application directory.
  EXPECT_EQ(RecordTexts(Form().UndoLog),
            (std::vector<std::string>{"1 2 C:\\Program Files\\App",
                                      "1 2 C:\\Program Files\\App\\Data", "1 2 C:\\Old\\Sub"}));
  // Only Cache is listed, although CreateDirPath also lists the parents it makes: the application
  // directory was made first, so it already existed when the Cache entry was handled.
  EXPECT_EQ(SetupState().RemoveAtEndDirs,
            std::vector<std::string>{"C:\\Program Files\\App\\Cache"});
  EXPECT_TRUE(IsExistingDir("C:\\Program Files\\App\\Keep"));
}

}  // namespace
