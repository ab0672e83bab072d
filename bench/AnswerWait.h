// How the benchmarks that hand requests to the session manager wait for the
// answer: as an I/O thread of the server does (runIo in
// platform/http/Server.cpp), they look for it for a while before they
// sleep, so that the hand-over they time is the server's.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace bench {

// Waits on ready, with lock held, until done() or the time-out; done()'s
// value.
template <class Done>
bool waitForAnswer(std::unique_lock<std::mutex>& lock, std::condition_variable& ready,
                   std::chrono::steady_clock::duration timeout, Done done) {
  const auto spinUntil = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
  while (!done() && std::chrono::steady_clock::now() < spinUntil) {
    lock.unlock();
    std::this_thread::yield();
    lock.lock();
  }
  return ready.wait_for(lock, timeout, done);
}

}  // namespace bench
