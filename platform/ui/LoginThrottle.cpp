/*
 * Keeps one record per key in a map guarded by one mutex. Each public method takes the lock, and
 * record(), countFailure() and forgetOld() run only under it. record() finds or makes an entry and
 * clears old failures; countFailure() turns the count into a wait; begin() and end() bracket a try
 * so that tries under way count alongside failures.
 */
#include "platform/ui/LoginThrottle.h"

#include <algorithm>

namespace ui {

namespace {
// Addresses quiet this long start afresh; the table never grows past the
// cap, so guesses from many addresses cannot fill the memory.
constexpr auto kForgetAfter = std::chrono::minutes(15);
constexpr size_t kMaxAddresses = 10000;

// Rounds up, so 1 ms left reads as 1 s and never as a free try; a time already past gives zero.
std::chrono::seconds ceilSeconds(LoginThrottle::Clock::duration d) {
  auto s = std::chrono::ceil<std::chrono::seconds>(d);
  return s.count() > 0 ? s : std::chrono::seconds(0);
}
}  // namespace

std::chrono::seconds LoginThrottle::waitFor(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = records_.find(address);
  if (it == records_.end()) return std::chrono::seconds(0);
  return ceilSeconds(it->second.until - now);
}

LoginThrottle::Record& LoginThrottle::record(const std::string& address, Clock::time_point now) {
  // Only a new key at the cap triggers forgetOld(), so a known key never pushes another out.
  if (records_.size() >= kMaxAddresses && !records_.contains(address)) forgetOld(now);
  Record& r = records_[address];
  if (now - r.last > kForgetAfter) r.failures = 0;
  return r;
}

std::chrono::seconds LoginThrottle::countFailure(Record& r, Clock::time_point now) {
  ++r.failures;
  r.last = now;
  if (r.failures >= policy_.freeTries) {
    // With the default policy the 3rd failure waits 1 s, the 4th 2 s, the 5th 4 s, and the 9th
    // reaches 64 s, cut to 60. Capping doublings at 10 keeps the shift small.
    int doublings = std::min(r.failures - policy_.freeTries, 10);
    auto wait =
        std::min<std::chrono::seconds>(policy_.firstWait * (1 << doublings), policy_.longestWait);
    r.until = now + wait;
  }
  return ceilSeconds(r.until - now);
}

std::chrono::seconds LoginThrottle::failed(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  return countFailure(record(address, now), now);
}

std::chrono::seconds LoginThrottle::begin(const std::string& address, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  Record& r = record(address, now);
  if (const auto wait = ceilSeconds(r.until - now); wait.count() > 0) return wait;
  // A try sent while the others are under way waits for their outcome.
  if (r.trying >= std::max(1, policy_.freeTries - r.failures)) return std::chrono::seconds(1);
  ++r.trying;
  r.last = now;
  return std::chrono::seconds(0);
}

void LoginThrottle::end(const std::string& address, bool failure, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = records_.find(address);
  if (it == records_.end()) {
    // Forgotten meanwhile (the table was full): a failure still counts.
    if (failure) countFailure(record(address, now), now);
    return;
  }
  if (it->second.trying > 0) --it->second.trying;
  if (failure) countFailure(it->second, now);
}

void LoginThrottle::forgetOld(Clock::time_point now) {
  std::erase_if(records_, [now](const auto& entry) {
    // Only keys both quiet past kForgetAfter and no longer made to wait go here.
    return now - entry.second.last > kForgetAfter && now >= entry.second.until;
  });
  if (records_.size() < kMaxAddresses) return;
  // Still full: the quietest address goes.
  auto oldest =
      std::min_element(records_.begin(), records_.end(),
                       [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
  // One erase is enough: the caller adds a single key after this.
  records_.erase(oldest);
}

}  // namespace ui
