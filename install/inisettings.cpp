// The INI step: values written with retry prompts, uninstall records and a cancel check per
// entry.
#include "install/inisettings.h"

#include "common/fileattr.h"
#include "common/inifunc.h"
#include "common/pathstr.h"
#include "common/syspaths.h"
#include "install/cancel.h"
#include "install/enginemessages.h"
#include "install/installform.h"
#include "platform/base/charwalk.h"
#include "setup/dirconst.h"
#include "setup/state.h"
#include "undo/undokind.h"

namespace {

constexpr std::int64_t kIniStepUnits = 1000;

// Where the profile functions keep the file: a bare name lies in the Windows directory.
std::string IniFileLocation(const std::string& f) {
  const bool bare =
      win::FindLastCharOf936(f, "\\/") == std::string::npos && !(f.size() >= 2 && f[1] == ':');
  return bare ? AppendPathSep(WindowsDirPath()) + f : f;
}

void WriteIniValue(TUndoChanges& log, const std::string& f, const std::string& s,
                   const std::string& k, const std::string& v) {
  // WIN.INI always exists.
  const std::string location = f.empty() ? "" : FullPathOf(IniFileLocation(f));
  const bool isNew = !location.empty() && !IsExistingPath(location);
  while (!PutIniValue(s, k, v, f))
    if (AskAbortRetryIgnore(FormatEngineMessage(msgIniEntryError, f),
                            EngineMessage(msgRetryInstruction)))
      return;  // Ignore: the value stays unwritten
  // Removing its keys and sections leaves the file itself, which would keep {app} from
  // going: recorded before the entry's own records, so that it is undone after them.
  if (isNew && IsExistingFile(location)) log.AddChange(ukRemoveIniFileIfEmpty, {location}, 0);
}

}  // namespace

void WriteIniSettings() {
  TInstallForm& form = CurrentInstallForm();
  for (const auto& entry : SetupState().IniEntries) {
    const std::string f = ExpandConstants(entry->IniFile);
    const std::string s = ExpandConstants(entry->Section);
    const std::string k = ExpandConstants(entry->Key);
    const std::string v = ExpandConstants(entry->Value);
    if (!k.empty() && (entry->Flags & nxWriteValue) &&
        !((entry->Flags & nxOnlyNewKey) && IniEntryPresent(s, k, f)))
      WriteIniValue(form.UndoLog, f, s, k, v);
    // Recorded whether or not the value was written.
    if (entry->Flags & nxRemoveSectionLater) form.UndoLog.AddChange(ukRemoveIniSection, {f, s}, 0);
    if (entry->Flags & nxRemoveEmptySectionLater)
      form.UndoLog.AddChange(ukRemoveIniSection, {f, s}, sfOnlyIfEmpty);
    if ((entry->Flags & nxRemoveKeyLater) && !k.empty())
      form.UndoLog.AddChange(ukRemoveIniKey, {f, s, k}, 0);
    CheckForCancel();
  }
  form.AdvanceProgress(kIniStepUnits);
}
