// The host folders that paths of drives resolved to before, per process, so that resolving a
// path costs one look at its last name instead of one per name. What is kept stays true
// through the host's change notices (inotify) on every folder of each kept chain: a folder
// that goes, a folder added or removed anywhere in them, or a name that could now match a
// name of a chain without regard to case, and everything kept is dropped.
#pragma once

#include "platform/host/filestatus.h"

#include <string>
#include <vector>

namespace win {

// The host folder that the first count Windows names (code page 936) below the drive folder
// root resolved to, and its status as it was looked at (the same folder still: a folder put in
// its place is a change of its chain); false when it is not kept. caught: the caller has read
// the change notices (CatchFolderChanges) and changed nothing since.
bool FindResolvedFolder(const std::string& root, const std::vector<std::string>& names,
                        std::size_t count, std::string& hostFolder, host::FileStatus& status,
                        bool caught = false);
// Keeps what the first count names resolved to: chain holds the host folder of the root and
// of each of those names (count + 1 folders), none of them a link; status is the last one's.
void KeepResolvedFolder(const std::string& root, const std::vector<std::string>& names,
                        std::size_t count, const std::vector<std::string>& chain,
                        const host::FileStatus& status, bool caught = false);

}  // namespace win
