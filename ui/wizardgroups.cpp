// The wizard's program group page: the list of existing groups (Start menu folders or
// Program Manager groups), the edit and the list kept in step, and the no-icons box.
#include "common/ansichars.h"
#include "common/pathstr.h"
#include "common/platformfunc.h"
#include "platform/base/fileconst.h"
#include "platform/kernel32/find.h"
#include "setup/state.h"
#include "support/ddeint.h"
#include "ui/wizard.h"

using namespace forms;

namespace {

// Closes a search when the scope ends.
class TFindGuard {
 public:
  explicit TFindGuard(win::HANDLE handle) : handle_(handle) {}
  ~TFindGuard() {
    if (handle_ != win::INVALID_HANDLE_VALUE) win::FindClose(handle_);
  }
  TFindGuard(const TFindGuard&) = delete;
  TFindGuard& operator=(const TFindGuard&) = delete;

 private:
  win::HANDLE handle_;
};

// The first-level folders of the programs folder (files are not groups).
void AddStartMenuGroups(TStrings& items, const std::string& programsFolder) {
  if (programsFolder.empty()) return;  // "*" alone would list the current directory
  win::WIN32_FIND_DATAA data;
  const win::HANDLE find = win::FindFirstFileA(AppendPathSep(programsFolder) + "*", &data);
  TFindGuard guard(find);
  if (find == win::INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = data.cFileName;
    if ((data.dwFileAttributes & win::FILE_ATTRIBUTE_DIRECTORY) && name != "." && name != "..")
      items.Add(name);
  } while (win::FindNextFileA(find, &data));
}

// Program Manager's answer to "GROUPS", one group per line. The guards release the string
// handles, the conversation and the data on every path.
void SetProgmanGroups(TStrings& items) {
  TDDE dde;
  TDDEStringHandle progman(dde, "PROGMAN");
  TDDEStringHandle groups(dde, "GROUPS");
  TDDEConversation conversation(dde, progman.Handle(), progman.Handle());
  items.SetText(RequestText(dde, conversation.Handle(), groups.Handle()));
}

// Detaches an event handler for as long as the object lives.
class TDetachedEvent {
 public:
  explicit TDetachedEvent(TNotifyEvent& event) : event_(event), saved_(std::move(event)) {
    event_ = nullptr;
  }
  ~TDetachedEvent() { event_ = std::move(saved_); }
  TDetachedEvent(const TDetachedEvent&) = delete;
  TDetachedEvent& operator=(const TDetachedEvent&) = delete;

 private:
  TNotifyEvent& event_;
  TNotifyEvent saved_;
};

}  // namespace

void TWizardForm::FillGroupList() {
  try {
    if (HasNewShell())
      AddStartMenuGroups(GroupList->Items(), SetupState().CommonShellFolders[2]);
    else
      SetProgmanGroups(GroupList->Items());
  } catch (...) {
    // No folder, no DDE, no Program Manager: the list keeps what it has.
  }
  GroupList->SetItemIndex(-1);
}

void TWizardForm::GroupEditChange(TObject*) {
  const std::string text = GroupEdit->Text();
  int found = -1;
  for (int i = 0; i < GroupList->Items().Count() && found < 0; ++i)
    if (AnsiSameText(GroupList->Items().Get(i), text)) found = i;
  if (found == GroupList->ItemIndex()) return;
  // Detached while the selection moves, so that the list does not write into the edit.
  TDetachedEvent detached(GroupList->OnClick);
  GroupList->SetItemIndex(found);
}

void TWizardForm::GroupListClick(TObject*) {
  const int index = GroupList->ItemIndex();
  if (index < 0) return;
  TDetachedEvent detached(GroupEdit->OnChange);
  GroupEdit->SetText(GroupList->Items().Get(index));
}

void TWizardForm::NoIconsCheckClick(TObject*) {
  const bool enabled = !NoIconsCheck->Checked();
  const TColor color = enabled ? clWindow : clBtnFace;
  GroupEdit->SetEnabled(enabled);
  GroupEdit->SetColor(color);
  GroupList->SetEnabled(enabled);
  GroupList->SetColor(color);
  if (!enabled) GroupList->SetItemIndex(-1);
}
