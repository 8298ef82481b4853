/*
 * Asks the host for environment variables and the real-time clock, keeping no state between calls.
 */
#include "platform/host/environment.h"

#include <time.h>

#include <cstdlib>

namespace host {

std::string Variable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  // getenv gives null for an unset name, and building a string from null is undefined behaviour.
  return value ? std::string(value) : std::string();
}

timespec Now() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return now;
}

}  // namespace host
