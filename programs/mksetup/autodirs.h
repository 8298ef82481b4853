// The directory entries a setup compiler adds by itself: every folder that files are
// installed into gets an entry, so that a rollback or an uninstall removes the folders the
// installation made.
#pragma once

#include "programs/mksetup/setupdata.h"

namespace mksetup {

// Appends a directory entry for the folder of each file entry (the DestName up to its last
// "\") that no directory entry names yet (letter case ignored), with the file's MinVersion
// and BeforeVersion, so that it applies where the file does. Skipped: the uninstaller entry,
// names without a folder part and bare constants such as "{app}" (those folders are there
// before the files, or made by the installation itself). Returns how many were added.
std::size_t AddAutomaticDirEntries(TSetupContents& data);

}  // namespace mksetup
