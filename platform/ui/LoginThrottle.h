// Failed log-ins per key (a client address or an account), to slow down
// password guessing: after a few failures the key must wait before it may
// try again, and each further failure doubles the wait, up to the longest
// wait. A key quiet for a quarter of an hour starts afresh; a right password
// forgets nothing (it would give a guesser who knows one password more tries
// at another). Safe from any thread.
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

  // Takes a try's place before its password is checked, so that tries sent
  // at once cannot all pass the count before the first of them fails: no
  // more tries may be under way than failures are still free (one once the
  // key has waited). Zero when it may try now (end() must follow), else how
  // long it must wait.
  std::chrono::seconds begin(const std::string& address, Clock::time_point now = Clock::now());
  // The end of a try begun; a failure counts as failed() does.
  void end(const std::string& address, bool failure, Clock::time_point now = Clock::now());

 private:
  struct Record {
    int failures = 0;
    int trying = 0;             // tries begun and not ended
    Clock::time_point until{};  // no try counts before this
    Clock::time_point last{};
  };
  Record& record(const std::string& address, Clock::time_point now);
  std::chrono::seconds countFailure(Record& r, Clock::time_point now);
  void forgetOld(Clock::time_point now);

  Policy policy_;
  std::mutex mutex_;
  std::unordered_map<std::string, Record> records_;
};

}  // namespace ui
