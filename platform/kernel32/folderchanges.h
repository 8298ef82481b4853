// The one queue of the host's change notices (inotify) that the process's caches of folders
// share (the resolved folders and the folder listings). Each cache watches the folders it
// keeps and takes the notices of its own watches; the queue is read once for all of them, so
// a path resolution reads it once, and a process ends with one queue to close (the host waits
// for a grace period when a queue with watches is closed).
#pragma once

#include <string>
#include <vector>

#include "platform/host/folderwatch.h"

namespace win {

enum class ChangeReader { kResolvedFolders, kFolderNames };

// Reads the host's queue now: each reader finds the notices of its watches at its next take.
// A resolution reads it once at its start, and its caches take what was read.
void CatchFolderChanges();
// The notices of reader's watches since it last took them, in the order they happened; read
// from the host first unless caught (the queue was read by this resolution, which has changed
// nothing since). False when notices were lost (the queue overflowed, the process forked, the
// reader left too many untaken): the reader must forget all it kept; its watches are gone.
bool TakeFolderChanges(ChangeReader reader, std::vector<host::FolderChange>& changes, bool caught);
// Watches a folder for reader (several readers may hold the same watch); the watch's id, or -1
// (no notices on this host, no rights, or too many watches: tooMany, which may be null).
int WatchFolder(ChangeReader reader, const std::string& folder, bool* tooMany = nullptr);
// Gives reader's hold of a watch back; the host's watch ends with the last hold.
void UnwatchFolder(ChangeReader reader, int watch);
// False when the host gives no change notices: nothing can be kept true.
bool FolderChangesValid();

}  // namespace win
