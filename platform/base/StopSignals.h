// The stop signals, SIGINT and SIGTERM, read from a signalfd.
//
// Libraries may install handlers of their own for these signals (the
// embedded Firebird engine does) and start threads that would take them.
// Blocking both signals before any thread exists keeps them pending for the
// process, whichever thread the kernel picks, until the main loop reads them.
#pragma once

namespace base {

// Blocks SIGINT and SIGTERM in the calling thread; threads it starts later
// inherit the mask. Call first thing in main.
void blockStopSignals();

class StopSignals {
 public:
  // Blocks the signals (again) and opens the signalfd; throws when it can't.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Waits until one of the signals arrives and returns its number.
  int wait();

 private:
  int fd_ = -1;
};

}  // namespace base
