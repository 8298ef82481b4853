// TNewDirectoryListBox: the directory tree list of the wizard and the select-directory dialog.
#include "controls/newdirlistbox.h"

#include <QKeyEvent>
#include <algorithm>

#include "common/pathstr.h"
#include "controls/controlimages.h"
#include "controls/curdir.h"
#include "controls/dirpath.h"
#include "forms/app/application.h"
#include "forms/graphics/drawtext.h"
#include "platform/base/charwalk.h"
#include "platform/base/fileconst.h"
#include "platform/kernel32/files.h"
#include "platform/kernel32/find.h"
#include "platform/kernel32/volumes.h"

namespace {

// Shows directory_ as rows for the root, the folders above, the current folder and its subfolders,
// and moves by changing the process's current directory. Opening a row turns its index into a path
// in ItemPath and hands it to SetDirectory, which tries the path out, follows a change of drive,
// enters the folder, reads its name back from the system, rebuilds the rows and calls Change. For
// the folders above the current one, the row number decides how much of directory_ makes up the
// path, so row order matters. The picture names follow the values of TDirItemKind, which index
// images_.
const char* const kImageNames[3] = {"NFC_CLOSEDFOLDER", "NFC_OPENFOLDER", "NFC_CURRENTFOLDER"};

// The subfolders of dir, except "." and "..", in the list's sort order.
std::vector<std::string> SubFolders(const std::string& dir) {
  std::vector<std::string> names;
  win::WIN32_FIND_DATAA data;
  win::HANDLE find = win::FindFirstFileA(AppendPathSep(dir) + "*.*", &data);
  // A folder that cannot be searched counts as one without subfolders; no error is raised.
  if (find == win::INVALID_HANDLE_VALUE) return names;
  do {
    const std::string name = data.cFileName;
    if ((data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != "..")
      names.push_back(name);
  } while (win::FindNextFileA(find, &data));
  win::FindClose(find);
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return forms::CompareText(a, b) < 0;
  });
  return names;
}

bool IsExistingFile(const std::string& name) {
  const win::DWORD attributes = win::GetFileAttributesA(name);
  return attributes != win::INVALID_FILE_ATTRIBUTES &&
         !(attributes & win::FILE_ATTRIBUTE_DIRECTORY);
}

// Puts the process's current directory back when a step is over, whatever happened.
class TCurrentDirGuard {
 public:
  TCurrentDirGuard() : saved_(GetCurrentDir()) {}
  // Uses the variant that returns false, because an exception thrown here while another one is
  // unwinding would end the program.
  ~TCurrentDirGuard() { TryEnterDirectory(saved_); }
  TCurrentDirGuard(const TCurrentDirGuard&) = delete;
  TCurrentDirGuard& operator=(const TCurrentDirGuard&) = delete;
  const std::string& Saved() const { return saved_; }

 private:
  std::string saved_;
};

// Clears a flag when the scope ends.
class TFlagGuard {
 public:
  explicit TFlagGuard(bool& flag) : flag_(flag) { flag_ = true; }
  // Runs on an exception too, so a failed drive change cannot leave the list with its rebuilding
  // switched off.
  ~TFlagGuard() { flag_ = false; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

 private:
  bool& flag_;
};

char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

}  // namespace

TNewDirectoryListBox::TNewDirectoryListBox(forms::TControl* parent) : forms::TListBox(parent) {
  SetStyle(forms::lbOwnerDrawFixed);
  SetWidth(145);
  directory_ = GetCurrentDir();
  LoadImages();
  UpdateItemHeight();
  // Comes last because it reads directory_. Called from a constructor, it runs this class's
  // BuildList even when a derived class overrides it.
  BuildList();
}

TNewDirectoryListBox::~TNewDirectoryListBox() {
  // The drive box keeps a plain pointer to this list and would go on using it after the list is
  // gone.
  if (driveCombo_) driveCombo_->UnlinkDirList();
}

void TNewDirectoryListBox::SetDirLabel(forms::TLabel* label) {
  dirLabel_ = label;
  if (dirLabel_) dirLabel_->SetCaption(directory_);
}

void TNewDirectoryListBox::LoadImages() {
  for (int kind = 0; kind < 3; ++kind)
    images_[kind] = LoadControlImages(kImageNames[kind], Color());
}

void TNewDirectoryListBox::UpdateItemHeight() {
  forms::TCanvas screen;
  screen.Font = Font();
  SetItemHeight(std::max(15, screen.TextHeight("0")));
}

void TNewDirectoryListBox::SetColor(forms::TColor color) {
  forms::TListBox::SetColor(color);
  LoadImages();
  viewport()->update();
}

void TNewDirectoryListBox::SetFont(const forms::TFont& font) {
  forms::TListBox::SetFont(font);
  UpdateItemHeight();
}

