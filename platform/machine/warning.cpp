/*
 * Prints each warning, then passes it to the one listener of the process, which a mutex guards.
 */
#include "platform/machine/warning.h"

#include <cstdio>
#include <mutex>

namespace win {

namespace {

struct Listener {
  std::mutex mutex;
  WarningListener listener;
};

Listener& Current() {
  static Listener current;
  return current;
}

}  // namespace

void SetWarningListener(WarningListener listener) {
  std::lock_guard<std::mutex> lock(Current().mutex);
  Current().listener = std::move(listener);
}

void Warn(const std::string& text) {
  std::fprintf(stderr, "warning: %s\n", text.c_str());
  std::fflush(stderr);
  // Copied under the lock but called after it, so a listener can call SetWarningListener without
  // deadlock.
  WarningListener listener;
  {
    std::lock_guard<std::mutex> lock(Current().mutex);
    listener = Current().listener;
  }
  if (listener) listener(text);
}

}  // namespace win
