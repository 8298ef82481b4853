/*
 * Reads, writes and removes extended attributes by path, returning the errno of a failed system
 * call. Those three operations first ask Refused, which compares the path with one process-wide
 * folder set by RefuseExtendedAttributesBelow. HoldsExtendedAttributes goes through the normal
 * read, so its probe is refused there as well.
 */
#include "platform/host/xattr.h"

#include <sys/xattr.h>

#include <cerrno>

namespace host {

namespace {

std::string& RefusedFolder() {
  static std::string folder;
  return folder;
}

bool Refused(const std::string& path) {
  // The prefix must end at a name boundary: with /a/b refused, /a/b/c matches and /a/bc does not.
  const std::string& folder = RefusedFolder();
  return !folder.empty() && path.compare(0, folder.size(), folder) == 0 &&
         (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

int GetExtendedAttribute(const std::string& path, const std::string& name, std::string& value) {
  if (Refused(path)) return ENOTSUP;
  char buffer[256];
  // The value can grow between the size query and the second read; that read then fails with
  // ERANGE and the loop starts over.
  for (;;) {
    const ssize_t n = ::getxattr(path.c_str(), name.c_str(), buffer, sizeof buffer);
    if (n >= 0) {
      value.assign(buffer, static_cast<std::size_t>(n));
      return 0;
    }
    if (errno != ERANGE) return errno;
    // Longer than any value this program writes: read it whole all the same.
    const ssize_t size = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
    if (size < 0) return errno;
    value.resize(static_cast<std::size_t>(size));
    const ssize_t got = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return 0;
    }
    if (errno != ERANGE) return errno;
  }
}

int SetExtendedAttribute(const std::string& path, const std::string& name,
                         const std::string& value) {
  if (Refused(path)) return ENOTSUP;
  return ::setxattr(path.c_str(), name.c_str(), value.data(), value.size(), 0) == 0 ? 0 : errno;
}

int RemoveExtendedAttribute(const std::string& path, const std::string& name) {
  if (Refused(path)) return ENOTSUP;
  return ::removexattr(path.c_str(), name.c_str()) == 0 ? 0 : errno;
}

bool HoldsExtendedAttributes(const std::string& folder) {
  std::string value;
  const int error = GetExtendedAttribute(folder, "user.anzhuang.probe", value);
  // ENODATA, the answer for a folder without the probe attribute, counts as yes.
  return error != ENOTSUP;
}

void RefuseExtendedAttributesBelow(const std::string& folder) {
  RefusedFolder() = folder;
}

}  // namespace host
