/*
 * Keeps one guess budget for the latest key and refills it by whole refill periods under a mutex;
 * take spends a guess and giveBack returns one.
 */
#include "core/GuessBudget.h"

#include <algorithm>

namespace core {

void GuessBudget::refill(const std::string& key, Clock::time_point now) {
  if (key != key_) {
    key_ = key;
    left_ = policy_.most;
  }
  if (left_ >= policy_.most) {
    since_ = now;
    return;
  }
  if (now <= since_) return;
  // Only whole periods count, so partial time carries over. With a refill of 360 s and 800 s gone,
  // 2 guesses return and since_ moves forward 720 s.
  const auto back = static_cast<int>(std::min<Clock::rep>(
      (now - since_) / std::chrono::duration_cast<Clock::duration>(policy_.refill), policy_.most));
  left_ = std::min(policy_.most, left_ + back);
  since_ = left_ >= policy_.most ? now : since_ + back * policy_.refill;
}

std::chrono::seconds GuessBudget::take(const std::string& key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  refill(key, now);
  if (left_ > 0) {
    --left_;
    return std::chrono::seconds(0);
  }
  const auto wait = std::chrono::ceil<std::chrono::seconds>(since_ + policy_.refill - now);
  return std::max(wait, std::chrono::seconds(1));
}

void GuessBudget::giveBack(const std::string& key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  refill(key, now);
  left_ = std::min(policy_.most, left_ + 1);
}

}  // namespace core
