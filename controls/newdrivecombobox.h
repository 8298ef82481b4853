// TNewDriveComboBox: an owner-drawn drop-down list of the machine's drives with their
// volume labels or network names; it moves a linked directory list to the chosen drive.
#pragma once

#include <array>
#include <string>

#include "controls/controlimages.h"
#include "controls/newdirlistbox.h"
#include "forms/widgets/combobox.h"

enum TNewTextCase { tcLowerCase, tcUpperCase };

// The kind stored with each item.
enum TDriveItemKind {
  dkRemovable = 0,
  dkFixed = 1,  // and every type not named here
  dkNetwork = 2,
  dkCDROM = 3,
  dkRAM = 4,
};

class TNewDriveComboBox : public forms::TComboBox, public TLinkedDriveBox {
 public:
  explicit TNewDriveComboBox(forms::TControl* parent);
  ~TNewDriveComboBox() override;

  // The current drive letter in the case TextCase asks for; 0 for none.
  char Drive() const { return drive_; }
  // Selects the drive and moves the linked directory list there. Raises EInOutError when the
  // list cannot enter the drive; Drive keeps its old value then.
  void SetDrive(char letter) override;

  TNewDirectoryListBox* DirList() const { return dirList_; }
  // Links a directory list (or none); the list learns its drive box at the same time.
  void SetDirList(TNewDirectoryListBox* list);
  void UnlinkDirList() override { dirList_ = nullptr; }

  TNewTextCase TextCase() const { return textCase_; }
  // Rebuilds the items in the new case and selects the current drive again.
  void SetTextCase(TNewTextCase textCase);

  TDriveItemKind ItemKind(int index) const;

  // Raised after every drive change. (It stands in for the combo box's own change event,
  // which a user's choice would otherwise raise a second time.)
  forms::TNotifyEvent OnChange;

  // A click on an item selects the item's drive; on failure the box shows no selection.
  void Click() override;
  void DrawItem(int index, forms::TRect rect, forms::TOwnerDrawState state) override;
  void SetColor(forms::TColor color) override;
  void SetFont(const forms::TFont& font) override;

 protected:
  // Lists every drive of the machine with its kind.
  virtual void BuildList();

 private:
  void LoadImages();
  void UpdateItemHeight();
  void SelectDriveItem();

  char drive_ = 0;
  TNewDirectoryListBox* dirList_ = nullptr;
  TNewTextCase textCase_ = tcLowerCase;
  std::array<TImagePair, 5> images_;
};