void TNewDirectoryListBox::AddItem(const std::string& text, TDirItemKind kind) {
  Items().AddObject(text, kind);
}

TDirItemKind TNewDirectoryListBox::ItemKind(int index) const {
  return static_cast<TDirItemKind>(Items().Object(index));
}

void TNewDirectoryListBox::BuildList() {
  Items().Clear();
  const std::string root = ExtractFileDrive(directory_) + "\\";
  win::DWORD flags = 0;
  if (!win::GetVolumeInformationA(root.c_str(), nullptr, 0, nullptr, nullptr, &flags, nullptr, 0))
    return;
  preservesCase_ = flags & (win::FS_CASE_IS_PRESERVED | win::FS_CASE_SENSITIVE);
  caseSensitive_ = flags & win::FS_CASE_SENSITIVE;

  std::string rest = directory_;
  bool rootAdded = false;
  // A network root gets its own row, and rest starts behind it: in '\\server\share\dir' the root
  // takes 15 characters and rest is 'dir'.
  if (root.size() > 1 && root[1] == '\\') {
    rest = directory_.size() > root.size() ? directory_.substr(root.size()) : std::string();
    AddItem(root, rest.empty() ? dikCurrentFolder : dikOpenFolder);
    rootAdded = true;
  }
  if (!rest.empty()) {
    if (win::EndsWithChar936(rest, '\\')) {
      AddItem(rest, dikCurrentFolder);  // a drive root such as 'C:\'
    } else {
      // 'C:\A\B' splits into 'C:', 'A' and 'B'. The first gets its backslash back and becomes the
      // row 'C:\', 'A' is an open folder and 'B' the current one.
      const std::vector<std::string> parts = SplitAtBackslashes(rest);
      for (std::size_t i = 0; i + 1 < parts.size(); ++i)
        AddItem(i == 0 && !rootAdded ? parts[i] + "\\" : parts[i], dikOpenFolder);
      AddItem(parts.back(), dikCurrentFolder);
    }
  }
  // Taken before the subfolders are added, so it is the row of the current folder.
  const int current = Items().Count() - 1;
  for (const std::string& name : SubFolders(directory_))
    AddItem(name, dikSubFolder);
  SetItemIndex(current);
}

std::string TNewDirectoryListBox::ItemPath(int index) const {
  // Row 0 is the root whatever its kind, and it needs the backslash: for 'C:\A', PathUpToBackslash
  // with 0 would give only 'C:'.
  if (index == 0) return ExtractFileDrive(directory_) + "\\";
  switch (ItemKind(index)) {
    case dikSubFolder:
      return AppendPathSep(directory_) + Items().Get(index);
    case dikCurrentFolder:
      return directory_;
    case dikOpenFolder:
    default:
      // In 'C:\A\B\C' row 2 is 'B', and the path up to the third backslash is 'C:\A\B'.
      return PathUpToBackslash(directory_, index);
  }
}

std::string TNewDirectoryListBox::DisplayText(int index) const {
  return DirItemDisplayText(Items().Get(index), preservesCase_, caseSensitive_);
}

void TNewDirectoryListBox::DrawItem(int index, forms::TRect rect, forms::TOwnerDrawState state) {
  forms::TCanvas& canvas = Canvas();
  canvas.FillRect(rect);
  if (index < 0 || index >= Items().Count()) return;
  const TDirItemKind kind = ItemKind(index);
  const forms::TBitmap* image = PickImage(images_[kind], state & forms::odSelected);
  int x = 4 * index + 4;
  if (kind == dikSubFolder) {
    // Subfolders share one indent, a step deeper than the current folder, however far down the
    // list they stand. With 'C:\A' the level is 2 and x is 12, while row 1, 'A', has x = 8.
    int level = CountBackslashes(AppendPathSep(directory_));
    // Three backslashes belong to the server and share names: '\\server\share\dir\' has five,
    // which leaves level 2.
    if (directory_.size() > 1 && directory_[0] == '\\' && directory_[1] == '\\') level -= 3;
    x = 4 * level + 4;
  }
  if (image) canvas.Draw(rect.Left + x, rect.Top + (rect.Height() - image->Height()) / 2, *image);
  forms::TRect text = rect;
  text.Left = rect.Left + (image ? image->Width() : 16) + x + 4;
  canvas.DrawText(DisplayText(index), text,
                  forms::DT_SINGLELINE | forms::DT_VCENTER | forms::DT_NOPREFIX);
}

void TNewDirectoryListBox::OpenSelectedItem() {
  const int index = ItemIndex();
  if (index >= 0) SetDirectory(ItemPath(index));
}

