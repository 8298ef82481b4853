// The icon step: shell links in the Start menu folders on the new shell, Program Manager items
// over one DDE conversation on the old one, each recorded for the uninstall unless its entry
// keeps it.
#include "install/programicons.h"

#include <memory>

#include "common/exception.h"
#include "common/fileattr.h"
#include "common/msgbox.h"
#include "common/pathstr.h"
#include "common/platformfunc.h"
#include "forms/app/application.h"
#include "install/createdir.h"
#include "install/enginemessages.h"
#include "install/installform.h"
#include "platform/shell32/notify.h"
#include "setup/dirconst.h"
#include "setup/state.h"
#include "support/ddeint.h"
#include "support/shelllink.h"
#include "undo/undokind.h"

namespace {

constexpr std::int64_t kIconUnits = 1000;
// The add-item command with its create-group prefix must fit a buffer of 2048 bytes with
// its terminating zero byte.
constexpr std::size_t kMaxCommandLength = 2047;
const std::string kGroupPrefix = "{group}\\";

// Program Manager for the whole step: the client, "PROGMAN" as service and topic, one
// conversation, and the create-group text that goes in front of every add-item command.
// Released in reverse order on every path.
struct TProgmanLink {
  explicit TProgmanLink(const std::string& group)
      : Progman(Dde, "PROGMAN"),
        Conversation(Dde, Progman.Handle(), Progman.Handle()),
        CreateGroupCommand(ProgmanCreateGroupCommand(group)) {}
  TDDE Dde;
  TDDEStringHandle Progman;
  TDDEConversation Conversation;
  std::string CreateGroupCommand;
};

class TIconMaker {
 public:
  TIconMaker(TInstallForm& form, const TSetupState& state, TProgmanLink* progman)
      : form_(form), state_(state), progman_(progman) {}

  void MakeOneIcon(std::string name, const std::string& target, const std::string& parameters,
                   const std::string& workingDir, const std::string& iconFile,
                   std::int32_t iconIndex, bool runMinimized, bool neverUninstall) {
    const bool inGroup = name.compare(0, kGroupPrefix.size(), kGroupPrefix) == 0;
    if (progman_)
      MakeProgmanItem(inGroup ? name.substr(kGroupPrefix.size()) : name, target, parameters,
                      workingDir, iconFile, iconIndex, runMinimized, neverUninstall);
    else
      MakeShellLink(ExpandConstants(name), inGroup, target, parameters, workingDir, iconFile,
                    iconIndex, runMinimized, neverUninstall);
    form_.AdvanceProgress(kIconUnits);
  }

 private:
  void MakeShellLink(const std::string& name, bool inGroup, const std::string& target,
                     const std::string& parameters, const std::string& workingDir,
                     const std::string& iconFile, std::int32_t iconIndex, bool runMinimized,
                     bool neverUninstall) {
    const std::string link = name + ".lnk";
    const std::string folder = ExtractFilePath(link);
    // The group folder is recorded even when it existed, so that the uninstall removes it
    // once it is empty; a folder outside the group is never removed.
    CreateDirPath(folder,
                  cdNotifyShell | (neverUninstall || !inGroup ? cdNoUndo : cdRecordExisting));
    if (!neverUninstall) {
      form_.Journal.Intent(ukRemoveFile, {link, ""}, ffNotifyShell);
      form_.Journal.Intent(ukRemoveFile, {name + ".pif", ""}, ffNotifyShell);
    }
    SaveShellLink(link, name.substr(ExtractFilePath(name).size()), target, parameters, workingDir,
                  iconFile, iconIndex, runMinimized);
    win::SHChangeNotify(win::SHCNE_CREATE, win::SHCNF_PATHA, link.c_str(), nullptr);
    win::SHChangeNotify(win::SHCNE_UPDATEDIR, win::SHCNF_PATHA | win::SHCNF_FLUSH,
                        StripPathSepExceptRoot(folder).c_str(), nullptr);
    if (neverUninstall) return;
    form_.UndoLog.AddChange(ukRemoveFile, {link, ""}, ffNotifyShell);
    // A link to an MS-DOS program may have become a .pif file.
    form_.UndoLog.AddChange(ukRemoveFile, {name + ".pif", ""}, ffNotifyShell);
  }

