// winsim verify: installs a package unattended on fresh machines of each profile, lists its
// changes, uninstalls it, traces what is left to the package's entries and cancels it at
// its check points to see that each rollback leaves the machine as it was.
#pragma once

#include <vector>

// Check points to cancel at: every one (count <= 0 or >= total), or count of them spread
// evenly over 1..total, the offset within each stretch drawn from seed.
std::vector<long long> PickCheckPoints(long long total, long long count, unsigned seed);
