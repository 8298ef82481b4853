// TNewDriveComboBox: the drive box of the wizard and the select-directory dialog.
#include "controls/newdrivecombobox.h"

#include <algorithm>

#include "controls/curdir.h"
#include "controls/dirpath.h"
#include "controls/newdirlistbox.h"
#include "forms/graphics/drawtext.h"
#include "platform/base/fileconst.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/volumes.h"
#include "platform/machine/drives.h"

namespace {

// Lists the machine's drives with their names and keeps drive_, the selected row and the linked
// directory list in step. A click and a drive change made in the list both arrive in SetDrive,
// which sets drive_ and the row first, then moves the list, and puts both back when that throws.
// Box and list hold plain pointers to each other, so whichever goes first must clear the other's.
// The picture names follow the values of TDriveItemKind, which index images_.
const char* const kImageNames[5] = {"NFC_FLOPPY", "NFC_HARD", "NFC_NETWORK", "NFC_CDROM",
                                    "NFC_RAM"};

char Upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

TDriveItemKind KindOfType(win::UINT type) {
  switch (type) {
    case win::DRIVE_REMOVABLE:
      return dkRemovable;
    case win::DRIVE_REMOTE:
      return dkNetwork;
    case win::DRIVE_CDROM:
      return dkCDROM;
    case win::DRIVE_RAMDISK:
      return dkRAM;
    default:
      return dkFixed;
  }
}

// The volume label, read with critical-error boxes suppressed; empty when that fails.
std::string VolumeLabel(const std::string& root) {
  char label[win::MAX_PATH + 1] = {};
  const win::UINT oldMode = win::SetErrorMode(win::SEM_FAILCRITICALERRORS);
  const bool ok = win::GetVolumeInformationA(root.c_str(), label, sizeof label, nullptr, nullptr,
                                             nullptr, nullptr, 0) != win::FALSE;
  // The error mode belongs to the whole process, so the old one is put back whether or not the
  // query worked.
  win::SetErrorMode(oldMode);
  return ok ? std::string(label) : std::string();
}

// The network name of a connected drive ("X:"); empty when it has none.
std::string NetworkName(const std::string& localName) {
  std::string name(win::MAX_PATH, '\0');
  for (;;) {
    win::DWORD length = static_cast<win::DWORD>(name.size());
    const win::DWORD result = win::WNetGetConnectionA(localName.c_str(), name.data(), &length);
    if (result == win::NO_ERROR) return std::string(name.c_str());
    // On ERROR_MORE_DATA length holds the size needed. Insisting that it exceeds the present
    // buffer makes the buffer grow with each round, so the loop cannot repeat at the same size.
    if (result != win::ERROR_MORE_DATA || length <= name.size()) return {};
    name.assign(length, '\0');
  }
}

}  // namespace

TNewDriveComboBox::TNewDriveComboBox(forms::TControl* parent) : forms::TComboBox(parent) {
  SetStyle(forms::csOwnerDrawFixed);
  const std::string current = GetCurrentDir();
  // A network path has no drive letter; drive_ then stays 0 and SelectDriveItem selects nothing.
  if (current.size() >= 2 && current[1] == ':') drive_ = Lower(current[0]);
  LoadImages();
  UpdateItemHeight();
  BuildList();
  SelectDriveItem();
}

TNewDriveComboBox::~TNewDriveComboBox() {
  if (dirList_) dirList_->driveCombo_ = nullptr;
}

void TNewDriveComboBox::LoadImages() {
  for (int kind = 0; kind < 5; ++kind)
    images_[kind] = LoadControlImages(kImageNames[kind], Color());
}

void TNewDriveComboBox::UpdateItemHeight() {
  forms::TCanvas screen;
  screen.Font = Font();
  SetItemHeight(std::max(16, screen.TextHeight("0")));
}

void TNewDriveComboBox::SetColor(forms::TColor color) {
  forms::TComboBox::SetColor(color);
  LoadImages();
  update();
}

void TNewDriveComboBox::SetFont(const forms::TFont& font) {
  forms::TComboBox::SetFont(font);
  UpdateItemHeight();
}

TDriveItemKind TNewDriveComboBox::ItemKind(int index) const {
  return static_cast<TDriveItemKind>(Items().Object(index));
}

