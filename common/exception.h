// The program's exceptions: every error is an exception carrying a message text (code page
// 936). EAbort is the silent abort: it unwinds without any message being shown.
#pragma once

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  std::string Message() const { return what(); }
};

// The silent abort. Every handler passes it on or ends quietly.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
};

// The run-time's out-of-memory error.
class EOutOfMemory : public Exception {
 public:
  EOutOfMemory() : Exception("Out of memory") {}
};

// The run-time's input/output error: a failed file operation, with the system error code
// and the system's text for it as the message.
class EInOutError : public Exception {
 public:
  EInOutError(unsigned long errorCode, const std::string& message)
      : Exception(message), ErrorCode(errorCode) {}
  unsigned long ErrorCode;
};
