// TNewDriveComboBox on an emulated machine: the drive items, their case, choosing a drive
// and how the box and its items look.
#include "controls/newdrivecombobox.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <vector>

#include "common/exception.h"
#include "common/pathstr.h"
#include "controls/curdir.h"
#include "controls/dirpath.h"
#include "controls/newdirlistbox.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/paths.h"
#include "resources/registration.h"
#include "testsupport/golden.h"
#include "testsupport/machine_fixture.h"

namespace {

using testsupport::TempFolder;
using testsupport::TempMachine;

class NewDriveComboBox : public ::testing::Test {
 protected:
  // The labels and the network name are in mixed case so that both text cases show: "SetupCD" must
  // come out as "setupcd" or "SETUPCD". A and C are not listed here, yet the tests count on them
  // as items 0 and 1, with D, N and R at 2, 3 and 4.
  static win::MachineOptions Options(const std::string& cdHost) {
    win::MachineOptions options;
    win::Drive cd;
    cd.letter = 'D';
    cd.type = win::DRIVE_CDROM;
    cd.host = cdHost;
    cd.label = "SetupCD";
    win::Drive share;
    share.letter = 'N';
    share.type = win::DRIVE_REMOTE;
    share.unc = "\\\\Server\\Share";
    win::Drive ram;
    ram.letter = 'R';
    ram.type = win::DRIVE_RAMDISK;
    ram.host = cdHost;
    ram.label = "RAMDRIVE";
    options.drives = {cd, share, ram};
    return options;
  }
  void SetUp() override {
    // The controls find their pictures through the form library, as in the program.
    resources::RegisterBitmapResources();
    EnsureTestApplication();
    ASSERT_TRUE(win::SetCurrentDirectoryA("C:\\"));
  }
  std::vector<std::string> Texts(const TNewDriveComboBox& box) {
    std::vector<std::string> texts;
    for (int i = 0; i < box.Items().Count(); ++i)
      texts.push_back(box.Items().Get(i));
    return texts;
  }
  // Must stay above machine_: members are built in declaration order, and Options() needs the
  // folder's path. Destruction runs the other way round, so the folder outlives the machine that
  // uses it.
  TempFolder cdFolder_;
  TempMachine machine_{Options(cdFolder_.Path())};
};

TEST_F(NewDriveComboBox, ListsEveryDriveWithItsLabelOrNetworkName) {
  TNewDriveComboBox box(nullptr);
  // The removable drive shows its letter and colon alone, while "c: " ends in the space that comes
  // before a label, here with no label after it.
  EXPECT_EQ(Texts(box), (std::vector<std::string>{"a:", "c: ", "d: setupcd", "n: \\\\server\\share",
                                                  "r: ramdrive"}));
  // In the order of the texts above; a drive added to Options() needs an entry here and a higher
  // loop bound.
  const TDriveItemKind kinds[] = {dkRemovable, dkFixed, dkCDROM, dkNetwork, dkRAM};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(box.ItemKind(i), kinds[i]) << i;
  EXPECT_EQ(box.Drive(), 'c');
  EXPECT_EQ(box.ItemIndex(), 1);
}

TEST_F(NewDriveComboBox, UpperCaseRebuildsAndKeepsTheDrive) {
  TNewDriveComboBox box(nullptr);
  box.SetTextCase(tcUpperCase);
  EXPECT_EQ(Texts(box), (std::vector<std::string>{"A:", "C: ", "D: SETUPCD", "N: \\\\SERVER\\SHARE",
                                                  "R: RAMDRIVE"}));
  // Drive() gives the letter in the current text case, 'c' before and 'C' now, so callers should
  // compare it without regard to case.
  EXPECT_EQ(box.Drive(), 'C');
  EXPECT_EQ(box.ItemIndex(), 1);
}

TEST_F(NewDriveComboBox, ChoosingADriveMovesTheListThere) {
  TNewDirectoryListBox list(nullptr);
  TNewDriveComboBox box(nullptr);
  box.SetDirList(&list);
  int changes = 0;
  box.OnChange = [&](forms::TObject*) { ++changes; };
  // Index 2 is d:, after a: at 0 and c: at 1. Click() then acts on the selected item, moving both
  // the linked list and the process's current directory.
  box.SetItemIndex(2);
  box.Click();
  EXPECT_EQ(box.Drive(), 'd');
  EXPECT_TRUE(SameText(list.Directory(), "D:\\")) << list.Directory();
  EXPECT_EQ(GetCurrentDir(), list.Directory());
  // One choice raises OnChange once, even though the directory list moved as well.
  EXPECT_EQ(changes, 1);
  box.SetDrive('D');  // the same drive: nothing happens
  EXPECT_EQ(changes, 1);
}

TEST_F(NewDriveComboBox, AFailedClickLeavesNoSelectionAndTheOldDrive) {
  TNewDirectoryListBox list(nullptr);
  TNewDriveComboBox box(nullptr);
  box.SetDirList(&list);
  box.SetItemIndex(0);  // a: without a disk
  // The list cannot go to a:, and the error passes through Click() to the caller.
  EXPECT_THROW(box.Click(), EInOutError);
  // The selection is cleared, not put back to 1, while Drive() still answers 'c'. After a failure
  // the two differ, so Drive() is the one to ask.
  EXPECT_EQ(box.ItemIndex(), -1);
  EXPECT_EQ(box.Drive(), 'c');
  EXPECT_EQ(list.Directory(), "C:\\");
}

// A plain TEST without the fixture, because this machine needs its own drive A with a disk in it.
TEST(NewDriveComboBoxFloppy, IsListedWithoutReadingTheDisk) {
  EnsureTestApplication();
  TempFolder disk;
  win::MachineOptions options;
  win::Drive floppy;
  floppy.letter = 'A';
  floppy.type = win::DRIVE_REMOVABLE;
  floppy.host = disk.Path();
  floppy.label = "DISK1";  // a labelled disk in the drive: the label would show if it were read
  options.drives = {floppy};
  TempMachine machine(options);
  ASSERT_TRUE(win::SetCurrentDirectoryA("C:\\"));
  TNewDriveComboBox box(nullptr);
  ASSERT_GE(box.Items().Count(), 1);
  EXPECT_EQ(box.Items().Get(0), "a:");
  EXPECT_EQ(box.ItemKind(0), dkRemovable);
}

TEST_F(NewDriveComboBox, NoDriveSelectsNothing) {
  TNewDriveComboBox box(nullptr);
  // Zero stands for no drive, and it pairs with item index -1.
  box.SetDrive(0);
  EXPECT_EQ(box.Drive(), 0);
  EXPECT_EQ(box.ItemIndex(), -1);
}

TEST_F(NewDriveComboBox, LooksLikeTheDriveBox) {
  TNewDriveComboBox box(nullptr);
  box.SetBounds(0, 0, 241, 22);
  EXPECT_TRUE(MatchesGolden(RenderWidget(&box), "controls_drivebox"));

  // The drop-down items, drawn as the list draws them, the current one selected.
  const int h = box.ItemHeight();
  QImage items(241, h * box.Items().Count(), QImage::Format_RGB32);
  QPainter painter(&items);
  forms::TCanvas& canvas = box.Canvas();
  // The box's canvas borrows this local painter, so it has to be taken back before the painter
  // ends.
  canvas.SetPainter(&painter);
  for (int i = 0; i < box.Items().Count(); ++i) {
    const bool selected = i == box.ItemIndex();
    // Set afresh for each row: the selected row changes the font colour, and the rows after it
    // would otherwise keep the highlight text colour.
    canvas.Font = box.Font();
    canvas.Brush = forms::TBrush{selected ? forms::clHighlight : box.Color(), forms::bsSolid};
    if (selected) canvas.Font.Color = forms::clHighlightText;
    box.DrawItem(i, forms::Rect(0, i * h, 241, (i + 1) * h),
                 selected ? forms::TOwnerDrawState{forms::odSelected} : 0u);
  }
  canvas.SetPainter(nullptr);
  painter.end();
  EXPECT_TRUE(MatchesGolden(items, "controls_drivebox_items"));
}

}  // namespace
