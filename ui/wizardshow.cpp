// The wizard's first show: the directory and group fields filled from the setup data and
// the command line, the no-icons box offered or not, the welcome page and the group list.
#include "common/exception.h"
#include "common/pathstr.h"
#include "controls/dirpath.h"
#include "setup/dirconst.h"
#include "setup/state.h"
#include "ui/wizard.h"

using namespace forms;

namespace {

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
    const std::string parent = StripPathSepExceptRoot(ExtractFilePath(dir));
    if (parent.size() < 3 || TryShowDirectory(*DirList, parent) || parent == dir) break;
    dir = parent;
  }
  DirEdit->SetText(expanded);
  if (!state.CmdLineDir.empty() && (options & hoNoDirPage) == 0) {
    if (TryShowDirectory(*DirList, ExtractFilePath(state.CmdLineDir)))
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
  DirEdit->SetText(AppendPathSep(DirList->Directory()) +
                   ExtractFileName(SetupState().SetupHeader.DefaultDir));
}
