// The names in host folders, by their Windows form, for finding a name without regard to case.
// A name that is not in a folder under its exact host name would otherwise cost a listing of
// the whole folder, so that every new file of an installation cost time in proportion to the
// files already there. Listings are kept per process and kept true by the host's change
// notices, whoever changes the folder; without notices every lookup lists the folder.
#pragma once

#include "platform/host/filestatus.h"

#include <string>

namespace win {

// The host name of the entry of hostDir whose Windows name (code page 936) equals name
// without regard to case; when several do, the first in name order. False when none does or
// the folder cannot be read. folder (may be null) is the folder's status when the caller knows
// it to be current (a look of this resolution, or one kept true by change notices), which
// spares asking the host again. caught: the caller has read the change notices
// (CatchFolderChanges) and changed nothing since.
bool FindNameInFolder(const std::string& hostDir, const std::string& name, std::string& hostName,
                      const host::FileStatus* folder = nullptr, bool caught = false);

// What the listing of hostDir that this process keeps says of name (code page 936), without
// asking the host: kFound with the host name of the entry (exact, the host form of name, when
// the folder holds it; else as FindNameInFolder), kMissing when no entry matches, kUnknown
// when no listing of that folder is kept (folder: its current status, so that another folder
// put at its path is not taken for it).
enum class KeptName { kUnknown, kMissing, kFound };
KeptName FindNameInKeptListing(const std::string& hostDir, const host::FileStatus& folder,
                               const std::string& name, const std::string& exact,
                               std::string& hostName, bool caught = false);

}  // namespace win
