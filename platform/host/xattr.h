// User extended attributes of host files: small named values that live with the file's inode,
// so that a rename carries them and a delete frees them. Calls return 0 or the host's error
// number; ENOTSUP (EOPNOTSUPP) means the file system holds no user attributes.
#pragma once

#include <string>

namespace host {

// The value of the named attribute of the file (links followed); ENODATA when it has none.
int GetExtendedAttribute(const std::string& path, const std::string& name, std::string& value);
int SetExtendedAttribute(const std::string& path, const std::string& name,
                         const std::string& value);
int RemoveExtendedAttribute(const std::string& path, const std::string& name);
// Whether the file system holding the folder keeps user attributes: one look, no change.
bool HoldsExtendedAttributes(const std::string& folder);

// Tests: every call on a path below the folder fails with ENOTSUP, as on a file system without
// user attributes. An empty folder ends the refusal.
void RefuseExtendedAttributesBelow(const std::string& folder);

}  // namespace host
