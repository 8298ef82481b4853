// The file status of host/ made from the host's stat structure (for host/ itself).
#pragma once

#include <sys/stat.h>

#include "platform/host/filestatus.h"

namespace host {

FileStatus StatusFromStat(const struct stat& st);

}  // namespace host
