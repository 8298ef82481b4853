// The file status of host/ made from the host's stat structure.
#include "platform/host/status.h"

namespace host {

FileStatus StatusFromStat(const struct stat& st) {
  FileStatus status;
  status.type = S_ISREG(st.st_mode)   ? FileType::kFile
                : S_ISDIR(st.st_mode) ? FileType::kFolder
                : S_ISLNK(st.st_mode) ? FileType::kLink
                                      : FileType::kOther;
  status.size = st.st_size;
  status.accessTime = st.st_atim;
  status.writeTime = st.st_mtim;
  status.device = st.st_dev;
  status.inode = st.st_ino;
  return status;
}

}  // namespace host
