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
  if (isNew) CurrentInstallForm().Journal.Intent(ukRemoveIniFileIfEmpty, {location}, 0);
  while (!PutIniValue(s, k, v, f))
    if (AskAbortRetryIgnore(FormatEngineMessage(msgIniEntryError, f),
                            EngineMessage(msgRetryInstruction)))
      return;  // Ignore: the value stays unwritten
  // Removing its keys and sections leaves the file itself, which would keep {app} from
  // going: recorded before the entry's own records, so that it is undone after them.
  if (isNew && IsExistingFile(location)) log.AddChange(ukRemoveIniFileIfEmpty, {location}, 0);
}

// The entry's uninstall records, whether or not the value was written.
void RecordIniEntry(TUndoChanges& log, const TIniItem& entry, const std::string& f,
                    const std::string& s, const std::string& k) {
  if (entry.Flags & nxRemoveSectionLater) log.AddChange(ukRemoveIniSection, {f, s}, 0);
  if (entry.Flags & nxRemoveEmptySectionLater)
    log.AddChange(ukRemoveIniSection, {f, s}, sfOnlyIfEmpty);
  if ((entry.Flags & nxRemoveKeyLater) && !k.empty()) log.AddChange(ukRemoveIniKey, {f, s, k}, 0);
}

}  // namespace

void WriteIniSettings() {
  TInstallForm& form = CurrentInstallForm();
  for (const auto& entry : SetupState().IniEntries) {
    const std::string f = ExpandConstants(entry->IniFile);
    const std::string s = ExpandConstants(entry->Section);
    const std::string k = ExpandConstants(entry->Key);
    const std::string v = ExpandConstants(entry->Value);
    if (form.Journal.Active()) {
      TUndoChanges planned;  // named in the journal before the write
      RecordIniEntry(planned, *entry, f, s, k);
      form.Journal.Intents(planned);
    }
    if (!k.empty() && (entry->Flags & nxWriteValue) &&
        !((entry->Flags & nxOnlyNewKey) && IniEntryPresent(s, k, f)))
      WriteIniValue(form.UndoLog, f, s, k, v);
    RecordIniEntry(form.UndoLog, *entry, f, s, k);
    CheckForCancel();
  }
  form.AdvanceProgress(kIniStepUnits);
}
