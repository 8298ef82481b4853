// TReadWatch: calls a function from the message loop whenever a host descriptor can be read
// (a pipe that a signal handler writes to), for as long as the object lives.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace forms {

class TReadWatch {
 public:
  TReadWatch(int fd, std::function<void()> onReadable);
  ~TReadWatch();
  TReadWatch(const TReadWatch&) = delete;
  TReadWatch& operator=(const TReadWatch&) = delete;

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace forms
