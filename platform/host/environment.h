// The host's environment variables and clock, as the process found them.
#pragma once

#include <ctime>
#include <string>

namespace host {

// The value of a host environment variable; "" when it is not set.
std::string Variable(const std::string& name);

// The host's wall-clock time.
timespec Now();

}  // namespace host