  // The name is taken as it is (without the group prefix): nothing in it is expanded.
  void MakeProgmanItem(const std::string& name, const std::string& target,
                       const std::string& parameters, const std::string& workingDir,
                       const std::string& iconFile, std::int32_t iconIndex, bool runMinimized,
                       bool neverUninstall) {
    TDDE& dde = progman_->Dde;
    const win::HCONV conversation = progman_->Conversation.Handle();
    dde.Execute(conversation, ProgmanReplaceItemCommand(name), true);  // none to replace: fine
    // The create-group text first, so that the item lands in the program group whatever
    // the conversation showed last.
    const std::string command =
        progman_->CreateGroupCommand + ProgmanAddItemCommand(target, parameters, name, iconFile,
                                                             iconIndex, workingDir, runMinimized);
    // Never cut short: a shortened command would make a wrong item, or none.
    if (command.size() > kMaxCommandLength)
      throw Exception(FormatMessageText(EngineMessage(msgAddItemTooLong),
                                        {name, static_cast<long long>(command.size()),
                                         static_cast<long long>(kMaxCommandLength)}));
    if (!neverUninstall) form_.Journal.Intent(ukRemoveProgmanEntry, {state_.GroupName, name}, 0);
    dde.Execute(conversation, command, false);
    if (!neverUninstall) form_.UndoLog.AddChange(ukRemoveProgmanEntry, {state_.GroupName, name}, 0);
  }

  TInstallForm& form_;
  const TSetupState& state_;
  TProgmanLink* progman_;
};

// An error of the step is shown in the standard error box; the silent abort passes on.
void ShowIconError(const std::exception& e) {
  if (dynamic_cast<const EAbort*>(&e)) throw;
  if (InstallForm) InstallForm->FlushProgressPaint();  // the box stands over the gauge as it is
  forms::Application->ShowException(e);
}

}  // namespace

void MakeProgramIcons() {
  const TSetupState& state = SetupState();
  TInstallForm& form = CurrentInstallForm();
  const std::uint16_t options = state.SetupHeader.Options;
  const bool wantUninstallIcon =
      (options & hoMakeUninstaller) != 0 &&
      ((options & hoForceUninstallIcon) != 0 || !form.Run.ListingWritten);
  std::unique_ptr<TProgmanLink> progman;
  try {
    if (!HasNewShell()) {
      // Made inside the handler: no icon error ends the installation, also not a DDE
      // library that cannot start.
      progman = std::make_unique<TProgmanLink>(state.GroupName);
      form.Journal.Intent(ukRemoveProgmanEntry, {state.GroupName, ""}, 0);
      progman->Dde.Execute(progman->Conversation.Handle(), progman->CreateGroupCommand, false);
      progman->Dde.Execute(progman->Conversation.Handle(), ProgmanShowGroupCommand(state.GroupName),
                           false);
      form.UndoLog.AddChange(ukRemoveProgmanEntry, {state.GroupName, ""}, 0);
    }
    TIconMaker maker(form, state, progman.get());
    for (const auto& entry : state.IconEntries) {
      // One icon that cannot be made (a link name the file system refuses, an item that
      // Program Manager refuses) is shown; the icons after it are still made.
      try {
        const std::string target = ExpandConstants(entry->Target);
        if ((entry->Flags & ixNeedTarget) != 0 && !IsExistingFile(target)) continue;
        maker.MakeOneIcon(entry->IconName, target, ExpandConstants(entry->Parameters),
                          ExpandConstants(entry->WorkingDir), ExpandConstants(entry->IconFile),
                          entry->IconIndex, (entry->Flags & ixStartMinimized) != 0,
                          (entry->Flags & ixKeepAtUninstall) != 0);
      } catch (const std::exception& e) {
        ShowIconError(e);
      }
    }
    if (wantUninstallIcon) {
      const std::string title =
          !state.SetupHeader.UninstallIconTitle.empty()
              ? state.SetupHeader.UninstallIconTitle
              : FormatEngineMessage(msgUninstallIconTitle, state.SetupHeader.ProductName);
      maker.MakeOneIcon(kGroupPrefix + title, form.Run.UninstallerPath, "", "", "", 0, false,
                        false);
    }
  } catch (const std::exception& e) {
    ShowIconError(e);
  }
}
