// Guesses at one secret over the whole server, as a bucket that refills
// steadily: at most a few at once, then one more each time the refill time
// passes. Wrong guesses spread thinly (an office's typos) never empty it,
// while a guesser, however many addresses he uses, gets only the refill's
// rate. A guess takes its place before it is compared, so guesses sent at
// once get no more; a right one gives its place back. Safe from any thread.
#pragma once

#include <chrono>
#include <mutex>
#include <string>

namespace core {

class GuessBudget {
 public:
  using Clock = std::chrono::steady_clock;
  struct Policy {
    int most = 10;                     // guesses the full budget holds
    std::chrono::seconds refill{360};  // one guess back each time this passes
  };

  explicit GuessBudget(Policy policy) : policy_(policy), left_(policy.most) {}

  // Takes one guess at the secret named by key (a new key starts full):
  // zero when it may be compared now, else how long until one is back.
  std::chrono::seconds take(const std::string& key, Clock::time_point now = Clock::now());
  // Gives back a guess taken that spent nothing (it was right).
  void giveBack(const std::string& key, Clock::time_point now = Clock::now());

 private:
  // The guesses left now, refilled for the time gone by; a new key starts full.
  void refill(const std::string& key, Clock::time_point now);

  Policy policy_;
  std::mutex mutex_;
  std::string key_;
  int left_;
  Clock::time_point since_{};  // the refill counts from here while not full
};

}  // namespace core
