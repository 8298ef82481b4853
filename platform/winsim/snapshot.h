// A canonical text of a machine's state, equal for two machines in the same state: files and
// folders of every drive and share (size, SHA-256, attributes, last-write time), every
// registry key and value, and the state files later parts keep in state/ (Program Manager
// groups, loaded fonts, a restart request, ...). Event logs (state/*.log) and the file table
// are left out.
#pragma once

#include <string>

namespace win {

// The snapshot of the current machine, UTF-8 text.
std::string MachineSnapshot();

// Which files of state/ belong in the snapshot: everything except the file table
// (files.db*), the installation lock and journal (a pending journal gets a line of its own)
// and event logs (names ending in ".log"). winsim log shows the latter.
bool IsSnapshotStateFile(const std::string& relativePath);

}  // namespace win