void TNewDriveComboBox::BuildList() {
  Items().Clear();
  const win::DWORD drives = win::GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    // Bit 0 stands for A, so a mask of 0x0C lists C and D.
    if (!(drives & (1u << i))) continue;
    const char upper = static_cast<char>('A' + i);
    const char letter = textCase_ == tcUpperCase ? upper : Lower(upper);
    const std::string root = std::string(1, letter) + ":\\";
    const TDriveItemKind kind = KindOfType(win::GetDriveTypeA(root.c_str()));
    std::string text = std::string(1, letter) + ":";
    if (kind != dkRemovable) {  // a floppy is not touched
      std::string name;
      if (kind == dkNetwork) name = NetworkName(std::string(1, upper) + ":");
      // The volume label also serves a network drive whose network name could not be found.
      if (name.empty()) name = VolumeLabel(root);
      // The name follows the case of the letter: a volume labelled 'Data' shows as 'c: data' or
      // 'C: DATA'.
      text += " " + (letter == upper ? UpperCaseFileName(name) : LowerCaseFileName(name));
    }
    Items().AddObject(text, kind);
  }
}

void TNewDriveComboBox::SelectDriveItem() {
  int found = -1;
  if (drive_ != 0) {
    for (int i = 0; i < Items().Count() && found < 0; ++i) {
      const std::string text = Items().Get(i);
      if (text.size() >= 2 && Upper(text[0]) == Upper(drive_) && text[1] == ':') found = i;
    }
  }
  SetItemIndex(found);
}

void TNewDriveComboBox::SetDrive(char letter) {
  // The same letter is ignored only while a row is selected. After a failed click the box shows
  // none though drive_ keeps its letter, and a call with that letter must still select the row
  // again.
  if (ItemIndex() >= 0 && Upper(letter) == Upper(drive_)) return;
  const char oldDrive = drive_;
  drive_ = letter == 0 ? 0 : (textCase_ == tcLowerCase ? Lower(letter) : Upper(letter));
  SelectDriveItem();
  if (dirList_) {
    try {
      dirList_->SetDrive(letter);
    } catch (...) {
      // The old letter and row return before the exception goes on, and OnChange is not raised for
      // the failed move.
      drive_ = oldDrive;
      SelectDriveItem();
      throw;
    }
  }
  if (OnChange) OnChange(this);
}

void TNewDriveComboBox::Click() {
  forms::TComboBox::Click();
  const int index = ItemIndex();
  if (index < 0) return;
  try {
    SetDrive(Items().Get(index)[0]);
  } catch (...) {
    // SetDrive has already gone back to the old drive's row; here that selection is cleared as
    // well.
    SetItemIndex(-1);
    throw;
  }
}

void TNewDriveComboBox::SetDirList(TNewDirectoryListBox* list) {
  if (dirList_ == list) return;
  if (dirList_) dirList_->driveCombo_ = nullptr;
  // A list has one drive box at a time. The earlier box must let go, or its destructor would later
  // clear the new link.
  if (list && list->driveCombo_ && list->driveCombo_ != this) list->driveCombo_->UnlinkDirList();
  dirList_ = list;
  if (dirList_) dirList_->driveCombo_ = this;
}

void TNewDriveComboBox::SetTextCase(TNewTextCase textCase) {
  textCase_ = textCase;
  if (drive_ != 0) drive_ = textCase_ == tcLowerCase ? Lower(drive_) : Upper(drive_);
  // Rebuilding clears the items, so the row has to be looked up again afterwards.
  BuildList();
  SelectDriveItem();
}

void TNewDriveComboBox::DrawItem(int index, forms::TRect rect, forms::TOwnerDrawState state) {
  forms::TCanvas& canvas = Canvas();
  canvas.FillRect(rect);
  if (index < 0 || index >= Items().Count()) return;
  const forms::TBitmap* image = PickImage(images_[ItemKind(index)], state & forms::odSelected);
  if (image) canvas.Draw(rect.Left + 4, rect.Top + (rect.Height() - image->Height()) / 2, *image);
  forms::TRect text = rect;
  // The 8 is the 4 pixels before the picture plus 4 after it: a picture 16 wide ends at 20 and the
  // text starts at 24. Without a picture the same 16 is kept free.
  text.Left = rect.Left + (image ? image->Width() : 16) + 8;
  canvas.DrawText(Items().Get(index), text,
                  forms::DT_SINGLELINE | forms::DT_VCENTER | forms::DT_NOPREFIX);
}
