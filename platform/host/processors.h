// How many processors this process may run on.
#pragma once

namespace host {

// The processors of the process's affinity mask (taskset narrows it); at least 1.
int UsableProcessors();

}  // namespace host
