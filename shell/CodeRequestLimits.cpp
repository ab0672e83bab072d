/*
 * Limits how often codes may be mailed by keeping one deque of request times per mail address and
 * per client in two maps under one mutex. waitFor and reserve first drop times older than an hour
 * from the keys asked about and then derive the wait from the times that remain. reserve appends
 * the current time to both keys only when that wait is zero, and release takes one such time out
 * again. When either map reaches kMaxKeys, forgetOld clears out stale keys before a new one goes
 * in.
 */
#include "shell/CodeRequestLimits.h"

#include <algorithm>
#include <iterator>

namespace shell {
namespace {

// The tables never grow past this many keys: old entries go first.
constexpr size_t kMaxKeys = 20000;

// Rounds up, so 0.2 s still left reads as 1 s and never as 0 while blocked; a negative rest
// becomes 0.
std::chrono::seconds ceilSeconds(CodeRequestLimits::Clock::duration d) {
  auto s = std::chrono::ceil<std::chrono::seconds>(d);
  return s.count() > 0 ? s : std::chrono::seconds(0);
}

// The wait that the times of one key impose: at the limit, until the
// oldest that counts leaves the window.
std::chrono::seconds waitOf(const std::deque<CodeRequestLimits::Clock::time_point>& times,
                            int limit, CodeRequestLimits::Clock::time_point now) {
  if (static_cast<int>(times.size()) < limit) return std::chrono::seconds(0);
  // Only the newest `limit` times count. Example with limit 3 and times 10:00, 10:20, 10:40 at
  // 10:50: times[0] + 1 h = 11:00, a wait of 600 s.
  return ceilSeconds(times[times.size() - limit] + CodeRequestLimits::kWindow - now);
}

// Times are appended in call order, so the expired ones sit at the front and the loop stops at the
// first one still inside the window.
void dropExpired(std::deque<CodeRequestLimits::Clock::time_point>& times,
                 CodeRequestLimits::Clock::time_point now) {
  while (!times.empty() && now - times.front() >= CodeRequestLimits::kWindow) times.pop_front();
}

}  // namespace

CodeRequestLimits& CodeRequestLimits::shared() {
  static CodeRequestLimits limits;
  return limits;
}

std::chrono::seconds CodeRequestLimits::waitFor(const std::string& mailAddress,
                                                const std::string& client, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  return waitLocked(mailAddress, client, now);
}

std::chrono::seconds CodeRequestLimits::waitLocked(const std::string& mailAddress,
                                                   const std::string& client,
                                                   Clock::time_point now) {
  std::chrono::seconds wait{0};
  // Lookups use find, so a check never creates an empty entry for a key.
  if (auto it = byMailAddress_.find(mailAddress); it != byMailAddress_.end()) {
    dropExpired(it->second, now);
    wait = waitOf(it->second, kPerMailAddress, now);
  }
  if (auto it = byClient_.find(client); it != byClient_.end()) {
    dropExpired(it->second, now);
    wait = std::max(wait, waitOf(it->second, kPerClient, now));
  }
  return wait;
}

std::chrono::seconds CodeRequestLimits::reserve(const std::string& mailAddress,
                                                const std::string& client, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  // The check and the append happen under the same lock.
  if (const auto wait = waitLocked(mailAddress, client, now); wait.count() > 0) return wait;
  if (byMailAddress_.size() >= kMaxKeys || byClient_.size() >= kMaxKeys) forgetOld(now);
  byMailAddress_[mailAddress].push_back(now);
  byClient_[client].push_back(now);
  return std::chrono::seconds(0);
}

void CodeRequestLimits::release(const std::string& mailAddress, const std::string& client,
                                Clock::time_point reservedAt) {
  std::lock_guard lock(mutex_);
  for (auto [table, key] :
       {std::pair{&byMailAddress_, &mailAddress}, std::pair{&byClient_, &client}}) {
    auto it = table->find(*key);
    if (it == table->end()) continue;
    auto& times = it->second;
    // Searches from the newest end and erases one occurrence only, so another request with the
    // same time stays counted; std::next(at).base() is the forward position of *at.
    if (auto at = std::find(times.rbegin(), times.rend(), reservedAt); at != times.rend())
      times.erase(std::next(at).base());
    // Empty keys go, so forgetOld's back() always sees at least one time.
    if (times.empty()) table->erase(it);
  }
}

void CodeRequestLimits::forgetOld(Clock::time_point now) {
  for (auto* table : {&byMailAddress_, &byClient_}) {
    for (auto it = table->begin(); it != table->end();) {
      dropExpired(it->second, now);
      it = it->second.empty() ? table->erase(it) : std::next(it);
    }
    // Still full: the quietest keys go.
    while (table->size() >= kMaxKeys) {
      // Linear scan on each eviction; the key whose latest request is oldest goes.
      auto quietest = std::min_element(
          table->begin(), table->end(),
          [](const auto& a, const auto& b) { return a.second.back() < b.second.back(); });
      table->erase(quietest);
    }
  }
}

}  // namespace shell
