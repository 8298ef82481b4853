// What a run of setup reports to those who watch it from outside: the change log of --log,
// the cancel check points it passed (--count-checks) with the script's cancel-at-check, and
// the reason it ended with.
#pragma once

#include <string>

#include "programs/setup/changelog.h"

class TRunWatch {
 public:
  // Hooks itself into the installation's forms and check points; call once the step forms
  // are registered.
  explicit TRunWatch(bool logChanges);
  ~TRunWatch();
  TRunWatch(const TRunWatch&) = delete;
  TRunWatch& operator=(const TRunWatch&) = delete;

  long long ChecksPassed() const { return checks_; }
  // The exit event's reason for the exit code: completed, restart-required, cancelled,
  // failed or misuse.
  std::string Reason(int code) const;

 private:
  void CheckPoint();

  bool logChanges_;
  TChangeLog changeLog_;
  long long checks_ = 0;
  bool cancelled_ = false;
};
