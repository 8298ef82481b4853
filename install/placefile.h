// Putting a new file in the place of an existing one without ever losing the existing one:
// it is moved aside under a unique name first, and comes back when the new file cannot take
// its place.
#pragma once

#include <string>

class TUndoJournal;

// Moves the existing file dest to a new unique name (qz-XXXXX.tmp) in its own directory and
// returns that name; the journal names both first, so that a kill before the new file takes
// its place loses nothing. Raises EInOutError with the system error (for example 32, sharing
// violation, for a file in use) when it cannot be moved; dest is then untouched.
std::string MoveExistingAside(const std::string& dest, TUndoJournal& journal);

// Renames temp to dest. When that fails and an existing file was moved aside (aside not
// empty), the existing file is moved back to dest before EInOutError is raised. After a
// successful rename the file set aside is deleted (left for deletion at the next start of
// Windows if it cannot be deleted now).
void PutInPlace(const std::string& temp, const std::string& dest, const std::string& aside);
