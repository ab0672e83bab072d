// Failed log-ins per client address, to slow down password guessing: after
// a few failures an address must wait before it may try again, and each
// further failure doubles the wait, up to a minute. A success forgets the
// address. Safe from any thread.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace ui {

class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kFreeTries = 3;
  static constexpr std::chrono::seconds kFirstWait{1};
  static constexpr std::chrono::seconds kLongestWait{60};

  // How long the address must still wait before a try counts (zero: it may
  // try now).
  std::chrono::seconds waitFor(const std::string& address, Clock::time_point now = Clock::now());
  // Records a failure; returns the wait it now has.
  std::chrono::seconds failed(const std::string& address, Clock::time_point now = Clock::now());
  void succeeded(const std::string& address);

 private:
  struct Record {
    int failures = 0;
    Clock::time_point until{};  // no try counts before this
    Clock::time_point last{};
  };
  void forgetOld(Clock::time_point now);

  std::mutex mutex_;
  std::unordered_map<std::string, Record> records_;
};

}  // namespace ui
