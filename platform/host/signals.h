// The signals that ask a program to stop (SIGINT, SIGTERM, SIGHUP), caught instead of ending
// the process: the handler only notes the signal and writes its number into a pipe, so that
// the program's event loop wakes up and acts on it at a safe point.
#pragma once

namespace host {

class StopSignals {
 public:
  // Installs the handlers, except for a signal that is ignored (as nohup or a script's
  // background job starts a program): that one stays ignored. The previous dispositions
  // come back with the destructor. One object at a time.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // The read end of the pipe: readable while a caught signal waits to be taken.
  int ReadFd() const;
  // The next caught signal's number, 0 when none waits.
  int Take();

  // "SIGINT", "SIGTERM", "SIGHUP" ("SIG?" for any other).
  static const char* Name(int signal);
};

}  // namespace host
