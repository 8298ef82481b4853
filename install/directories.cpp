// The install-time deletions and the directory step.
#include "install/directories.h"

#include "install/createdir.h"
#include "setup/dirconst.h"
#include "setup/state.h"
#include "support/instfunc.h"

// Carries out the delete and directory entries of the setup state in list order, expanding
// constants per entry and leaving the work to DeleteDirTree and CreateDirPath.
void DeleteBeforeInstall() {
  for (const auto& entry : SetupState().InstallDeleteEntries) {
    const std::string name = ExpandConstants(entry->Name);
    switch (entry->DeleteKind) {
      case dlMatchingFiles:
        DeleteDirTree(name, false, true, false);
        break;
      case dlFilesAndFolders:
        DeleteDirTree(name, false, true, true);
        break;
      case dlEmptyFolder:
        DeleteDirTree(name, true, false, false);
        break;
      default:
        break;
    }
  }
}

void MakeDirectories() {
  const TSetupState& state = SetupState();
  // With no flags, a directory that was there already gets no record, so a rollback does not take
  // it for one made here.
  CreateDirPath(state.InstallDir, 0);
  for (const auto& entry : state.DirEntries) {
    unsigned flags = 0;
    if (entry->Flags & dxKeepAtUninstall) flags |= cdNoUndo;
    // An entry that also has dxKeepAtUninstall is still removed at the end, as CreateDirPath tests
    // cdRemoveAtEnd first.
    if (entry->Flags & dxRemoveAtEnd) flags |= cdRemoveAtEnd;
    if (entry->Flags & dxRecordExisting) flags |= cdRecordExisting;
    CreateDirPath(ExpandConstants(entry->DirName), flags);
  }
}
