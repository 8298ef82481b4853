// TNewDirectoryListBox: an owner-drawn list that shows the current directory as a small
// tree (drive root, the folders above, the current folder, its subfolders) and moves through
// the machine's folders, changing the process's current directory as it goes.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "forms/graphics/bitmap.h"
#include "forms/widgets/label.h"
#include "forms/widgets/listbox.h"

// What the directory list needs of the drive box linked to it (TNewDriveComboBox, which
// makes the link): following a drive change made in the list, and letting go of the list.
class TLinkedDriveBox {
 public:
  virtual void SetDrive(char letter) = 0;
  virtual void UnlinkDirList() = 0;

 protected:
  ~TLinkedDriveBox() = default;
};

// The kind stored with each item.
enum TDirItemKind { dikSubFolder = 0, dikOpenFolder = 1, dikCurrentFolder = 2 };

class TNewDirectoryListBox : public forms::TListBox {
 public:
  explicit TNewDirectoryListBox(forms::TControl* parent);
  ~TNewDirectoryListBox() override;

  // The current directory as the system reports it ('C:\Windows', '\\server\share\dir').
  const std::string& Directory() const { return directory_; }
  // Moves to the directory (relative parts against the process's current directory; a path
  // to a file or with a wildcard last part moves to its folder). Raises EInOutError when a
  // folder on the way cannot be entered; Directory keeps its value then.
  virtual void SetDirectory(const std::string& path);

  // An optional label that always shows Directory.
  forms::TLabel* DirLabel() const { return dirLabel_; }
  void SetDirLabel(forms::TLabel* label);
  // Raised after every change of Directory and rebuild.
  forms::TNotifyEvent OnChange;

  // Moves to the current directory of drive letter (0: nothing to enter). Raises EInOutError
  // when the drive cannot be entered.
  void SetDrive(char letter);
  // The drive box linked to this list (set through the drive box's DirList).
  TLinkedDriveBox* DriveCombo() const { return driveCombo_; }

  TDirItemKind ItemKind(int index) const;
  // The path that opening the item leads to.
  std::string ItemPath(int index) const;
  // Opens the selected item, as a double click or Enter does.
  void OpenSelectedItem();
  // The item's text as drawn, adjusted to the volume's case rules.
  std::string DisplayText(int index) const;

  void DrawItem(int index, forms::TRect rect, forms::TOwnerDrawState state) override;
  // Automation: selects the item with this text (as stored or as shown) and opens it, as a
  // double click does.
  bool AutomationSelect(const std::string& item) override;
  void SetColor(forms::TColor color) override;
  void SetFont(const forms::TFont& font) override;

 protected:
  // Puts Directory into DirLabel and raises OnChange.
  virtual void Change();
  // Rebuilds the items from Directory and the folders on the machine.
  virtual void BuildList();

  void keyPressEvent(QKeyEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  friend class TNewDriveComboBox;

  void LoadImages();
  void UpdateItemHeight();
  void AddItem(const std::string& text, TDirItemKind kind);

  std::string directory_;
  TLinkedDriveBox* driveCombo_ = nullptr;
  forms::TLabel* dirLabel_ = nullptr;
  bool preservesCase_ = false;
  bool caseSensitive_ = false;
  bool inDriveChange_ = false;
  // For each item kind: the picture on the control's colour and on the selection colour.
  std::array<std::array<std::unique_ptr<forms::TBitmap>, 2>, 3> images_;
};
