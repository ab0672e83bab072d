// A small table under one lock: counts are looked up once per list opened.
// It holds a bounded number of lists and starts over when full, as an old
// count costs only one count to take again.
#include "platform/data/KeptCounts.h"

#include <mutex>
#include <unordered_map>

namespace data {

namespace {

constexpr std::size_t kMostCountsKept = 1024;

struct Kept {
  std::int64_t count = 0;
  std::uint64_t stamp = 0;
  std::chrono::steady_clock::time_point taken;
};

struct Counts {
  std::mutex lock;
  std::unordered_map<std::string, Kept> byKey;
};

Counts& counts() {
  static Counts c;
  return c;
}

}  // namespace

std::optional<std::int64_t> FindKeptCount(const std::string& key, std::uint64_t stamp,
                                          std::chrono::steady_clock::duration maxAge) {
  Counts& c = counts();
  const std::lock_guard hold(c.lock);
  const auto found = c.byKey.find(key);
  if (found == c.byKey.end() || found->second.stamp != stamp) return std::nullopt;
  if (std::chrono::steady_clock::now() - found->second.taken > maxAge) return std::nullopt;
  return found->second.count;
}

void StoreKeptCount(const std::string& key, std::uint64_t stamp, std::int64_t count) {
  Counts& c = counts();
  const std::lock_guard hold(c.lock);
  if (c.byKey.size() >= kMostCountsKept && !c.byKey.contains(key)) c.byKey.clear();
  c.byKey[key] = Kept{count, stamp, std::chrono::steady_clock::now()};
}

}  // namespace data
