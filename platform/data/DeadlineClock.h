// Calls made at a given moment, on a thread of their own: the end of a wait
// for a turn that nobody gave. One thread serves the whole process; it
// sleeps until the earliest moment due.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace data {

class DeadlineClock {
 public:
  using Clock = std::chrono::steady_clock;
  using Ticket = std::pair<Clock::time_point, std::uint64_t>;

  static DeadlineClock& instance();

  DeadlineClock();
  ~DeadlineClock();
  DeadlineClock(const DeadlineClock&) = delete;
  DeadlineClock& operator=(const DeadlineClock&) = delete;

  // `call` runs on the clock's thread at `when` (at once when past), unless
  // cancelled first. It must not call this clock back.
  Ticket at(Clock::time_point when, std::function<void()> call);
  // Drops a call not made yet; one made or under way runs to its end.
  void cancel(const Ticket& ticket);

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<Ticket, std::function<void()>> due_;
  std::uint64_t next_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace data
