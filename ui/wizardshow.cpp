// The wizard's first show: the directory and group fields filled from the setup data and
// the command line, the no-icons box offered or not, the welcome page and the group list.
#include <vector>

#include "common/ansichars.h"
#include "common/exception.h"
#include "common/pathstr.h"
#include "controls/dirpath.h"
#include "setup/dirconst.h"
#include "setup/state.h"
#include "ui/wizard.h"

using namespace forms;

namespace {

// The directory part of a path: up to and including its last backslash or colon (a
// double-byte character's second byte is neither).
std::string DirectoryPart(const std::string& path) {
  std::size_t end = 0, at = 0;
  for (const std::string& c : SplitChars936(path)) {
    at += c.size();
    if (IsChar(c, '\\') || IsChar(c, ':')) end = at;
  }
  return path.substr(0, end);
}

// A backslash appended unless the text is empty or its last character is one.
std::string AppendPathSepChar(const std::string& path) {
  const std::vector<std::string> chars = SplitChars936(path);
  if (chars.empty() || IsChar(chars.back(), '\\')) return path;
  return path + "\\";
}

// Points the list at the directory; a directory it cannot show is passed over silently.
bool TryShowDirectory(TNewDirectoryListBox& list, const std::string& dir) {
  try {
    list.SetDirectory(dir);
    return true;
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace

void TWizardForm::FormShow(TObject*) {
  if (ShowDone) return;
  ShowDone = true;
  InitDirectory();
  InitGroup();
  NoIconsCheck->SetVisible((SetupState().SetupHeader.Options & hoNoIconsOption) != 0);
  CurrentPage = pgWelcome;
  UpdatePage();
  FillGroupList();
}

void TWizardForm::InitDirectory() {
  const TSetupState& state = SetupState();
  const unsigned options = state.SetupHeader.Options;
  if ((options & hoOwnAppDir) == 0) {
    DirEdit->SetText(state.WinDir);
    return;
  }
  TryShowDirectory(*DirList, "\\");
  TryShowDirectory(*DirList, state.SysDrive + "\\");
  // The list shows the nearest existing ancestor of the default directory.
  const std::string expanded = ExpandConstants(state, state.SetupHeader.DefaultDir);
  std::string dir = expanded;
  for (;;) {
    const std::string parent = StripPathSepExceptRoot(DirectoryPart(dir));
    if (parent.size() < 3 || TryShowDirectory(*DirList, parent) || parent == dir) break;
    dir = parent;
  }
  DirEdit->SetText(expanded);
  if (!state.CmdLineDir.empty() && (options & hoNoDirPage) == 0) {
    if (TryShowDirectory(*DirList, DirectoryPart(state.CmdLineDir)))
      TryShowDirectory(*DirList, state.CmdLineDir);
    DirEdit->SetText(state.CmdLineDir);
  }
}

void TWizardForm::InitGroup() {
  const TSetupState& state = SetupState();
  if (!state.CmdLineGroup.empty() && (state.SetupHeader.Options & hoNoGroupPage) == 0)
    GroupEdit->SetText(state.CmdLineGroup);
  else
    GroupEdit->SetText(state.SetupHeader.DefaultGroup);  // constants are not expanded
}

void TWizardForm::DirListChange(TObject*) {
  // The list's folder with the default directory's own name (as stored) below it.
  DirEdit->SetText(AppendPathSepChar(DirList->Directory()) +
                   ExtractFileName(SetupState().SetupHeader.DefaultDir));
}
