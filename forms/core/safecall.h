// Exceptions that escape an event handler: CallSafely hands them to the application, which
// shows them as the message loop would. The silent abort is recognised by a test that the
// layer defining it installs.
#pragma once

#include <exception>

namespace forms {

void SetSilentExceptionTest(bool (*test)(const std::exception&));
bool IsSilentException(const std::exception& e);

// Gives an exception caught in an event handler to the application (dropped without one).
void HandleHandlerException(const std::exception& e);

// Runs an event handler; an exception that escapes it is shown as the message loop would.
template <class F>
void CallSafely(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    HandleHandlerException(e);
  }
}

}  // namespace forms