bool TNewDirectoryListBox::AutomationSelect(const std::string& item) {
  for (int i = 0; i < Items().Count(); ++i) {
    // The first matching row wins, so in 'C:\A\A' the text 'A' opens the upper folder.
    if (Items().Get(i) != item && DisplayText(i) != item) continue;
    setFocus(Qt::OtherFocusReason);
    SetItemIndex(i);
    forms::CallSafely([this] {
      OpenSelectedItem();
      if (OnDblClick) OnDblClick(this);
    });
    return true;
  }
  return false;
}

void TNewDirectoryListBox::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    if (DoKeyDown(e)) return;
    forms::CallSafely([this] { OpenSelectedItem(); });
    return;
  }
  forms::TListBox::keyPressEvent(e);
}

void TNewDirectoryListBox::mouseDoubleClickEvent(QMouseEvent* e) {
  QListWidget::mouseDoubleClickEvent(e);
  forms::CallSafely([this] {
    // The folder is opened before OnDblClick, so a handler finds Directory already moved; an
    // exception from opening skips the handler.
    OpenSelectedItem();
    if (OnDblClick) OnDblClick(this);
  });
}

void TNewDirectoryListBox::Change() {
  if (dirLabel_) dirLabel_->SetCaption(directory_);
  if (OnChange) OnChange(this);
}

void TNewDirectoryListBox::SetDrive(char letter) {
  if (UpperChar(letter) == UpperChar(directory_.empty() ? 0 : directory_[0])) return;
  if (letter != 0) {
    // Without a backslash, 'D:' means the folder that is current on that drive, not its root.
    EnterDirectory(std::string(1, letter) + ":");
    directory_ = GetCurrentDir();
  }
  // During SetDirectory this is only a stop on the way; SetDirectory rebuilds and reports once, at
  // its end.
  if (!inDriveChange_) {
    BuildList();
    Change();
  }
}

void TNewDirectoryListBox::SetDirectory(const std::string& path) {
  if (path.empty()) return;
  if (caseSensitive_ ? path == directory_ : SameText(path, directory_)) return;

  // Split the path into drive, folder and last part, checking on the way that the folders
  // can be entered.
  char drive = 0;
  std::string dirPart, filePart;
  {
    // The checks below really change the current directory. The guard puts it back at the end of
    // the block, also when EnterDirectory throws.
    TCurrentDirGuard guard;
    const std::string& saved = guard.Saved();
    drive = saved.empty() ? 0 : saved[0];
    std::string root;
    dirPart = path;
    if (path.size() >= 2 && path.front() == '[' && path.back() == ']') {
      dirPart = path.substr(1, path.size() - 2);
    } else {
      root = ExtractFileDrive(dirPart);
      if (root.empty())
        root = ExtractFileDrive(saved);
      else
        dirPart.erase(0, root.size());
      drive = (root.size() >= 2 && root[1] == ':') ? root[0] : 0;
    }
    TryEnterDirectory(root);
    filePart = ExtractFileName(dirPart);
    // The sizes tell the shapes apart: '\A' has its folder in the root, '\A\B' is cut to '\A', and
    // a bare 'B' belongs to the current folder.
    if (dirPart.size() == filePart.size() + 1) {
      dirPart = "\\";
    } else if (dirPart.size() > filePart.size()) {
      dirPart.resize(dirPart.size() - filePart.size() - 1);
    } else {
      const std::string current = GetCurrentDir();
      dirPart = current.substr(ExtractFileDrive(current).size());
      if (dirPart.empty()) dirPart = "\\";
    }
    if (!dirPart.empty()) EnterDirectory(dirPart);
    // The bare name can be tested because the process already stands in dirPart. A wildcard or an
    // existing file is left off; a last part of another sort must be a folder, or EnterDirectory
    // raises.
    if (!filePart.empty() && filePart.find_first_of("*?") == std::string::npos &&
        !IsExistingFile(filePart)) {
      EnterDirectory(filePart);
      dirPart = dirPart == "\\" ? "\\" + filePart : dirPart + "\\" + filePart;
      filePart.clear();
    }
    // Without a drive letter, the share has to go back in front: '\\server\share' and '\dir' are
    // joined again.
    if (drive == 0) dirPart = root + dirPart;
  }

  if (UpperChar(drive) != UpperChar(directory_.empty() ? 0 : directory_[0])) {
    TFlagGuard changing(inDriveChange_);
    if (driveCombo_)
      driveCombo_->SetDrive(drive);
    else
      SetDrive(drive);
  }

  // For a lettered drive dirPart carries no letter, so the process must stand on the right drive
  // first; only then does '\A' mean 'D:\A'.
  TryEnterDirectory(directory_);
  EnterDirectory(dirPart);
  directory_ = GetCurrentDir();
  BuildList();
  Change();
}
