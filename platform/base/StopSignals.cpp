/*
 * Turns SIGINT and SIGTERM into data read from a signalfd, so a stop reaches the main loop through
 * wait() rather than through a handler.
 */
#include "platform/base/StopSignals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace base {
namespace {

sigset_t stopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

void blockStopSignals() {
  sigset_t set = stopSignalSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

StopSignals::StopSignals() {
  // The signals must be blocked before signalfd reads them; otherwise their default action would
  // end the process first.
  blockStopSignals();
  sigset_t set = stopSignalSet();
  fd_ = signalfd(-1, &set, SFD_CLOEXEC);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "signalfd");
}

StopSignals::~StopSignals() {
  close(fd_);
}

int StopSignals::wait() {
  for (;;) {
    signalfd_siginfo info{};
    ssize_t n = read(fd_, &info, sizeof info);
    // Reads that are interrupted or short are retried; any other read error throws.
    if (n == static_cast<ssize_t>(sizeof info)) return static_cast<int>(info.ssi_signo);
    if (n < 0 && errno != EINTR)
      throw std::system_error(errno, std::generic_category(), "signalfd read");
  }
}

}  // namespace base
