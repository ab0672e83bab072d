// Failed log-ins per key (a client address or an account), to slow down
// password guessing: after a few failures the key must wait before it may
// try again, and each further failure doubles the wait, up to the longest
// wait. A success forgets the key. Safe from any thread.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace ui {

class LoginThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  struct Policy {
    int freeTries = 3;  // the failure that makes the first wait
    std::chrono::seconds firstWait{1};
    std::chrono::seconds longestWait{60};
  };

  LoginThrottle() = default;
  explicit LoginThrottle(Policy policy) : policy_(policy) {}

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

  Policy policy_;
  std::mutex mutex_;
  std::unordered_map<std::string, Record> records_;
};

}  // namespace ui
