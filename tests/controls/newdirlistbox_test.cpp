// TNewDirectoryListBox on an emulated machine: the tree it shows, where its items lead, how
// it moves between folders and drives, and how it looks.
#include "controls/newdirlistbox.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <memory>
#include <vector>

#include "common/exception.h"
#include "controls/curdir.h"
#include "controls/newdrivecombobox.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/paths.h"
#include "resources/registration.h"
#include "testsupport/golden.h"
#include "testsupport/machine_fixture.h"

namespace {

using testsupport::TempFolder;
using testsupport::TempMachine;

// Counts rebuilds, to see that a drive change does not rebuild twice.
class TCountingDirList : public TNewDirectoryListBox {
 public:
  using TNewDirectoryListBox::TNewDirectoryListBox;
  // Public, so that a test can set it back to zero after the controls are linked.
  int builds = 0;

 protected:
  // Counts and then hands on to the real method, so the list under test behaves as usual.
  void BuildList() override {
    ++builds;
    TNewDirectoryListBox::BuildList();
  }
};

// The operators are there for the test library: the comparison lets whole lists be checked with
// EXPECT_EQ, and the output operator makes a failed check readable.
struct Item {
  std::string text;
  TDirItemKind kind;
  friend bool operator==(const Item& a, const Item& b) {
    return a.text == b.text && a.kind == b.kind;
  }
  friend std::ostream& operator<<(std::ostream& os, const Item& i) {
    return os << "{" << i.text << ", " << i.kind << "}";
  }
};

std::vector<Item> ItemsOf(const TNewDirectoryListBox& list) {
  std::vector<Item> items;
  for (int i = 0; i < list.Items().Count(); ++i)
    items.push_back({list.Items().Get(i), list.ItemKind(i)});
  return items;
}

// CreateDirectoryA makes one level at a time, so a parent has to stand before its children in the
// list. A failed assertion returns from this helper only, and the calling SetUp carries on.
void MakeDirs(const std::vector<std::string>& dirs) {
  for (const auto& d : dirs)
    ASSERT_TRUE(win::CreateDirectoryA(d, nullptr)) << d;
}

class NewDirectoryListBox : public ::testing::Test {
 protected:
  // Static, because it is called while the machine_ member is being initialised. The remote drive
  // N: and the share \\SERVER\SHARE are the same place, so the tests can reach its folders in
  // either form.
  static win::MachineOptions Options() {
    win::MachineOptions options;
    win::Drive share;
    share.letter = 'N';
    share.type = win::DRIVE_REMOTE;
    share.unc = "\\\\SERVER\\SHARE";
    options.drives.push_back(share);
    return options;
  }
  void SetUp() override {
    // The controls find their pictures through the form library, as in the program.
    resources::RegisterBitmapResources();
    EnsureTestApplication();
    // The subfolders of Mid are made in the order beta, Alpha, gamma, so a list in order of
    // creation would not pass for a sorted one.
    MakeDirs({"C:\\Top", "C:\\Top\\Mid", "C:\\Top\\Mid\\beta", "C:\\Top\\Mid\\Alpha",
              "C:\\Top\\Mid\\gamma", "N:\\docs", "N:\\docs\\sub"});
    // A plain file beside the folders must not appear in the list, and it also serves as a path
    // that names a file.
    machine_.WriteHostFile("C:\\Top\\Mid\\readme.txt", "x");
    // A new list starts in the process's current folder, so this fixes where every test begins.
    ASSERT_TRUE(win::SetCurrentDirectoryA("C:\\"));
  }
  // As a member it is constructed before SetUp runs, and the folder calls made there need it.
  TempMachine machine_{Options()};
};

TEST_F(NewDirectoryListBox, ShowsTheRootAloneAsTheCurrentFolder) {
  TNewDirectoryListBox list(nullptr);
  EXPECT_EQ(list.Directory(), "C:\\");
  ASSERT_GE(list.Items().Count(), 2);
  EXPECT_EQ(ItemsOf(list)[0], (Item{"C:\\", dikCurrentFolder}));
  // The root may hold more folders than Top, so the test checks the kind of the remaining items
  // and not their number.
  for (int i = 1; i < list.Items().Count(); ++i)
    EXPECT_EQ(list.ItemKind(i), dikSubFolder);
  EXPECT_EQ(list.ItemIndex(), 0);
  EXPECT_EQ(list.Width(), 145);
}

TEST_F(NewDirectoryListBox, ShowsTheFoldersAboveAndTheSortedSubfolders) {
  TNewDirectoryListBox list(nullptr);
  list.SetDirectory("C:\\Top\\Mid");
  EXPECT_EQ(list.Directory(), "C:\\Top\\Mid");
  EXPECT_EQ(ItemsOf(list), (std::vector<Item>{{"C:\\", dikOpenFolder},
                                              {"Top", dikOpenFolder},
                                              {"Mid", dikCurrentFolder},
                                              {"Alpha", dikSubFolder},
                                              {"beta", dikSubFolder},
                                              {"gamma", dikSubFolder}}));
  // The selection rests on the current folder, which comes third, after the root and Top.
  EXPECT_EQ(list.ItemIndex(), 2);
  // The process's current folder moves together with the list.
  EXPECT_EQ(GetCurrentDir(), "C:\\Top\\Mid");
}

TEST_F(NewDirectoryListBox, AutomationSelectOpensTheItemWithTheText) {
  TNewDirectoryListBox list(nullptr);
  list.SetDirectory("C:\\Top\\Mid");
  int changes = 0;
  list.OnChange = [&changes](forms::TObject*) { ++changes; };
  EXPECT_TRUE(list.AutomationSelect("Alpha"));  // a subfolder, by its text
  EXPECT_EQ(list.Directory(), "C:\\Top\\Mid\\Alpha");
  EXPECT_TRUE(list.AutomationSelect("C:\\"));  // the drive root
  EXPECT_EQ(list.Directory(), "C:\\");
  // Two successful selections give two events; the failed one below leaves the folder alone.
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(list.AutomationSelect("Nowhere"));
  EXPECT_EQ(list.Directory(), "C:\\");
}

TEST_F(NewDirectoryListBox, EachItemOpensItsFolder) {
  TNewDirectoryListBox list(nullptr);
  list.SetDirectory("C:\\Top\\Mid");
  EXPECT_EQ(list.ItemPath(0), "C:\\");
  EXPECT_EQ(list.ItemPath(1), "C:\\Top");
  EXPECT_EQ(list.ItemPath(2), "C:\\Top\\Mid");
  EXPECT_EQ(list.ItemPath(3), "C:\\Top\\Mid\\Alpha");
  // Setting the index only selects the item; the folder changes when the item is opened.
  list.SetItemIndex(1);
  list.OpenSelectedItem();
  EXPECT_EQ(list.Directory(), "C:\\Top");
  list.SetItemIndex(0);
  list.OpenSelectedItem();
  EXPECT_EQ(list.Directory(), "C:\\");
  // The list was rebuilt for the root, where other folders may come before Top, so the item is
  // looked up by its text.
  EXPECT_EQ(list.ItemPath(list.Items().IndexOf("Top")), "C:\\Top");
}

TEST_F(NewDirectoryListBox, DoubleClickAndEnterOpenTheSelectedItem) {
  TNewDirectoryListBox list(nullptr);
  list.SetBounds(0, 0, 241, 97);
  list.SetDirectory("C:\\Top\\Mid");
  list.SetItemIndex(list.Items().IndexOf("beta"));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // The key goes to the list itself, while the mouse event further down goes to its viewport,
  // whose coordinates the item rectangle uses.
  QCoreApplication::sendEvent(&list, &enter);
  EXPECT_EQ(list.Directory(), "C:\\Top\\Mid\\beta");

  list.SetItemIndex(1);  // "Top", a folder above
  // The rectangle is read after the move to beta, because opening a folder rebuilds the items.
  // Item 1 is still Top, as the folders above come first.
  const forms::TRect r = list.ItemRect(1);
  const QPointF at(r.Left + 20, (r.Top + r.Bottom) / 2);
  QMouseEvent click(QEvent::MouseButtonDblClick, at, list.viewport()->mapToGlobal(at),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(list.viewport(), &click);
  EXPECT_EQ(list.Directory(), "C:\\Top");
}

TEST_F(NewDirectoryListBox, NetworkRootIsCurrentAndThenAnOpenFolder) {
  TNewDirectoryListBox list(nullptr);
  list.SetDirectory("\\\\SERVER\\SHARE\\");
  EXPECT_EQ(ItemsOf(list),
            (std::vector<Item>{{"\\\\SERVER\\SHARE\\", dikCurrentFolder}, {"docs", dikSubFolder}}));
  list.SetDirectory("\\\\SERVER\\SHARE\\docs");
  EXPECT_EQ(ItemsOf(list), (std::vector<Item>{{"\\\\SERVER\\SHARE\\", dikOpenFolder},
                                              {"docs", dikCurrentFolder},
                                              {"sub", dikSubFolder}}));
  EXPECT_EQ(list.ItemPath(0), "\\\\SERVER\\SHARE\\");
  // The root's text ends in a backslash and "docs" does not, so the path is joined with exactly
  // one between the parts.
  EXPECT_EQ(list.ItemPath(2), "\\\\SERVER\\SHARE\\docs\\sub");
}

TEST_F(NewDirectoryListBox, SetDirectoryTakesFilesPatternsAndRelativePaths) {
  // The order of the rows matters, because one list runs through them all and each path starts
  // from the folder the row before has left. "Mid" works from C:\Top, "..\.." climbs from
  // C:\Top\Mid to the root, and "[..]" goes up from ALPHA.
  struct {
    const char* path;
    const char* directory;
  } cases[] = {
      {"C:\\Top\\Mid\\readme.txt", "C:\\Top\\Mid"},  // an existing file: its folder
      {"C:\\Top\\*.txt", "C:\\Top"},                 // a pattern: the folder part
      {"Mid", "C:\\Top\\Mid"},                       // relative to the current folder
      {"..\\..", "C:\\"},
      {"c:\\top\\mid\\ALPHA", "C:\\top\\mid\\ALPHA"},  // as the system reports it
      {"[..]", "C:\\top\\mid"},                        // a bracketed name, as a list shows ".."
  };
  TNewDirectoryListBox list(nullptr);
  for (const auto& c : cases) {
    list.SetDirectory(c.path);
    EXPECT_EQ(list.Directory(), c.directory) << c.path;
  }
}

TEST_F(NewDirectoryListBox, AMissingFolderFailsAndChangesNothing) {
  TNewDirectoryListBox list(nullptr);
  list.SetDirectory("C:\\Top");
  int changes = 0;
  list.OnChange = [&](forms::TObject*) { ++changes; };
  // The three paths fail at different points: a missing parent folder, a missing last folder and a
  // missing drive.
  for (const char* path : {"C:\\Top\\Nowhere\\x", "C:\\Nowhere", "Q:\\"}) {
    EXPECT_THROW(list.SetDirectory(path), EInOutError) << path;
    EXPECT_EQ(list.Directory(), "C:\\Top") << path;
    // The process's current folder has to stay as well, or later relative paths would start from a
    // place the list does not show.
    EXPECT_EQ(GetCurrentDir(), "C:\\Top") << path;
  }
  EXPECT_EQ(changes, 0);
}

TEST_F(NewDirectoryListBox, ChangeUpdatesTheLabelAndRaisesOnChange) {
  TNewDirectoryListBox list(nullptr);
  forms::TLabel label(nullptr);
  list.SetDirLabel(&label);
  // Linking the label fills it at once, without waiting for a change of folder.
  EXPECT_EQ(label.Caption(), "C:\\");
  std::vector<std::string> seen;
  // The handler reads the folder from the list, so this also checks that the new folder is already
  // set when the event is raised.
  list.OnChange = [&](forms::TObject*) { seen.push_back(list.Directory()); };
  list.SetDirectory("C:\\Top");
  list.SetDirectory("C:\\Top");  // unchanged: nothing happens
  list.SetDirectory("C:\\TOP");  // NTFS is case-sensitive: another spelling is a change
  EXPECT_EQ(seen, (std::vector<std::string>{"C:\\Top", "C:\\TOP"}));
  EXPECT_EQ(label.Caption(), "C:\\TOP");
}

TEST_F(NewDirectoryListBox, ADriveChangeMovesTheDriveBoxWithoutASecondRebuild) {
  TCountingDirList list(nullptr);
  TNewDriveComboBox drives(nullptr);
  drives.SetDirList(&list);
  EXPECT_EQ(list.DriveCombo(), &drives);
  int driveChanges = 0;
  drives.OnChange = [&](forms::TObject*) { ++driveChanges; };
  // Linking the two controls may build the list too, so the count starts again just before the
  // change that is measured.
  list.builds = 0;
  list.SetDirectory("N:\\docs");
  EXPECT_EQ(list.Directory(), "N:\\docs");
  EXPECT_EQ(drives.Drive(), 'n');
  EXPECT_EQ(drives.Text().substr(0, 2), "n:");
  // The list changes the drive box, which is linked back to the list. If the box answered by
  // setting the drive again, the count would be 2.
  EXPECT_EQ(list.builds, 1);
  EXPECT_EQ(driveChanges, 1);
}

TEST_F(NewDirectoryListBox, EachDriveKeepsItsOwnCurrentFolder) {
  TNewDirectoryListBox list(nullptr);
  list.SetDirectory("N:\\docs");
  list.SetDirectory("C:\\Top");
  // Only the letter is given, and the list returns to the folder last used on that drive, not to
  // its root.
  list.SetDrive('N');
  EXPECT_EQ(list.Directory(), "N:\\docs");
  EXPECT_THROW(list.SetDrive('A'), EInOutError);  // no disk in the floppy drive
  EXPECT_EQ(list.Directory(), "N:\\docs");
}

// Each control refers to the other, and either may be destroyed first. The one that stays has to
// forget its partner, as it would otherwise call into a destroyed object at the next change.
TEST_F(NewDirectoryListBox, UnlinksWhenEitherSideGoes) {
  auto list = std::make_unique<TNewDirectoryListBox>(nullptr);
  auto drives = std::make_unique<TNewDriveComboBox>(nullptr);
  drives->SetDirList(list.get());
  list.reset();
  EXPECT_EQ(drives->DirList(), nullptr);
  list = std::make_unique<TNewDirectoryListBox>(nullptr);
  drives->SetDirList(list.get());
  drives.reset();
  EXPECT_EQ(list->DriveCombo(), nullptr);
  list->SetDirectory("N:\\docs");  // works alone again
  EXPECT_EQ(list->Directory(), "N:\\docs");
}

TEST_F(NewDirectoryListBox, LooksLikeTheDirectoryTree) {
  TNewDirectoryListBox list(nullptr);
  // The images depend on the size, so the bounds are set before drawing and both images share
  // them.
  list.SetBounds(0, 0, 241, 97);
  EXPECT_TRUE(MatchesGolden(RenderWidget(&list), "controls_dirlist_root"));
  list.SetDirectory("C:\\Top\\Mid");
  EXPECT_TRUE(MatchesGolden(RenderWidget(&list), "controls_dirlist"));
}

// The same list on older machines: a FAT volume that ignores case, and the older look.
class NewDirectoryListBoxOnProfile : public ::testing::TestWithParam<const char*> {
 protected:
  // The test parameter names the machine's profile, so each test below runs once per profile on a
  // machine of its own.
  static win::MachineOptions Options(const char* profile) {
    win::MachineOptions options;
    options.profile = profile;
    return options;
  }
  void SetUp() override {
    // The controls find their pictures through the form library, as in the program.
    resources::RegisterBitmapResources();
    EnsureTestApplication();
    MakeDirs({"C:\\Top", "C:\\Top\\Mid", "C:\\Top\\Mid\\Sub"});
    ASSERT_TRUE(win::SetCurrentDirectoryA("C:\\"));
  }
  TempMachine machine_{Options(GetParam())};
};

// With win95 the other spelling names the same folder, so there is no event and the old spelling
// stays. With nt351 it counts as a change, and the new spelling is taken over with the drive
// letter in upper case.
TEST_P(NewDirectoryListBoxOnProfile, OtherSpellingOfTheSameFolderIsNoChangeOnFat) {
  TNewDirectoryListBox list(nullptr);
  list.SetDirectory("C:\\Top");
  int changes = 0;
  list.OnChange = [&](forms::TObject*) { ++changes; };
  list.SetDirectory("c:\\TOP");
  const bool fat = std::string(GetParam()) == "win95";
  EXPECT_EQ(changes, fat ? 0 : 1);
  EXPECT_EQ(list.Directory(), fat ? "C:\\Top" : "C:\\TOP");
}

TEST_P(NewDirectoryListBoxOnProfile, LooksLikeTheDirectoryTreeOfItsWindows) {
  TNewDirectoryListBox list(nullptr);
  list.SetBounds(0, 0, 241, 97);
  list.SetDirectory("C:\\Top\\Mid");
  // Each profile has its own reference image, such as "controls_dirlist_win95", because the look
  // differs between them.
  EXPECT_TRUE(MatchesGolden(RenderWidget(&list), std::string("controls_dirlist_") + GetParam()));
}

// A value added here also needs a reference image under its name, and the test of spellings treats
// every profile but win95 as one where letter case counts.
INSTANTIATE_TEST_SUITE_P(Profiles, NewDirectoryListBoxOnProfile,
                         ::testing::Values("win95", "nt351"));

}  // namespace
